// Footnote areas in plain mode: the notes of the calls laid out on a sheet shorten its columns and
// are shown at its foot; text pushed down continues on the next sheet; limits.

#include "SectionsFixture.h"

#include "platform/layout/TextContainer.h"
#include "platform/layout/TextDrawing.h"

#include "app/layout/Sortie.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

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
            Composition p;
            p.charger(d);
            ASSERT_EQ(p.feuilles.pages().size(), 1);
            MutableAttributedString attendu;
            for (int n : c.appels)
                if (d.notes.contains(n))
                    attendu.append(d.notes.value(n));
            const std::optional<AttributedString> notes = p.feuilles.pages()[0]->notes;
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
                EXPECT_NEAR(p.paginateur.hauteurNotes(notes), hN, 1e-9);
            }
            ASSERT_EQ(p.paginateur.layoutManager().containerCount(), colonnes);
            for (int k = 0; k < colonnes; ++k) {
                EXPECT_NEAR(p.paginateur.layoutManager().textContainer(k)->height(), HauteurTexte - hN, 1e-9) << k;
                EXPECT_NEAR(p.feuilles.zones()[k]->boundingRect().height(), HauteurTexte - hN, 1e-9) << k;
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
    Composition p;
    p.charger(d);

    Composition sansNotes;
    DocumentTexte d2 = d;
    d2.notes.clear();
    sansNotes.charger(d2);
    // The first sheet holds less text than without notes; the rest follows on the next sheets.
    const int finPremiere = p.paginateur.layoutManager().glyphRangeForTextContainer(p.paginateur.layoutManager().textContainer(0)).length;
    EXPECT_LT(finPremiere, sansNotes.paginateur.layoutManager().glyphRangeForTextContainer(sansNotes.paginateur.layoutManager().textContainer(0)).length);
    const QList<int> k = conteneurs(p);
    for (int i = 0; i < k.size(); ++i) {
        ASSERT_GE(k[i], 0) << i;
        if (i > 0)
            ASSERT_GE(k[i], k[i - 1]) << i;
    }
    const int feuille2 = p.paginateur.feuilleDuCaractere(deuxieme);
    ASSERT_GT(feuille2, 0);
    for (int s = 0; s < p.feuilles.pages().size(); ++s) {
        SCOPED_TRACE(s);
        const auto &n = p.feuilles.pages()[s]->notes;
        if (s == 0) {
            ASSERT_TRUE(n.has_value());
            EXPECT_EQ(n->string(), d.notes.value(1).string());
        } else if (s == feuille2) {
            ASSERT_TRUE(n.has_value());
            EXPECT_EQ(n->string(), QStringLiteral("2 Courte.\n"));
        } else {
            EXPECT_FALSE(n.has_value());
            EXPECT_NEAR(p.paginateur.layoutManager().textContainer(s)->height(), HauteurTexte, 1e-9);
        }
    }

    // The first call deleted: its sheet gets its full height back at the next reflow.
    p.manuscrit.texte().deleteCharacters(Range(int(paragraphes(2).size()), 1));
    traiterEvenements();
    EXPECT_FALSE(p.feuilles.pages()[0]->notes.has_value());
    EXPECT_NEAR(p.paginateur.layoutManager().textContainer(0)->height(), HauteurTexte, 1e-9);
}

TEST(Notes, NotesTallerThanTheTextAreaLeaveAShortColumn)
{
    DocumentTexte d = documentAvecAppels({1}, 1);
    d.notes.insert(1, note(paragraphes(120, 30)));
    MutableAttributedString corps(documentAvecAppels({1}, 1).corps);
    corps.append(paragraphes(20), corpsTexte());
    d.corps = corps.copy();
    Composition p;
    p.charger(d);
    traiterEvenements();
    EXPECT_FALSE(p.paginateur.reflowPrevu());
    EXPECT_LT(p.feuilles.pages().size(), 40);
    for (int i = 0; i < p.paginateur.layoutManager().containerCount(); ++i)
        EXPECT_GE(p.paginateur.layoutManager().textContainer(i)->height(), Paginateur::HauteurColonneNotesMin - 1e-9) << i;
    for (int i = 0; i < p.manuscrit.texte().length(); ++i)
        ASSERT_TRUE(p.paginateur.conteneurDuCaractere(i).has_value()) << i;
}

