// The .docx reader's footnote references (numbers in order of first reference, note
// texts read once, notes that refer to themselves or to each other) and comment ranges
// (across paragraphs, nested, in other texts, by reference).
#include "FixturesDocx.h"

#include "Word/modele/AttributsVL.h"
#include "Word/lecteur/LecteurDocx.h"

#include <gtest/gtest.h>


using fixtures::document;
using fixtures::lire;
using fixtures::paquet;
using fixtures::Parties;
using fixtures::partie;
using fixtures::relations;

namespace {

// Builds a run holding one note call. The id is the one from the file, not the number displayed:
// the tests use ids such as "5" or "7" precisely so that the two differ.
QString appel(const QString &id)
{
    return QStringLiteral(R"(<w:r><w:footnoteReference w:id="%1"/></w:r>)").arg(id);
}

// The contents go inside the note's single paragraph, after its own mark and one space, so the
// text read starts with "N " where N is the number given by the reader. xml:space="preserve"
// declares that lone space significant. The two-argument form of arg() fills both places at once,
// so a "%1" inside the contents would be left as it is.
QString note(const QString &id, const QString &contenu)
{
    return QStringLiteral(R"(<w:footnote w:id="%1"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> </w:t></w:r>%2</w:p></w:footnote>)")
        .arg(id, contenu);
}

// The text goes into the XML unescaped, so a caller must not pass a bare "<" or "&".
QString texte(const QString &t)
{
    return QStringLiteral("<w:r><w:t>%1</w:t></w:r>").arg(t);
}

// The notes part opens with a separator entry, id -1, which no test refers to. It must not appear
// among the notes read or be counted as one: the expected keys and counts cover the called notes
// alone.
Parties notes(const QString &contenu)
{
    return {{QStringLiteral("word/footnotes.xml"),
             partie("footnotes", QStringLiteral(R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)")
                                     + contenu)}};
}

// Lists the displayed numbers in text order. The enumeration can also report stretches without the
// attribute, hence the validity check; without it those would show up as 0.
QList<int> appels(const AttributedString &t)
{
    QList<int> r;
    t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
        if (v.isValid())
            r << v.toInt();
    });
    return r;
}

// Compared as a whole string with the reader's remark, so the two wordings have to change
// together. It is UTF-8 bytes, hence the fromUtf8() at each comparison.
const char *const RemarqueImbriques = "commentaires imbriqués : un seul gardé par passage";

} // namespace

TEST(LecteurNotes, NumbersInOrderOfFirstReference)
{
    // The notes part lists 2 before 5 while the body calls 5 first, which separates order of
    // reference from both file order and id order. The second paragraph repeats 5, calls 99, which
    // has no note, and ends with a reference that has no id.
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + texte("a") + appel("5") + texte("b") + appel("2") + QStringLiteral("</w:p><w:p>")
                                     + appel("5") + appel("99") + QStringLiteral("<w:r><w:footnoteReference/></w:r></w:p>"),
                                 notes(note("2", texte("deux")) + note("5", texte("cinq"))));
    // 5 becomes 1 and 2 becomes 2; in the second paragraph 5 shows 1 again and 99 takes 3. The
    // reference without an id leaves no character and uses no number.
    EXPECT_EQ(d.corps.string(), QStringLiteral("a1b2\n13\n"));
    EXPECT_EQ(appels(d.corps), (QList<int>{1, 2, 1, 3}));
    // The call is raised and smaller.
    const AttributeValue decalage = d.corps.attribute(Attr::BaselineOffset, 1);
    ASSERT_TRUE(decalage.isValid());
    EXPECT_GT(decalage.toDouble(), 0.0);
    // Two note texts; the reference to an undefined note still took its number.
    ASSERT_EQ(d.notes.keys(), (QList<int>{1, 2}));
    // Notes are keyed by displayed number, so file id 5 is found under 1.
    EXPECT_EQ(d.notes[1].string(), QStringLiteral("1 cinq\n"));
    EXPECT_EQ(d.notes[2].string(), QStringLiteral("2 deux\n"));
    // The note's own number is raised but carries no call attribute.
    EXPECT_TRUE(d.notes[1].attribute(Attr::BaselineOffset, 0).isValid());
    EXPECT_FALSE(d.notes[1].attribute(AttributsVL::appelNote(), 0).isValid());
}

