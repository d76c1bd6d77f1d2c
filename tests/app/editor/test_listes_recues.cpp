// The lists of a received document under the list commands and keys: its numbered headings
// (1 / 1.1 / 2.1 / 2.1.1, carried by the heading styles or by each heading) and its other
// lists keep the numbers the file gave them when a command makes or numbers another list, a
// list touched is numbered as its file defines its levels, and the saved copy holds the
// numbering as one list of levels kept on the heading styles, which LibreOffice shows with the
// sender's numbers.

#include "EditeurFixture.h"

#include "common/LibreOffice.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/zip/Zip.h"
#include "app/layout/Listes.h"
#include "tools/edition-aleatoire/DocumentsNumerotes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The label of each paragraph ("-" outside a list) and its text without label.
struct Paragraphes {
    QStringList libelles;
    QStringList textes;
};

Paragraphes paragraphes(const AttributedString &t)
{
    Paragraphes r;
    t.enumerateParagraphs(t.fullRange(), [&](Range p, Range, bool &) {
        if (p.length == 0)
            return;
        const int m = longueurMarque(t, p);
        const QString para = t.substring(p).remove(QLatin1Char('\n'));
        r.libelles << (m > 0 ? t.substring(Range(p.location + 1, m - 2)) : QStringLiteral("-"));
        r.textes << para.mid(m);
    });
    return r;
}

// Where the text of the paragraph that reads texte (without its label) ends.
int finDe(const AttributedString &t, const QString &texte)
{
    const int i = int(t.string().indexOf(texte + QLatin1Char('\n')));
    return i < 0 ? -1 : i + int(texte.size());
}

const char *nomForme(DocumentsNumerotes::Forme f)
{
    return f == DocumentsNumerotes::StylesDeTitres ? "numbering on the heading styles" : "numbering on each heading";
}

QString partie(const QByteArray &paquet, const QString &nom)
{
    return QString::fromUtf8(Zip::depuisOctets(paquet).lire(nom).value_or(QByteArray()));
}

}  // namespace

class ListesRecuesTest : public EditeurTest {
protected:
    void ouvrirRecu(DocumentsNumerotes::Forme forme)
    {
        clavier.reset();
        e = ouvrir(LecteurDocx::lireOctets(DocumentsNumerotes::paquet(forme)));
        clavier = std::make_unique<Clavier>(*e);
        annulation.removeAllActions();
    }
    TextStorage &t() { return e->manuscrit()->texte(); }
    std::unique_ptr<Editeur> e;
    std::unique_ptr<Clavier> clavier;
};

TEST_F(ListesRecuesTest, TheReceivedListsShowTheNumbersOfTheFile)
{
    for (const auto forme : {DocumentsNumerotes::StylesDeTitres, DocumentsNumerotes::ParagraphesNumerotes}) {
        SCOPED_TRACE(nomForme(forme));
        ouvrirRecu(forme);
        const Paragraphes p = paragraphes(t());
        EXPECT_EQ(p.libelles, DocumentsNumerotes::libelles());
        EXPECT_EQ(p.textes, DocumentsNumerotes::textes());
        // Numbered afresh from their lists, every label is the one the file gave.
        MutableAttributedString copie(t());
        EXPECT_FALSE(numeroterListes(copie)) << copie.string();
    }
}

