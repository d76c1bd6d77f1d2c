/*
 * Builds the paragraph sheet's controls around a local settings copy, m_r, read once in the
 * constructor. Control signals write to m_r or m_exact, and appliquer() turns the two into what
 * the editor receives. The line spacing is held in two places: m_exact says which kind is wanted,
 * while m_r keeps both numbers. The alignment list and its titles are static because the style
 * sheet builds its own picker from them.
 */
#include "app/sheets/FeuilleParagraphe.h"

#include "app/theme/ChampsMesure.h"
#include "kit/BramwelUI/ButtonStyles.h"
#include "kit/BramwelUI/KitLabel.h"
#include "kit/BramwelUI/Pickers.h"

#include <QVBoxLayout>

using namespace BramwelUI;

namespace {

// A titled group of rows, 8 pt apart.
QVBoxLayout *groupe(QVBoxLayout *pile, const QString &titre)
{
    auto *g = new QVBoxLayout;
    g->setSpacing(8);
    g->addWidget(new KitLabel(titre, 13, 400, Color::textSecondary()));
    pile->addLayout(g);
    return g;
}

} // namespace

// The picker reports only an index, so this order must match titresAlignements(): index 2 is Right
// here and "Droite" there.
const QList<TextAlignment> &FeuilleParagraphe::alignements()
{
    static const QList<TextAlignment> a{TextAlignment::Left, TextAlignment::Center, TextAlignment::Right,
                                        TextAlignment::Justified};
    return a;
}

QStringList FeuilleParagraphe::titresAlignements()
{
    return {fr("Gauche"), fr("Centré"), fr("Droite"), fr("Justifié")};
}

FeuilleParagraphe::FeuilleParagraphe(Editeur &editeur, QWidget *fenetre)
    : Feuille(fenetre, fr("Paragraphe"), 460), m_editeur(editeur)
{
    m_r = editeur.lireReglagesParagraphe();
    m_exact = m_r.interligneExact > 0;
    // indexOf gives -1 for an alignment outside the list; the picker then starts on the first
    // entry, while m_r keeps the value it read until another is picked.
    const int alignement = std::max<int>(0, alignements().indexOf(m_r.alignement));

    m_alignement = adaptivePicker(fr("Alignement"), titresAlignements(), alignement);
    pile()->addWidget(m_alignement);
    connect(m_alignement, &SegmentedRow::currentIndexChanged, this,
            [this](int i) { m_r.alignement = alignements().value(i, TextAlignment::Left); });

    QVBoxLayout *retraits = groupe(pile(), fr("Retraits"));
    m_gauche = new ChampCm(fr("À gauche"), 0, 30, 0.1, 130);
    m_droite = new ChampCm(fr("À droite"), 0, 30, 0.1, 130);
    m_premiereLigne = new ChampCm(fr("Première ligne"), -10, 10, 0.1, 130);
    // Ties one field to one double of m_r through a pointer to member. The field is filled before
    // the connection is made, so the first fill cannot write back a value the field has rounded or
    // limited.
    const auto lier = [this](ChampNombre *champ, double Editeur::ReglagesParagraphe::*membre, QVBoxLayout *ou) {
        champ->setPoints(m_r.*membre);
        connect(champ, &ChampNombre::pointsChanged, this, [this, membre](double v) { m_r.*membre = v; });
        ou->addWidget(champ);
    };
    lier(m_gauche, &Editeur::ReglagesParagraphe::gauche, retraits);
    lier(m_droite, &Editeur::ReglagesParagraphe::droite, retraits);
    lier(m_premiereLigne, &Editeur::ReglagesParagraphe::premiereLigne, retraits);

    QVBoxLayout *espacement = groupe(pile(), fr("Espacement"));
    m_avant = new ChampPoints(fr("Avant le paragraphe"), 200, 130);
    m_apres = new ChampPoints(fr("Après le paragraphe"), 200, 130);
    lier(m_avant, &Editeur::ReglagesParagraphe::avant, espacement);
    lier(m_apres, &Editeur::ReglagesParagraphe::apres, espacement);
    m_interligne = adaptivePicker(fr("Interligne"), {fr("Multiple"), fr("Exact")}, m_exact ? 1 : 0);
    espacement->addWidget(m_interligne);
    // Only the flag changes here. Both spacing numbers stay in m_r, so going to "Exact" and back
    // to "Multiple" loses neither.
    connect(m_interligne, &SegmentedRow::currentIndexChanged, this, [this](int i) {
        m_exact = i == 1;
        montrerInterligne();
    });
    m_hauteur = new ChampPoints(fr("Hauteur de ligne"), 144, 130);
    lier(m_hauteur, &Editeur::ReglagesParagraphe::interligneExact, espacement);
    m_lignes = new ChampNombre(fr("Lignes"), ChampNombre::Mesure{1, 2, 0.5, 4, 0.05, QString(), 70}, 130);
    lier(m_lignes, &Editeur::ReglagesParagraphe::interligne, espacement);
    montrerInterligne();

    ajouterBoutons(fr("Appliquer"));
    connect(confirmer(), &QAbstractButton::clicked, this, &FeuilleParagraphe::appliquer);
}

void FeuilleParagraphe::montrerInterligne()
{
    m_hauteur->setVisible(m_exact);
    m_lignes->setVisible(!m_exact);
}

void FeuilleParagraphe::appliquer()
{
    // Works on a second copy so that m_r stays as edited. Zero in interligneExact means
    // "multiple", the test the constructor makes when reading. Going from a multiple to "Exact"
    // without touching the height leaves 0 there, which becomes 14; a typed 18 passes unchanged.
    Editeur::ReglagesParagraphe r = m_r;
    if (!m_exact)
        r.interligneExact = 0;
    else if (r.interligneExact <= 0)
        r.interligneExact = 14;  // an exact spacing chosen without a height
    m_editeur.appliquerReglagesParagraphe(r);
    accept();
}