TEST(LecteurNotes, TrackedReferenceCarriesItsRevision)
{
    // The insertion element wraps the whole run, so the character produced for the call has to
    // carry two attributes at once: the revision and the note number.
    const DocumentTexte d = lire(QStringLiteral(R"(<w:p><w:ins w:author="Zoé">)") + appel("1") + QStringLiteral("</w:ins></w:p>"),
                                 notes(note("1", texte("n"))));
    ASSERT_EQ(d.corps.string(), QStringLiteral("1\n"));
    EXPECT_TRUE(d.corps.attribute(AttributsVL::insertion(), 0).isValid());
    EXPECT_EQ(d.corps.attribute(AttributsVL::appelNote(), 0).toInt(), 1);
}

TEST(LecteurNotes, NotesReferringToThemselvesOrEachOtherAreWorkedOutOnce)
{
    // 1 refers to itself; 2 and 3 refer to each other.
    LecteurDocx::Statistiques s;
    // The body never calls note 3. It is reached from the text of note 2, so it is numbered after
    // the body's two calls and its text still has to be read.
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + appel("1") + appel("2") + QStringLiteral("</w:p>"),
                                 notes(note("1", texte("moi") + appel("1")) + note("2", texte("deux") + appel("3"))
                                       + note("3", texte("trois") + appel("2"))),
                                 s);
    // Five calls lead to three readings: two in the body and one in each note. A call to a note
    // that already has a number reuses that number and does not start another reading, which is
    // what ends the cycles.
    EXPECT_EQ(s.notesLues, 3);
    EXPECT_EQ(d.corps.string(), QStringLiteral("12\n"));
    ASSERT_EQ(d.notes.keys(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(d.notes[1].string(), QStringLiteral("1 moi1\n"));
    EXPECT_EQ(d.notes[2].string(), QStringLiteral("2 deux3\n"));
    EXPECT_EQ(d.notes[3].string(), QStringLiteral("3 trois2\n"));
    // The mark that opens the note is not counted as a call, so the single entry is the note's
    // reference to itself.
    EXPECT_EQ(appels(d.notes[1]), QList<int>{1});

    // A note referred to again is not read again.
    s = LecteurDocx::Statistiques();
    const DocumentTexte deux = lire(QStringLiteral("<w:p>") + appel("1") + appel("1") + QStringLiteral("</w:p>"),
                                    notes(note("1", texte("une"))), s);
    EXPECT_EQ(deux.corps.string(), QStringLiteral("11\n"));
    EXPECT_EQ(deux.notes.keys(), QList<int>{1});
    EXPECT_EQ(s.notesLues, 1);

    // A long chain of notes, each referring to the next, is read without deep recursion.
    QString chaine;
    // Note i calls note i + 1, so the last one calls 20001, which is not defined. That call still
    // gets a number, but no text is stored for it: 20000 notes, the last reading "20000 20001".
    for (int i = 1; i <= 20000; ++i)
        chaine += note(QString::number(i), appel(QString::number(i + 1)));
    // Fresh counters, so that the figures checked below belong to this reading alone.
    s = LecteurDocx::Statistiques();
    const DocumentTexte longue = lire(QStringLiteral("<w:p>") + appel("1") + QStringLiteral("</w:p>"), notes(chaine), s);
    EXPECT_EQ(longue.notes.size(), 20000);
    EXPECT_EQ(longue.notes[20000].string(), QStringLiteral("20000 20001\n"));
    // Each note read once, each element of it met once.
    EXPECT_EQ(s.notesLues, 20000);
    // The ceiling is 100000, five per note, so the work must grow in step with the number of
    // notes. Going through the notes again for each call would be quadratic and far exceed it.
    EXPECT_LE(s.elementsParcourus, 5 * 20000);
}

TEST(LecteurNotes, NoteRelationshipsAreTheirOwn)
{
    // The same id, rId1, leads to a different address in each part's relationships, so a link
    // resolved against the wrong part gives a visibly wrong URL.
    const Parties parties = notes(note("1", QStringLiteral(R"(<w:hyperlink r:id="rId1">)") + texte("lien") + QStringLiteral("</w:hyperlink>")))
                            + Parties{{QStringLiteral("word/_rels/footnotes.xml.rels"), relations({{"rId1", "https://note.example/", true}})},
                                      {QStringLiteral("word/_rels/document.xml.rels"), relations({{"rId1", "https://corps.example/", true}})}};
    const QString lien = QStringLiteral(R"(<w:hyperlink r:id="rId1">)") + texte("c") + QStringLiteral("</w:hyperlink>");
    // The body reads "c1c", with one link on each side of the call. The second link checks that
    // the body's own relationships still apply after a note call.
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + lien + appel("1") + lien + QStringLiteral("</w:p>"), parties);
    ASSERT_TRUE(d.notes.contains(1));
    // The note's text starts with its number and a space, so the link is located by search and not
    // assumed to be at 0.
    const int i = d.notes[1].string().indexOf(QStringLiteral("lien"));
    EXPECT_EQ(d.notes[1].attribute(Attr::Link, i).toUrl(), QUrl(QStringLiteral("https://note.example/")));
    EXPECT_EQ(d.corps.attribute(Attr::Link, 0).toUrl(), QUrl(QStringLiteral("https://corps.example/")));
    EXPECT_EQ(d.corps.attribute(Attr::Link, 2).toUrl(), QUrl(QStringLiteral("https://corps.example/")));
}

