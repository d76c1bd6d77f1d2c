// The generated 300-page text shared by bench-layout and bench-typing: chapters of justified
// paragraphs with one bold word each, about 300 A4 pages in Liberation Serif 12; and the
// pages they lay it out in.
#pragma once

#include "platform/layout/LayoutManager.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Attributes.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/ParagraphStyle.h"

#include <QElapsedTimer>
#include <QSizeF>
#include <QString>

#include <memory>

namespace TexteGenere {

inline AttributedString makeDocument(int paragraphs)
{
    static const char *const words[] = {"le", "texte", "de", "la", "page", "suit", "son", "cours", "sans", "fin",
                                        "paragraphe", "mise", "en", "forme", "colonne", "lettre", "document",
                                        "une", "ligne", "après", "autre", "jusqu'au", "bout", "du", "chapitre"};
    const int nWords = int(sizeof(words) / sizeof(words[0]));
    const FontDescriptor body(QStringLiteral("Liberation Serif"), 12);
    ParagraphStyle ps;
    ps.paragraphSpacing = 6;
    ps.alignment = TextAlignment::Justified;
    ParagraphStyle heading;
    heading.paragraphSpacingBefore = 12;
    heading.paragraphSpacing = 6;
    const Attributes normal{{Attr::Font, body}, {Attr::ParagraphStyle, ps}};
    const Attributes bold = normal.with(Attr::Font, body.withBold(true));
    const Attributes title{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Sans"), 16, true)}, {Attr::ParagraphStyle, heading}};
    MutableAttributedString doc;
    doc.beginEditing();
    unsigned seed = 12345;
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int p = 0; p < paragraphs; ++p) {
        if (p % 12 == 0) {
            doc.append(QStringLiteral("Chapitre %1\n").arg(p / 12 + 1), title);
            continue;
        }
        const int n = 40 + int(rnd() % 120);
        QString s;
        for (int w = 0; w < n; ++w) {
            if (w)
                s += QLatin1Char(' ');
            s += QString::fromUtf8(words[rnd() % nWords]);
        }
        // One bold word per paragraph: a few attribute runs, as in real text.
        const int cut = s.indexOf(QLatin1Char(' '), s.size() / 2);
        doc.append(s.left(cut + 1), normal);
        doc.append(QStringLiteral("important"), bold);
        doc.append(s.mid(cut) + QStringLiteral("\n"), normal);
    }
    doc.endEditing();
    return doc.copy();
}

inline double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Adds one text container of that size (no line fragment padding) at the end; returns it
// (owned by the layout manager).
inline TextContainer *addPage(LayoutManager &lm, const QSizeF &size)
{
    auto c = std::make_shared<TextContainer>(size);
    c->setLineFragmentPadding(0);
    lm.addTextContainer(c);
    return c.get();
}

// The number of containers up to the last one that holds text.
inline int pagesWithText(LayoutManager &lm)
{
    int pages = 0;
    for (int i = 0; i < lm.containerCount(); ++i)
        if (lm.glyphRangeForTextContainer(lm.textContainer(i)).length > 0)
            pages = i + 1;
    return pages;
}

}  // namespace TexteGenere
