// Footnote areas in plain mode: the notes of the calls laid out on a sheet shorten its columns and
// are shown at its foot; text pushed down continues on the next sheet; limits.

#include "SectionsFixture.h"

#include "platform/layout/TextContainer.h"
#include "platform/layout/TextDrawing.h"

namespace {

constexpr double HauteurTexte = 841.9 - 144;

AttributedString note(const QString &texte) { return AttributedString(texte, corpsTexte(10)); }

// A body of short paragraphs with calls to the given notes after "Appel".
DocumentTexte documentAvecAppels(const QList<int> &numeros, int colonnes)
{
    MutableAttributedString t;
    t.append(QStringLiteral("Appel"), corpsTexte());
    // Calls apart from each other (two adjacent calls to one note would be one run, one call).
    for (int n : numeros) {
        t.append(appel(n));
        t.append(QStringLiteral(" "), corpsTexte());
    }
    t.append(QStringLiteral(" et la suite du texte.\n"), corpsTexte());
    DocumentTexte d;
    d.corps = t.copy();
    d.colonnes = colonnes;
    d.notes.insert(1, note(QStringLiteral("1 Première note.\n")));
    d.notes.insert(2, note(QStringLiteral("2 Deuxième note, un peu plus longue que la première, sur deux lignes peut-être "
                                          "quand la page est étroite.\n")));
    return d;
}

// Exact 20 pt lines, 34 on a sheet: avant lines, then a sheet whose call sits on its last line,
// so reserving the call's area pushes it onto the next sheet, which frees the area again.
DocumentTexte documentAppelRepousse(int avant)
{
    MutableAttributedString t;
    t.append(lignes(QStringLiteral("avant"), avant), lignesExactes(20));
    t.append(lignes(QStringLiteral("ligne"), 33), lignesExactes(20));
    t.append(QStringLiteral("appel"), lignesExactes(20));
    t.append(appel(1, lignesExactes(20)));
    t.append(QStringLiteral("\n") + lignes(QStringLiteral("suite"), 5), lignesExactes(20));
    DocumentTexte d;
    d.corps = t.copy();
    d.notes.insert(1, note(paragraphes(2, 20)));
    return d;
}

}  // namespace

TEST(Notes, CallsOnASheetShortenItsColumnsByTheirNotes)
{
    struct Cas { const char *nom; QList<int> appels; QString texte; };
    const Cas cas[] = {
        {"no call", {}, QString()},
        {"one call", {1}, QStringLiteral("1 Première note.\n")},
        {"two calls to the same note show it twice", {1, 1}, QStringLiteral("1 Première note.\n1 Première note.\n")},
        {"two notes in call order", {2, 1}, QString()},
        {"a call to a number without text changes nothing", {9}, QString()},
    };
    for (int colonnes : {1, 2, 3}) {
        for (const Cas &c : cas) {
            SCOPED_TRACE(std::string(c.nom) + ", " + std::to_string(colonnes) + " columns");
            const DocumentTexte d = documentAvecAppels(c.appels, colonnes);
            Paginateur p;
            p.charger(d);
            ASSERT_EQ(p.pages().size(), 1);
            MutableAttributedString attendu;
            for (int n : c.appels)
                if (d.notes.contains(n))
                    attendu.append(d.notes.value(n));
            const std::optional<AttributedString> notes = p.pages()[0]->notes;
            double hN = 0;
            if (attendu.length() == 0) {
                EXPECT_FALSE(notes.has_value());
            } else {
                ASSERT_TRUE(notes.has_value());
                EXPECT_EQ(notes->string(), attendu.string());
                if (!c.texte.isEmpty())
                    EXPECT_EQ(notes->string(), c.texte);
                // Measured in the full text width, plus 12 for the rule.
                hN = TextDrawing::boundingRect(attendu.copy(), QSizeF(595.3 - 144, 10000)).height() + 12;
                EXPECT_NEAR(p.hauteurNotes(notes), hN, 1e-9);
            }
            ASSERT_EQ(p.mise().containerCount(), colonnes);
            for (int k = 0; k < colonnes; ++k) {
                EXPECT_NEAR(p.mise().textContainer(k)->height(), HauteurTexte - hN, 1e-9) << k;
                EXPECT_NEAR(p.zones()[k]->boundingRect().height(), HauteurTexte - hN, 1e-9) << k;
            }
        }
    }
}

