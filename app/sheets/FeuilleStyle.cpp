/*
 * Edits one style at a time through a working copy, m_d. choisir() loads a style into m_d,
 * montrer() copies m_d into the controls, and the controls' signals carry the user's changes back
 * into m_d. As filling a control can fire the same signal as a user's action, m_montre marks the
 * time when the combo box, check box and alignment handlers must ignore it. The sheet closes by
 * one of two separate ways: the confirm button hands m_d to the editor, while the create button
 * hands over only a name.
 */
#include "app/sheets/FeuilleStyle.h"

#include "app/editor/Editeur.h"
#include "Word/polices/Polices.h"
#include "app/layout/Manuscrit.h"
#include "app/editor/StyleParagraphe.h"
#include "app/theme/ChampsMesure.h"
#include "app/sheets/FeuilleParagraphe.h"
#include "app/toolbar/BoutonCouleur.h"
#include "app/toolbar/Nuancier.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/Hints.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace BramwelUI;

namespace {

// A row: a label at least 130 pt wide, then the control.
QHBoxLayout *rangee(const QString &titre, QWidget *controle)
{
    // The layout is returned without a parent, so the caller has to add it to another one. The
    // final stretch takes the spare width and keeps the control beside its label.
    auto *r = new QHBoxLayout;
    r->setSpacing(8);
    auto *l = new QLabel(titre);
    l->setMinimumWidth(130);
    r->addWidget(l);
    r->addWidget(controle);
    r->addStretch(1);
    return r;
}

} // namespace

// montrer() uses the size of this list to tell whether the picker holds an extra family, so the
// picker must be filled from this list and nothing else.
const QStringList &FeuilleStyle::familles()
{
    static const QStringList f{QStringLiteral("Calibri"),        QStringLiteral("Cambria"),
                               QStringLiteral("Arial"),          QStringLiteral("Helvetica Neue"),
                               QStringLiteral("Georgia"),        QStringLiteral("Times New Roman"),
                               QStringLiteral("Avenir Next"),    QStringLiteral("Charter"),
                               QStringLiteral("Courier New")};
    return f;
}

FeuilleStyle::FeuilleStyle(Editeur &editeur, QWidget *fenetre) : Feuille(fenetre, fr("Styles"), 480), m_editeur(editeur)
{
    m_choixStyle = new QComboBox;
    m_choixStyle->setAccessibleName(fr("Style"));
    // The name is what the user sees and the id is the entry's data. Selection and lookup go by
    // the id, so two styles with the same name would still be told apart.
    for (const StyleDocument &s : editeur.listeStyles())
        m_choixStyle->addItem(s.nom, s.id);
    pile()->addLayout(rangee(fr("Style"), m_choixStyle));

    m_choixPolice = new QComboBox;
    m_choixPolice->setAccessibleName(fr("Police"));
    // Each family named as a person knows it (with the one this machine draws it in where it
    // differs); the entry's data is the family itself.
    for (const QString &f : familles())
        m_choixPolice->addItem(Polices::nomAffiche(f), f);
    pile()->addLayout(rangee(fr("Police"), m_choixPolice));

    m_taille = new ChampPoints(fr("Taille"), 96, 130);
    pile()->addWidget(m_taille);

    auto *traits = new QHBoxLayout;
    traits->setSpacing(16);
    m_gras = new QCheckBox(fr("Gras"));
    m_italique = new QCheckBox(fr("Italique"));
    traits->addWidget(m_gras);
    traits->addWidget(m_italique);
    auto *couleur = new QHBoxLayout;
    couleur->setSpacing(4);
    couleur->addWidget(new QLabel(fr("Couleur")));
    // The callback reads m_couleur through this when a colour is picked, by which time the
    // assignment is done. It stores the colour and also updates the button; a default ink shown by
    // montrer() does not pass through here.
    m_couleur = new BoutonCouleur(std::nullopt, fr("Couleur"), fr("Couleur du texte de ce style."), Nuancier::principal(),
                                  [this](const QColor &c) {
                                      m_d.couleur = c;
                                      m_couleur->setCouleur(c);
                                  });
    couleur->addWidget(m_couleur);
    traits->addLayout(couleur);
    traits->addStretch(1);
    pile()->addLayout(traits);

    m_alignement = adaptivePicker(fr("Alignement"), FeuilleParagraphe::titresAlignements(), 0);
    pile()->addWidget(m_alignement);
    m_avant = new ChampPoints(fr("Avant le paragraphe"), 200, 130);
    m_apres = new ChampPoints(fr("Après le paragraphe"), 200, 130);
    pile()->addWidget(m_avant);
    pile()->addWidget(m_apres);

    ajouterBoutons(fr("Appliquer partout"));

    pile()->addWidget(Feuille::trait());
    auto *creation = new QVBoxLayout;
    creation->setSpacing(8);
    creation->addWidget(new KitLabel(fr("Nouveau style d'après le paragraphe du curseur"), 13, 400, Color::textSecondary()));
    auto *ligne = new QHBoxLayout;
    ligne->setSpacing(8);
    m_nom = new QLineEdit;
    m_nom->setPlaceholderText(fr("Nom du style"));
    m_nom->setAccessibleName(fr("Nom du style"));
    m_creer = new PillButton(fr("Créer"), PillButtonStyle::soft());
    // The name starts empty and no textChanged has fired yet, so the button has to be disabled by
    // hand.
    m_creer->setEnabled(false);
    ligne->addWidget(m_nom, 1);
    ligne->addWidget(m_creer);
    creation->addLayout(ligne);
    pile()->addLayout(creation);

    // The working copy follows the controls; a control read while it is being filled stores nothing.
    connect(m_choixStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A combo box reports -1 when no entry is current, and there is no id to read then.
        if (!m_montre && i >= 0)
            choisir(m_choixStyle->itemData(i).toString());
    });
    connect(m_choixPolice, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_montre && i >= 0)
            m_d.police = m_choixPolice->itemData(i).toString();
    });
    // Sizes under 6 are stored as 6: a typed 4 gives 6, while 11 stays 11.
    connect(m_taille, &ChampNombre::pointsChanged, this, [this](double v) { m_d.taille = std::max(v, 6.0); });
    connect(m_gras, &QCheckBox::toggled, this, [this](bool v) {
        if (!m_montre)
            m_d.gras = v;
    });
    connect(m_italique, &QCheckBox::toggled, this, [this](bool v) {
        if (!m_montre)
            m_d.italique = v;
    });
    connect(m_alignement, &SegmentedRow::currentIndexChanged, this, [this](int i) {
        if (!m_montre)
            m_d.alignement = FeuilleParagraphe::alignements().value(i, TextAlignment::Left);
    });
    connect(m_avant, &ChampNombre::pointsChanged, this, [this](double v) { m_d.avant = v; });
    connect(m_apres, &ChampNombre::pointsChanged, this, [this](double v) { m_d.apres = v; });
    connect(m_nom, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Spaces and tabs only do not make a name; line breaks count.
        m_creer->setEnabled(std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c != u' ' && c != u'\t'; }));
    });
    connect(confirmer(), &QAbstractButton::clicked, this, [this] {
        m_editeur.modifierStyle(m_d);
        accept();
    });
    // Changes made in the fields above are not part of this: m_d is not passed on, and the new
    // style takes its formatting from the caret's paragraph. The name goes over as typed, outer
    // spaces included.
    connect(m_creer, &QAbstractButton::clicked, this, [this] {
        m_editeur.creerStyle(m_nom->text());
        accept();
    });

    // The style at the caret, else body text.
    choisir(editeur.styleId().value_or(QStringLiteral("Normal")));
}

