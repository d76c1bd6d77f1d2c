#pragma once
// Names of the system's own text attributes, stored in attributed text beside the platform's
// (Attr::Font, Attr::ParagraphStyle…). Value kinds:
//   appelNote()        Int      footnote call in the body: the note's number, key of DocumentTexte::notes
//   champ()            String   placeholder text of a field: "PAGE" or "NUMPAGES"
//   styleParagraphe()  String   over a whole paragraph: id of its style (StyleDocument::id or built-in)
//   marqueListe()      Bool     true over a list marker written into the text (marker and its tab)
//   commentaire()      Int      commented passage: id of the Commentaire (at most one per passage)
//   finSection()       FinSection  on the U+001D that ends a section
//   insertion()        Revision text inserted while changes are tracked
//   suppression()      Revision text deleted while changes are tracked (kept until accepted)
//
//   texte.addAttribute(AttributsVL::commentaire(), 3, plage);
//   auto rev = texte.attribute(AttributsVL::insertion(), i).object<Revision>();

#include <QString>
#include <QStringList>

namespace AttributsVL {
const QString &appelNote();        // "vl.appelNote"
const QString &champ();            // "vl.champ"
const QString &styleParagraphe();  // "vl.styleParagraphe"
const QString &marqueListe();      // "vl.marqueListe"
const QString &commentaire();      // "vl.commentaire"
const QString &finSection();       // "vl.finSection"
const QString &insertion();        // "vl.insertion"
const QString &suppression();      // "vl.suppression"
// The marks that make a character an object of its own (a note call, a field, a list marker):
// text typed beside such a character never takes them.
const QStringList &nonContinues();
}  // namespace AttributsVL