TEST(LecteurNotes, ReferenceInAHeaderTakesTheFirstNumber)
{
    const Parties parties = notes(note("7", texte("entête")) + note("8", texte("corps")))
                            + Parties{{QStringLiteral("word/_rels/document.xml.rels"), relations({{"rH", "header1.xml"}})},
                                      {QStringLiteral("word/header1.xml"), partie("hdr", QStringLiteral("<w:p>") + appel("7") + QStringLiteral("</w:p>"))}};
    // The header is named by the section properties at the end of the body, after the call to note
    // 8. Its call is nevertheless numbered first: 7 becomes 1 and 8 becomes 2.
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + appel("8") + QStringLiteral("</w:p>")
                                     + QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)"),
                                 parties);
    // The header is optional and dereferenced just below, so a missing one has to stop the test
    // here.
    ASSERT_TRUE(d.entete);
    EXPECT_EQ(d.entete->string(), QStringLiteral("1\n"));
    EXPECT_EQ(d.corps.string(), QStringLiteral("2\n"));
    EXPECT_EQ(d.notes[1].string(), QStringLiteral("1 entête\n"));
    EXPECT_EQ(d.notes[2].string(), QStringLiteral("2 corps\n"));
}

// ---- Comment ranges ------------------------------------------------------------------

namespace {

Parties commentaires(const QList<int> &ids)
{
    QString c;
    // Both "%1" take the id, so comment 2 has the text "c2".
    for (int id : ids)
        c += QStringLiteral(R"(<w:comment w:id="%1"><w:p><w:r><w:t>c%1</w:t></w:r></w:p></w:comment>)").arg(id);
    return {{QStringLiteral("word/comments.xml"), partie("comments", c)}};
}

// Start and end are separate empty elements paired by id, not one enclosing element. That is what
// lets a range cross paragraphs, overlap another or lack one of its ends.
QString debut(int id)
{
    return QStringLiteral(R"(<w:commentRangeStart w:id="%1"/>)").arg(id);
}

QString fin(int id)
{
    return QStringLiteral(R"(<w:commentRangeEnd w:id="%1"/>)").arg(id);
}

// The comment id of each character, "." where there is none.
QString carte(const AttributedString &t)
{
    QString r;
    for (int i = 0; i < t.length(); ++i) {
        const AttributeValue v = t.attribute(AttributsVL::commentaire(), i);
        // The map lines up with the text, one place per character, as long as ids have a single
        // digit. An id of 10 would take two places and shift the rest.
        r += v.isValid() ? QString::number(v.toInt()) : QStringLiteral(".");
    }
    return r;
}

} // namespace

TEST(LecteurNotes, CommentRangeAcrossParagraphs)
{
    // The end mark stands between two paragraphs, after the break that closes "ef".
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + texte("ab") + debut(1) + texte("cd") + QStringLiteral("</w:p>")
                                     + QStringLiteral("<w:p>") + texte("ef") + QStringLiteral("</w:p>") + fin(1)
                                     + QStringLiteral("<w:p>") + texte("gh") + QStringLiteral("</w:p>"),
                                 commentaires({1}));
    EXPECT_EQ(d.corps.string(), QStringLiteral("abcd\nef\ngh\n"));
    // Both paragraph breaks inside the range are marked: "cd", a break, "ef" and a break make six
    // characters, and "gh" with its break stays free.
    EXPECT_EQ(carte(d.corps), QStringLiteral("..111111..."));
    EXPECT_TRUE(d.remarques.isEmpty());
}