TEST_F(ListesRecuesTest, ANewListAtTheEndLeavesTheOtherListsNumbersAsTheyWere)
{
    // Ctrl+End (the end of the last paragraph), Return, then the numbered list (Ctrl+Alt+N's
    // command) on the new empty last paragraph.
    for (const auto forme : {DocumentsNumerotes::StylesDeTitres, DocumentsNumerotes::ParagraphesNumerotes}) {
        SCOPED_TRACE(nomForme(forme));
        ouvrirRecu(forme);
        const AttributedString avant = t().copy();
        clavier->placer(0);
        QTest::keyClick(clavier->cible(), Qt::Key_End, Qt::ControlModifier);
        traiterEvenements();
        ASSERT_EQ(e->zoneActive()->selectedRange(), Range(t().length() - 1, 0));
        clavier->touche(Qt::Key_Return);
        e->basculerListe(true);
        clavier->taper(QStringLiteral("Nouveau"));
        traiterEvenements();

        const QStringList attendus = DocumentsNumerotes::libelles() + QStringList{QStringLiteral("1.")};
        const Paragraphes p = paragraphes(t());
        EXPECT_EQ(p.libelles, attendus);
        EXPECT_EQ(p.textes, DocumentsNumerotes::textes() + QStringList{QStringLiteral("Nouveau")});

        // Saved and read back: the same numbers.
        const QByteArray octets = EcrivainDocx::ecrire(e->documentTexte());
        EXPECT_EQ(paragraphes(LecteurDocx::lireOctets(octets).corps).libelles, attendus);
        const QString numerotation = partie(octets, QStringLiteral("word/numbering.xml"));
        EXPECT_EQ(numerotation.count(QStringLiteral("w:lvlText w:val=\"%1.%2.%3.\"")), 1) << numerotation;
        EXPECT_EQ(numerotation.count(QStringLiteral("w:lvlText w:val=\"%1.%2.\"")), 3) << numerotation;
        const QString styles = partie(octets, QStringLiteral("word/styles.xml"));
        EXPECT_EQ(styles.count(QStringLiteral("<w:numPr>")), forme == DocumentsNumerotes::StylesDeTitres ? 3 : 0) << styles;

        while (annulation.canUndo())
            annulation.undo();
        EXPECT_EQ(t().copy(), avant);
    }
}

TEST_F(ListesRecuesTest, AParagraphGivenAHeadingStyleJoinsTheOutlineItsStyleNumbers)
{
    // A new paragraph given a heading style (Ctrl+Alt+1 to 3, the style menu) in a document whose
    // headings are numbered through their styles stayed unnumbered, and was saved with numbering
    // turned off on it (numId 0): other programs showed it unnumbered too, out of the outline.
    // It takes the numbering of its style at the style's level, among the headings around it,
    // in one undo step, and the file says nothing more of it than of the received headings.
    struct Cas {
        const char *style;
        const char *apres;        // the paragraph Return is pressed at the end of
        QStringList libelles;     // the labels afterwards, the new paragraph's among them
    };
    const QStringList recus = DocumentsNumerotes::libelles();
    const auto avec = [&](int i, const QString &libelle, int renumerote = -1, const QString &nouveau = {}) {
        QStringList l = recus;
        l.insert(i, libelle);
        if (renumerote >= 0)
            l[renumerote] = nouveau;
        return l;
    };
    const Cas cas[] = {
        {"Heading1", "Fin.", avec(14, QStringLiteral("3."))},
        {"Heading2", "Fin.", avec(14, QStringLiteral("2.3."))},
        {"Heading3", "Fin.", avec(14, QStringLiteral("2.2.1."))},
        {"Heading2", "Texte un.", avec(2, QStringLiteral("1.1."), 3, QStringLiteral("1.2."))},
        {"Heading3", "Sources", avec(9, QStringLiteral("2.1.2."))},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string(c.style) + " after " + c.apres);
        ouvrirRecu(DocumentsNumerotes::StylesDeTitres);
        clavier->placer(finDe(t(), QString::fromUtf8(c.apres)));
        clavier->touche(Qt::Key_Return);
        clavier->taper(QStringLiteral("Nouveau"));
        traiterEvenements();
        const AttributedString avant = t().copy();
        // With the word selected: it stays selected, its marker put before it.
        const int mot = finDe(t(), QStringLiteral("Nouveau")) - 7;
        e->zoneActive()->setSelectedRange(Range(mot, 7));
        e->appliquerStyle(QString::fromLatin1(c.style), Range(), true);
        traiterEvenements();
        const Paragraphes p = paragraphes(t());
        EXPECT_EQ(p.libelles, c.libelles);
        EXPECT_TRUE(p.textes.contains(QStringLiteral("Nouveau")));
        EXPECT_EQ(t().substring(e->zoneActive()->selectedRange()), QStringLiteral("Nouveau"));
        // Typing goes on in the heading's text.
        clavier->touche(Qt::Key_End);
        clavier->taper(QStringLiteral("X"));
        EXPECT_TRUE(paragraphes(t()).textes.contains(QStringLiteral("NouveauX")));

        // Written as the received headings are: its style alone, numbered as the style numbers.
        const QByteArray octets = EcrivainDocx::ecrire(e->documentTexte());
        const QString xml = partie(octets, QStringLiteral("word/document.xml"));
        const QRegularExpression paragraphe(QStringLiteral("<w:p>(?:(?!</w:p>).)*NouveauX(?:(?!</w:p>).)*</w:p>"));
        const QString ecrit = paragraphe.match(xml).captured();
        ASSERT_FALSE(ecrit.isEmpty()) << xml.toStdString();
        EXPECT_TRUE(ecrit.contains(QStringLiteral("<w:pStyle w:val=\"%1\"/>").arg(QString::fromLatin1(c.style)))) << ecrit.toStdString();
        EXPECT_FALSE(ecrit.contains(QStringLiteral("numPr"))) << ecrit.toStdString();
        EXPECT_EQ(paragraphes(LecteurDocx::lireOctets(octets).corps).libelles, c.libelles);

        // One undo step takes the style and the number back.
        annulation.undo();
        annulation.undo();
        traiterEvenements();
        EXPECT_EQ(t().copy(), avant);
    }
}

