/*
 * Shows a document's page setup in a sheet and writes back what was changed. The constructor reads
 * the live format through lire into m_lu, which stays as the reference, and into m_choix, which
 * the controls edit through their signals. Nothing reaches the document until appliquer, where
 * formatDe turns the two into a page format and refus checks that text still fits. A refusal keeps
 * the sheet open with its message; otherwise the editor makes the changes and the sheet closes.
 */
#include "app/shell/FeuilleMiseEnPage.h"

#include "app/editor/Editeur.h"
#include "app/layout/Manuscrit.h"
#include "app/theme/ChampsMesure.h"

#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <algorithm>

using BramwelUI::SegmentedRow;

namespace {

// Rows of the measured lengths: title, range in centimetres.
struct Rangee {
    const char *titre;
    double max;
};
// The order is shared: longueursDe fills its array the same way, the constructor pairs row i with
// length i, and formatDe reads the array back by index. Moving a row means changing all of them.
constexpr std::array<Rangee, 6> Rangees{{{"En haut", 10},
                                         {"En bas", 10},
                                         {"À gauche", 10},
                                         {"À droite", 10},
                                         {"En-tête depuis le haut", 5},
                                         {"Pied depuis le bas", 5}}};

std::array<double, 6> longueursDe(const FormatPage &f)
{
    return {f.marges.top, f.marges.bottom, f.marges.left, f.marges.right, f.distanceEntete, f.distancePied};
}

} // namespace

// Margins that match no preset turn surMesure on, and marges falls back to normales so that the
// preset picker still has a valid selection.
FeuilleMiseEnPage::Choix FeuilleMiseEnPage::lire(const FormatPage &format, int colonnes, bool premiereDifferente)
{
    Choix c;
    c.papier = papier::montre(format.taille);
    c.paysage = papier::paysage(format.taille);
    const std::optional<Marges> m = marges::reconnaitre(format);
    c.marges = m.value_or(Marges::normales);
    c.surMesure = !m;
    // The picker offers one to three columns: 0 shows as 1, 5 as 3.
    c.colonnes = std::clamp(colonnes, 1, 3);
    c.premiereDifferente = premiereDifferente;
    c.longueurs = longueursDe(format);
    return c;
}

// Starts from the current format, so whatever the sheet does not show passes through unchanged.
FormatPage FeuilleMiseEnPage::formatDe(const Choix &choix, const Choix &lu, const FormatPage &actuel)
{
    FormatPage f = actuel;
    // The size is rebuilt only when paper or orientation was changed, so a page whose dimensions
    // differ from those of the paper shown for it keeps them.
    if (choix.papier != lu.papier || choix.paysage != lu.paysage)
        f.taille = papier::taille(choix.papier, choix.paysage);
    // Leaving custom margins applies the preset even if its picker was not touched: with custom
    // margins read, choix.marges and lu.marges are both normales, and comparing them alone would
    // keep the old margins.
    if (choix.surMesure) {
        const auto &l = choix.longueurs;
        // EdgeInsets takes top, left, bottom, right, while the lengths run top, bottom, left,
        // right; hence the named indices.
        f.marges = EdgeInsets(l[haut], l[gauche], l[bas], l[droite]);
        f.distanceEntete = l[entete];
        f.distancePied = l[pied];
    } else if (lu.surMesure || choix.marges != lu.marges) {
        marges::appliquer(choix.marges, f);
    }
    return f;
}

// Returns the reason the format leaves too little room, or nothing when it fits. Three columns
// need three minimum widths plus two gaps between the margins; a count below 1 is taken as 1, with
// no gap. Header and footer distances play no part.
std::optional<QString> FeuilleMiseEnPage::refus(const FormatPage &f, int colonnes, double ecartColonnes)
{
    const int n = std::max(colonnes, 1);
    const double largeur = f.taille.width() - f.marges.left - f.marges.right;
    const double hauteur = f.taille.height() - f.marges.top - f.marges.bottom;
    if (largeur >= n * Manuscrit::LargeurColonneMin + (n - 1) * ecartColonnes
        && hauteur >= Manuscrit::HauteurColonneMin)
        return std::nullopt;
    return fr("Ces marges ne laissent pas de place au texte sur la page : réduisez-les ou choisissez un papier plus "
              "grand.");
}

