#pragma once
// Small fixtures shared by the layout tests.

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <memory>

namespace layouttest {

inline FontDescriptor bodyFont(double size = 12) { return FontDescriptor(QStringLiteral("Liberation Serif"), size); }

inline Attributes bodyAttributes(double size = 12)
{
    return Attributes{{Attr::Font, bodyFont(size)}};
}

inline Attributes withStyle(const ParagraphStyle &style, double size = 12)
{
    Attributes a = bodyAttributes(size);
    a.insert(Attr::ParagraphStyle, style);
    return a;
}

// A sentence repeated n times (words of varied length).
inline QString words(int n)
{
    static const QStringList w{QStringLiteral("lorem"), QStringLiteral("ipsum"), QStringLiteral("dolor"),
                               QStringLiteral("sit"), QStringLiteral("amet"), QStringLiteral("consectetur"),
                               QStringLiteral("adipiscing"), QStringLiteral("elit"), QStringLiteral("sed"),
                               QStringLiteral("do"), QStringLiteral("eiusmod"), QStringLiteral("tempor")};
    QString s;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += QLatin1Char(' ');
        s += w[i % w.size()];
    }
    return s;
}

// A storage and a layout manager with n containers of one size, padding 0.
struct Flow {
    TextStorage storage;
    LayoutManager lm;
    explicit Flow(const AttributedString &text, int containers = 1, QSizeF size = QSizeF(200, 100))
        : storage(text)
    {
        storage.addLayoutManager(&lm);
        for (int i = 0; i < containers; ++i) {
            auto c = std::make_shared<TextContainer>(size);
            c->setLineFragmentPadding(0);
            lm.addTextContainer(c);
        }
    }
    TextContainer *c(int i) { return lm.textContainer(i); }
};

// A fresh layout of a flow's text in containers like its own (size, exclusions): what its
// incremental layout must equal.
struct Reference {
    TextStorage storage;
    LayoutManager lm;
    explicit Reference(Flow &flow) : storage(flow.storage.copy())
    {
        storage.addLayoutManager(&lm);
        for (int i = 0; i < flow.lm.containerCount(); ++i) {
            auto c = std::make_shared<TextContainer>(flow.c(i)->size());
            c->setLineFragmentPadding(0);
            c->setExclusionRects(flow.c(i)->exclusionRects());
            lm.addTextContainer(c);
        }
    }
};

// The pixels of img (or of area in it) within tol of colour c in each channel.
inline int countNear(const QImage &img, QColor c, int tol = 40, QRect area = QRect())
{
    int n = 0;
    if (area.isNull())
        area = img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < tol && std::abs(p.green() - c.green()) < tol && std::abs(p.blue() - c.blue()) < tol)
                ++n;
        }
    return n;
}

}  // namespace layouttest
