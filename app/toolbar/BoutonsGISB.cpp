/*
 * Builds the rows of character, alignment and indent buttons, plus the text-colour button and the
 * line-spacing menu, for one editor. The rows fetch their QActions from the editor's Commandes and
 * tie a button to each with lierAction, so titles come from the actions and no click handler is
 * written here. The colour button works differently: it listens to the editor for its capsule and
 * opens a GrilleCouleurs in a Bulle. The rows need a live editor when they are constructed; the
 * colour button and the menu hold it through a QPointer and check it later.
 */
#include "app/toolbar/BoutonsGISB.h"

#include "app/toolbar/Bulle.h"
#include "app/toolbar/Commandes.h"
#include "app/toolbar/GrilleCouleurs.h"

#include "app/editor/Editeur.h"

#include "kit/BramwelUI/Fonts.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/Icons.h"
#include "kit/BramwelUI/KitColor.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

// Looks the string up in the "Barre" translation context. The optional comment is part of the
// lookup key, which lets single letters such as S and B be translated according to the button they
// stand on.
QString texte(const char *francais, const char *commentaire = nullptr)
{
    return QCoreApplication::translate("Barre", francais, commentaire);
}

// The layout is installed on w, which owns it. The fixed size policy keeps the row at its size
// hint, so a wider bar does not stretch the buttons apart.
QHBoxLayout *rangee(QWidget *w)
{
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return l;
}

// A toggle of the bar showing a letter in its own style, 15 points, in a 22-point frame.
class BasculeLettre : public BasculeZephane {
public:
    enum class Style { gras, italique, souligne, barre };
    BasculeLettre(const QString &lettre, Style style, const QString &titre, QWidget *parent)
        : BasculeZephane(QString(), titre, parent), m_lettre(lettre), m_style(style)
    {
    }
    QString lettre() const { return m_lettre; }

protected:
    void paintButton(QPainter &p, const QRectF &r) override
    {
        BasculeZephane::paintButton(p, r);   // the rounded rectangle (no symbol)
        // Bold is the one style made by weight, 700 against 400; the other three are font flags
        // set below, and each is off unless it matches m_style.
        QFont f = BramwelUI::textStyle(15, m_style == Style::gras ? 700 : 400);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        f.setItalic(m_style == Style::italique);
        f.setUnderline(m_style == Style::souligne);
        f.setStrikeOut(m_style == Style::barre);
        p.setFont(f);
        // Taken from the base toggle's icon colour, so the letter is tinted as a symbol in its
        // place would be.
        p.setPen(couleurIcone().resolve(BramwelUI::Appearance::isDark(this)));
        // The frame is centred on r whatever its size: with the centre at (15, 15) it runs from 4
        // to 26 both ways.
        p.drawText(QRectF(r.center().x() - 11, r.center().y() - 11, 22, 22), Qt::AlignCenter, m_lettre);
    }

private:
    QString m_lettre;
    Style m_style;
};

} // namespace

// ---- BoutonsGISB --------------------------------------------------------------------------------

BoutonsGISB::BoutonsGISB(Editeur *editeur, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boutonsGISB"));
    auto *l = rangee(this);
    // The reference is taken from *editeur, so a null editor is not allowed here.
    Commandes &c = Commandes::de(*editeur);
    struct Def {
        QString lettre;
        BasculeLettre::Style style;
        QString detail;
        Commande commande;
    };
    // The order is binding: gras(), italique(), souligne() and barre() read m_boutons by index, so
    // the entry at 2 must stay the underline one. The translator comments tell the letters apart,
    // since S is underline in French but strikethrough in English.
    const Def defs[4] = {
        {texte("G", "Lettre du bouton Gras (B en anglais)"), BasculeLettre::Style::gras,
         texte("Met la sélection en gras."), Commande::gras},
        {texte("I", "Lettre du bouton Italique"), BasculeLettre::Style::italique,
         texte("Met la sélection en italique."), Commande::italique},
        {texte("S", "Lettre du bouton Souligné (U en anglais)"), BasculeLettre::Style::souligne,
         texte("Souligne la sélection."), Commande::souligne},
        {texte("B", "Lettre du bouton Barré (S en anglais)"), BasculeLettre::Style::barre,
         texte("Barre la sélection d'un trait."), Commande::barre},
    };
    for (int i = 0; i < 4; ++i) {
        const Def &d = defs[i];
        QAction *a = c.action(d.commande);
        auto *b = new BasculeLettre(d.lettre, d.style, a->text(), this);
        // The button shows a bare letter, so assistive tools are given the command's full title
        // instead.
        b->setAccessibleName(a->text());
        BramwelUI::hint(b, a->text(), d.detail, Commandes::texteRaccourci(a));
        lierAction(b, a);
        l->addWidget(b, 0, Qt::AlignVCenter);
        m_boutons[i] = b;
    }
}