FeuilleMiseEnPage::FeuilleMiseEnPage(Editeur &editeur, QWidget *fenetre)
    : Feuille(fenetre, fr("Mise en page"), Largeur), m_editeur(editeur)
{
    setObjectName(QStringLiteral("feuilleMiseEnPage"));
    const Manuscrit &p = *editeur.manuscrit();
    m_lu = lire(p.format(), p.colonnes(), p.premierePageDifferente());
    m_choix = m_lu;

    const auto indice = [](auto valeur, const auto &tous) {
        return int(std::find(tous.begin(), tous.end(), valeur) - tous.begin());
    };
    // The labels are written by hand in the order of papier::tous, since the index chosen is
    // looked up there again.
    m_papier = BramwelUI::adaptivePicker(fr("Papier"), {QStringLiteral("A4"), fr("Lettre US"), QStringLiteral("A5")},
                                         indice(m_choix.papier, papier::tous));
    m_orientation = BramwelUI::adaptivePicker(fr("Orientation"), {fr("Portrait"), fr("Paysage")}, m_choix.paysage);
    m_colonnes = BramwelUI::adaptivePicker(fr("Colonnes"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                           m_choix.colonnes - 1);
    m_premiere = new QCheckBox(fr("En-tête et pied différents sur la première page"));
    m_premiere->setChecked(m_choix.premiereDifferente);
    m_surMesure = BramwelUI::adaptivePicker(fr("Marges"), {fr("Prêtes à l’emploi"), fr("Sur mesure")}, m_choix.surMesure);
    QStringList noms;
    for (Marges m : marges::tous)
        noms << marges::nom(m);
    m_marges = BramwelUI::adaptivePicker(fr("Marges prêtes à l’emploi"), noms, indice(m_choix.marges, marges::tous));

    m_mesures = new QWidget;
    auto *rangees = new QVBoxLayout(m_mesures);
    rangees->setContentsMargins(0, 0, 0, 0);
    rangees->setSpacing(8);
    for (int i = 0; i < 6; ++i) {
        m_champs[i] = new ChampCm(fr(Rangees[i].titre), 0, Rangees[i].max, 0.1, 130);
        // Set before the signal is connected, so filling the field cannot write back into m_choix,
        // and a length left alone keeps the exact value read.
        m_champs[i]->setPoints(m_choix.longueurs[i]);
        connect(m_champs[i], &ChampNombre::pointsChanged, this, [this, i](double points) {
            m_choix.longueurs[i] = points;
            cacherMessage();
        });
        rangees->addWidget(m_champs[i]);
    }
    m_message = new BramwelUI::KitLabel(QString(), 13, 400, BramwelUI::Color::danger());
    m_message->setObjectName(QStringLiteral("refus"));
    m_message->setWordWrap(true);
    m_message->hide();

    for (QWidget *w : {static_cast<QWidget *>(m_papier), static_cast<QWidget *>(m_orientation),
                       static_cast<QWidget *>(m_colonnes), static_cast<QWidget *>(m_premiere),
                       static_cast<QWidget *>(m_surMesure), static_cast<QWidget *>(m_marges), m_mesures,
                       static_cast<QWidget *>(m_message)})
        pile()->addWidget(w);
    ajouterBoutons(fr("Appliquer"));
    connect(confirmer(), &QAbstractButton::clicked, this, &FeuilleMiseEnPage::appliquer);

    connect(m_papier, &SegmentedRow::currentIndexChanged, this, [this](int i) { m_choix.papier = papier::tous[i]; });
    connect(m_orientation, &SegmentedRow::currentIndexChanged, this, [this](int i) { m_choix.paysage = i == 1; });
    connect(m_colonnes, &SegmentedRow::currentIndexChanged, this, [this](int i) { m_choix.colonnes = i + 1; });
    connect(m_premiere, &QCheckBox::toggled, this, [this](bool on) { m_choix.premiereDifferente = on; });
    connect(m_marges, &SegmentedRow::currentIndexChanged, this, [this](int i) { m_choix.marges = marges::tous[i]; });
    connect(m_surMesure, &SegmentedRow::currentIndexChanged, this, [this](int i) {
        m_choix.surMesure = i == 1;
        montrerMarges();
    });
    // A second connection beside the ones above: a refusal no longer holds once one of these
    // choices changes. The first-page box is left out because it has no bearing on the refusal.
    for (SegmentedRow *r : {m_papier, m_orientation, m_colonnes, m_surMesure, m_marges})
        connect(r, &SegmentedRow::currentIndexChanged, this, &FeuilleMiseEnPage::cacherMessage);
    // Last, because the height it sets depends on every control being in place.
    montrerMarges();
}

void FeuilleMiseEnPage::montrerMarges()
{
    // The preset picker and the six fields take turns; each keeps its values meanwhile.
    m_marges->setVisible(!m_choix.surMesure);
    m_mesures->setVisible(m_choix.surMesure);
    ajusterHauteur();
}

// The layout is activated first so that widgets just shown or hidden count in the size adjustSize
// takes.
void FeuilleMiseEnPage::ajusterHauteur()
{
    // As tall as what it shows now, taller or shorter.
    layout()->activate();
    adjustSize();
}

void FeuilleMiseEnPage::cacherMessage()
{
    // Called at every change of a choice or length, so it resizes the sheet only when a message
    // was really up.
    if (m_message->isHidden())
        return;
    m_message->hide();
    ajusterHauteur();
}

void FeuilleMiseEnPage::appliquer()
{
    const Manuscrit &p = *m_editeur.manuscrit();
    const FormatPage format = formatDe(m_choix, m_lu, p.format());
    const bool changeFormat = format != p.format();
    // Checked only when the format or the columns change: a document already too cramped can still
    // have its first-page setting changed.
    if (changeFormat || m_choix.colonnes != p.colonnes()) {
        if (const std::optional<QString> pourquoi = refus(format, m_choix.colonnes, p.ecartColonnes())) {
            m_message->setText(*pourquoi);
            m_message->show();
            ajusterHauteur();
            return;
        }
    }
    // Compared with the live document, so applying an untouched setup that matches it opens no
    // undo step and just closes the sheet.
    if (changeFormat || m_choix.colonnes != p.colonnes() || m_choix.premiereDifferente != p.premierePageDifferente()) {
        // Whatever the setup changed is one step.
        Manuscrit::Edition etape(*m_editeur.manuscrit(), QCoreApplication::translate("Localizable", "Mise en page"));
        // These calls must stay within the lifetime of etape, which ends with this block, to be
        // undone together.
        m_editeur.changerFormat(format);
        m_editeur.changerColonnes(m_choix.colonnes);
        if (m_choix.premiereDifferente != p.premierePageDifferente())
            m_editeur.changerPremierePageDifferente(m_choix.premiereDifferente);
    }
    accept();
}