TEST_F(ListesRecuesTest, AHeadingKeepsItsNumberingTurnedOffAndLeavesTheOutlineWithItsStyle)
{
    // Numbering turned off on a numbered heading stays off when a heading style is given to it
    // again (it is saved with numId 0); a numbered heading given body text's style leaves the
    // outline, which numbers the headings after it again; one given another heading style takes
    // that style's level.
    ouvrirRecu(DocumentsNumerotes::StylesDeTitres);
    clavier->placer(finDe(t(), QStringLiteral("Contexte")));
    e->actualiserEtat();
    e->basculerListe(true);  // the numbered list's command on a numbered heading: off
    traiterEvenements();
    QStringList attendus = DocumentsNumerotes::libelles();
    attendus[2] = QStringLiteral("-");
    EXPECT_EQ(paragraphes(t()).libelles, attendus);
    for (const char *style : {"Heading2", "Heading3", "Heading1"}) {
        SCOPED_TRACE(style);
        e->appliquerStyle(QString::fromLatin1(style), Range(), true);
        traiterEvenements();
        EXPECT_EQ(paragraphes(t()).libelles, attendus);
    }
    const QString xml = partie(EcrivainDocx::ecrire(e->documentTexte()), QStringLiteral("word/document.xml"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<w:numId w:val=\"0\"/>(?:(?!</w:p>).)*Contexte")).match(xml).hasMatch())
        << xml.toStdString();

    ouvrirRecu(DocumentsNumerotes::StylesDeTitres);
    clavier->placer(finDe(t(), QStringLiteral("Donn\u00e9es")));
    e->appliquerStyle(QStringLiteral("Normal"), Range(), true);
    traiterEvenements();
    attendus = DocumentsNumerotes::libelles();
    attendus[7] = QStringLiteral("-");
    attendus[10] = QStringLiteral("2.1.");
    Paragraphes p = paragraphes(t());
    attendus[8] = p.libelles.value(8);  // a third level under no second one: as the lists number it
    EXPECT_EQ(p.libelles, attendus);
    EXPECT_EQ(p.textes, DocumentsNumerotes::textes());

    ouvrirRecu(DocumentsNumerotes::StylesDeTitres);
    clavier->placer(finDe(t(), QStringLiteral("Analyse")));
    e->appliquerStyle(QStringLiteral("Heading3"), Range(), true);
    traiterEvenements();
    attendus = DocumentsNumerotes::libelles();
    attendus[10] = QStringLiteral("2.1.2.");
    p = paragraphes(t());
    EXPECT_EQ(p.libelles, attendus);
    EXPECT_EQ(p.textes, DocumentsNumerotes::textes());
}

