// The main document's body read a stretch of blocks at a time gives what the reader gives when it
// parses the whole part into one tree: the same document, the same work, the same errors.
#include "FixturesDocx.h"
#include "common/TestSupport.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"
#include "Word/zip/ZipEcriture.h"
#include "tools/docx-dump/JsonDocument.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// A read as the tests see it: the document as JSON and as the writer writes its main part back
// (kept sections, fields and controls included), or the error's code; and the work done.
struct Lu {
    // Empty when the read succeeded. The two reads are equal only if both fail with the same text
    // or both succeed.
    std::optional<QString> erreur; // "<domain> <code>: <description>"
    QString json;
    QByteArray reecrit;
    // Passed to the reader by reference, so counts made before an exception are kept and can be
    // compared too.
    LecteurDocx::Statistiques stats;
};

// An entry that is absent comes back as an empty array, so two packages that both lack it compare
// equal.
QByteArray entree(const QByteArray &paquet, const QString &nom)
{
    return Zip::depuisOctets(paquet).lire(nom).value_or(QByteArray());
}

// Reads with one of the two entry points, chosen by corpsEntier, then turns the result into
// comparable values. Only an ErreurWord becomes data; another kind of exception leaves this
// function and fails the running test.
Lu lire(const QByteArray &paquet, bool corpsEntier)
{
    Lu r;
    try {
        const DocumentTexte d = corpsEntier ? LecteurDocx::lireOctetsCorpsEntier(paquet, r.stats)
                                            : LecteurDocx::lireOctets(paquet, r.stats);
        // Identifiers of this form are masked so that they cannot make two reads of the same
        // package differ. The quotes are part of the pattern, so only a JSON string that is wholly
        // such an identifier is replaced.
        static const QRegularExpression uuid(
            QStringLiteral("\"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\""));
        r.json = QString::fromUtf8(QJsonDocument(documentEnJson(d)).toJson()).replace(uuid, QStringLiteral("\"UUID\""));
        // The date is fixed so that the bytes written cannot depend on when each of the two reads
        // runs.
        const QByteArray ecrit = EcrivainDocx::ecrire(d, QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
        r.reecrit = entree(ecrit, QStringLiteral("word/document.xml"));
    } catch (const ErreurWord &e) {
        r.erreur = QString::fromUtf8(e.what());
    }
    return r;
}

// Reads the package both ways and expects the same; returns how many stretches the body took.
qint64 lireDeuxFois(const QByteArray &paquet)
{
    // Each read starts from the same bytes and fills its own Lu, so neither sees the other's
    // counters.
    const Lu tranches = lire(paquet, false);
    const Lu entier = lire(paquet, true);
    // EXPECT rather than ASSERT: the fatal form cannot be used in a function that returns a value,
    // and this way one run shows every difference.
    EXPECT_EQ(tranches.erreur, entier.erreur);
    EXPECT_EQ(tranches.json, entier.json);
    EXPECT_EQ(tranches.reecrit, entier.reecrit);
    // The counters are compared even when both reads fail, so the work done before the error must
    // match as well.
    const LecteurDocx::Statistiques &a = tranches.stats;
    const LecteurDocx::Statistiques &b = entier.stats;
    EXPECT_EQ(a.partiesAnalysees, b.partiesAnalysees);
    EXPECT_EQ(a.partiesRefusees, b.partiesRefusees);
    EXPECT_EQ(a.relationsAnalysees, b.relationsAnalysees);
    EXPECT_EQ(a.elementsParcourus, b.elementsParcourus);
    EXPECT_EQ(a.tableauxLus, b.tableauxLus);
    EXPECT_EQ(a.cascadesCalculees, b.cascadesCalculees);
    EXPECT_EQ(a.textesAppliques, b.textesAppliques);
    EXPECT_EQ(a.stylesCaractereAppliques, b.stylesCaractereAppliques);
    EXPECT_EQ(a.filetsCalcules, b.filetsCalcules);
    EXPECT_EQ(a.liensFaits, b.liensFaits);
    EXPECT_EQ(a.instructionsAnalysees, b.instructionsAnalysees);
    EXPECT_EQ(a.imagesLues, b.imagesLues);
    EXPECT_EQ(a.imagesVerifiees, b.imagesVerifiees);
    EXPECT_EQ(a.imagesDecodees, b.imagesDecodees);
    EXPECT_EQ(a.notesLues, b.notesLues);
    EXPECT_EQ(a.travailSignets, b.travailSignets);
    // The one counter not compared between the reads: reading the whole body must leave it at
    // zero, while the other read's value goes back to the caller.
    EXPECT_EQ(b.tranchesCorps, 0);
    return a.tranchesCorps;
}

// A paragraph of text (with a run that repeats the formatting of most).
QString paragraphe(int i)
{
    // A single arg() fills both %1 markers. The number makes each paragraph findable: i = 600
    // gives "Titre 600", which the test of malformed parts searches for.
    return QStringLiteral(R"(<w:p><w:pPr><w:spacing w:after="120"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Titre %1</w:t></w:r>)"
                          R"(<w:r><w:t xml:space="preserve"> et le texte du paragraphe %1.</w:t></w:r></w:p>)")
        .arg(i);
}

// A paragraph whose properties hold a w:sectPr, which makes it the last of its section. With vide
// it has no run at all, so the section ends on an empty paragraph.
QString sectionDans(int i, bool vide, const char *colonnes)
{
    return QStringLiteral(R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:cols w:num="%1" w:space="708"/>)"
                          R"(<w:type w:val="continuous"/></w:sectPr></w:pPr>%2</w:p>)")
        .arg(QString::fromLatin1(colonnes), vide ? QString() : QStringLiteral("<w:r><w:t>fin de section %1</w:t></w:r>").arg(i));
}