TEST(Notes, ACallThatTheAreaPushesAwayIsResizedABoundedNumberOfTimes)
{
    const DocumentTexte d = documentAppelRepousse(0);
    Composition p;
    int reflows = 0;
    QObject::connect(&p.paginateur, &Paginateur::apresReflow, [&] { ++reflows; });
    p.charger(d);
    traiterEvenements();
    EXPECT_FALSE(p.paginateur.reflowPrevu());
    EXPECT_LE(reflows, 3);
    // Whatever the last resizing left, every character has a column and the notes shown on a
    // sheet are those of calls found there.
    for (int i = 0; i < p.manuscrit.texte().length(); ++i)
        ASSERT_TRUE(p.paginateur.conteneurDuCaractere(i).has_value()) << i;
    int avecNotes = 0;
    for (VuePage *page : p.feuilles.pages())
        avecNotes += page->notes.has_value();
    EXPECT_LE(avecNotes, 1);
}

namespace {

// Sheet by sheet, the notes shown and the column heights of two compositions are the same.
void attendreMemesNotes(Composition &p, Composition &frais, const std::string &ou)
{
    ASSERT_EQ(p.feuilles.pages().size(), frais.feuilles.pages().size()) << ou;
    ASSERT_EQ(p.paginateur.layoutManager().containerCount(), frais.paginateur.layoutManager().containerCount()) << ou;
    for (int s = 0; s < p.feuilles.pages().size(); ++s) {
        const std::optional<AttributedString> &a = p.feuilles.pages()[s]->notes, &b = frais.feuilles.pages()[s]->notes;
        ASSERT_EQ(a.has_value(), b.has_value()) << ou << ", sheet " << s;
        if (a)
            ASSERT_EQ(a->string(), b->string()) << ou << ", sheet " << s;
    }
    for (int i = 0; i < p.paginateur.layoutManager().containerCount(); ++i) {
        ASSERT_EQ(p.paginateur.layoutManager().characterRangeForTextContainer(p.paginateur.layoutManager().textContainer(i)),
                  frais.paginateur.layoutManager().characterRangeForTextContainer(frais.paginateur.layoutManager().textContainer(i)))
            << ou << ", column " << i;
        ASSERT_NEAR(p.paginateur.layoutManager().textContainer(i)->height(), frais.paginateur.layoutManager().textContainer(i)->height(), 0.5)
            << ou << ", column " << i;
    }
}

// The sheets of p are those a fresh load of its document gives.
void attendreMiseEnPageNeuve(Composition &p, const std::string &ou)
{
    Composition frais;
    frais.charger(documentDuPaginateur(p));
    traiterEvenements();
    attendreMemesNotes(p, frais, ou);
}

}  // namespace

TEST(Notes, ASheetWhoseCallWentBackAndForthStaysSettledWhenTextBeforeItIsEdited)
{
    // A first sheet of plain lines, then the sheet of the previous case: its call goes back and
    // forth once at load. A keystroke on the first sheet must not make the second go back and
    // forth again: its columns keep their settled height and only the edited line is laid out
    // anew.
    const DocumentTexte d = documentAppelRepousse(34);
    Composition p;
    p.charger(d);
    traiterEvenements();
    ASSERT_FALSE(p.paginateur.reflowPrevu());
    ASSERT_GE(p.paginateur.layoutManager().containerCount(), 3);
    const double hauteur = p.paginateur.layoutManager().textContainer(1)->height();
    ASSERT_LT(hauteur, HauteurTexte - 1) << "the second sheet settles on a shorter column";

    for (int frappe = 0; frappe < 3; ++frappe) {
        SCOPED_TRACE(frappe);
        p.paginateur.layoutManager().resetStatistics();
        p.manuscrit.texte().replaceCharacters(Range(1, 0), AttributedString(QStringLiteral("x"), lignesExactes(20)));
        traiterEvenements();
        ASSERT_FALSE(p.paginateur.reflowPrevu());
        const LayoutManager::Statistics s = p.paginateur.layoutManager().statistics();
        EXPECT_LE(s.linesPlaced + s.linesBroken, 4);
        EXPECT_DOUBLE_EQ(p.paginateur.layoutManager().textContainer(1)->height(), hauteur);
    }

    // And the sheets are those a fresh layout of the edited text gives.
    ASSERT_NO_FATAL_FAILURE(attendreMiseEnPageNeuve(p, "after the keystrokes"));
}