TEST_F(ListesRecuesTest, ReturnInANumberedHeadingNumbersOnlyItsOwnList)
{
    for (const auto forme : {DocumentsNumerotes::StylesDeTitres, DocumentsNumerotes::ParagraphesNumerotes}) {
        SCOPED_TRACE(nomForme(forme));
        ouvrirRecu(forme);
        const AttributedString avant = t().copy();
        // Return at the end of heading 2.1, then typing: where each heading carries its number, a
        // heading 2.2 holding what was typed, the headings after it numbered on; where the heading
        // styles number the headings, body text (the style's next), as after any heading. The
        // other lists as they were.
        clavier->placer(finDe(t(), QStringLiteral("Donn\u00e9es")));
        clavier->touche(Qt::Key_Return);
        clavier->taper(QStringLiteral("Suite"));
        traiterEvenements();
        const Paragraphes p = paragraphes(t());
        EXPECT_EQ(p.textes, (QStringList{"Introduction", "Texte un.", "Contexte", "Pommes", "Vertes", "Rouges",
                                         "M\u00e9thode", "Donn\u00e9es", "Suite", "Sources", "Poires", "Analyse", "Cinq",
                                         "Six", "Fin."}));
        if (forme == DocumentsNumerotes::ParagraphesNumerotes)
            EXPECT_EQ(p.libelles, (QStringList{"1.", "-", "1.1.", "1.", "1.a.", "1.b.", "2.", "2.1.", "2.2.", "2.2.1.", "2.",
                                               "2.3.", "5.", "6.", "-"}));
        else
            EXPECT_EQ(p.libelles, (QStringList{"1.", "-", "1.1.", "1.", "1.a.", "1.b.", "2.", "2.1.", "-", "2.1.1.", "2.",
                                               "2.2.", "5.", "6.", "-"}));
        EXPECT_EQ(paragraphes(LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte())).corps).libelles, p.libelles);

        // Return in the middle of a heading's text: the rest of it is the next heading.
        clavier->placer(finDe(t(), QStringLiteral("Contexte")) - 4);
        clavier->touche(Qt::Key_Return);
        clavier->taper(QStringLiteral("X"));
        traiterEvenements();
        const Paragraphes q = paragraphes(t());
        EXPECT_EQ(q.textes.mid(2, 3), (QStringList{"Cont", "Xexte", "Pommes"}));
        EXPECT_EQ(q.libelles.mid(0, 8), (QStringList{"1.", "-", "1.1.", "1.2.", "1.", "1.a.", "1.b.", "2."}));

        while (annulation.canUndo())
            annulation.undo();
        EXPECT_EQ(t().copy(), avant);
    }
}

TEST_F(ListesRecuesTest, AHeadingMovedALevelDownTakesTheNumberingOfThatLevel)
{
    ouvrirRecu(DocumentsNumerotes::StylesDeTitres);
    // Tab at the start of heading 2.2's text: a heading of the third level, numbered as the
    // file numbers that level, under 2.1.
    clavier->placer(finDe(t(), QStringLiteral("Analyse")) - 7);
    clavier->touche(Qt::Key_Tab);
    traiterEvenements();
    const Paragraphes p = paragraphes(t());
    EXPECT_EQ(p.libelles.at(p.textes.indexOf(QStringLiteral("Analyse"))), QStringLiteral("2.1.2."));
    EXPECT_EQ(p.libelles.at(p.textes.indexOf(QStringLiteral("Poires"))), QStringLiteral("2."));
}

TEST_F(ListesRecuesTest, AHeadingMovedToALevelTheOutlineLeavesUnnumberedShowsAMarker)
{
    // The outline numbers its levels past the third with nothing: heading 2.1.1 moved a level
    // down is an item all the same, with a marker of its own that the saved file gives back
    // (it showed none, and read back showed one).
    for (const auto forme : {DocumentsNumerotes::StylesDeTitres, DocumentsNumerotes::ParagraphesNumerotes}) {
        SCOPED_TRACE(int(forme));
        ouvrirRecu(forme);
        clavier->placer(finDe(t(), QStringLiteral("Sources")) - 7);
        clavier->touche(Qt::Key_Tab);
        traiterEvenements();
        const Paragraphes p = paragraphes(t());
        const int i = int(p.textes.indexOf(QStringLiteral("Sources")));
        ASSERT_GE(i, 0);
        EXPECT_FALSE(p.libelles.at(i).isEmpty());
        EXPECT_NE(p.libelles.at(i), QStringLiteral("-"));
        EXPECT_EQ(p.libelles.at(p.textes.indexOf(QStringLiteral("Analyse"))), QStringLiteral("2.2."));
        EXPECT_EQ(paragraphes(LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte())).corps).libelles, p.libelles);
    }
}

