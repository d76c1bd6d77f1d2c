#pragma once
// The simplified reader: .odt, .rtf, .doc and plain-text files read into attributed text and
// the document's page attributes. The app opens with it a .doc, .odt or .rtf file that the
// conversion service could not convert, and every plain-text file.
//
//   TexteAttribueLu lu = lireTexteAttribue(octets, TypeTexteAttribue::Rtf);
//   // throws ErreurWord with a French description (domains below)
//   DocumentTexte d = LecteurSimplifie::document(lu, TypeTexteAttribue::Rtf);
//
// What each reader takes over:
// - plain text (LecteurSimplifie.cpp): the characters, see codages::texteBrut; CR LF and CR
//   end paragraphs like LF. No formatting.
// - RTF (LecteurRtf): text, paragraphs, bold, italic, underline, strike, fonts, sizes,
//   colours, alignment, indents, spacing, page size and margins.
// - ODT (LecteurOdt): content.xml and styles.xml: paragraphs, headings, spans, styles, lists,
//   tables, page layout.
// - .doc (LecteurDoc): the text of the main document with its paragraph ends, no formatting.
//
// Errors (ErreurWord): "Texte", "Rtf", "Odt", "Doc" with the codes of each reader, "Zip" 1
// for an .odt that is not an archive. A damaged file that still holds readable text gives
// what could be read rather than an error.
#include "Word/modele/DocumentTexte.h"

#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

enum class TypeTexteAttribue { TexteBrut, Rtf, Odt, Doc };

// The page attributes a file gives, in points: each one absent when the file says nothing of
// it. Values are finite and within ±1584 pt (22 inches); whether they are usable is the
// caller's choice (LecteurSimplifie::document).
struct AttributsDocument {
    std::optional<QSizeF> taillePapier;
    std::optional<double> margeHaut;
    std::optional<double> margeBas;
    std::optional<double> margeGauche;
    std::optional<double> margeDroite;

    bool operator==(const AttributsDocument &) const = default;
};

struct TexteAttribueLu {
    AttributedString texte;       // paragraphs end with U+000A
    AttributsDocument attributs;
    // What the reader saw but did not take over (French, each once): content nested past its
    // bounds, a text cut at its length bound.
    QStringList remarques;
};

// Reads a file's bytes as the given type. A .doc or plain-text file carries no formatting of
// its own: its whole text takes `attributsSansForme` (the app passes its body style's
// attributes; empty by default). Throws ErreurWord.
TexteAttribueLu lireTexteAttribue(const QByteArray &octets, TypeTexteAttribue type,
                                  const Attributes &attributsSansForme = Attributes());

namespace LecteurSimplifie {

// Largest file read (bytes); a larger one is refused with the error below.
inline constexpr qsizetype TailleMax = qsizetype(128) * 1024 * 1024;

// The type of a file by its extension, without regard to case: .rtf, .odt, .doc, anything
// else plain text.
TypeTexteAttribue typeDeFichier(const QString &chemin);

// The import remark of a .doc or .odt file opened with this reader (looked up in the Word
// string table): "Ouvert avec le lecteur simplifié : la mise en page peut différer de
// l'original."
QString remarque();
// The remarks of the RTF and ODT readers: content nested deeper than they follow, skipped
// ("contenu imbriqué trop profondément non repris", as the .docx reader says it), and the end
// of a text past what they take ("fin du document non reprise : texte trop long").
QString remarqueTropProfond();
QString remarqueTropLong();

// The document opened from what was read: the text as the body; A4 with 72 pt margins,
// except a paper size whose sides are both greater than 100 pt and each margin greater than
// 0, which are taken; header and footer distances 36 pt; the reader's remarks, then the remark
// for .doc and .odt; the blank document's values for everything else.
DocumentTexte document(const TexteAttribueLu &lu, TypeTexteAttribue type);

} // namespace LecteurSimplifie
