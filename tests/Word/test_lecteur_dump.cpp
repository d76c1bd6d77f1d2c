// The docx-dump tool: JSON of a document, read errors, --no-output.
#include "FixturesDocx.h"
#include "FixturesSimplifie.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// SetUp tests this same path for existence, so the skip and the runs can't disagree about which
// binary is meant.
QString outil()
{
    return testsupport::binDir() + QStringLiteral("/docx-dump");
}

} // namespace

// Each test writes its input with ecrire(), runs the tool as a separate process and judges it by
// exit code, stdout and stderr. Nothing here calls the reader directly.
class DocxDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is then not run, so a tree without the
        // tool reports skips instead of failures. A fatal failure on the directory below stops the
        // body in the same way.
        if (!QFile::exists(outil()))
            GTEST_SKIP() << "docx-dump is not built (build the docx-dump target)";
        ASSERT_TRUE(dir.isValid());
    }
    // Returns the full path so that a call can sit directly in an argument list. The check is
    // EXPECT because ASSERT macros need a void function; after a failed write the path is still
    // returned and the test goes on. Names go through Latin-1, so keep them ASCII.
    QString ecrire(const char *nom, const QByteArray &octets)
    {
        const QString chemin = dir.filePath(QString::fromLatin1(nom));
        EXPECT_TRUE(testsupport::writeFile(chemin, octets));
        return chemin;
    }
    // GoogleTest builds a new fixture object for each test, and the directory is deleted with it,
    // so no file passes from one test to another.
    QTemporaryDir dir;
};