TEST(LecteurNotes, NestedRangesKeepTheFirstEndedComment)
{
    // A (1) encloses B (2): B keeps its passage and A marks the rest, with the remark.
    // Then C (3) overlaps A and B ends inside it: the remark is still listed once.
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + debut(1) + texte("aa") + debut(2) + texte("bb") + fin(2) + texte("cc")
                                     + fin(1) + debut(3) + texte("d") + fin(3) + QStringLiteral("</w:p>"),
                                 commentaires({1, 2, 3}));
    // Comment 2 ends first and takes "bb"; comment 1, ending later, gets what is left on either
    // side, "aa" and "cc". Comment 3 starts after 1 has ended, so it loses nothing.
    EXPECT_EQ(carte(d.corps), QStringLiteral("1122113."));
    EXPECT_EQ(d.remarques, QStringList{QString::fromUtf8(RemarqueImbriques)});

    const DocumentTexte e = lire(QStringLiteral("<w:p>") + debut(1) + texte("aa") + debut(2) + texte("bb") + fin(2) + debut(3)
                                     + texte("cc") + fin(1) + texte("dd") + fin(3) + QStringLiteral("</w:p>"),
                                 commentaires({1, 2, 3}));
    // "cc" lies in both 1 and 3. Since 1 ends first it keeps the passage, and 3 is left with "dd".
    EXPECT_EQ(carte(e.corps), QStringLiteral("11221133."));
    EXPECT_EQ(e.remarques, QStringList{QString::fromUtf8(RemarqueImbriques)});
}

TEST(LecteurNotes, RangesThatMarkNothing)
{
    // Note 1 begins with the end of comment 1, whose start is in the body.
    const Parties parties = commentaires({1, 2, 3}) + notes(note("1", fin(1) + texte("n")));
    // Starts in the body and ends in a note; empty range later placed by its reference;
    // undefined or unreadable ids; an end without a start.
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + texte("ab") + debut(1) + texte("c") + appel("1") + texte("d")
                                     + debut(2) + fin(2) + texte("e")
                                     + QStringLiteral(R"(<w:r><w:commentReference w:id="2"/></w:r>)")
                                     + debut(9) + texte("f") + fin(9)
                                     + QStringLiteral(R"(<w:commentRangeStart w:id="x"/><w:commentRangeStart/>)")
                                     + texte("g") + fin(3) + QStringLiteral("</w:p>"),
                                 parties);
    EXPECT_EQ(d.corps.string(), QStringLiteral("abc1defg\n"));
    // The single mark is on "e", at index 5: the range of comment 2 is empty, so its later
    // reference places it on the character just before. Comment 3 is defined, but an end without a
    // start marks nothing.
    EXPECT_EQ(carte(d.corps), QStringLiteral(".....2..."));
}

TEST(LecteurNotes, CommentReferencesMarkThePrecedingCharacterOnce)
{
    const QString ref = QStringLiteral(R"(<w:r><w:commentReference w:id="%1"/></w:r>)");
    // Comment 3 has both a range and a reference after it, and 7 is not defined. The text is
    // "abcde" and a break.
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + ref.arg(1) + texte("ab") + ref.arg(2) + debut(3) + texte("cd") + fin(3)
                                     + ref.arg(3) + texte("e") + ref.arg(7) + QStringLiteral("</w:p>"),
                                 commentaires({1, 2, 3}));
    // 1 at the very start has no character before it: it marks the one after it ("a"); 2 marks
    // "b"; 3 keeps its range only.
    EXPECT_EQ(carte(d.corps), QStringLiteral("1233.."));
}

