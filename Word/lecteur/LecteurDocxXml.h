#pragma once
// XML lookup and value operations of the .docx reader, on a pugixml tree.
//
// Names of elements and attributes are matched by their local name only: the
// namespace prefix is ignored ("w:p", "p" and "x:p" all match "p", the attribute
// "r:id" matches "id"). Namespace URIs are never compared.
//
// Every document is parsed with `parse_default | parse_ws_pcdata` (whitespace-only
// text is kept) and without DOCTYPE processing: pugixml never expands entities of a
// DOCTYPE, so an internal subset is skipped, never interpreted.
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <pugixml.hpp>

#include <cstring>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace docx {

using Element = pugi::xml_node;

// Deepest element nesting the reader walks. Content nested deeper is skipped, so a
// hostile file cannot exhaust the stack of the recursive walkers.
inline constexpr int ProfondeurMax = 256;

// Deepest nesting of a parsed tree (elements and their text): a deeper one is refused whole.
// Far past any real document's and past what the walks take, it keeps trees whose mere
// nesting is the attack out of the reader.
inline constexpr int ProfondeurArbreMax = 30'000;

// Parses XML bytes; false when they are not well-formed, have no root element or are nested
// deeper than ProfondeurArbreMax (then `tropProfond`, when given, is set and the tree emptied).
// A character reference to U+0000 in text or in an attribute value (&#0;, which no XML
// document may hold) makes the bytes not well-formed: the parser would end the text there.
bool analyser(pugi::xml_document &doc, const QByteArray &octets, bool *tropProfond = nullptr);
// The same without copying the bytes first: the tree points into them, so they must not
// be shared, and must stay alive and unchanged as long as the tree.
bool analyserEnPlace(pugi::xml_document &doc, QByteArray &octets, bool *tropProfond = nullptr);

// Whether the bytes of an XML part hold a character reference whose value the parser takes
// for U+0000 (decimal or hexadecimal, its digits counted as the parser counts them) in text
// or in an attribute value, not in a comment, CDATA section, processing instruction or
// document type declaration. The bytes are read in the encoding the parser guesses for them
// (UTF-8, or UTF-16 or UTF-32 by their byte order mark or first '<').
bool referenceCaractereNul(QByteArrayView octets);

// Whether a node's subtree goes more than `borne` levels below it. Iterative.
bool plusProfondQue(Element racine, int borne);

// Takes `e` out of its parent and frees it. The library frees a removed node recursively,
// so a deep subtree is taken apart from its leaves up first: no nesting reaches the stack.
void retirer(Element e);

// Number of '<' in the bytes (a part of tens of megabytes is checked before it is parsed),
// and of section property start tags among them (taken as one when unsure), sixteen or eight
// bytes at a time.
struct Balises {
    qsizetype chevrons = 0;
    qsizetype debutsSection = 0;
};
Balises compterBalises(QByteArrayView octets);
// Whether the parser takes the bytes as they stand (not UTF-16 or UTF-32, which it converts
// first, its strings then lying elsewhere).
inline bool telsQuels(QByteArrayView octets)
{
    const auto *o = reinterpret_cast<const unsigned char *>(octets.data());
    return octets.size() >= 2 && o[0] != 0 && o[1] != 0 && !(o[0] == 0xFF && o[1] == 0xFE)
           && !(o[0] == 0xFE && o[1] == 0xFF);
}

// Where the body's blocks of a main document lie in its bytes, found without building a tree so
// that the body can be parsed a stretch of blocks at a time: byte ranges [debut, fin).
struct DecoupageCorps {
    qsizetype debutRacine = 0, finRacine = 0; // the root's start tag
    qsizetype debutCorps = 0, finCorps = 0;   // the body's start tag
    QByteArray nomRacine, nomCorps;           // their names as written
    struct Bloc {
        qsizetype debut = 0, fin = 0;
        bool section = false; // holds a section properties start tag, at any depth
    };
    std::vector<Bloc> blocs; // the body's child elements, in order
};
// None when the bytes are anything but the plain case it knows, which only a parse of the whole
// can settle: bytes the parser would convert (UTF-16, UTF-32, a declared encoding other than
// UTF-8), a DOCTYPE, an unbalanced or misnamed end tag around a block, text other than whitespace
// between the blocks, no body, a body without blocks, or the end of the bytes inside any of it.
// Comments, CDATA sections and processing instructions are stepped over wherever they are, quoted
// attribute values whatever they hold.
std::optional<DecoupageCorps> decouperCorps(QByteArrayView octets);

// True when the local name of a node or attribute name ("w:p" -> "p"; a name
// without prefix is itself) is `local`.
// Matches the end of the name: called for every element the reader walks, often many
// times over, so it scans the name once.
inline bool memeNom(const char *nom, const char *local)
{
    if (!nom)
        nom = "";
    if (!*local)
        return !*nom;
    const size_t n = std::strlen(nom);
    const size_t l = std::strlen(local);
    if (n < l || std::memcmp(nom + n - l, local, l) != 0)
        return false;
    return n == l || nom[n - l - 1] == ':';
}

