#pragma once
// Bullet and numbered lists of the body text.
//
// A list paragraph carries one text list in its paragraph style (head indent 36 pt, tab stops
// left at 18 and 36 pt, 3 pt after) and begins with TAB, the list's marker for its item number,
// TAB, every character of which carries "vl.marqueListe". These functions keep the two forms in
// step: they format and unformat paragraphs, renumber the markers and find the markers an edit
// left unflagged (the manuscript flags them inside the edit, see Manuscrit).
//
//   appliquerListe(std::make_shared<TextList>(TextList::MarkerDisc), plagesParagraphes(t, r), t);
//   if (numeroterListes(t)) …                        // markers rewritten
//
// Only a run that carries "vl.marqueListe" from its first character is ever taken for a marker
// and deleted: a paragraph that merely starts with TAB, some text and TAB keeps that text.

#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextList.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

// The paragraph ranges that range touches, in order; at least one, empty when range starts at
// the end of the text.
QList<Range> plagesParagraphes(const AttributedString &texte, Range range);

// The length of the marker run at the start of paragraph (TAB, at most 7 characters, TAB)
// whose first character carries "vl.marqueListe"; 0 when there is none.
int longueurMarque(const AttributedString &texte, Range paragraphe);

// The paragraph style a paragraph whose attributes (its first character's) are these, in a
// list with this paragraph style, takes when it leaves the list: the spacing of its own style
// comes back (the editor knows the styles); without one, sansListe.
using StyleHorsListe = std::function<ParagraphStyle(const Attributes &attributs, const ParagraphStyle &style)>;

// Formats the paragraphs as items of liste (one new list for all of them), or, without a list,
// removes their list and marker (their style as horsListe makes it); then renumbers liste and
// the lists the paragraphs left. The ranges are those of plagesParagraphes, in text order. The
// empty paragraph that ends the text has no character to take attributes from: its marker is
// written with aLaFin (what typing gives there).
void appliquerListe(const std::shared_ptr<TextList> &liste, const QList<Range> &paragraphes,
                    MutableAttributedString &texte, const Attributes &aLaFin = Attributes(),
                    const StyleHorsListe &horsListe = {});

// List levels: a paragraph's first list is level 1; each deeper level is one more list in its
// paragraph style (the first one the root), the item one step (36 pt) further right, with
// that level's marker: what the root's levels() define for it, else •, ◦, ▪ again and again
// for bullets, "1.", "a.", "i." for numbers.
constexpr int NiveauxListeMax = 9;
constexpr double PasNiveauListe = 36;
// The level of the paragraph that starts at index (0 outside a list).
int niveauListe(const AttributedString &texte, int index);
// Moves the list paragraphs among paragraphes one level down (sens > 0) or up (sens < 0); a
// paragraph outside a list, already at level 1 (up) or at the deepest level (down) stays as
// it is. A paragraph moved down joins the sub-list of the nearest item of its list before it
// that has one at that level (paragraphs of other lists or of none between them), unless an item
// of its own level or above comes first; else it starts one. Renumbers the lists it moved items
// in; true when something changed.
bool changerNiveauListe(const QList<Range> &paragraphes, int sens, MutableAttributedString &texte);

// Makes the paragraph an item of the list whose outermost list is racine, at level niveau (0:
// racine's own items), as a heading numbered by its style is: its lists those of the nearest item
// of racine before it at each level (a level none of them has starts a new list, as racine
// defines that level), its indents and tab stops those of the nearest item of racine at that
// level (before it, else after it; without one, one step per level), its marker written when it
// has none. A paragraph of other lists joins racine's all the same. The empty paragraph that ends
// the text has no character of its own: its marker takes aLaFin. Returns the number of
// characters the marker added; the caller numbers racine's items again.
int placerDansListe(Range paragraphe, const std::shared_ptr<TextList> &racine, int niveau, MutableAttributedString &texte,
                    const Attributes &aLaFin = Attributes());

// Takes the paragraph out of its list: its marker goes, its style as horsListe makes it (without
// one, sansListe). Returns the number of characters the marker took; the caller numbers the
// list again.
int sortirDeListe(Range paragraphe, MutableAttributedString &texte, const StyleHorsListe &horsListe = {});

// style out of any list: no list, no indent, no tab stop (what a paragraph leaving a list keeps).
ParagraphStyle sansListe(ParagraphStyle style);
// Typing attributes out of any list: no marker flag, their paragraph style sansListe; null
// when they hold no list (nothing to change).
std::optional<Attributes> frappeHorsListe(const Attributes &frappe, const StyleHorsListe &horsListe = {});

// The lists a list paragraph belongs to, named by their outermost list: a list of several
// levels is numbered as one (its sub-lists' labels may show the numbers of the items above).
using RacinesListes = QList<std::shared_ptr<TextList>>;

// Rewrites every list paragraph's marker for its item number (paragraphs of one list object
// are numbered in text order from the list's starting number; a label shows what its list's
// pattern shows of the numbers of the items above, TextList::label); true when the text changed.
bool numeroterListes(MutableAttributedString &texte);
// The same for the paragraphs of the lists named in racines only: a command numbers the lists
// it touched and leaves the others as they are (a received document's labels as its file gave
// them). position, when given, follows the rewrites (a caret after a marker stays after it).
bool numeroterListes(MutableAttributedString &texte, const RacinesListes &racines, int *position = nullptr);
// The same, plage following the rewrites as both its ends do.
bool numeroterListes(MutableAttributedString &texte, const RacinesListes &racines, Range &plage);

// The label of a new item of the lists of the list paragraph that starts at debut, put right
// after it (what Return at its end makes).
QString libelleSuivant(const AttributedString &texte, int debut);

// The outermost list of the paragraph that starts at index (null outside a list).
std::shared_ptr<TextList> racineListe(const AttributedString &texte, int index);

// Whether texte holds (a piece of) the marker of an item of a numbered list: its going leaves
// the items after it to be numbered again.
bool tientUneMarqueNumerotee(const AttributedString &texte);
// The lists (by their outermost list) of the numbered items whose markers texte holds.
RacinesListes racinesMarquesNumerotees(const AttributedString &texte);
// The same, of the markers that lie in plage.
RacinesListes racinesMarquesNumerotees(const AttributedString &texte, Range plage);

// The unflagged markers of the list paragraphs that the edited range touches (and the one it
// ends before): a leading TAB, the list's own marker text, TAB, without "vl.marqueListe".
// Reads only those paragraphs' first characters.
QList<Range> marquesNonMarquees(const AttributedString &texte, Range modifiee);
// Flags them with "vl.marqueListe". Changes nothing else.
void marquerMarquesListe(MutableAttributedString &texte, Range modifiee);
