#include "app/toolbar/ReglagesDocument.h"

#include "app/editor/Editeur.h"
#include "app/layout/Marges.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/Papier.h"
#include "app/theme/ChampsMesure.h"
#include "app/toolbar/ChoixColonnes.h"
#include "app/toolbar/Rubrique.h"

#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"
#include "kit/BramwelZephane/Zephane.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Localizable", francais);
}

// The margin fields' titles, by ReglagesDocument::Cote.
constexpr std::array<const char *, 4> TitresCotes{"En haut", "En bas", "À gauche", "À droite"};

// A margin of a format (FormatPage or const FormatPage), by the field's side.
template <class Format>
auto &cote(Format &f, ReglagesDocument::Cote c)
{
    switch (c) {
    case ReglagesDocument::haut: return f.marges.top;
    case ReglagesDocument::bas: return f.marges.bottom;
    case ReglagesDocument::gauche: return f.marges.left;
    case ReglagesDocument::droite: break;
    }
    return f.marges.right;
}

// The margin picker's items: one per preset, then "Sur mesure" only while no preset matches.
QStringList itemsMarges(bool surMesure)
{
    QStringList l;
    for (Marges m : marges::tous)
        l << marges::nom(m);
    if (surMesure)
        l << texte("Sur mesure");
    return l;
}

int indice(Papier p)
{
    return int(std::find(papier::tous.begin(), papier::tous.end(), p) - papier::tous.begin());
}

} // namespace

ReglagesDocument::ReglagesDocument(Editeur &editeur, QWidget *parent) : QWidget(parent), m_editeur(editeur)
{
    setObjectName(QStringLiteral("ReglagesDocument"));
    m_pile = new QVBoxLayout(this);
    m_pile->setContentsMargins(0, 0, 0, 0);
    m_pile->setSpacing(12);

    // Paper and orientation.
    auto *rubriquePapier = new Rubrique(texte("Papier"), this);
    m_papier = new ChoixPilule({{0, QStringLiteral("A4")}, {1, texte("Lettre US")}, {2, QStringLiteral("A5")}}, 0,
                               Zephane::fondDoux(), rubriquePapier);
    m_papier->setObjectName(QStringLiteral("choixPapier"));
    m_papier->setAccessibleName(texte("Papier"));
    m_orientation = new ChoixPilule({{false, texte("Portrait")}, {true, texte("Paysage")}}, false, Zephane::fondDoux(),
                                    rubriquePapier);
    m_orientation->setObjectName(QStringLiteral("choixOrientation"));
    m_orientation->setAccessibleName(texte("Orientation"));
    rubriquePapier->contenu()->addWidget(m_papier);
    rubriquePapier->contenu()->addWidget(m_orientation);
    connect(m_papier, &ChoixPilule::selectionDemandee, this, [this](const QVariant &v) { choisirPapier(v.toInt()); });
    connect(m_orientation, &ChoixPilule::selectionDemandee, this,
            [this](const QVariant &v) { choisirOrientation(v.toBool()); });

    // Margins: the presets, then the four sides measured.
    auto *rubriqueMarges = new Rubrique(texte("Marges"), this);
    m_marges = BramwelUI::adaptivePicker(QStringLiteral("Marges"), itemsMarges(false), 1, rubriqueMarges);
    m_marges->setObjectName(QStringLiteral("choixMarges"));
    m_marges->setTitleVisible(false);
    rubriqueMarges->contenu()->addWidget(m_marges);
    connect(m_marges, &BramwelUI::SegmentedRow::currentIndexChanged, this, &ReglagesDocument::choisirMarges);
    for (Cote c : {haut, bas, gauche, droite}) {
        m_champs[c] = new ChampCm(texte(TitresCotes[c]), 0, 10, 0.1, 0, rubriqueMarges);
        rubriqueMarges->contenu()->addWidget(m_champs[c]);
        connect(m_champs[c], &ChampNombre::pointsChanged, this, [this, c](double p) { changerMarge(c, p); });
    }

    auto *rubriqueColonnes = new Rubrique(texte("Colonnes"), this);
    m_colonnes = new ChoixColonnes(editeur, rubriqueColonnes);
    rubriqueColonnes->contenu()->addWidget(m_colonnes);

    auto *entetePied = new Rubrique(texte("En-tête et pied de page"), this);
    m_premiere = new QCheckBox(texte("Première page différente"), entetePied);
    m_premiere->setObjectName(QStringLiteral("premiereDifferente"));
    connect(m_premiere, &QCheckBox::clicked, this, [this](bool on) {
        m_editeur.changerPremierePageDifferente(on);
        relire();
    });
    m_entetePied = new ActionColonne(texte("En-tête et numéro de page…"),
                                     [this] { m_editeur.setEditionEntetePied(true); }, entetePied);
    m_astuce = new BramwelUI::KitLabel(
        texte("Ou double-cliquez dans la marge du haut ou du bas d'une page pour y écrire."), 11, 400,
        BramwelUI::Color::textSecondary(), entetePied);
    m_astuce->setWordWrap(true);
    entetePied->contenu()->addWidget(m_premiere);
    entetePied->contenu()->addWidget(m_entetePied, 0, Qt::AlignLeft);
    entetePied->contenu()->addWidget(m_astuce);

    for (Rubrique *r : {rubriquePapier, rubriqueMarges, rubriqueColonnes, entetePied})
        m_pile->addWidget(r);
    m_pile->addStretch(1);

    // Every change of the page format or of the columns rebuilds the pages; the first-page
    // option changes none: read again with the editor's state (after a command, else in the
    // update pass after an edit, an undo's too).
    connect(editeur.paginateur(), &Paginateur::apresReflow, this, &ReglagesDocument::relire);
    connect(&editeur, &Editeur::etatActualise, this, &ReglagesDocument::relire);
    relire();
}

