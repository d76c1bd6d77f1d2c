// The random editing test's pass: a fixed number of seeded sessions (of 30 actions and of 300)
// of typing and commands on an editor on screen, each checked by undo-all and redo-all, a save
// read back, a fresh layout and the document's invariants (tools/edition-aleatoire runs it for
// as long as asked). A failure prints the seed and the actions that replay it.

#include "EditeurFixture.h"

#include "tools/edition-aleatoire/EditionAleatoire.h"

namespace {

// Runs the sequences of seeds graine, graine + 1, … of pas actions each: every one clean.
void sansFaute(quint64 graine, int sequences, int pas)
{
    EditionAleatoire::Options o;
    o.graine = graine;
    o.sequences = sequences;
    o.pas = pas;
    const EditionAleatoire::Rapport r = EditionAleatoire::executer(o);
    EXPECT_EQ(r.sequences, o.sequences);
    for (const QString &faute : r.fautes)
        ADD_FAILURE() << faute;
}

} // namespace

TEST_F(EditeurTest, RandomEditingSessionsKeepTheDocumentWhole)
{
    sansFaute(20261215, 12, 30);
}

TEST_F(EditeurTest, LongRandomEditingSessionsKeepTheDocumentWhole)
{
    // Long sessions reach what short ones seldom do: many tables, notes and objects edited over
    // and over, tracked changes on text already struck, layouts many edits away from a fresh one.
    sansFaute(20261300, 6, 300);
}

TEST_F(EditeurTest, RandomEditingOfReceivedNumberedHeadingsKeepsTheDocumentWhole)
{
    // The same checks on received documents whose headings are numbered by their styles or
    // by each heading, with the heading styles, the table of contents and Return in a heading.
    EditionAleatoire::Options o;
    o.graine = 20261216;
    o.sequences = 6;
    o.pas = 30;
    o.documentsRecus = true;
    const EditionAleatoire::Rapport r = EditionAleatoire::executer(o);
    EXPECT_EQ(r.sequences, o.sequences);
    for (const QString &faute : r.fautes)
        ADD_FAILURE() << faute;
}

TEST_F(EditeurTest, AnEmptyTextBesideATextBoxIsOneEmptyParagraphReadBack)
{
    // Sessions that empty the whole text while a text box is anchored in it: the file holds
    // the one empty paragraph the box is anchored in, which is what the empty text is.
    for (const quint64 graine : {1230000268ull, 1242000499ull, 1244002669ull})
        EXPECT_EQ(EditionAleatoire::sequence(graine, 30), QString()) << graine;
}

TEST_F(EditeurTest, ReceivedNumberedHeadingsShowTheNumbersTheSavedFileGivesThem)
{
    // Sessions whose window showed other heading numbers than the saved file: a copy of a
    // numbered title put in by a table of contents' update with changes tracked (counted in the
    // file, not on screen), a paragraph split that made an item of its second half, and text
    // typed with changes tracked over an empty paragraph before the first heading, a table of
    // contents' own last break deleted with changes tracked before a struck heading (its marker
    // joined the table's line; undoing the refusal of everything then went round in circles).
    // And a list numbered from 5 whose items had come to follow headings numbered up to 4,
    // with an item moved down a level: the file numbered its items on from the headings' and
    // gave the moved item a list of its own ("8.a." under "7."). And a TAB typed, with changes
    // tracked, over a selection from a list item into a table of contents' entry, before its
    // page number: the line left was a list paragraph without a marker, given one by the file.
    for (const quint64 graine : {6300232ull, 6300279ull, 6300291ull, 6400101ull, 6400089ull, 6600483ull, 6500097ull,
                                 6500142ull, 6501797ull, 7900186ull, 10100756ull})
        EXPECT_EQ(EditionAleatoire::sequence(graine, 30, true), QString()) << graine;
}

TEST_F(EditeurTest, ATableOfContentsUpdatedInATableLeavesEveryRowWhole)
{
    // Sessions that updated a table of contents whose old entries lay in a table's cell (or
    // reached into one), tracked or not, or whose kept title stood in a cell: every row kept
    // its cells. Tracked, with a kept title that was not part of the table at its start, the
    // new entries went after the struck ones into no cell. A table put over part of an old
    // table of contents, its title in a cell and flagged characters after the table: the update
    // took the cells after the title's for the table of contents' and replaced them.
    EXPECT_EQ(EditionAleatoire::sequence(949000164, 189), QString());
    EXPECT_EQ(EditionAleatoire::sequence(6500029, 277, true), QString());
    EXPECT_EQ(EditionAleatoire::sequence(6900109, 164, true), QString());
    EXPECT_EQ(EditionAleatoire::sequence(959000495, 180), QString());
    EXPECT_EQ(EditionAleatoire::sequence(6900462, 212, true), QString());
    EXPECT_EQ(EditionAleatoire::sequence(6801064, 76, true), QString());
    EXPECT_EQ(EditionAleatoire::sequence(1071000483, 215), QString());
}

TEST_F(EditeurTest, TheLastCellOfATableEndingTheTextDeletedWholeLeavesItsRowWhole)
{
    // A session that selected the last cell of a table ending the text, break and all, and
    // deleted it: the cell stays, emptied.
    EXPECT_EQ(EditionAleatoire::sequence(959000532, 287), QString());
}