TEST(Notes, ASheetSettledShortSettlesAgainWhenTheTextAfterItsLinesChangesItsAttributesAlone)
{
    // The first sheet settles on a shorter column (its last line's call is pushed on by its own
    // note). That line made taller by its attributes alone, full columns no longer hold it: the
    // sheet holds no call at full height and rests there, as a fresh layout of the same text.
    const DocumentTexte d = documentAppelRepousse(0);
    Composition p;
    p.charger(d);
    traiterEvenements();
    ASSERT_FALSE(p.paginateur.reflowPrevu());
    LayoutManager &lm = p.paginateur.layoutManager();
    ASSERT_LT(lm.textContainer(0)->height(), HauteurTexte - 1) << "the first sheet settles on a shorter column";

    const int appel = int(p.manuscrit.texte().string().indexOf(QStringLiteral("appel")));
    const Range ligne = p.manuscrit.texte().paragraphRange(Range(appel, 0));
    p.manuscrit.texte().addAttributes(lignesExactes(40), ligne);
    traiterEvenements();
    ASSERT_FALSE(p.paginateur.reflowPrevu());
    EXPECT_NEAR(lm.textContainer(0)->height(), HauteurTexte, 0.5);

    ASSERT_NO_FATAL_FAILURE(attendreMiseEnPageNeuve(p, "after the attribute change"));
}