QList<Rubrique *> ReglagesDocument::rubriques() const
{
    return findChildren<Rubrique *>(QString(), Qt::FindDirectChildrenOnly);
}

void ReglagesDocument::relire()
{
    const Manuscrit &p = *m_editeur.manuscrit();
    const FormatPage &f = p.format();
    const QVariant papierMontre = indice(papier::montre(f.taille));
    if (m_papier->selection() != papierMontre)
        m_papier->setSelection(papierMontre);
    const QVariant paysage = papier::paysage(f.taille);
    if (m_orientation->selection() != paysage)
        m_orientation->setSelection(paysage);

    const std::optional<Marges> preset = marges::reconnaitre(f);
    {
        const QSignalBlocker calme(m_marges);
        m_marges->setChoices(itemsMarges(!preset),
                             preset ? int(std::find(marges::tous.begin(), marges::tous.end(), *preset)
                                          - marges::tous.begin())
                                    : int(marges::tous.size()));
    }
    for (Cote c : {haut, bas, gauche, droite}) {
        // A field being typed in already holds what it stored: its text is left alone.
        const double v = cote(f, c);
        if (m_champs[c]->points() != v)
            m_champs[c]->setPoints(v);
    }
    if (m_premiere->isChecked() != p.premierePageDifferente()) {
        const QSignalBlocker calme(m_premiere);
        m_premiere->setChecked(p.premierePageDifferente());
    }
}

void ReglagesDocument::choisirPapier(int i)
{
    // In the orientation the page has now.
    FormatPage f = m_editeur.manuscrit()->format();
    papier::appliquer(papier::tous[i], f);
    appliquer(f);
}

void ReglagesDocument::choisirOrientation(bool paysage)
{
    // The paper the page is shown as (A4 for a size no preset matches) turned that way.
    FormatPage f = m_editeur.manuscrit()->format();
    f.taille = papier::taille(papier::montre(f.taille), paysage);
    appliquer(f);
}

void ReglagesDocument::choisirMarges(int i)
{
    // "Sur mesure" stands for the margins as they are.
    if (i < 0 || i >= int(marges::tous.size()))
        return;
    FormatPage f = m_editeur.manuscrit()->format();
    marges::appliquer(marges::tous[i], f);
    appliquer(f);
}

void ReglagesDocument::changerMarge(Cote c, double points)
{
    FormatPage f = m_editeur.manuscrit()->format();
    cote(f, c) = points;
    appliquer(f);
}

void ReglagesDocument::appliquer(const FormatPage &format)
{
    m_editeur.changerFormat(format);
    // Also after a choice that changed nothing: the pills show the document again.
    relire();
}
