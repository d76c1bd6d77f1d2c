#pragma once
// Small fixtures shared by the layout tests.

#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/text/Attributes.h"

#include <QString>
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

}  // namespace layouttest
