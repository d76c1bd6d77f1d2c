#pragma once
// The construction kit of the ready-made documents. A builder makes a MiseEnForme, appends paragraphs,
// rules, spacers and tables to its text in reading order, then hands the text over as the body
// of its DocumentTexte:
//
//   MiseEnForme m;
//   m.paragraphe(QStringLiteral("Liste de courses"), {.police = QStringLiteral("Cambria"), .taille = 28,
//                .couleur = MiseEnForme::accentFonce(), .interligne = 1.0});
//   m.ligneFilet(1.5, MiseEnForme::accent(), 0, 16);
//   m.tableau({243.65, 243.65}, {{gauche, droite}});
//   DocumentTexte d;  d.corps = m.texte();
//
// Every paragraph the kit makes is complete in itself: font, foreground colour, its own
// paragraph style and "vl.styleParagraphe" = "Normal" (rules and the closing line feed of a
// composite paragraph carry the font and the paragraph style only), so a template needs no
// document styles. Every text goes through localiserModele() (string table "Modeles", the
// French text being the key). Nothing here fails; all of it runs on the main thread.

#include "Word/modele/DocumentTexte.h"
#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The text of a template as the user sees it: the entry of the string table "Modeles" whose key
// is the French text, or the text itself when there is none. An empty text is returned at once.
QString localiserModele(const QString &texte);

class MiseEnForme {
public:
    // Settings of one paragraph of the kit (the recipe of paragraphe()), in the order a
    // designated initialiser names them.
    struct Para {
        QString police = QStringLiteral("Calibri");
        double taille = 11;
        bool gras = false;
        bool italique = false;
        QColor couleur = MiseEnForme::encre();
        TextAlignment alignement = TextAlignment::Left;
        double avant = 0;
        double apres = 0;
        double interligne = 1.1;     // line-height multiple
        double retrait = 0;          // head indent of the lines after the first
        double premiereLigne = 0;    // head indent of the first line
        QList<double> tabulations;   // left-aligned tab stops, points
    };

    // One run of a composite paragraph (never italic).
    struct Morceau {
        QString texte;
        QString police = QStringLiteral("Calibri");
        double taille = 11;
        bool gras = false;
        QColor couleur = MiseEnForme::encre();
    };

    // Border widths of a cell, points; 0 means no border on that side.
    struct Traits {
        double haut = 0;
        double gauche = 0;
        double bas = 0;
        double droite = 0;
    };

    // One table cell.
    struct Case {
        AttributedString contenu;        // kit paragraphs, each ending with its line feed; may be empty
        std::optional<QColor> fond;      // background, none: unfilled
        Traits traits;
        QColor couleurTrait = MiseEnForme::filet();  // colour of every side whose width is above 0
        double marge = 0;                // inner margin left and right
        double margeVerticale = 0;       // inner margin top and bottom
        bool milieu = false;             // centred vertically, else at the top
    };

    // The content of a formal letter (laid out by lettre()). Line breaks inside a field are
    // U+2028, so every field stays one paragraph.
    struct Lettre {
        QString nom;                          // the sender
        QString adresse;                      // postal address, lines joined by U+2028
        QString contact;                      // telephone U+2028 e-mail
        QStringList destinataire;             // one entry per line, the name first
        std::optional<QString> envoi;         // sending mode
        QString lieuDate;                     // town and date of writing
        std::optional<QString> objet;         // subject, without its caption
        std::optional<QString> references;    // printed under the subject
        QStringList paragraphes;              // salutation first, closing formula in the last
        std::optional<QString> signature;     // name under the letter
        std::optional<QString> piecesJointes; // enclosures line, caption included
    };

    // The kit colours (sRGB, opaque), made once.
    static const QColor &encre();        // #1F2933 body text
    static const QColor &gris();         // #5B6770 secondary text
    static const QColor &accent();       // #2A8C82 headings, rules, initials
    static const QColor &accentFonce();  // #123C3E dark accent
    static const QColor &teinte();       // #E6F3F1 light cell fill
    static const QColor &filet();        // #C9D6D4 thin rules and cell borders
    static const QColor &blanc();        // #FFFFFF text on an accent fill

