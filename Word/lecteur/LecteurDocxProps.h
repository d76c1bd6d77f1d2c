#pragma once
// Records of the .docx reader for character and paragraph properties being
// collected (document defaults, styles, numbering levels, paragraphs, runs), the
// styles of the styles part, and the two operations that apply one w:rPr or w:pPr
// on top of a record.
#include "Word/lecteur/LecteurDocxXml.h"
#include "platform/text/ParagraphStyle.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace docx {

// Ranges into which values read from a file are clamped.
inline constexpr double TailleMin = 1.0;       // font size, points
inline constexpr double TailleMax = 1638.0;
inline constexpr double LongueurMax = 1584.0;  // indents, spacing, tab stops: 22 inches
inline constexpr double LigneMax = 1584.0 * 20; // raw w:line value
inline constexpr double EspacementMax = 1584.0; // letter spacing, points (w:spacing of a run)
inline constexpr double DecalageMax = 1584.0;   // raised or lowered text, points (w:position)
// Tab stops kept from one w:tabs (the first ones in document order): every paragraph of a
// style carries its list, so a style cannot hand thousands of them to each paragraph.
inline constexpr int TabsMax = 256;
// Longest style id and font family name taken from a file (real ones stay far below it); a
// longer one counts as unreadable, so a hostile name cannot be carried, compared and looked
// up again for every paragraph and run.
inline constexpr qsizetype NomMax = 256;
// Entries of the font table read (a real one names a few dozen families).
inline constexpr int PolicesTableMax = 1000;

// Character properties: each field is absent until an applied element sets it.
struct PropsTexte {
    std::optional<bool> gras;
    std::optional<bool> italique;
    std::optional<bool> souligne;
    std::optional<bool> barre;
    std::optional<bool> majuscules;
    std::optional<double> taille;   // points
    std::optional<QColor> couleur;
    std::optional<QString> police;  // family as written in the document
    std::optional<int> position;    // 1 superscript, -1 subscript, 0 baseline
    std::optional<QColor> fond;     // highlight or shading
    std::optional<bool> petitesCapitales;
    std::optional<bool> barreDouble;
    std::optional<int> soulignement;         // kind of underline (Underline:: value) when souligne
    std::optional<QColor> couleurSoulignement;
    std::optional<double> espacement;        // points added after each character (w:spacing)
    std::optional<double> decalage;          // points raised (> 0) or lowered (w:position)
    std::optional<bool> masque;              // hidden text (w:vanish)
    // Effects the pages do not show, kept to be written back: each the element that set it,
    // with the w: prefix, or empty (in the order of EffetsGardes).
    std::array<QString, 5> effets;

    bool operator==(const PropsTexte &) const = default;
};

struct Interligne {
    double valeur = 0;  // the raw w:line value
    QString regle;      // w:lineRule, "auto" when absent
    bool operator==(const Interligne &) const = default;
};

// Paragraph properties: each field is absent until an applied element sets it (a new field
// goes into superposer too).
struct PropsPara {
    std::optional<TextAlignment> alignement;
    std::optional<double> gauche;   // points
    std::optional<double> droite;
    std::optional<double> premiere; // relative to gauche; negative for a hanging indent
    std::optional<double> avant;
    std::optional<double> apres;
    std::optional<Interligne> interligne;
    std::optional<int> numId;
    std::optional<int> niveau;
    std::optional<bool> sautAvant;
    std::optional<bool> contextuel;
    std::optional<std::vector<TextTab>> tabs;
    Element bordures;               // the w:pBdr element itself
};

// One w:style of the styles part.
struct Style {
    QString type = QStringLiteral("paragraph");
    QString nom;
    std::optional<QString> parent;
    Element pPr;
    Element rPr;
    Element tblPr;
    Element element; // the w:style element itself (table styles: their conditional parts)
};

// One level of an abstract numbering definition.
struct Niveau {
    int debut = 1;
    QString format = QStringLiteral("decimal");
    QString texte;
    Element pPr;
    Element rPr;
    Element element; // the w:lvl itself
};

// Applies the children of a w:rPr on top of `props` (no element: no change).
// `theme` maps "major" and "minor" to the theme's latin typefaces.
void appliquerTexte(Element rPr, const QHash<QString, QString> &theme, PropsTexte &props);
// Applies the children of a w:pPr on top of `props` (no element: no change).
void appliquerPara(Element pPr, PropsPara &props);
// Sets in `props` every field that `dessus` sets: the same as applying again the w:pPr that
// gave `dessus` on its own (each of its children sets fields without reading the record).
void superposer(const PropsPara &dessus, PropsPara &props);

// The local names of the run-property elements kept as effets, in the order the schema gives
// them inside a w:rPr.
inline constexpr std::array<const char *, 5> EffetsGardes{"outline", "shadow", "emboss", "imprint", "em"};
// Whether one of the effects kept is on (an element with w:val "0", "false", "off" or, for
// w:em, "none" turns it off).
bool effetActif(const PropsTexte &props);

// Named colour of a w:highlight value, none for "none" and unknown names.
std::optional<QColor> couleurSurlignage(const QString &nom);
std::optional<QColor> couleurSurlignage(const char *nom);

} // namespace docx