TEST_F(DocxDump, PrintsTheDocumentAsJson)
{
    // Each fragment feeds a check below: indents, border, bold and colour in the first run, then a
    // tracked insertion; a PAGE field in a paragraph with the same border; an old-style drawing
    // followed by a character outside the BMP.
    const QByteArray doc = fixtures::document(QStringLiteral(
        R"(<w:p><w:pPr><w:ind w:left="720" w:hanging="360"/><w:pBdr><w:top w:val="single"/></w:pBdr></w:pPr>)"
        R"(<w:r><w:rPr><w:b/><w:color w:val="FF0000"/></w:rPr><w:t>Été</w:t></w:r>)"
        R"(<w:ins w:author="Léa" w:date="2024-03-05T09:00:00Z"><w:r><w:t>+</w:t></w:r></w:ins></w:p>)"
        R"(<w:p><w:pPr><w:pBdr><w:top w:val="single"/></w:pBdr></w:pPr><w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)"
        R"(<w:p><w:r><w:pict/><w:t>😀</w:t></w:r></w:p>)"));
    const QString chemin = ecrire("a.docx", fixtures::paquet({{QStringLiteral("word/document.xml"), doc}}));
    const auto r = testsupport::run(outil(), {chemin}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The drawing does produce a remark, but it belongs in the JSON; stderr must stay empty on
    // success.
    EXPECT_TRUE(r.err.isEmpty());
    QJsonParseError erreur;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &erreur).object();
    ASSERT_EQ(erreur.error, QJsonParseError::NoError);

    // Presence of each key together with the exact size below pins the key set: a new top-level
    // key in the dump fails the size check until it is added here.
    for (const char *cle : {"corps", "format", "entete", "pied", "premierePageDifferente", "entetePremiere",
                            "piedPremiere", "notes", "commentaires", "colonnes", "ecartColonnes",
                            "separateurColonnes", "objets", "styles", "remarques"})
        EXPECT_TRUE(o.contains(QString::fromLatin1(cle))) << cle;
    EXPECT_EQ(o.size(), 15);

    const QJsonObject format = o.value(QStringLiteral("format")).toObject();
    // The A4 size in points, compared as whole JSON numbers, so 595.3 must not come out with extra
    // decimals.
    EXPECT_EQ(format.value(QStringLiteral("taille")).toArray(), (QJsonArray{595.3, 841.9}));
    EXPECT_EQ(format.value(QStringLiteral("marges")).toObject().value(QStringLiteral("haut")).toDouble(), 72.0);
    EXPECT_EQ(format.value(QStringLiteral("distancePied")).toDouble(), 36.0);
    // A document without a header must still have the key, with a JSON null. A missing key would
    // give Undefined, for which isNull() is false.
    EXPECT_TRUE(o.value(QStringLiteral("entete")).isNull());
    EXPECT_EQ(o.value(QStringLiteral("remarques")).toArray(),
              QJsonArray{QStringLiteral("objet dessiné (ancien format) non repris")});

    const QJsonObject corps = o.value(QStringLiteral("corps")).toObject();
    const QString texte = QStringLiteral("Été+\n1\n") + QString::fromUtf8("😀") + QStringLiteral("\n");
    EXPECT_EQ(corps.value(QStringLiteral("texte")).toString(), texte);
    const QJsonArray runs = corps.value(QStringLiteral("runs")).toArray();
    ASSERT_GE(runs.size(), 4);
    int fin = 0;
    // The runs must tile the text without gap or overlap: the first starts at 0 with length 3, so
    // the next must start at 3, and the last must end at the text's length, 10.
    for (const QJsonValue &v : runs) {
        EXPECT_EQ(v.toObject().value(QStringLiteral("debut")).toInt(), fin);
        fin += v.toObject().value(QStringLiteral("longueur")).toInt();
    }
    EXPECT_EQ(fin, texte.size()); // UTF-16 units: the emoji counts 2

    const QJsonObject premier = runs.at(0).toObject();
    // "Été" is three UTF-16 units. The "+" after it carries the insertion attribute, which forces
    // a new run.
    EXPECT_EQ(premier.value(QStringLiteral("longueur")).toInt(), 3);
    const QJsonObject a0 = premier.value(QStringLiteral("attributs")).toObject();
    const QJsonObject police = a0.value(QStringLiteral("font")).toObject();
    EXPECT_EQ(police.value(QStringLiteral("famille")).toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(police.value(QStringLiteral("taille")).toDouble(), 10.0);  // the format's default size
    EXPECT_TRUE(police.value(QStringLiteral("gras")).toBool());
    EXPECT_FALSE(police.value(QStringLiteral("italique")).toBool());
    EXPECT_EQ(a0.value(QStringLiteral("foregroundColor")).toString(), QStringLiteral("#FF0000"));
    EXPECT_EQ(a0.value(QStringLiteral("vl.styleParagraphe")).toString(), QStringLiteral("Normal"));
    const QJsonObject ps = a0.value(QStringLiteral("paragraphStyle")).toObject();
    // Twips are twentieths of a point: left 720 gives 36, and the hanging 360 is subtracted for
    // the first line, 36 - 18 = 18.
    EXPECT_EQ(ps.value(QStringLiteral("headIndent")).toDouble(), 36.0);
    EXPECT_EQ(ps.value(QStringLiteral("firstLineHeadIndent")).toDouble(), 18.0);
    EXPECT_EQ(ps.value(QStringLiteral("alignment")).toString(), QStringLiteral("natural"));
    // The paragraph has no w:tabs element, yet one stop is expected.
    EXPECT_EQ(ps.value(QStringLiteral("tabStops")).toArray().size(), 1);
    // A missing block would make this chain yield an empty string rather than crash, and the next
    // check would then fail.
    const QString bloc = ps.value(QStringLiteral("textBlocks")).toArray().at(0).toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(bloc, QStringLiteral("bloc1"));

    // Run 1 is the inserted "+". The date is expected exactly as written in the XML, with no
    // change of format or time zone.
    const QJsonObject a1 = runs.at(1).toObject().value(QStringLiteral("attributs")).toObject();
    EXPECT_EQ(a1.value(QStringLiteral("vl.insertion")).toObject().value(QStringLiteral("auteur")).toString(),
              QStringLiteral("Léa"));
    EXPECT_EQ(a1.value(QStringLiteral("vl.insertion")).toObject().value(QStringLiteral("date")).toString(),
              QStringLiteral("2024-03-05T09:00:00Z"));

    // The second paragraph shares the first one's border box: the same id.
    for (const QJsonValue &v : runs) {
        const QJsonObject run = v.toObject();
        // Offset 5 is the field's result "1": "Été+" fills 0 to 3 and the paragraph's newline is
        // 4.
        if (run.value(QStringLiteral("debut")).toInt() != 5)
            continue;
        const QJsonObject a = run.value(QStringLiteral("attributs")).toObject();
        EXPECT_EQ(a.value(QStringLiteral("vl.champ")).toString(), QStringLiteral("PAGE"));
        EXPECT_EQ(a.value(QStringLiteral("paragraphStyle")).toObject().value(QStringLiteral("textBlocks")).toArray()
                      .at(0).toObject().value(QStringLiteral("id")).toString(),
                  bloc);
    }
}

TEST_F(DocxDump, ReadErrorsGoToStderrWithExitTwo)
{
    // The prefix tells which layer refused the file. Empty and plain-text input fail as archives;
    // the third is a real archive without word/document.xml, so it gets as far as the Docx check.
    // The comparison is byte for byte, including the typographic apostrophe and the final newline.
    struct Cas {
        const char *nom;
        QByteArray octets;
        const char *ligne;
    } cas[] = {
        {"vide.docx", QByteArray(), "Zip 1: pas un fichier zip\n"},
        {"texte.docx", QByteArray("bonjour"), "Zip 1: pas un fichier zip\n"},
        {"sans-corps.docx", fixtures::paquet({{QStringLiteral("word/styles.xml"), QByteArray("<a/>")}}),
         "Docx 3: pas de document Word dans l’archive\n"},
    };
    for (const Cas &c : cas) {
        const auto r = testsupport::run(outil(), {ecrire(c.nom, c.octets)}, 60000);
        EXPECT_EQ(r.exitCode, 2) << c.nom;
        EXPECT_TRUE(r.out.isEmpty()) << c.nom;
        EXPECT_EQ(r.err, QByteArray(c.ligne)) << c.nom;
    }
    // For a file that can't be opened, only the shape of the message is fixed: exactly one line,
    // ended by a newline.
    const auto absent = testsupport::run(outil(), {dir.filePath(QStringLiteral("absent.docx"))}, 60000);
    EXPECT_EQ(absent.exitCode, 2);
    EXPECT_TRUE(absent.err.endsWith('\n'));
    EXPECT_EQ(absent.err.count('\n'), 1);
}

TEST_F(DocxDump, NoOutputPrintsNothing)
{
    const QString chemin = ecrire("b.docx", fixtures::paquet({{QStringLiteral("word/document.xml"),
                                                              fixtures::document(QStringLiteral("<w:p/>"))}}));
    const auto r = testsupport::run(outil(), {QStringLiteral("--no-output"), chemin}, 60000);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.isEmpty());
    // Without a file argument the exit code is 64, distinct from the 2 of read errors.
    EXPECT_EQ(testsupport::run(outil(), {}, 60000).exitCode, 64);
}