TEST(Notes, ASettledSheetsTextIsReadAgainOnlyWhenAnEditReachesIt)
{
    // The second sheet settles without a height that equals the room its notes leave: each
    // reflow checks that its text is still the one it settled on. Keystrokes before it (the
    // text moves) and after it leave that text as it was, known without reading it; one in it
    // reads it again, and it settles anew.
    const DocumentTexte d = documentAppelRepousse(34);
    Composition p;
    p.charger(d);
    traiterEvenements();
    ASSERT_FALSE(p.paginateur.reflowPrevu());
    LayoutManager &lm = p.paginateur.layoutManager();
    ASSERT_GE(lm.containerCount(), 3);
    const double hauteur = lm.textContainer(1)->height();
    ASSERT_LT(hauteur, HauteurTexte - 1) << "the second sheet settles on a shorter column";

    struct Cas {
        const char *nom;
        std::function<int()> ou;
        bool relu;
    };
    const auto debutColonne = [&](int i) { return lm.characterRangeForTextContainer(lm.textContainer(i)).location; };
    ASSERT_LT(debutColonne(2), int(p.manuscrit.texte().string().indexOf(QStringLiteral("suite"))));
    const QList<Cas> cas{
        {"on the first sheet", [] { return 1; }, false},
        // Past the call's line, which full columns of the second sheet would hold.
        {"on the third sheet", [&] { return int(p.manuscrit.texte().string().indexOf(QStringLiteral("suite"))) + 2; }, false},
        {"at the end", [&] { return p.manuscrit.texte().length() - 1; }, false},
        {"on the first sheet again", [] { return 3; }, false},
        {"on the settled sheet", [&] { return debutColonne(1) + 2; }, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        p.paginateur.remettreTravail();
        p.manuscrit.texte().replaceCharacters(Range(c.ou(), 0), AttributedString(QStringLiteral("x"), lignesExactes(20)));
        traiterEvenements();
        ASSERT_FALSE(p.paginateur.reflowPrevu());
        if (c.relu)
            EXPECT_GE(p.paginateur.travail().textesReglesRelus, 1);
        else
            EXPECT_EQ(p.paginateur.travail().textesReglesRelus, 0);
        EXPECT_DOUBLE_EQ(lm.textContainer(1)->height(), hauteur);

        // The sheets are those a fresh layout of the edited text gives.
        ASSERT_NO_FATAL_FAILURE(attendreMiseEnPageNeuve(p, c.nom));
    }
}

TEST(Notes, AKeystrokeOnASheetWhoseCallWentBackAndForthRepaintsNoWholeColumn)
{
    // The sheet whose call its own note pushes away settles on a shorter column; each keystroke
    // on it searches the height again (full columns, then the shorter one). The heights tried
    // and left are not shown: the column's view keeps its size, so the reflow repaints no whole
    // column, and the sheets are still those of a fresh load.
    const DocumentTexte d = documentAppelRepousse(0);
    Composition p;
    p.charger(d);
    traiterEvenements();
    ASSERT_FALSE(p.paginateur.reflowPrevu());
    ZoneTexte *colonne = p.feuilles.zones().first();
    const QRectF cadre = colonne->sceneBoundingRect();
    ASSERT_LT(cadre.height(), HauteurTexte - 1) << "the first sheet settles on a shorter column";

    QList<QRectF> repeints;
    QObject::connect(&p.feuilles, &QGraphicsScene::changed, [&](const QList<QRectF> &r) { repeints += r; });
    for (int frappe = 0; frappe < 3; ++frappe) {
        SCOPED_TRACE(frappe);
        p.paginateur.remettreTravail();
        p.paginateur.layoutManager().resetStatistics();
        p.manuscrit.texte().replaceCharacters(Range(1, 0), AttributedString(QStringLiteral("x"), lignesExactes(20)));
        traiterEvenements();
        ASSERT_FALSE(p.paginateur.reflowPrevu());
        EXPECT_GE(p.paginateur.travail().feuillesNotes, 1);
        EXPECT_EQ(colonne->sceneBoundingRect(), cadre);
        // The heights tried lay out again the lines at the sheet's foot, not the whole sheet.
        const LayoutManager::Statistics s = p.paginateur.layoutManager().statistics();
        EXPECT_LE(s.linesPlaced + s.linesBroken, 16) << "the sheet holds about 35 lines";
    }
    for (const QRectF &r : repeints)
        EXPECT_LT(r.height(), cadre.height() / 2) << "a repaint from y " << r.top() << " to " << r.bottom();

    ASSERT_NO_FATAL_FAILURE(attendreMiseEnPageNeuve(p, "after the keystrokes"));
}

namespace {

// Sheets of plain paragraphs with a call to its own note every third paragraph (notes of one,
// two or three lines), in the given columns.
DocumentTexte documentNotesPartout(int paragraphesTotal, int colonnes)
{
    MutableAttributedString t;
    DocumentTexte d;
    for (int i = 0; i < paragraphesTotal; ++i) {
        t.append(QStringLiteral("Paragraphe %1 mot mot mot mot mot mot mot mot mot mot mot mot mot mot mot mot ").arg(i),
                 corpsTexte());
        if (i % 3 == 1) {
            const int n = i / 3 + 1;
            t.append(appel(n));
            d.notes.insert(n, note(QStringLiteral("%1 ").arg(n) + paragraphes(1, 12 * (n % 3 + 1))));
        }
        t.append(QStringLiteral("fin du paragraphe.\n"), corpsTexte());
    }
    d.corps = t.copy();
    d.colonnes = colonnes;
    return d;
}

}  // namespace

TEST(Notes, AKeystrokeWorksOutTheNotesOfTheSheetsItChangedOnly)
{
    for (int colonnes : {1, 2}) {
        SCOPED_TRACE(std::to_string(colonnes) + " columns");
        Composition p;
        p.charger(documentNotesPartout(160 * colonnes, colonnes));
        traiterEvenements();
        const int feuilles = int(p.feuilles.pages().size());
        ASSERT_GE(feuilles, 8);

        // Letters typed on the first sheet and taken back: the sheets further on stay as they
        // were and their notes are not worked out again.
        const int ou = int(p.manuscrit.texte().string().indexOf(QStringLiteral("mot mot"))) + 1;
        for (int frappe = 0; frappe < 4; ++frappe) {
            SCOPED_TRACE(frappe);
            p.paginateur.remettreTravail();
            if (frappe % 2 == 0)
                p.manuscrit.texte().replaceCharacters(Range(ou, 0), QStringLiteral("e"));
            else
                p.manuscrit.texte().deleteCharacters(Range(ou, 1));
            traiterEvenements();
            EXPECT_GE(p.paginateur.travail().feuillesNotes, 1);
            EXPECT_LE(p.paginateur.travail().feuillesNotes, 2);
        }

        // A note's text changed: every sheet is worked out again.
        QMap<int, AttributedString> notes = p.manuscrit.notes();
        notes.insert(1, note(QStringLiteral("1 ") + paragraphes(2, 30)));
        p.paginateur.remettreTravail();
        p.manuscrit.setNotes(notes);
        p.paginateur.reflow();
        EXPECT_GE(p.paginateur.travail().feuillesNotes, feuilles);

        // The sheets are those of a fresh load.
        ASSERT_NO_FATAL_FAILURE(attendreMiseEnPageNeuve(p, "after the edits"));
    }
}

TEST(Notes, SheetsNotWorkedOutAgainAfterRandomEditsAreThoseAFullPassGives)
{
    // The same edits on two Paginateurs; the second's notes are a copy of their own before each
    // reflow, so that it works out every sheet again.
    for (int colonnes : {1, 2}) {
        QRandomGenerator hasard(77 + colonnes);
        Composition p, temoin;
        const DocumentTexte d = documentNotesPartout(90 * colonnes, colonnes);
        p.charger(d);
        temoin.charger(d);
        traiterEvenements();
        for (int pas = 0; pas < 30; ++pas) {
            const int n = p.manuscrit.texte().length();
            const int ou = int(hasard.bounded(n));
            AttributedString ajout;
            int retrait = 0;
            switch (hasard.bounded(4)) {
            case 0:
                retrait = std::min(n - ou, int(hasard.bounded(300)));
                break;
            case 1:
                ajout = appel(int(hasard.bounded(1, 31)));
                break;
            case 2:
                ajout = AttributedString(paragraphes(2), corpsTexte());
                break;
            default:
                ajout = AttributedString(QStringLiteral("mot "), corpsTexte());
                break;
            }
            for (Composition *q : {&p, &temoin})
                q->manuscrit.texte().replaceCharacters(Range(ou, retrait), ajout);
            // The témoin is given its notes anew (equal notes in another map): every sheet is
            // worked out again.
            QMap<int, AttributedString> copie = temoin.manuscrit.notes(), autre = copie;
            copie.detach();
            autre.insert(-1, AttributedString());
            {
                Manuscrit::Edition edition(temoin.manuscrit);
                temoin.manuscrit.setNotes(autre);
                temoin.manuscrit.setNotes(copie);
            }
            traiterEvenements();
            const std::string trace = std::to_string(colonnes) + " columns, step " + std::to_string(pas);
            ASSERT_NO_FATAL_FAILURE(attendreMemesNotes(p, temoin, trace));
            // Whatever heights the earlier edits left, the edited text settles as the same text
            // freshly loaded does, in two columns as in one.
            if (pas % 5 == 4) {
                Composition frais;
                frais.charger(documentDuPaginateur(p));
                traiterEvenements();
                ASSERT_NO_FATAL_FAILURE(attendreMemesNotes(p, frais, trace + " against a fresh load"));
            }
        }
        EXPECT_LT(p.paginateur.travail().feuillesNotes, temoin.paginateur.travail().feuillesNotes);
    }
}

TEST(Notes, ASheetWhoseHeightsTriedGoBackAndForthRestsWhereItsCallsLeaveRoomForThem)
{
    // Exact 20 pt lines, calls 1 and 2 on the first two, calls 3, 4 and 5 lower down, notes of
    // a few lines each. Full columns hold the five calls; the room five notes leave holds three;
    // the room three leave holds five again. The room four notes leave holds just four: there
    // the sheet rests, whether it is laid out fresh (the heights tried going back and forth) or
    // reached by an edit that puts call 5 in while the sheet rested with four.
    Composition mesure;
    mesure.charger(documentDe(QStringLiteral("x\n")));
    QMap<int, AttributedString> notes;
    for (int n = 1; n <= 5; ++n)
        notes.insert(n, note(QStringLiteral("%1 ").arg(n) + paragraphes(1, 40)));
    mesure.manuscrit.setNotes(notes);
    const double pleine = mesure.manuscrit.hauteurTexte(0);
    QList<double> place{pleine};  // the room the notes of the first k calls leave
    for (int k = 1; k <= 5; ++k) {
        QList<int> premiers;
        for (int n = 1; n <= k; ++n)
            premiers.append(n);
        place.append(pleine - mesure.paginateur.hauteurNotes(mesure.paginateur.texteNotes(premiers)));
    }
    // The lines (numbered from 1, line j ending at 20 j) of calls 3, 4 and 5.
    const int ligne3 = int(place[5] / 20), ligne4 = ligne3 + 1, ligne5 = int(place[4] / 20) + 1;
    ASSERT_GT(ligne3, 2);
    ASSERT_LE(20 * ligne4, place[4]) << "the room four notes leave holds call 4";
    ASSERT_LE(20 * ligne5, place[3]) << "the room three notes leave holds call 5";
    ASSERT_LE(20 * ligne5, pleine);

    const auto texte = [&](bool avecCinq) {
        MutableAttributedString t;
        const QList<std::pair<int, int>> appels{{1, 1}, {2, 2}, {ligne3, 3}, {ligne4, 4}, {ligne5, 5}};
        for (int j = 1; j <= 45; ++j) {
            t.append(QStringLiteral("ligne %1").arg(j), lignesExactes(20));
            for (const auto &[ligne, n] : appels)
                if (ligne == j && (n != 5 || avecCinq))
                    t.append(appel(n, lignesExactes(20)));
            t.append(QStringLiteral("\n"), lignesExactes(20));
        }
        DocumentTexte d;
        d.corps = t.copy();
        d.notes = notes;
        return d;
    };
    const auto reposeAQuatre = [&](Composition &c, const std::string &ou) {
        EXPECT_NEAR(c.paginateur.layoutManager().textContainer(0)->height(), place[4], 0.5) << ou;
        ASSERT_TRUE(c.feuilles.pages()[0]->notes.has_value()) << ou;
        EXPECT_EQ(c.feuilles.pages()[0]->notes->string(), mesure.paginateur.texteNotes({1, 2, 3, 4})->string()) << ou;
    };

    Composition frais;
    frais.charger(texte(true));
    traiterEvenements();
    reposeAQuatre(frais, "fresh");

    Composition edite;
    edite.charger(texte(false));
    traiterEvenements();
    reposeAQuatre(edite, "four calls");
    const QString s = edite.manuscrit.texte().string();
    const int fin5 = int(s.indexOf(QStringLiteral("ligne %1\n").arg(ligne5))) + QStringLiteral("ligne %1").arg(ligne5).size();
    edite.manuscrit.texte().replaceCharacters(Range(fin5, 0), appel(5, lignesExactes(20)));
    traiterEvenements();
    reposeAQuatre(edite, "call 5 put in");
    ASSERT_EQ(edite.manuscrit.texte().string(), frais.manuscrit.texte().string());
    ASSERT_NO_FATAL_FAILURE(attendreMemesNotes(edite, frais, "edited against fresh"));
}

TEST(Notes, ACallThatAnAttributeChangeBringsOntoASheetTakesItsNoteThere)
{
    // A table row holding a call, too tall for what is left of the first sheet, starts the
    // second; a smaller font in its cell (attributes alone, no character changed) brings it
    // onto the first sheet with its call: the note goes there too, as when the same text is
    // freshly loaded.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(1);
    const auto caseDe = [&](int rangee, const Attributes &attributs) {
        auto bloc = std::make_shared<TextTableBlock>(table, rangee, 1, 0, 1);
        bloc->setContentWidth(300);
        bloc->setWidth(0.5, TextBlock::Absolute, TextBlock::Border);
        bloc->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding);
        ParagraphStyle ps;
        ps.textBlocks = {bloc};
        return attributs.with(Attr::ParagraphStyle, ps);
    };
    MutableAttributedString t;
    t.append(lignes(QStringLiteral("avant"), 28), lignesExactes(20));
    const int debutCase = t.length();
    t.append(QStringLiteral("appel"), caseDe(0, corpsTexte(24)));
    t.append(appel(1, caseDe(0, corpsTexte(24))));
    t.append(QStringLiteral("\n") + lignes(QStringLiteral("case"), 5), caseDe(0, corpsTexte(24)));
    const int finCase = t.length();
    t.append(QStringLiteral("rangée suivante\n"), caseDe(1, corpsTexte()));
    t.append(lignes(QStringLiteral("après"), 10), lignesExactes(20));
    DocumentTexte d;
    d.corps = t.copy();
    d.notes.insert(1, note(QStringLiteral("1 La note.\n")));

    Composition p;
    p.charger(d);
    traiterEvenements();
    ASSERT_EQ(p.feuilles.pages().size(), 2);
    ASSERT_EQ(p.paginateur.feuilleDuCaractere(debutCase), 1) << "the row starts the second sheet";
    ASSERT_FALSE(p.feuilles.pages()[0]->notes.has_value());
    ASSERT_TRUE(p.feuilles.pages()[1]->notes.has_value());

    p.manuscrit.texte().addAttribute(Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12), Range::fromBounds(debutCase, finCase));
    traiterEvenements();
    ASSERT_EQ(p.paginateur.feuilleDuCaractere(debutCase), 0) << "the row fits on the first sheet";
    ASSERT_TRUE(p.feuilles.pages()[0]->notes.has_value());
    EXPECT_EQ(p.feuilles.pages()[0]->notes->string(), QStringLiteral("1 La note.\n"));
    EXPECT_FALSE(p.feuilles.pages()[1]->notes.has_value());

    ASSERT_NO_FATAL_FAILURE(attendreMiseEnPageNeuve(p, "after the attribute change"));
}