TEST(Notes, TextPushedByTheNotesContinuesAndEachSheetShowsItsOwnNotes)
{
    MutableAttributedString t;
    t.append(paragraphes(2), corpsTexte());
    t.append(appel(1));
    t.append(paragraphes(50), corpsTexte());
    const int deuxieme = t.length();
    t.append(appel(2));
    t.append(paragraphes(10), corpsTexte());
    DocumentTexte d;
    d.corps = t.copy();
    d.notes.insert(1, note(paragraphes(4, 30)));  // a long note
    d.notes.insert(2, note(QStringLiteral("2 Courte.\n")));
    Paginateur p;
    p.charger(d);

    Paginateur sansNotes;
    DocumentTexte d2 = d;
    d2.notes.clear();
    sansNotes.charger(d2);
    // The first sheet holds less text than without notes; the rest follows on the next sheets.
    const int finPremiere = p.mise().glyphRangeForTextContainer(p.mise().textContainer(0)).length;
    EXPECT_LT(finPremiere, sansNotes.mise().glyphRangeForTextContainer(sansNotes.mise().textContainer(0)).length);
    const QList<int> k = conteneurs(p);
    for (int i = 0; i < k.size(); ++i) {
        ASSERT_GE(k[i], 0) << i;
        if (i > 0)
            ASSERT_GE(k[i], k[i - 1]) << i;
    }
    const int feuille2 = p.pageDuCaractere(deuxieme);
    ASSERT_GT(feuille2, 0);
    for (int s = 0; s < p.pages().size(); ++s) {
        SCOPED_TRACE(s);
        const auto &n = p.pages()[s]->notes;
        if (s == 0) {
            ASSERT_TRUE(n.has_value());
            EXPECT_EQ(n->string(), d.notes.value(1).string());
        } else if (s == feuille2) {
            ASSERT_TRUE(n.has_value());
            EXPECT_EQ(n->string(), QStringLiteral("2 Courte.\n"));
        } else {
            EXPECT_FALSE(n.has_value());
            EXPECT_NEAR(p.mise().textContainer(s)->height(), HauteurTexte, 1e-9);
        }
    }

    // The first call deleted: its sheet gets its full height back at the next reflow.
    p.texte().deleteCharacters(Range(int(paragraphes(2).size()), 1));
    traiterEvenements();
    EXPECT_FALSE(p.pages()[0]->notes.has_value());
    EXPECT_NEAR(p.mise().textContainer(0)->height(), HauteurTexte, 1e-9);
}

TEST(Notes, NotesTallerThanTheTextAreaLeaveAShortColumn)
{
    DocumentTexte d = documentAvecAppels({1}, 1);
    d.notes.insert(1, note(paragraphes(120, 30)));
    MutableAttributedString corps(documentAvecAppels({1}, 1).corps);
    corps.append(paragraphes(20), corpsTexte());
    d.corps = corps.copy();
    Paginateur p;
    p.charger(d);
    traiterEvenements();
    EXPECT_FALSE(p.reflowPrevu());
    EXPECT_LT(p.pages().size(), 40);
    for (int i = 0; i < p.mise().containerCount(); ++i)
        EXPECT_GE(p.mise().textContainer(i)->height(), Paginateur::HauteurColonneNotesMin - 1e-9) << i;
    for (int i = 0; i < p.texte().length(); ++i)
        ASSERT_TRUE(p.conteneurDuCaractere(i).has_value()) << i;
}

TEST(Notes, ACallThatTheAreaPushesAwayIsResizedABoundedNumberOfTimes)
{
    const DocumentTexte d = documentAppelRepousse(0);
    Paginateur p;
    int reflows = 0;
    p.apresReflow = [&] { ++reflows; };
    p.charger(d);
    traiterEvenements();
    EXPECT_FALSE(p.reflowPrevu());
    EXPECT_LE(reflows, 3);
    // Whatever the last resizing left, every character has a column and the notes shown on a
    // sheet are those of calls found there.
    for (int i = 0; i < p.texte().length(); ++i)
        ASSERT_TRUE(p.conteneurDuCaractere(i).has_value()) << i;
    int avecNotes = 0;
    for (VuePage *page : p.pages())
        avecNotes += page->notes.has_value();
    EXPECT_LE(avecNotes, 1);
}

TEST(Notes, ASheetWhoseCallWentBackAndForthStaysSettledWhenTextBeforeItIsEdited)
{
    // A first sheet of plain lines, then the sheet of the previous case: its call goes back and
    // forth once at load. A keystroke on the first sheet must not make the second go back and
    // forth again: its columns keep their settled height and only the edited line is laid out
    // anew.
    const DocumentTexte d = documentAppelRepousse(34);
    Paginateur p;
    p.charger(d);
    traiterEvenements();
    ASSERT_FALSE(p.reflowPrevu());
    ASSERT_GE(p.mise().containerCount(), 3);
    const double hauteur = p.mise().textContainer(1)->height();
    ASSERT_LT(hauteur, HauteurTexte - 1) << "the second sheet settles on a shorter column";

    for (int frappe = 0; frappe < 3; ++frappe) {
        SCOPED_TRACE(frappe);
        p.mise().resetStatistics();
        p.texte().replaceCharacters(Range(1, 0), AttributedString(QStringLiteral("x"), lignesExactes(20)));
        traiterEvenements();
        ASSERT_FALSE(p.reflowPrevu());
        const LayoutManager::Statistics s = p.mise().statistics();
        EXPECT_LE(s.linesPlaced + s.linesBroken, 4);
        EXPECT_DOUBLE_EQ(p.mise().textContainer(1)->height(), hauteur);
    }

    // And the sheets are those a fresh layout of the edited text gives.
    Paginateur frais;
    frais.charger(documentDuPaginateur(p));
    traiterEvenements();
    ASSERT_EQ(p.pages().size(), frais.pages().size());
    ASSERT_EQ(p.mise().containerCount(), frais.mise().containerCount());
    for (int i = 0; i < p.mise().containerCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.mise().characterRangeForTextContainer(p.mise().textContainer(i)).location,
                  frais.mise().characterRangeForTextContainer(frais.mise().textContainer(i)).location);
        EXPECT_NEAR(p.mise().textContainer(i)->height(), frais.mise().textContainer(i)->height(), 0.5);
    }
}