TEST_F(ListesRecuesTest, ParagraphsPutInBeforeANumberedHeadingLeaveItsMarkerAndNumberTheItemsAfter)
{
    for (const auto forme : {DocumentsNumerotes::StylesDeTitres, DocumentsNumerotes::ParagraphesNumerotes}) {
        SCOPED_TRACE(nomForme(forme));
        ouvrirRecu(forme);
        // A table of contents at the very start goes before the first heading, which keeps its
        // marker (the table's title took it, and the heading showed none).
        clavier->placer(0);
        e->insererTableDesMatieres();
        traiterEvenements();
        Paragraphes p = paragraphes(t());
        EXPECT_EQ(p.libelles.at(p.textes.indexOf(QStringLiteral("Introduction"))), QStringLiteral("1."));
        EXPECT_EQ(p.libelles.first(), QStringLiteral("-"));

        // A copy of a numbered heading, marker and all, put in before the first one: an item of
        // the outline, numbered with the headings after it as the saved file numbers them (it
        // showed the copied "2." and left the others as they were).
        const int methode = finDe(t(), QStringLiteral("M\u00e9thode"));
        const AttributedString copie = t().attributedSubstring(t().paragraphRange(Range(methode, 0)));
        const int introduction = finDe(t(), QStringLiteral("Introduction"));
        clavier->placer(t().paragraphRange(Range(introduction, 0)).location);
        e->insererTexte(copie, QStringLiteral("Coller"));
        traiterEvenements();
        p = paragraphes(t());
        const qsizetype i = p.textes.indexOf(QStringLiteral("Introduction"));
        ASSERT_GE(i, 1);
        EXPECT_EQ(p.libelles.mid(i - 1, 4), (QStringList{"1.", "2.", "-", "2.1."}));
        EXPECT_EQ(p.libelles.at(p.textes.lastIndexOf(QStringLiteral("M\u00e9thode"))), QStringLiteral("3."));
        EXPECT_EQ(paragraphes(LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte())).corps).libelles, p.libelles);
    }
}

TEST_F(ListesRecuesTest, TextPutOverWholeParagraphsBeforeANumberedHeadingGoesAfterItsMarker)
{
    // A whole paragraph selected up to a numbered heading and typed or pasted over: what was put
    // in starts the heading's text, after its marker, and the heading keeps its number (the text
    // went before the marker: the heading left its list on screen, not in the saved file). With
    // changes tracked the paragraph stays, struck, before the heading.
    for (const auto forme : {DocumentsNumerotes::StylesDeTitres, DocumentsNumerotes::ParagraphesNumerotes}) {
        for (const bool suivi : {true, false}) {
            for (const bool colle : {false, true}) {
                SCOPED_TRACE(std::string(nomForme(forme)) + (suivi ? ", tracked, " : ", untracked, ") + (colle ? "pasted" : "typed"));
                ouvrirRecu(forme);
                const AttributedString avant = t().copy();
                e->setSuiviModifications(suivi);
                const int debut = int(t().string().indexOf(QStringLiteral("Texte un.\n")));
                ASSERT_GE(debut, 0);
                clavier->placer(debut);
                e->zoneActive()->setSelectedRange(Range(debut, 10));
                if (colle)
                    e->insererTexte(AttributedString(QStringLiteral("du"), t().attributes(debut)), QStringLiteral("Coller"));
                else
                    clavier->taper(QStringLiteral("du"));
                traiterEvenements();
                const Paragraphes p = paragraphes(t());
                const qsizetype i = p.textes.indexOf(QStringLiteral("duContexte"));
                ASSERT_GE(i, 1) << t().string().toStdString();
                EXPECT_EQ(p.libelles.at(i), QStringLiteral("1.1."));
                EXPECT_EQ(p.textes.at(i - 1), suivi ? QStringLiteral("Texte un.") : QStringLiteral("Introduction"));
                EXPECT_EQ(e->zoneActive()->selectedRange(), Range(finDe(t(), QStringLiteral("duContexte")) - 8, 0));
                EXPECT_EQ(paragraphes(LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte())).corps).libelles, p.libelles);

                // The changes accepted, the heading keeps its marker and number.
                e->accepterOuRefuserModifications(true, Range(), true);
                traiterEvenements();
                const Paragraphes q = paragraphes(t());
                EXPECT_EQ(q.textes.mid(0, 3), (QStringList{"Introduction", "duContexte", "Pommes"}));
                EXPECT_EQ(q.libelles.mid(0, 3), (QStringList{"1.", "1.1.", "1."}));

                while (annulation.canUndo())
                    annulation.undo();
                EXPECT_EQ(t().copy(), avant);
            }
        }
    }
}