TEST(Notes, ABoxThatSendsOnTheParagraphOfItsAnchorAndOfACallSettlesAfterAnEditFurtherOnAsAFreshLayoutDoes)
{
    // Exact 20 pt lines: 30 of them, then a paragraph that holds a call, then three sheets'
    // worth more. A box across the column just below the first 30 lines, anchored in the
    // paragraph of the call: wrapped around it the paragraph goes to the second sheet with
    // its note, where the box wraps nothing and lets it come back: no rest. The boxes are
    // then given their sheets in full columns, whatever heights the notes had left: a
    // session that types at the end of the text (which lays out again from the sheet before
    // the one typed on) comes out as the same text freshly loaded. Given them in the first
    // sheet's column as the notes had left it short, the box's wrap stopped at that height
    // and the paragraph stood on the first sheet below it, over the box and the note.
    const auto document = [](int suite) {
        MutableAttributedString t;
        t.append(lignes(QStringLiteral("avant"), 30), lignesExactes(20));
        t.append(QStringLiteral("appel"), lignesExactes(20));
        t.append(appel(1, lignesExactes(20)));
        t.append(QStringLiteral("\n") + lignes(QStringLiteral("suite"), suite), lignesExactes(20));
        DocumentTexte d;
        d.corps = t.copy();
        d.notes.insert(1, note(paragraphes(1, 20)));
        Composition mesure;
        const QRectF colonne = mesure.manuscrit.cadreColonne(0);
        const QRectF cadre(colonne.left(), colonne.top() + 30 * 20 + 2, colonne.width(), 80);
        d.objets = {ObjetFlottant(QUuid::createUuid(), int(d.corps.string().indexOf(QStringLiteral("appel"))), cadre,
                                  ObjetFlottant::Habillage::autour,
                                  ObjetFlottant::ContenuTexte{AttributedString(QStringLiteral("Boîte"), corpsTexte()),
                                                              QColor(Qt::white), QColor(Qt::black)})};
        return d;
    };
    Composition suivie;
    suivie.charger(document(60));
    suivie.paginateur.terminer();
    ASSERT_GE(suivie.paginateur.feuilles().size(), 3);
    const int fin = suivie.manuscrit.texte().length();
    suivie.manuscrit.texte().replaceCharacters(Range(fin, 0), AttributedString(QStringLiteral("suite 60\n"), lignesExactes(20)));
    suivie.paginateur.terminer();
    Composition neuve;
    neuve.charger(document(61));
    neuve.paginateur.terminer();
    ASSERT_EQ(suivie.manuscrit.texte().string(), neuve.manuscrit.texte().string());

    const int appel = int(neuve.manuscrit.texte().string().indexOf(QStringLiteral("appel")));
    for (Composition *c : {&neuve, &suivie}) {
        LayoutManager &lm = c->paginateur.layoutManager();
        // The paragraph of the call on the second sheet, with its note.
        EXPECT_EQ(c->paginateur.conteneurDuCaractere(appel), 1);
        ASSERT_GE(c->paginateur.feuilles().size(), 2);
        EXPECT_TRUE(c->paginateur.feuilles().at(1).notes.has_value());
        EXPECT_FALSE(c->paginateur.feuilles().at(0).notes.has_value());
        // Line by line as the fresh layout, in columns of its heights.
        ASSERT_EQ(lm.containerCount(), neuve.paginateur.layoutManager().containerCount());
        for (int i = 0; i < lm.containerCount(); ++i)
            EXPECT_EQ(lm.textContainer(i)->size(), neuve.paginateur.layoutManager().textContainer(i)->size()) << i;
        for (int i = 0; i < c->manuscrit.texte().length();) {
            Range r, attendue;
            const QRectF u = lm.lineFragmentUsedRectForGlyphAtIndex(i, &r);
            const QRectF v = neuve.paginateur.layoutManager().lineFragmentUsedRectForGlyphAtIndex(i, &attendue);
            ASSERT_GT(r.length, 0) << i;
            const int k = c->paginateur.conteneurDuCaractere(i).value_or(-1);
            const int attendu = neuve.paginateur.conteneurDuCaractere(i).value_or(-1);
            if (r != attendue || k != attendu || u != v) {
                ADD_FAILURE() << "the line at " << i << " stands in column " << k << " at " << u.top() << ", not in column "
                              << attendu << " at " << v.top();
                break;
            }
            i = r.end();
        }
    }
}

