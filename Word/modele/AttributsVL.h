#pragma once
// Names of the system's own text attributes, stored in attributed text beside the platform's
// (Attr::Font, Attr::ParagraphStyle…). Value kinds:
//   appelNote()        Int      footnote call in the body: the note's number, key of DocumentTexte::notes;
//                               below zero, a note called by a mark of its own (the call's
//                               characters, "*"), which takes no number
//   champ()            String   placeholder text of a field: "PAGE" or "NUMPAGES"
//   styleParagraphe()  String   over a whole paragraph: id of its style (StyleDocument::id or built-in)
//   marqueListe()      Bool     true over a list marker written into the text (marker and its tab)
//   commentaire()      Int      commented passage: id of the Commentaire (at most one per passage)
//   finSection()       FinSection  on the U+001D that ends a section
//   insertion()        Revision text inserted while changes are tracked
//   suppression()      Revision text deleted while changes are tracked (kept until accepted)
//   decalage()         Double   points of Attr::BaselineOffset that raise (> 0) or lower the text by a
//                               set distance, at its own size: not a superscript or subscript
//   effetsGardes()     String   character effects the pages do not show (emphasis marks, outline,
//                               shadow, emboss, engrave), as the run-property elements that set them
//                               ("<w:outline/><w:em w:val=\"dot\"/>"), written back unchanged
//   tableDesMatieres() Bool     true over a table of contents (its title, its entries and their ends
//                               of paragraph), which the editor builds and updates
//   puceSymbole()      String   over a list marker whose bullet came from a symbol font (drawn in a
//                               font that has it): that font's name, ':' and the level's text as
//                               the document wrote it ("Wingdings:\uF0A7"), written back so
// and, for what a received package held that the model does not (Conservation.h):
//   appelNoteFin()     Int      an endnote's call (in the body) or its own mark (in its text): its
//                               id, key of ConservationDocument::notesFin
//   champConserve()    ChampConserve  over a field's result: the field, written back around it
//   objetConserve()    XmlConserve    on the U+FFFC standing for a drawing the views do not show;
//                      ImageConservee on the U+FFFC of a picture in the line: its drawing as it came
//   signets()          Signets  the bookmarks the characters lie in
//   passageConserve()  PassageConserve  over the text that shows an equation, a ruby or a symbol
//                               of a symbol font: it as it came, written back in place of that text
//                               while it is unchanged
//   finDeLigneGardee() String   on a space that stands for a line feed or carriage return inside a
//                               run's text (which other programs show as a space): that character,
//                               written back in its place
//   proprietesParagraphe() ProprietesGardees  over a whole paragraph: its properties the model
//                               does not hold (shading, right-to-left, keep with next, a tracked
//                               change of its formatting…)
//   proprietesSegment() ProprietesGardees  over text: its run properties the model does not
//                               hold (right-to-left, a tracked change of its formatting)
//   controle()         ControleConserve  the innermost content control around the characters
//                               (over whole paragraphs, their marks included, for one around
//                               paragraphs)
//   styleCaractere()   StyleCaractere  over text: the character style its run named
//   numerotationConservee() NumerotationConservee  over a whole list paragraph: its list's
//                               levels as the numbering defined them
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
const QString &decalage();         // "vl.decalage"
const QString &effetsGardes();     // "vl.effetsGardes"
const QString &puceSymbole();      // "vl.puceSymbole"
const QString &tableDesMatieres(); // "vl.tableDesMatieres"
const QString &appelNoteFin();     // "vl.appelNoteFin"
const QString &champConserve();    // "vl.champConserve"
const QString &objetConserve();    // "vl.objetConserve"
const QString &signets();          // "vl.signets"
const QString &passageConserve();  // "vl.passageConserve"
const QString &finDeLigneGardee(); // "vl.finDeLigneGardee"
const QString &proprietesParagraphe(); // "vl.proprietesParagraphe"
const QString &proprietesSegment();    // "vl.proprietesSegment"
const QString &controle();         // "vl.controle"
const QString &styleCaractere();   // "vl.styleCaractere"
const QString &numerotationConservee(); // "vl.numerotationConservee"
// The marks that make a character an object of its own (a note call, a field, a list marker, an endnote call, a drawing kept from a file,
// a passage kept from a file, a line feed kept from a file):
// text typed beside such a character never takes them.
const QStringList &nonContinues();
}  // namespace AttributsVL