// A body of about seven hundred blocks whose bookmarks, comment range, field and section ends lie
// across the stretches' bounds (every 256 blocks), with what may stand between two blocks.
QString corpsLong()
{
    QString c;
    // Each turn adds exactly one element at body level, so i is also that element's index, and 256
    // and 512 are the first indices past a multiple of 256. A case that added none or several
    // would shift all the later ones off the bounds.
    for (int i = 0; i < 700; ++i) {
        switch (i) {
        case 100: c += sectionDans(i, false, "2"); break;
        // Bookmark 1 opens directly under the body and closes at 262, beyond index 256. Its name
        // holds an escaped ">".
        case 250: c += QStringLiteral(R"(<w:bookmarkStart w:id="1" w:name="a&gt;b/c"/>)"); break;
        // Comment range 0 opens between blocks here but closes inside the paragraph at 259.
        case 253: c += QStringLiteral(R"(<w:commentRangeStart w:id="0"/>)"); break;
        case 254:
            // The field begins and shows its result here, and its end mark comes only at 257, so
            // it is still open when index 256 is reached.
            c += QStringLiteral(R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> DATE \@ "d/M/yyyy" </w:instrText></w:r>)"
                                R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1/5/2024</w:t></w:r></w:p>)");
            break;
        case 255:
            // One body element that contains three paragraphs, the middle one ending a section:
            // the paragraphs inside must not be taken for body blocks.
            c += QStringLiteral(R"(<w:sdt><w:sdtPr><w:alias w:val="Bloc &gt; un"/><w:id w:val="7"/></w:sdtPr><w:sdtContent>)")
                 + paragraphe(i) + sectionDans(i, false, "1") + paragraphe(i)
                 + QStringLiteral("</w:sdtContent></w:sdt>");
            break;
        case 256:
            c += QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/><w:gridCol w:w="4000"/></w:tblGrid>)"
                                R"(<w:tr><w:tc><w:p><w:r><w:t>cellule a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>cellule b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)");
            break;
        case 257:
            c += QStringLiteral(R"(<w:p><w:r><w:t>suite du champ</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
            break;
        case 258:
            // Tag-like text inside a comment, a processing instruction and a CDATA section. Taking
            // one of these for a real tag would end the body or a paragraph too early.
            c += QStringLiteral("<!-- a > b </w:body> <w:p> --><?velmora x > y </w:p>?>")
                 + QStringLiteral("<![CDATA[ </w:body> ]]>\n\t");
            c += QStringLiteral(R"(<m:oMathPara><m:oMath><m:r><m:t>x+1</m:t></m:r></m:oMath></m:oMathPara>)");
            break;
        case 259:
            // The attribute is in single quotes, and its value ends in a slash just before the
            // closing quote, so the start tag resembles an empty element without being one.
            c += QStringLiteral(R"(<w:p w:rsidR='00A1&apos;&gt;/'><w:pPr><w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="auto"/></w:pBdr></w:pPr>)"
                                R"(<w:r><w:t>encadré</w:t></w:r><w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r></w:p>)");
            break;
        case 262: c += QStringLiteral(R"(<w:bookmarkEnd w:id="1"/>)"); break;
        case 300: c += sectionDans(i, true, "3"); break;
        case 400:
            // Here the section properties sit in a paragraph inside a table cell, not in one
            // directly under the body.
            c += QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc>)")
                 + sectionDans(i, false, "2") + QStringLiteral("</w:tc></w:tr></w:tbl>");
            break;
        case 511:
            // This paragraph and the next have the same top border but fall on either side of
            // index 512, and bookmark 2 opens in one and closes in the other. As 511 is a multiple
            // of 7, white space also separates them.
            c += QStringLiteral(R"(<w:p><w:pPr><w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="auto"/></w:pBdr></w:pPr><w:bookmarkStart w:id="2" w:name="deux"/>)"
                                R"(<w:r><w:t>avant la borne</w:t></w:r></w:p>)");
            break;
        case 512:
            c += QStringLiteral(R"(<w:p><w:pPr><w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="auto"/></w:pBdr></w:pPr>)"
                                R"(<w:r><w:t>après la borne</w:t></w:r><w:bookmarkEnd w:id="2"/></w:p>)");
            break;
        case 520: c += sectionDans(i, false, "2"); break;
        case 690: c += sectionDans(i, true, "1"); break;
        default: c += paragraphe(i); break;
        }
        if (i % 7 == 0)
            c += QStringLiteral("\r\n  ");
    }
    // The last child of the body: the properties of the final section, which no paragraph carries.
    c += QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>)");
    return c;
}