TEST_F(EditeurTest, TextWrappedAroundTextBoxesSettlesAfterEditsAsAFreshLayoutDoes)
{
    // Sessions whose text wrapped around several text boxes settled, after their edits, in
    // another layout than a fresh one of the same document: each layout starts from text that
    // wraps around nothing. A session that ends with the caret after a last line feed on a
    // full sheet is compared with a fresh layout that has its caret there too. Sessions that
    // put a text box in after a note: the sheets wrapped afresh start from full columns too,
    // not from those the notes of a call the wrap then sends on had left short. A session
    // whose boxes had no rest (given their sheets in the order of their anchors) after an
    // edit on a later sheet: that order is found in full columns too, not in those the notes
    // of the layout before had left short on the first sheet.
    EXPECT_EQ(EditionAleatoire::sequence(949000051, 297), QString());
    EXPECT_EQ(EditionAleatoire::sequence(949000695, 300), QString());
    EXPECT_EQ(EditionAleatoire::sequence(1040000014, 300), QString());
    EXPECT_EQ(EditionAleatoire::sequence(6601067, 30, true), QString());
    for (const quint64 graine : {7201727ull, 7100576ull})
        EXPECT_EQ(EditionAleatoire::sequence(graine, 30, true), QString()) << graine;
}

TEST_F(EditeurTest, TextTypedWhereATableWentGoesOnInTheCellTheCaretStandsIn)
{
    // Sessions where a table went (typed over whole up to another table's cell, or taken by
    // the update of a table of contents around it) and Return then made a paragraph of the
    // cell that was gone, or of no cell inside a table: what is typed next takes the
    // attributes of where the caret stands.
    EXPECT_EQ(EditionAleatoire::sequence(959000031, 64), QString());
    EXPECT_EQ(EditionAleatoire::sequence(959000127, 73), QString());
}

TEST_F(EditeurTest, AListItemMovedUpAmongItemsOfTheLevelBelowReadsBackWithItsLabels)
{
    // A session whose list began at its second level (its first item moved down) and had an
    // item moved back up: the file numbered the items after it on from those before it.
    EXPECT_EQ(EditionAleatoire::sequence(959000378, 245), QString());
}

TEST_F(EditeurTest, EditedSheetsEndAndHoldTheirNotesAsAFreshLayoutDoes)
{
    // A session whose last style made the text shorter by its attributes alone kept a blank
    // last sheet for the empty line after the last line feed; one that put a note in settled
    // its first sheet on a height a fresh layout missed (its heights tried went back and forth
    // around it). And sessions that ended with empty sheets after a Return typed right after a
    // table of contents' update, and one whose last style made the line after a sheet settled
    // short by a note taller: the sheet kept its short column (a style alone laid out no
    // sheet again, and the text it had settled on was compared by its characters only). And
    // one whose last style, in a table cell, brought the row holding a call onto the sheet
    // before without the note following it there.
    EXPECT_EQ(EditionAleatoire::sequence(6800324, 99, true), QString());
    EXPECT_EQ(EditionAleatoire::sequence(959000627, 291), QString());
    EXPECT_EQ(EditionAleatoire::sequence(1030000599, 300), QString());
    for (const quint64 graine : {6900083ull, 6900264ull, 7901136ull})
        EXPECT_EQ(EditionAleatoire::sequence(graine, 30, true), QString()) << graine;
}

TEST_F(EditeurTest, TrackedDeletionsAtATablesEdgeLeaveEachCellItsBreak)
{
    // A session that accepted a deletion struck from inside the last cell of a table ending
    // the text to its very end: the text's last break went with it and the row was left short
    // of that cell. And one that typed Return under tracking over its own table up to a list
    // item: the break kept before the item's marker was the table's last cell's, which made the
    // text before it a cell of a table with no other. And one that typed a word on the empty
    // last line after a table ending the text, then Return twice: the second break took the
    // table's last cell from the caret's attributes and stood as a cell apart from its row.
    EXPECT_EQ(EditionAleatoire::sequence(1012000055, 188), QString());
    EXPECT_EQ(EditionAleatoire::sequence(7702623, 48, true), QString());
    EXPECT_EQ(EditionAleatoire::sequence(1040000047, 205), QString());
    // And one that replaced a selection from before a table into its first cell with a break,
    // typed there, then Return at the start of the cell's paragraph: the new paragraph took the
    // attributes from before the table and stood between the cell's paragraphs, out of it.
    EXPECT_EQ(EditionAleatoire::sequence(1061000120, 193), QString());
}

TEST_F(EditeurTest, ATableRowTallerThanTheSheetsLeftGetsTheSheetsItNeeds)
{
    // A session whose table got a row taller than the room the sheets laid out could give it:
    // the row was left out as long as it did not fit, the sheet added for it got nothing and
    // was taken away again, and a fresh layout of the document lost the text from that row on.
    EXPECT_EQ(EditionAleatoire::sequence(7702385, 100, true), QString());
}

TEST_F(EditeurTest, ACommentOnACharacterOfAListMarkerInsideAnotherIsSaved)
{
    // A session on a received document that put a comment on one character of a numbered
    // item's marker, inside a comment running from the marker into the text: the saved file
    // left the second comment out.
    EXPECT_EQ(EditionAleatoire::sequence(9407220, 30, true), QString());
}