TEST_F(DocxDump, SimplifiedReaderTakesTheTypeFromTheExtension)
{
    // RTF sizes are twips, so 12240 by 15840 gives 612 by 792 points. The .TXT entry shows that
    // case is ignored, that CRLF becomes one newline and that no final newline is added. A name
    // without extension is read as plain text.
    struct Cas {
        const char *nom;
        QByteArray octets;
        QString texte;
        QJsonArray taille;
        QJsonArray remarques;
    } cas[] = {
        {"lettre.rtf", QByteArray(R"({\rtf1\paperw12240\paperh15840 {\b Cher} ami\par})"), QStringLiteral("Cher ami\n"),
         QJsonArray{612.0, 792.0}, QJsonArray()},
        {"note.TXT", QByteArray("un\r\ndeux"), QStringLiteral("un\ndeux"), QJsonArray{595.3, 841.9}, QJsonArray()},
        {"sans-extension", QByteArray("brut"), QStringLiteral("brut"), QJsonArray{595.3, 841.9}, QJsonArray()},
        {"rapport.odt", fixtures::paquetOdt(fixtures::contenuOdt(QStringLiteral("<text:p>Rapport</text:p>"))),
         QStringLiteral("Rapport\n"), QJsonArray{595.3, 841.9},
         QJsonArray{QStringLiteral("Ouvert avec le lecteur simplifié : la mise en page peut différer de l'original.")}},
    };
    for (const Cas &c : cas) {
        const auto r = testsupport::run(outil(), {QStringLiteral("--simplifie"), ecrire(c.nom, c.octets)}, 60000);
        // Fatal, because the JSON checks below mean nothing without output; the remaining entries
        // are then not run.
        ASSERT_EQ(r.exitCode, 0) << c.nom << r.err.constData();
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(o.size(), 15) << c.nom;
        EXPECT_EQ(o.value(QStringLiteral("corps")).toObject().value(QStringLiteral("texte")).toString(), c.texte)
            << c.nom;
        EXPECT_EQ(o.value(QStringLiteral("format")).toObject().value(QStringLiteral("taille")).toArray(), c.taille)
            << c.nom;
        EXPECT_EQ(o.value(QStringLiteral("remarques")).toArray(), c.remarques) << c.nom;
    }

    // No content here matches its extension, so the prefixes Doc, Rtf and Zip prove that the
    // extension alone chose the reader. Two names repeat from the table above, which has been
    // fully processed by then.
    const struct {
        const char *nom;
        QByteArray octets;
        const char *ligne;
    } erreurs[] = {
        {"ancien.doc", QByteArray("pas un document"), "Doc 1: pas un document Word 97-2003\n"},
        {"lettre.rtf", QByteArray("pas du RTF"), "Rtf 1: pas un fichier RTF\n"},
        {"rapport.odt", QByteArray("pas un zip"), "Zip 1: pas un fichier zip\n"},
    };
    for (const auto &e : erreurs) {
        const auto r = testsupport::run(outil(), {QStringLiteral("--simplifie"), ecrire(e.nom, e.octets)}, 60000);
        EXPECT_EQ(r.exitCode, 2) << e.nom;
        EXPECT_TRUE(r.out.isEmpty()) << e.nom;
        EXPECT_EQ(r.err, QByteArray(e.ligne)) << e.nom;
    }
    // A .docx is read by the .docx reader unless asked otherwise.
    const auto docx = testsupport::run(outil(), {ecrire("lettre.rtf.docx", QByteArray(R"({\rtf1 x})"))}, 60000);
    // The content is RTF and the name contains ".rtf", but only the last extension counts, so the
    // archive check refuses it.
    EXPECT_EQ(docx.err, QByteArray("Zip 1: pas un fichier zip\n"));
}
