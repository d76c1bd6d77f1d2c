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
// removes their list and marker (their style as horsListe makes it); then renumbers every list
// of the text. The ranges are those of plagesParagraphes, in text order. The empty paragraph
// that ends the text has no character to take attributes from: its marker is written with
// aLaFin (what typing gives there).
void appliquerListe(const std::shared_ptr<TextList> &liste, const QList<Range> &paragraphes,
                    MutableAttributedString &texte, const Attributes &aLaFin = Attributes(),
                    const StyleHorsListe &horsListe = {});

// List levels: a paragraph's first list is level 1; each deeper level is one more list in its
// paragraph style (the first one the root), the item one step (36 pt) further right, with
// that level's marker: •, ◦, ▪ again and again for bullets, "1.", "a.", "i." for numbers.
constexpr int NiveauxListeMax = 9;
constexpr double PasNiveauListe = 36;
// The level of the paragraph that starts at index (0 outside a list).
int niveauListe(const AttributedString &texte, int index);
// Moves the list paragraphs among paragraphes one level down (sens > 0) or up (sens < 0); a
// paragraph outside a list, already at level 1 (up) or at the deepest level (down) stays as
// it is. A paragraph moved down joins the sub-list of the item before it when that item has
// one at that level, else starts one. Renumbers the markers; true when something changed.
bool changerNiveauListe(const QList<Range> &paragraphes, int sens, MutableAttributedString &texte);

// style out of any list: no list, no indent, no tab stop (what a paragraph leaving a list keeps).
ParagraphStyle sansListe(ParagraphStyle style);
// Typing attributes out of any list: no marker flag, their paragraph style sansListe; null
// when they hold no list (nothing to change).
std::optional<Attributes> frappeHorsListe(const Attributes &frappe, const StyleHorsListe &horsListe = {});

// Rewrites every list paragraph's marker for its item number (paragraphs of one list object
// are numbered in text order from the list's starting number); true when the text changed.
bool numeroterListes(MutableAttributedString &texte);

// The unflagged markers of the list paragraphs that the edited range touches (and the one it
// ends before): a leading TAB, the list's own marker text, TAB, without "vl.marqueListe".
// Reads only those paragraphs' first characters.
QList<Range> marquesNonMarquees(const AttributedString &texte, Range modifiee);
// Flags them with "vl.marqueListe". Changes nothing else.
void marquerMarquesListe(MutableAttributedString &texte, Range modifiee);