// The comment part declares id 0, the one that the range and the reference in corpsLong() use.
QByteArray paquetDe(const QByteArray &document)
{
    return fixtures::paquet(
        {{QStringLiteral("word/document.xml"), document},
         {QStringLiteral("word/comments.xml"),
          fixtures::partie("comments", QStringLiteral(R"(<w:comment w:id="0" w:author="Anne" w:date="2024-05-01T10:00:00Z">)"
                                                      R"(<w:p><w:r><w:t>une remarque</w:t></w:r></w:p></w:comment>)"))}});
}

// The package with its main part's body repeated until it holds more than one stretch of blocks.
std::optional<QByteArray> allonge(const QByteArray &paquet)
{
    const Zip zip = Zip::depuisOctets(paquet);
    const std::optional<QByteArray> document = zip.lire(QStringLiteral("word/document.xml"));
    if (!document)
        return std::nullopt;
    // Only a body start tag without attributes and with the w prefix is found; for other documents
    // the function gives nothing and the caller skips them.
    const qsizetype ouverture = document->indexOf("<w:body>");
    const qsizetype fermeture = document->lastIndexOf("</w:body>");
    if (ouverture < 0 || fermeture < ouverture)
        return std::nullopt;
    // 8 is the length of "<w:body>", so the copy starts just after the tag.
    const qsizetype debut = ouverture + 8;
    const QByteArray corps = document->mid(debut, fermeture - debut);
    // Paragraphs nested in tables are counted too, so this can exceed the number of body-level
    // blocks. The minimum of 1 keeps the division below from dividing by zero.
    const qsizetype blocs = std::max<qsizetype>(1, corps.count("<w:p>") + corps.count("<w:p ") + corps.count("<w:tbl>"));
    QByteArray nouveau = document->first(debut);
    // With 40 blocks counted, 300 / 40 + 1 gives 8 copies, or 320 blocks; above 300 the body is
    // written once, unchanged. Each copy repeats whatever the body holds, its ids and closing
    // section properties included.
    for (qsizetype i = 0; i < 300 / blocs + 1; ++i)
        nouveau += corps;
    nouveau += document->sliced(fermeture);
    ZipEcriture z(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    // Other entries are copied as they were read; one that cannot be read is left out.
    for (auto it = zip.entrees().cbegin(); it != zip.entrees().cend(); ++it) {
        if (it.key() == u"word/document.xml")
            z.ajouter(it.key(), nouveau);
        else if (const std::optional<QByteArray> o = zip.lire(it.key()))
            z.ajouter(it.key(), *o);
    }
    return z.terminer();
}

} // namespace

