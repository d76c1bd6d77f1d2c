#pragma once
// The page-setup sheet of a document window: paper, orientation, columns, a different first
// page, and the margins with the header and footer distances, from three ready-made sets or
// measured in centimetres. It reads the document when it is made and changes nothing until
// "Appliquer", which applies everything at once: the page format (no undo step; the document is
// marked edited), the columns (one undo step "Colonnes" when their count changes) and the
// first-page flag.
//
// What the user did not touch stays exactly as the document had it: a size that only comes
// close to a paper preset, or margins that only come close to a margin preset, are shown as
// that preset but are not replaced by its values unless the user chooses another paper,
// orientation or set of margins. "Appliquer" with nothing changed leaves the document as it
// was. Margins that leave the columns no room on the page are refused with a message in the
// sheet, which stays open.
//
//   auto *f = new FeuilleMiseEnPage(editeur, fenetre);
//   f->open();
//
// Main thread.

#include "app/sheets/Feuille.h"
#include "app/layout/Marges.h"
#include "app/layout/Papier.h"

#include "Word/modele/FormatPage.h"

#include <array>
#include <optional>

class ChampCm;
class Editeur;
class QCheckBox;
class QWidget;

namespace BramwelUI {
class KitLabel;
class SegmentedRow;
}

class FeuilleMiseEnPage : public Feuille {
    Q_OBJECT
public:
    static constexpr int Largeur = 440;
    // The six measured lengths, in the order of their rows.
    enum Longueur { haut, bas, gauche, droite, entete, pied };

    FeuilleMiseEnPage(Editeur &editeur, QWidget *fenetre);

    // The sheet's choices, as read from the document and changed by the user.
    struct Choix {
        Papier papier = Papier::a4;
        bool paysage = false;
        Marges marges = Marges::normales;
        bool surMesure = false;
        int colonnes = 1;
        bool premiereDifferente = false;
        std::array<double, 6> longueurs{};  // points, by Longueur

        bool operator==(const Choix &) const = default;
    };
    // What a document's page reads as in the sheet.
    static Choix lire(const FormatPage &format, int colonnes, bool premiereDifferente);
    // The page format that the choices give, starting from the document's own format: the
    // size and the margins keep their exact values unless the choices about them changed
    // from what was read.
    static FormatPage formatDe(const Choix &choix, const Choix &lu, const FormatPage &actuel);
    // Why a format leaves the text no room (as the sheet says it); none when it is fine.
    static std::optional<QString> refus(const FormatPage &format, int colonnes, double ecartColonnes);

    const Choix &choix() const { return m_choix; }

    // ---- what the sheet shows (tests) ------------------------------------------------------------
    BramwelUI::SegmentedRow *choixPapier() const { return m_papier; }
    BramwelUI::SegmentedRow *choixOrientation() const { return m_orientation; }
    BramwelUI::SegmentedRow *choixColonnes() const { return m_colonnes; }
    QCheckBox *premiereDifferente() const { return m_premiere; }
    BramwelUI::SegmentedRow *choixMarges() const { return m_surMesure; }
    BramwelUI::SegmentedRow *margesPretes() const { return m_marges; }
    ChampCm *champ(Longueur l) const { return m_champs[l]; }
    // The refusal, shown under the margins while there is one.
    BramwelUI::KitLabel *message() const { return m_message; }

private:
    void appliquer();
    void montrerMarges();
    void cacherMessage();
    void ajusterHauteur();

    Editeur &m_editeur;
    Choix m_lu;
    Choix m_choix;
    BramwelUI::SegmentedRow *m_papier = nullptr;
    BramwelUI::SegmentedRow *m_orientation = nullptr;
    BramwelUI::SegmentedRow *m_colonnes = nullptr;
    QCheckBox *m_premiere = nullptr;
    BramwelUI::SegmentedRow *m_surMesure = nullptr;
    BramwelUI::SegmentedRow *m_marges = nullptr;
    QWidget *m_mesures = nullptr;
    std::array<ChampCm *, 6> m_champs{};
    BramwelUI::KitLabel *m_message = nullptr;
};