namespace {

// n paragraphs, each with its own call and a note of two lines, so that the notes take more room
// than the text; the first ten in a section of two columns of their own when `sections`.
DocumentTexte documentUneNoteParParagraphe(int n, bool sections)
{
    MutableAttributedString t;
    DocumentTexte d;
    for (int i = 1; i <= n; ++i) {
        t.append(QStringLiteral("Paragraphe %1 qui appelle sa note").arg(i), corpsTexte(11));
        t.append(appel(i, corpsTexte(11)));
        t.append(QStringLiteral("\n"), corpsTexte(11));
        if (sections && i == 10) {
            Attributes saut = corpsTexte(11);
            saut.insert(AttributsVL::finSection(), AttributeValue(fin(2, true)));
            t.append(QString(QChar(0x001D)), saut);
        }
        d.notes.insert(i, note(QStringLiteral("%1 Texte de la note %1.\nSa suite.\n").arg(i)));
    }
    d.corps = t.copy();
    return d;
}

// Each call's note is shown at the foot of the call's sheet; the sheets' count.
int verifierNotesSousLeursAppels(Composition &p, int n, const std::string &ou)
{
    const QString texte = p.manuscrit.texte().string();
    QList<int> ailleurs;  // calls whose note is not under them
    for (int i = 1; i <= n; ++i) {
        const int position = int(texte.indexOf(QStringLiteral("Paragraphe %1 qui").arg(i))) + 1;
        const int feuille = p.paginateur.feuilleDuCaractere(position);
        const std::optional<AttributedString> *notes = feuille >= 0 ? &p.feuilles.pages()[feuille]->notes : nullptr;
        if (!notes || !*notes || !(*notes)->string().contains(QStringLiteral("Texte de la note %1.\n").arg(i)))
            ailleurs.append(i);
    }
    EXPECT_TRUE(ailleurs.isEmpty()) << ou << ": " << ailleurs.size() << " notes not under their call, the first "
                                    << (ailleurs.isEmpty() ? 0 : ailleurs.first());
    return int(p.feuilles.pages().size());
}

}  // namespace