// ---- BoutonCouleurTexte -------------------------------------------------------------------------

BoutonCouleurTexte::BoutonCouleurTexte(Editeur *editeur, QWidget *parent)
    : IconButton(QStringLiteral("paintpalette"), texte("Couleur"), BramwelUI::IconButtonStyle::standard(), parent),
      m_editeur(editeur)
{
    setObjectName(QStringLiteral("boutonCouleur"));
    setAccessibleName(texte("Couleur"));
    BramwelUI::hint(this, texte("Couleur et surlignage"),
                    texte("Change la couleur du texte sélectionné, ou le surligne comme au feutre."));
    // The capsule's colour is not stored: this only asks for a repaint, and couleurCapsule reads
    // the editor again while painting. The qOverload picks the update() without arguments among
    // its overloads.
    connect(editeur, &Editeur::couleurTexteChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, &BoutonCouleurTexte::basculer);
}

QColor BoutonCouleurTexte::couleurCapsule() const
{
    // Falls back to the theme's ink both when the editor is gone and when it reports no single
    // colour value.
    if (m_editeur && m_editeur->couleurTexte())
        return *m_editeur->couleurTexte();
    return Zephane::encre().resolve(BramwelUI::Appearance::isDark(this));
}

GrilleCouleurs *BoutonCouleurTexte::grille() const
{
    // Here the grid itself is the panel's content, with no frame around it, so a cast is enough.
    return ouvert() ? qobject_cast<GrilleCouleurs *>(m_bulle->contenu()) : nullptr;
}

bool BoutonCouleurTexte::ouvert() const
{
    return m_bulle && m_bulle->isVisible();
}

void BoutonCouleurTexte::basculer()
{
    if (ouvert()) {
        m_bulle->close();
        return;
    }
    // Tested after the closing branch, so an open panel can still be closed once the editor is
    // gone, but none can be opened.
    if (!m_editeur)
        return;
    if (!m_bulle)
        m_bulle = new Bulle(this);
    QPointer<Bulle> bulle(m_bulle);
    // A new grid for each opening; the panel takes it over and deletes the previous one. The
    // callback holds the panel weakly, because the panel is a child of this button and may be
    // destroyed before the callback runs.
    m_bulle->ouvrir(new GrilleCouleurs(m_editeur, [bulle] {
        if (bulle)
            bulle->close();
    }));
}

