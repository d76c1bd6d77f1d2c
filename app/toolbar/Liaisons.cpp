/*
 * Gives a button a menu that is emptied and refilled at each click, and defines two buttons of the
 * bar: one that attaches such a menu to itself, and one that paints a text over the icon button's
 * background.
 */
#include "app/toolbar/Liaisons.h"

#include "app/editor/Editeur.h"

#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/KitColor.h"

#include <QMenu>
#include <QPainter>

QMenu *attacherMenu(QAbstractButton *b, std::function<void(QMenu &)> remplir)
{
    auto *menu = new QMenu(b);
    menu->setObjectName(QStringLiteral("menu"));
    QPointer<QMenu> m(menu);
    QObject::connect(b, &QAbstractButton::clicked, menu, [b, m, remplir] {
        if (!m)
            return;
        // clear() deletes the actions the menu made last time, and their connections with them, so
        // items do not pile up.
        m->clear();
        remplir(*m);
        m->popup(b->mapToGlobal(QPoint(0, b->height() + 2)));
    });
    return menu;
}

BoutonMenu::BoutonMenu(const QString &texte, std::function<void(QMenu &)> remplir, BramwelUI::PillButtonStyle style,
                       QWidget *parent)
    : PillButton(texte, style, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu = attacherMenu(this, std::move(remplir));
}

BoutonTexte::BoutonTexte(const QString &texte, QWidget *parent) : IconButton(QString(), texte, BramwelUI::IconButtonStyle::standard(), parent)
{
    setText(texte);
}

QSize BoutonTexte::sizeHint() const
{
    // Must be the font paintButton uses. The 16 leaves 8 points on each side: a text 34 wide asks
    // for 50 × 26.
    const QFontMetrics fm(BramwelUI::textStyle(13, 400));
    return QSize(fm.horizontalAdvance(text()) + 16, 26);
}

void BoutonTexte::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = BramwelUI::Appearance::isDark(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(paintedBackground(nuit));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(BramwelUI::textStyle(13, 400));
    p.setPen(iconStyle().tint.resolve(nuit));
    p.drawText(r, Qt::AlignCenter, text());
}