TEST(Notes, FiveThousandNotesStandUnderTheirCallsInTheWindowAndInTheExportAlike)
{
    // Laid out whole at once (the PDF tool's layout, and the export's from a window not done
    // with its pages yet), step by step as the window lays a document out, and in sections.
    const int n = 5000;
    for (const bool sections : {false, true}) {
        SCOPED_TRACE(sections ? "in sections" : "plain");
        const DocumentTexte d = documentUneNoteParParagraphe(n, sections);
        Composition entiere;
        entiere.charger(d);
        const int feuilles = verifierNotesSousLeursAppels(entiere, n, "laid out at once");
        EXPECT_GE(feuilles, 100);

        Composition fenetre;
        fenetre.manuscrit.charger(d);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fenetre.paginateur.enEtapes(); }, 600000));
        traiterEvenements();
        EXPECT_EQ(verifierNotesSousLeursAppels(fenetre, n, "laid out step by step"), feuilles);

        // The PDF of either: one page a sheet, each note's text on its call's page.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            continue;
        for (Composition *c : {&entiere, &fenetre}) {
            QTemporaryDir dossier;
            const QString chemin = dossier.filePath(QStringLiteral("notes.pdf"));
            {
                QFile f(chemin);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_TRUE(Sortie::pdf(c->feuilles, f));
            }
            QProcess texte;
            texte.start(QStringLiteral("pdftotext"), {chemin, QStringLiteral("-")});
            ASSERT_TRUE(texte.waitForFinished(600000));
            QStringList pages = QString::fromUtf8(texte.readAllStandardOutput()).split(QChar(0x0C));
            if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
                pages.removeLast();
            EXPECT_EQ(pages.size(), feuilles);
            QHash<int, int> pageAppel, pageNote;
            const QRegularExpression appels(QStringLiteral("Paragraphe (\\d+) qui")), notes(QStringLiteral("Texte de la note (\\d+)\\."));
            for (int k = 0; k < pages.size(); ++k) {
                for (auto m = appels.globalMatch(pages[k]); m.hasNext();)
                    pageAppel.insert(m.next().captured(1).toInt(), k);
                for (auto m = notes.globalMatch(pages[k]); m.hasNext();)
                    pageNote.insert(m.next().captured(1).toInt(), k);
            }
            int aLeurPage = 0;
            for (int i = 1; i <= n; ++i)
                aLeurPage += pageAppel.contains(i) && pageNote.value(i, -1) == pageAppel.value(i);
            EXPECT_EQ(aLeurPage, n) << (c == &entiere ? "export laid out at once" : "export of the window");
        }
    }
}