TEST(LecteurNotes, RangeOpenInAHeaderDoesNotReachTheBody)
{
    const Parties parties = commentaires({1})
                            + Parties{{QStringLiteral("word/_rels/document.xml.rels"), relations({{"rH", "header1.xml"}})},
                                      {QStringLiteral("word/header1.xml"), partie("hdr", QStringLiteral("<w:p>") + debut(1) + texte("h") + QStringLiteral("</w:p>"))}};
    // The end of comment 1 is in the body and its start in the header. A range pairs its ends
    // within one text, so neither text is marked.
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + texte("ab") + fin(1) + QStringLiteral("</w:p>")
                                     + QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)"),
                                 parties);
    EXPECT_EQ(carte(d.corps), QStringLiteral("..."));
    ASSERT_TRUE(d.entete);
    EXPECT_EQ(carte(*d.entete), QStringLiteral(".."));
}

TEST(LecteurNotes, ANoteWithoutItsOwnMarkGetsOne)
{
    struct Cas {
        const char *nom;
        QString note;    // content of w:footnote
        QString attendu; // the note's text
        QString carte;   // its comment ids
    };
    // One cell holding "c", which reads as "c" and a break.
    const QString tableau = QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p>)")
                            + texte("c") + QStringLiteral("</w:p></w:tc></w:tr></w:tbl>");
    // The contents are written out in full because note() would supply the mark these cases leave
    // out. In "mark after the text" the existing mark is kept and another is added in front,
    // giving "1 x1". In "comment across paragraphs" the added "1 " stays outside the range, and so
    // does the last break, which follows the end mark: two dots, seven 3s, one dot.
    const Cas cas[] = {
        {"text only", QStringLiteral("<w:p>") + texte("sans") + QStringLiteral("</w:p>"), QStringLiteral("1 sans\n"),
         QStringLiteral(".......")},
        {"empty", QStringLiteral("<w:p/>"), QStringLiteral("1 \n"), QStringLiteral("...")},
        {"mark after the text", QStringLiteral("<w:p>") + texte("x") + QStringLiteral("<w:r><w:footnoteRef/></w:r></w:p>"),
         QStringLiteral("1 x1\n"), QStringLiteral(".....")},
        // A comment range opened in the first paragraph keeps its place after the mark.
        {"comment across paragraphs",
         QStringLiteral("<w:p>") + debut(3) + texte("un") + QStringLiteral("</w:p><w:p>") + texte("deux") + fin(3)
             + QStringLiteral("</w:p>"),
         QStringLiteral("1 un\ndeux\n"), QStringLiteral("..3333333.")},
        // A note that opens with a table has no mark before it.
        {"table first", tableau + QStringLiteral("<w:p>") + texte("apres") + QStringLiteral("</w:p>"),
         QStringLiteral("c\napres\n"), QStringLiteral("........")},
    };
    for (const Cas &c : cas) {
        // Adds the case's name to a failure message, as the assertions are shared by the whole
        // table.
        SCOPED_TRACE(c.nom);
        Parties parties = notes(QStringLiteral(R"(<w:footnote w:id="7">)") + c.note + QStringLiteral("</w:footnote>"));
        parties += commentaires({3});
        const DocumentTexte d = lire(QStringLiteral("<w:p>") + appel("7") + QStringLiteral("</w:p>"), parties);
        // A failure here leaves the whole test, so the remaining cases are not run.
        ASSERT_EQ(d.notes.keys(), QList<int>{1});
        const AttributedString n = d.notes[1];
        EXPECT_EQ(n.string(), c.attendu);
        EXPECT_EQ(carte(n), c.carte);
        // Leaves out the table case, whose text starts with the cell's "c" and has no added mark
        // to check.
        if (c.attendu.startsWith(QStringLiteral("1 "))) {
            // The number raised and smaller, the space as the paragraph's text (at the
            // format's default size, 10 pt).
            EXPECT_NEAR(n.attribute(Attr::BaselineOffset, 0).toDouble(), 10 * 0.33, 1e-9);
            // 10 pt times 0.65 gives 6.5 pt, with an offset of 3.3 pt just above. The tolerance
            // covers floating-point rounding.
            EXPECT_NEAR(n.attribute(Attr::Font, 0).font().pointSize, 10 * 0.65, 1e-9);
            EXPECT_FALSE(n.attribute(Attr::BaselineOffset, 1).isValid());
            EXPECT_EQ(n.attribute(Attr::Font, 1).font().pointSize, 10.0);
            EXPECT_FALSE(n.attribute(AttributsVL::appelNote(), 0).isValid());
        }
    }
}