void BoutonCouleurTexte::paintButton(QPainter &p, const QRectF &r)
{
    const bool nuit = BramwelUI::Appearance::isDark(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(paintedBackground(nuit));
    // Half the shorter side as radius: a 30 × 30 button becomes a circle, a longer one a capsule.
    p.drawRoundedRect(r, std::min(r.width(), r.height()) / 2, std::min(r.width(), r.height()) / 2);
    // The palette, 2 points above a 16 × 3 capsule of the text colour; the pair centred.
    const double icone = 16, hauteur = icone + 2 + 3;
    // The pair is 16 + 2 + 3 = 21 high. With r 30 × 30 at the origin, y = 15 - 10.5 = 4.5: the
    // palette spans 4.5 to 20.5 and the capsule 22.5 to 25.5.
    const double y = r.center().y() - hauteur / 2;
    BramwelUI::Image::named(symbol()).paint(p, QRectF(r.center().x() - icone / 2, y, icone, icone),
                                            iconStyle().tint.resolve(nuit));
    p.setBrush(couleurCapsule());
    p.drawRoundedRect(QRectF(r.center().x() - 8, y + icone + 2, 16, 3), 1.5, 1.5);
}

// ---- BoutonsAlignement --------------------------------------------------------------------------

BoutonsAlignement::BoutonsAlignement(Editeur *editeur, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boutonsAlignement"));
    auto *l = rangee(this);
    Commandes &c = Commandes::de(*editeur);
    // This order is both the one on screen and the one boutons() promises to its callers.
    const std::pair<Commande, const char *> defs[] = {{Commande::alignerGauche, "text.alignleft"},
                                                      {Commande::centrer, "text.aligncenter"},
                                                      {Commande::alignerDroite, "text.alignright"},
                                                      {Commande::justifier, "text.justify"}};
    for (const auto &[commande, symbole] : defs) {
        QAction *a = c.action(commande);
        auto *b = new BasculeZephane(QString::fromLatin1(symbole), a->text(), this);
        BramwelUI::hint(b, a->text(), texte("Alignement des paragraphes sélectionnés."));
        lierAction(b, a);
        l->addWidget(b, 0, Qt::AlignVCenter);
        m_boutons.append(b);
    }
}

// ---- BoutonsRetrait -----------------------------------------------------------------------------

BoutonsRetrait::BoutonsRetrait(Editeur *editeur, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boutonsRetrait"));
    auto *l = rangee(this);
    Commandes &c = Commandes::de(*editeur);
    // Plain icon buttons rather than toggles, as shifting an indent is a step and has no on state.
    // The button is returned so that the constructor can keep it for its accessor.
    const auto bouton = [&](Commande commande, const char *symbole, const char *detail) {
        QAction *a = c.action(commande);
        auto *b = new BramwelUI::IconButton(QString::fromLatin1(symbole), a->text(),
                                            BramwelUI::IconButtonStyle::standard(), this);
        BramwelUI::hint(b, a->text(), texte(detail), Commandes::texteRaccourci(a));
        lierAction(b, a);
        l->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    m_diminuer = bouton(Commande::diminuerRetrait, "decrease.indent", "Ramène les paragraphes choisis vers la gauche.");
    m_augmenter = bouton(Commande::augmenterRetrait, "increase.indent", "Décale les paragraphes choisis vers la droite.");
}

// ---- MenuInterligne -----------------------------------------------------------------------------

MenuInterligne::MenuInterligne(Editeur *editeur, QWidget *parent)
    : IconButton(QStringLiteral("arrow.up.and.down.text.horizontal"), texte("Interligne"),
                 BramwelUI::IconButtonStyle::standard(), parent)
{
    setObjectName(QStringLiteral("menuInterligne"));
    BramwelUI::hint(this, texte("Interligne et espacement"),
                    texte("Espace entre les lignes ; et, au détail, espaces avant et après, retraits."));
    QPointer<Editeur> e(editeur);
    // The filler may run long after this constructor, so it captures the editor weakly and adds
    // nothing once the editor is gone.
    m_menu = attacherMenu(this, [e](QMenu &menu) {
        if (!e)
            return;
        Commandes &c = Commandes::de(*e);
        for (Commande x : {Commande::interligne1, Commande::interligne115, Commande::interligne15, Commande::interligne2})
            c.entree(menu, x);
        menu.addSeparator();
        QAction *detail = menu.addAction(texte("Espacement, retraits…"));
        // With the editor as context object, Qt drops the connection when the editor is destroyed,
        // so e is not null when the slot runs.
        QObject::connect(detail, &QAction::triggered, e, [e] { e->setEditionParagraphe(true); });
    });
}