    // A new, empty text.
    MiseEnForme();

    // The text built so far (every copy of a MiseEnForme appends to the same text). The kit's
    // spaces add up, a paragraph's space before on top of the space after the paragraph above
    // it; the pages part two paragraphs by the larger of the two, as .docx readers do: in the
    // text handed over, a paragraph that has both (in the same table cell, or both outside
    // tables) has their sum as its space before, so the gap stays as the template draws it.
    AttributedString texte() const;
    MutableAttributedString &texteModifiable() const { return *m_texte; }

    // ---- paragraphs -------------------------------------------------------------------------
    // The paragraph style of the recipe: alignment, spacing, line height, indents, left tab
    // stops, and (with intervalle) the default tab interval of 35.4 pt.
    static ParagraphStyle style(const Para &p, bool intervalle = true);
    // One kit paragraph (several when the text holds line feeds): the localised text and a line
    // feed, with font, colour, paragraph style and "vl.styleParagraphe" = "Normal" throughout.
    static AttributedString construireParagraphe(const QString &texte, const Para &p);
    // Appends a kit paragraph to the text, or to another attributed string (a cell's text).
    void paragraphe(const QString &texte, const Para &p) const;
    static void paragraphe(MutableAttributedString &dans, const QString &texte, const Para &p);
    // An empty paragraph about h points tall: Calibri 2, space after h − 2.5 (not below 0).
    void espace(double hauteur) const;
    // One paragraph of runs that differ in font or colour, with the paragraph settings of p
    // (font and colour of p unused) and no default tab interval; the closing line feed carries
    // the last run's font and the paragraph style only.
    static AttributedString ligneComposee(const QList<Morceau> &morceaux, const Para &p);
    static AttributedString ligneComposee(const QList<Morceau> &morceaux, const ParagraphStyle &style);
    // A rule: an empty Calibri 2 paragraph whose only mark is a bottom border across the whole
    // text width.
    void ligneFilet(double epaisseur, const QColor &couleur, double avant, double apres) const;
    static AttributedString construireFilet(double epaisseur, const QColor &couleur, double avant, double apres);

    // ---- tables and composed blocks -----------------------------------------------------------
    // Appends one table, cell by cell: fixed column widths, collapsed borders; each cell's
    // paragraphs carry that cell as their only text block. A row may hold fewer cells than
    // there are columns; cells beyond the last column are left out.
    void tableau(const QList<double> &largeurs, const QList<QList<Case>> &lignes) const;
    // A heading in capitals (Calibri 9 bold, accent) over a thin rule.
    void titreEncadre(const QString &titre, double avant) const;
    // The association letterhead: initials on the accent, name and details, then a rule.
    void enTeteAssociation(double largeur) const;

    // The whole formal letter: letterhead, recipient, sending mode, place and date, subject
    // box, body, signature and enclosures, on A4 with margins 50 and 64.
    static DocumentTexte lettre(const Lettre &lettre);

    // The empty filler paragraph of a cell: Calibri 4, one line feed.
    static AttributedString paragrapheVide();

    // A cell (no fill, no border) holding the filler paragraph: a gap between two cells.
    static Case caseVide(double margeVerticale = 4);

    // A one-cell table with a left bar: a tinted box (fill, 2.5 pt bar in couleurTrait, marge
    // 12, margeVerticale 8), as several templates use for a highlighted note.
    static Case caseEncadree(const AttributedString &contenu, const QColor &fond = MiseEnForme::teinte(),
                             const QColor &barre = MiseEnForme::accent());

private:
    std::shared_ptr<MutableAttributedString> m_texte;
};

// A DocumentTexte with the given body and page format and every other field at its empty
// value: no header or footer, no notes, comments, objects, styles or remarks, one column
// with a gap of 36 and no rule.
DocumentTexte documentModele(const AttributedString &corps, const FormatPage &format);
// An A4 page format with the given margins (top, left, bottom, right) and distances of 36.
FormatPage formatA4(double haut, double gauche, double bas, double droite);