// The local name of a node or attribute name: what follows its last ':' ("w:p" -> "p"; a
// name without prefix is itself). A walk that tests one element against many names takes
// it once and compares it with estNom.
inline const char *nomLocal(const char *nom)
{
    if (!nom)
        return "";
    const char *local = nom;
    for (const char *c = nom; *c; ++c)
        if (*c == ':')
            local = c + 1;
    return local;
}

// True when the local name `local` (from nomLocal) is `attendu` (a name without prefix):
// the same as memeNom on the whole name. Inline, so that most names are told apart by
// their first character.
inline bool estNom(const char *local, const char *attendu)
{
    while (*attendu && *local == *attendu) {
        ++local;
        ++attendu;
    }
    return *local == *attendu;
}

// A hash of a short text (a few dozen bytes), eight bytes at a time.
size_t hachageCourt(QByteArrayView texte);

// Lookups (arguments in the order of the reader's description: name first).
std::vector<Element> enfants(Element e);
std::vector<Element> enfantsNommes(const char *nom, Element e);
Element enfant(const char *nom, Element e);
std::optional<QString> attribut(const char *nom, Element e);
// The value of that attribute as parsed (UTF-8), nullptr when absent: for a value that is
// only compared or read as a number, with no string made for it.
const char *valeur(const char *nom, Element e);
// True when the raw value `v` (from valeur) is there and is `attendu`.
inline bool valeurEst(const char *v, const char *attendu)
{
    return v && std::strcmp(v, attendu) == 0;
}
// An on/off raw value (from valeur); none when absent or not one.
inline std::optional<bool> interrupteur(const char *v)
{
    if (!v)
        return std::nullopt;
    if (valeurEst(v, "1") || valeurEst(v, "true") || valeurEst(v, "on"))
        return true;
    if (valeurEst(v, "0") || valeurEst(v, "false") || valeurEst(v, "off"))
        return false;
    return std::nullopt;
}
// First descendant with that local name, depth first in document order; walks
// without recursion.
Element descendant(const char *nom, Element e);
// String value of an element: all its descendant text, in document order.
QString texteDe(Element e);
// The UTF-8 text of a text node, or of an element holding one text node and nothing else
// (most w:t); null for any other node.
const char *texteSeul(Element e);
// The XML text of an element (used as a key to compare two elements' contents).
QByteArray xmlDe(Element e);
// What the walks can see of an element: the names, attributes and values of it and of its
// descendants and their text, in document order, appended to `cle` in a form where two
// different contents never give the same bytes (a key to compare elements, cheaper to make
// than xmlDe). False when it would take more than `max` bytes (`cle` then holds part of it).
bool contenuElement(Element e, std::string &cle, size_t max);
// The XML text of an element kept to be written back into a part of the writer: each element
// and attribute name with the writer's own prefix for its namespace (resolved through the
// xmlns declarations around it), those of other namespaces and unprefixed attributes left
// out, the root's attributes named in `sansAttributs` (local names) left out too; comments
// and processing instructions dropped, text escaped. Content nested deeper than
// ProfondeurMax is left out. Empty when the element itself is of another namespace.
QString xmlConserve(Element e, std::initializer_list<const char *> sansAttributs = {});

// Values.
bool estActif(Element e);
// Decimal number in the C locale: optional sign, no leading or trailing
// whitespace, no hexadecimal, no infinity or NaN. Anything else is unparsable.
std::optional<double> nombre(QStringView texte);
// The same on a raw UTF-8 value (none when absent).
std::optional<double> nombre(const char *texte);
// Decimal integer with an optional sign, within the range of int.
std::optional<int> entier(QStringView texte);
std::optional<int> entier(const char *texte);
// A measure of the file in points: a plain number counts `parPoint` units to the point (20 for
// twips, 2 for half-points); a number followed by one of the units the strict format allows
// ("595.30pt", "2.5cm", "25mm", "1in", "3pc" or "3pi") is that length. None when unparsable.
std::optional<double> mesure(const char *texte, double parPoint);
// The same in the file's units: a plain number as it is, a length in a unit times `parPoint`.
std::optional<double> mesureBrute(const char *texte, double parPoint);
// The attribute as a measure in twips (mesure with 20), in points.
std::optional<double> twips(const char *nom, Element e);
std::optional<QDateTime> lireDate(const std::optional<QString> &texte);
std::optional<QColor> couleurHex(const std::optional<QString> &texte);
std::optional<QColor> couleurHex(const char *texte);
// The earliest date the reader hands out: a revision or comment without a
// readable date carries it.
QDateTime passeLointain();

// Operations of the body reader.
std::optional<QString> typeChamp(const QString &instruction);
std::vector<std::pair<QString, Element>> pairesPresentes(
    const std::vector<std::pair<const char *, QString>> &paires, Element e);
bool bordureVisibleParmi(const std::vector<std::pair<QString, Element>> &paires);
Element choixAvecDessin(const std::vector<Element> &choix);

// Clamping of values read from files into sane ranges.
double borner(double v, double min, double max);
// Text reaching the document from w:t, w:delText or w:sym: every C0 control
// character except TAB is dropped, so a file cannot forge page, column or section
// breaks (U+000C, U+000B, U+001D) or paragraph ends (U+000A, U+000D).
QString sansControles(const QString &texte);

} // namespace docx
