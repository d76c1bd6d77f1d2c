#pragma once
// The seven paragraph styles that exist in every document, and the resolution of any style id
// of a document to one complete, flat style.
//
// A built-in style is named by its Word style id (the value of "vl.styleParagraphe"), shown
// under a French name, and turns into a fixed set of text attributes: new body text, tables,
// text boxes, blocks, the table of contents and the date are formatted with them.
//
//   zone->setTypingAttributes(StyleParagraphe(StyleParagraphe::corps).attributs());
//   if (auto s = StyleParagraphe::fromRawValue(id)) …            // "Heading1" → titre1
//   StyleDocument complet = resoudreStyle(paginateur->styles, id); // never fails, no parent
//
// All of it runs on the main thread, except the three colours and the tables, which are
// constants made once.

#include "Word/modele/StyleDocument.h"
#include "Word/modele/IndexStyles.h"
#include "platform/text/Attributes.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/ParagraphStyle.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class StyleParagraphe {
public:
    // In declaration order.
    enum Cas { corps, titre, sousTitre, titre1, titre2, titre3, citation };

    constexpr StyleParagraphe(Cas cas) : m_cas(cas) {}
    constexpr Cas cas() const { return m_cas; }

    // The seven styles in declaration order.
    static QList<StyleParagraphe> allCases();
    // The style whose Word id is exactly the text (letter case included); none otherwise.
    static std::optional<StyleParagraphe> fromRawValue(const QString &id);

    // Word style id: "Normal", "Title", "Subtitle", "Heading1", "Heading2", "Heading3", "Quote".
    QString rawValue() const;
    // French display name ("Corps de texte", "Titre", …) through the app's string table.
    QString nom() const;
    // Text colour: encreParDefaut, encreTitres or encreGrise.
    const QColor &couleur() const;

    // Calibri (through the Word module's font lookup) at the style's size, bold and italic.
    FontDescriptor police() const;
    // A new paragraph style: line-height multiple, space before (headings 1 to 3), space after,
    // the quotation's indents, a default tab interval of 35.4 pt and no tab stops.
    ParagraphStyle paragraphe() const;
    // A new dictionary of exactly four entries: font, foreground colour, paragraph style and
    // "vl.styleParagraphe" = rawValue().
    Attributes attributs() const;
    // The style as a complete document style: every field set, left aligned, no parent; every
    // style but body text is followed by body text ("Normal").
    StyleDocument definition() const;

    constexpr bool operator==(const StyleParagraphe &o) const { return m_cas == o.m_cas; }
    constexpr bool operator!=(const StyleParagraphe &o) const { return m_cas != o.m_cas; }

private:
    Cas m_cas;
};

// Hashes as its raw value.
size_t qHash(StyleParagraphe s, size_t seed = 0) noexcept;

// The editor's three text colours (sRGB, alpha 1), made once.
const QColor &encreParDefaut();  // 0.11, 0.11, 0.11: body text, the default text colour
const QColor &encreTitres();     // 0.12, 0.2, 0.29: titles and headings
const QColor &encreGrise();      // 0.4, 0.4, 0.43: subtitle, quotation, table of contents, fields

// The indent step of the editor and the default tab interval of its styles: 35.4 pt (1.25 cm).
double intervalleTabulations();

// What a paragraph style is made of, wherever it comes from: a built-in style, a document's own
// style, a template's paragraph. Points; the first-line indent is measured from the text's left
// edge like the left indent; the tail indent is negative from the right edge.
struct ValeursParagraphe {
    std::optional<TextAlignment> alignement;  // none: natural
    double interligne = 1.15;                 // line-height multiple
    double avant = 0;
    double apres = 0;
    double gauche = 0;
    double premiereLigne = 0;
    double fin = 0;
    QList<double> tabulations;                // left tab stops
    bool intervalle = true;                   // the default tab interval of 35.4 pt
};
// The one way a paragraph style is built from such values.
ParagraphStyle paragrapheDe(const ValeursParagraphe &valeurs);

namespace AttributsEditeur {
// "vl.tableDesMatieres": Bool true over a generated table of contents.
const QString &tableDesMatieres();
}  // namespace AttributsEditeur

// The contents style of the entries of a table of contents for a heading level (1 to 3, clamped):
// "TOC1" to "TOC3".
QString styleTableDesMatieres(int niveau);
// The look of a contents style where the document does not define it, as a complete document
// style (the entries of a level-1 heading bold, each level 18 pt further right; the table's title,
// "TOCHeading", a first-level heading's); none for an id that is no contents style.
std::optional<StyleDocument> definitionTableDesMatieres(const QString &id);

// The complete style of an id among a document's styles (the first entry of an id counts): the
// document's own definition of the id overlaid on its parents' (the document's basedOn chain),
// and what that chain leaves unset from the built-in style it ends on (the id's own when the
// document does not define it, else the root's or the undefined parent's, else body text; a
// contents style's own look, definitionTableDesMatieres, in place of a built-in style's). The
// result has every field set (but the right indent, which only a document's definitions give)
// and no parent; its next style is the id's own, never inherited. A built-in style is named in
// French, and so is a standard style another program named in English ("heading 4": "Titre 4",
// "toc 2": "Table des matières 2", "TOC Heading": "Titre de table des matières").
// A chain of parents that comes back to a style already on it is cut there.
StyleDocument resoudreStyle(const QList<StyleDocument> &styles, const QString &id);
// The same through an index of the styles made once (IndexStyles: a chain also stops after
// IndexStyles::ChaineMax styles), for many lookups; the functions taking the list make one.
StyleDocument resoudreStyle(const IndexStyles &index, const QString &id);
// What the document's own definitions (the id's and its parents') set for the style of an id,
// every other field absent; none when the document does not define the id.
std::optional<StyleDocument> definitionDuDocument(const QList<StyleDocument> &styles, const QString &id);
std::optional<StyleDocument> definitionDuDocument(const IndexStyles &index, const QString &id);
// The list the style of an id numbers its paragraphs in, and at which level (a heading style
// carrying the outline numbering): the first of the document's definitions of the id and its
// parents that says anything of numbering; none when none does or that one switches it off.
std::optional<StyleDocument::Numerotation> numerotationDuStyle(const QList<StyleDocument> &styles, const QString &id);
std::optional<StyleDocument::Numerotation> numerotationDuStyle(const IndexStyles &index, const QString &id);