TEST_F(ListesRecuesTest, TrackedTypingFromTextPutInThisSessionOverANumberedHeadingLeavesItsMarkerFirst)
{
    // With changes tracked, a table of contents put in before the first heading, then a
    // selection from inside its last line to the end of the heading's text typed over: the
    // table's own text goes for good, the heading stays struck, and its paragraph still starts
    // with its marker (the table's own last break went: the marker stood inside the table's
    // line, the heading left its list on screen, and the window numbered the next heading 1.
    // where the saved file gave 2.).
    for (const auto forme : {DocumentsNumerotes::StylesDeTitres, DocumentsNumerotes::ParagraphesNumerotes}) {
        SCOPED_TRACE(nomForme(forme));
        ouvrirRecu(forme);
        const AttributedString avant = t().copy();
        e->setSuiviModifications(true);
        clavier->placer(0);
        e->insererTableDesMatieres();
        traiterEvenements();
        const int ligne = int(t().string().indexOf(QStringLiteral("Analyse\t")));
        ASSERT_GE(ligne, 0) << t().string().toStdString();
        const int fin = finDe(t(), QStringLiteral("Introduction"));
        clavier->placer(ligne + 3);
        e->zoneActive()->setSelectedRange(Range::fromBounds(ligne + 3, fin));
        clavier->taper(QStringLiteral("du"));
        traiterEvenements();

        const Paragraphes p = paragraphes(t());
        const qsizetype i = p.textes.indexOf(QStringLiteral("Introductiondu"));
        ASSERT_GE(i, 1) << t().string().toStdString();
        EXPECT_EQ(p.textes.at(i - 1), QStringLiteral("Ana"));
        EXPECT_EQ(p.libelles.at(i), QStringLiteral("1."));
        EXPECT_EQ(p.libelles.at(p.textes.indexOf(QStringLiteral("M\u00e9thode"))), QStringLiteral("2."));
        EXPECT_EQ(paragraphes(LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte())).corps).libelles, p.libelles);

        while (annulation.canUndo())
            annulation.undo();
        EXPECT_EQ(t().copy(), avant);
    }
}

TEST_F(ListesRecuesTest, LibreOfficeShowsTheSendersNumbersInTheSavedCopy)
{
    if (testsupport::soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    ouvrirRecu(DocumentsNumerotes::StylesDeTitres);
    clavier->placer(0);
    QTest::keyClick(clavier->cible(), Qt::Key_End, Qt::ControlModifier);
    clavier->touche(Qt::Key_Return);
    e->basculerListe(true);
    clavier->taper(QStringLiteral("Nouveau"));
    // A paragraph given a heading style after it: numbered in the outline its style numbers.
    clavier->touche(Qt::Key_Return);
    clavier->touche(Qt::Key_Return);
    clavier->taper(QStringLiteral("Conclusion"));
    e->appliquerStyle(QStringLiteral("Heading1"), Range(), true);
    traiterEvenements();
    QTemporaryDir lo;
    const QString chemin = lo.filePath(QStringLiteral("plan.docx"));
    ASSERT_TRUE(testsupport::writeFile(chemin, EcrivainDocx::ecrire(e->documentTexte())));
    QDir().mkpath(lo.filePath(QStringLiteral("sortie")));
    const auto r = testsupport::convertirAvecLibreOffice(lo.filePath(QStringLiteral("sortie")), {chemin},
                                                         QStringLiteral("txt:Text (encoded):UTF8,LF,,,"), 180000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile sortie(lo.filePath(QStringLiteral("sortie/plan.txt")));
    ASSERT_TRUE(sortie.open(QIODevice::ReadOnly));
    QStringList lignes = QString::fromUtf8(sortie.readAll()).remove(QChar(0xFEFF)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &l : lignes)
        l = l.simplified();
    QStringList attendues;
    const QStringList libelles = DocumentsNumerotes::libelles(), textes = DocumentsNumerotes::textes();
    for (qsizetype i = 0; i < textes.size(); ++i)
        attendues << (libelles.at(i) == u"-" ? textes.at(i) : libelles.at(i) + QLatin1Char(' ') + textes.at(i));
    attendues << QStringLiteral("1. Nouveau") << QStringLiteral("3. Conclusion");
    EXPECT_EQ(lignes, attendues);
}