// Replaces m_d as a whole, so changes made to the previous style and not yet applied are dropped
// when another one is picked.
void FeuilleStyle::choisir(const QString &id)
{
    m_id = id;
    m_d = resoudreStyle(m_editeur.manuscrit()->indexStyles(), id);
    montrer();
}

void FeuilleStyle::montrer()
{
    // Raised before the first setter and lowered after the last, because Qt's combo and check
    // boxes emit their signals inside the setter. Without it, setCurrentIndex below would call
    // choisir() again, and a default shown for an unset bold or italic could be stored in m_d as a
    // real choice.
    m_montre = true;
    m_choixStyle->setCurrentIndex(m_choixStyle->findData(m_id));
    // A family that is not one of the nine (the body style of a received document in
    // "Liberation Serif") is shown too, first, as a person knows it; keeping it leaves the family
    // as it is.
    const QString famille = m_d.police.value_or(QStringLiteral("Calibri"));
    // Takes out the extra family a previous call put at the front: ten entries against nine
    // removes one. The removal can change the current entry, and m_montre keeps that from
    // overwriting m_d.police.
    while (m_choixPolice->count() > familles().size())
        m_choixPolice->removeItem(0);
    // "Georgia" is found in the list and selected. "Liberation Serif" gives -1, so it is inserted
    // at 0 and selected there, and the next call removes it again.
    int index = m_choixPolice->findData(famille);
    if (index < 0) {
        m_choixPolice->insertItem(0, Polices::nomAffiche(famille), famille);
        index = 0;
    }
    m_choixPolice->setCurrentIndex(index);
    m_taille->setPoints(m_d.taille.value_or(12));
    m_gras->setChecked(m_d.gras.value_or(false));
    m_italique->setChecked(m_d.italique.value_or(false));
    m_couleur->setCouleur(m_d.couleur.value_or(encreParDefaut()));
    // An alignment missing from the list gives -1, raised to 0 so that the picker always has a
    // valid segment.
    m_alignement->setCurrentIndex(
        std::max<int>(0, FeuilleParagraphe::alignements().indexOf(m_d.alignement.value_or(TextAlignment::Left))));
    m_avant->setPoints(m_d.avant.value_or(0));
    m_apres->setPoints(m_d.apres.value_or(8));
    m_montre = false;
}