TEST(LecteurTranches, ALongBodyReadByStretchesIsTheBodyReadWhole)
{
    const QByteArray document = fixtures::document(corpsLong());
    // Some 700 body elements at 256 a stretch make two full stretches and a partial third.
    EXPECT_EQ(lireDeuxFois(paquetDe(document)), 3);

    // The same under other prefixes, and with the root's own children before the body.
    QString autre = QString::fromUtf8(document);
    // Element names, attribute names and the namespace declaration need separate replacements,
    // since " w:" does not match "xmlns:w=".
    autre.replace(QStringLiteral("<w:"), QStringLiteral("<ww:")).replace(QStringLiteral("</w:"), QStringLiteral("</ww:"));
    autre.replace(QStringLiteral(" w:"), QStringLiteral(" ww:"));
    autre.replace(QStringLiteral("xmlns:w="), QStringLiteral("xmlns:ww="));
    // The empty body inside the background is a decoy: it has the right name but is not a child of
    // the root.
    autre.replace(QStringLiteral("<ww:body>"), QStringLiteral("<ww:background ww:color=\"FFFFFF\"><ww:body/></ww:background><ww:body>"));
    EXPECT_EQ(lireDeuxFois(paquetDe(autre.toUtf8())), 3);
}

TEST(LecteurTranches, AMainPartThatIsNotWellFormedGivesTheSameErrorEitherWay)
{
    const QByteArray document = fixtures::document(corpsLong());
    // Block 600 lies past index 512, so most damage below comes after two stretches' worth of
    // blocks.
    const qsizetype milieu = document.indexOf("Titre 600");
    ASSERT_GT(milieu, 0);
    const struct {
        const char *cas;
        QByteArray octets;
        // Whether the read is expected to succeed despite the change.
        bool lisible;
    } cas[] = {
        {"truncated inside a block", document.first(milieu), false},
        {"an end tag that closes nothing", QByteArray(document).insert(document.lastIndexOf("<w:p>", milieu), "</w:r>"), false},
        {"an end tag of another name in a block", QByteArray(document).replace("<w:t>Titre 600</w:t>", "<w:t>Titre 600</w:x>"), false},
        {"an attribute the parser refuses in a block", QByteArray(document).replace("<w:t>Titre 600</w:t>", "<w:t 1=\"2\">Titre 600</w:t>"), false},
        {"text between blocks", QByteArray(document).replace("<w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Titre 600",
                                                           "texte<w:p><w:pPr><w:spacing w:after=\"120\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Titre 600"), true},
        {"a DOCTYPE", QByteArray(document).replace("?><w:document", "?><!DOCTYPE w:document><w:document"), true},
        {"a Latin-1 declaration", QByteArray(document).replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\""), true},
        {"no end to the body", QByteArray(document).replace("</w:body>", ""), false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.cas);
        // A replacement that finds nothing returns the document unchanged, and the case would then
        // test nothing.
        ASSERT_NE(c.octets, document);
        // Agreement between the two reads would not show that the outcome is the expected one, so
        // that is checked first on its own.
        const Lu lu = lire(paquetDe(c.octets), false);
        EXPECT_EQ(!lu.erreur, c.lisible);
        if (lu.erreur)
            EXPECT_TRUE(lu.erreur->startsWith(QStringLiteral("Docx %1:").arg(int(CodeDocx::Illisible)))) << lu.erreur->toStdString();
        lireDeuxFois(paquetDe(c.octets));
    }
}

TEST(LecteurTranches, TheFidelityCorpusLengthenedReadsTheSameByStretches)
{
    // Each document of the corpus with its body repeated past one stretch: both reads agree.
    const QDir corpus(testsupport::sourceDir() + QStringLiteral("/tools/fidelite/corpus"));
    const QStringList noms = corpus.entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
    // A missing folder gives an empty list, and the loop would pass without reading anything.
    ASSERT_GE(noms.size(), 90);
    // With 90 files the threshold below is 67 by integer division, so at least 68 must be read by
    // stretches.
    int enTranches = 0;
    for (const QString &nom : noms) {
        SCOPED_TRACE(nom.toStdString());
        const std::optional<QByteArray> paquet = allonge(testsupport::readFile(corpus.filePath(nom)));
        if (paquet && lireDeuxFois(*paquet) > 0)
            ++enTranches;
    }
    // Most of them are cut (the others give the whole-tree read its turn).
    EXPECT_GT(enTranches, noms.size() * 3 / 4);
}
