// Hostile packages for the end-to-end pass: the mutants are the same for the same seed, each
// kind changes what it says it changes, and the reader takes every one in or refuses it with
// its error; docx-mutants takes them through the whole path in child processes and says so.
#include "tools/docx-mutants/Mutants.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"
#include "Word/zip/ZipEcriture.h"
#include "common/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString outil() { return QStringLiteral(VELMORA_BIN_DIR "/docx-mutants"); }

// A small package like a real one: styles, numbering, a table, a link and its relationships.
QByteArray paquet()
{
    // Three styles and a link make this package rich enough for the mutations that look for
    // particular elements.
    const QByteArray ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // The date is fixed, and it is the one Mutants.cpp repacks with, so the date stored in the
    // archive cannot account for a difference between the source and a mutant.
    ZipEcriture z(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    z.ajouter(QStringLiteral("[Content_Types].xml"), "<Types/>");
    z.ajouter(QStringLiteral("word/document.xml"),
              "<w:document " + ns + "><w:body>"
              "<w:p><w:pPr><w:pStyle w:val=\"Titre1\"/></w:pPr><w:r><w:t>Titre</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>Premier</w:t></w:r></w:p>"
              "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
              "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>lien</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\"> et du texte.</w:t></w:r></w:p>"
              "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>");
    // Three styles with a w:styleId are just enough for the style loop to be made of the package's
    // own styles; with fewer, stylesCycliques first adds three of its own. Titre1 and its
    // w:basedOn give baserSur a link to replace.
    z.ajouter(QStringLiteral("word/styles.xml"),
              "<w:styles " + ns + "><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
              "<w:style w:type=\"paragraph\" w:styleId=\"Titre1\"><w:basedOn w:val=\"Normal\"/><w:rPr><w:b/></w:rPr></w:style>"
              "<w:style w:type=\"character\" w:styleId=\"Lien\"><w:rPr><w:u w:val=\"single\"/></w:rPr></w:style></w:styles>");
    z.ajouter(QStringLiteral("word/numbering.xml"),
              "<w:numbering " + ns + "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
              "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
              "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>");
    z.ajouter(QStringLiteral("word/_rels/document.xml.rels"),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
              "Target=\"https://exemple.fr/\" TargetMode=\"External\"/></Relationships>");
    return z.terminer();
}

// The reader takes the package in, or refuses it with its own French error.
void lisibleOuRefuse(const QByteArray &octets, const QString &quoi)
{
    // Both outcomes pass: the document read is dropped without a look at its content, and an
    // ErreurWord only needs a description. Any other standard exception is recorded without
    // leaving the function, so the caller's loop goes on to its next package.
    try {
        LecteurDocx::lireOctets(octets);
    } catch (const ErreurWord &e) {
        EXPECT_FALSE(e.description.isEmpty()) << quoi.toStdString();
    } catch (const std::exception &e) {
        ADD_FAILURE() << quoi.toStdString() << ": " << e.what();
    }
}

TEST(Mutants, UneGraineDonneToujoursLeMemeMutant)
{
    const QByteArray source = paquet();
    for (quint32 graine : {1u, 2u, 99u}) {
        // Two generators with the same seed, because a shared one would have moved on after the
        // first mutant and the second would start from another state.
        QRandomGenerator a(graine), b(graine);
        const Mutants::Mutant x = Mutants::muter(source, a), y = Mutants::muter(source, b);
        EXPECT_EQ(x.octets, y.octets) << graine;
        EXPECT_EQ(x.description, y.description);
        EXPECT_NE(x.octets, source) << x.description.toStdString();
    }
}

TEST(Mutants, ChaqueGenreChangeCeQuIlDitEtLeLecteurTientBon)
{
    const QByteArray source = paquet();
    struct Cas {
        Mutants::Genre genre;
        const char *mot;       // in the description
        const char *partie;    // a part that changes; nullptr: the package's bytes themselves
    };
    // Each word is taken from the description its kind writes when it does its own work. A
    // mutation that found nothing to change and fell back on another kind would carry that kind's
    // description and fail the check. The part is nullptr where the kind picks its part by chance
    // or cuts the package itself.
    const Cas cas[] = {
        {Mutants::Genre::OctetsBascules, "octets basculés", nullptr},
        {Mutants::Genre::PartieTronquee, "tronquée", nullptr},
        {Mutants::Genre::ElementsDupliques, "répété", nullptr},
        {Mutants::Genre::AttributEnorme, "attribut", nullptr},
        {Mutants::Genre::ImbricationProfonde, "niveaux", "word/document.xml"},
        {Mutants::Genre::StylesCycliques, "boucle", "word/styles.xml"},
        {Mutants::Genre::NumerotationCyclique, "boucle", "word/numbering.xml"},
        {Mutants::Genre::RelationsCassees, "relations cassées", "word/_rels/document.xml.rels"},
        {Mutants::Genre::PaquetTronque, "paquet tronqué", nullptr},
    };
    const Zip avant = Zip::depuisOctets(source);
    for (const Cas &c : cas) {
        for (quint32 graine = 1; graine <= 20; ++graine) {
            QRandomGenerator g(graine);
            const Mutants::Mutant m = Mutants::muter(source, c.genre, g);
            SCOPED_TRACE(m.description.toStdString());
            EXPECT_TRUE(m.description.contains(QString::fromUtf8(c.mot)));
            EXPECT_NE(m.octets, source);
            if (c.partie) {
                // The kinds that name a part repack a whole archive, so the mutant can be opened
                // again here. The comparison is on the unpacked part: a change in the packed bytes
                // alone would not show that the right part was touched.
                const Zip apres = Zip::depuisOctets(m.octets);
                EXPECT_NE(apres.lire(QString::fromUtf8(c.partie)), avant.lire(QString::fromUtf8(c.partie)));
            }
            lisibleOuRefuse(m.octets, m.description);
        }
    }
}

TEST(Mutants, LesHostilesSeLisentOuSontRefuses)
{
    const QList<Mutants::Hostile> liste = Mutants::hostiles();
    EXPECT_GE(liste.size(), 10);
    for (const Mutants::Hostile &h : liste) {
        // The size is that of the packed archive. Long repeats of a short fragment pack down well,
        // which is how a body of 30 MiB stays under this limit.
        EXPECT_LT(h.octets.size(), 5 * 1000 * 1000) << h.nom.toStdString();
        lisibleOuRefuse(h.octets, h.nom);
    }
}

TEST(DocxMutants, UnDocumentDitCeQuIlAFaitEtCeQuIlAPris)
{
    QTemporaryDir dossier;
    const QString bon = dossier.filePath(QStringLiteral("bon.docx"));
    const QString vide = dossier.filePath(QStringLiteral("vide.docx"));
    ASSERT_TRUE(testsupport::writeFile(bon, paquet()));
    ASSERT_TRUE(testsupport::writeFile(vide, QByteArray()));

    const auto r = testsupport::run(outil(), {QStringLiteral("--un"), bon}, 300000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.trimmed()).object();
    EXPECT_EQ(o.value(QStringLiteral("pages")).toInt(), 1);
    EXPECT_TRUE(o.value(QStringLiteral("relu")).toBool());
    EXPECT_GT(o.value(QStringLiteral("octets_pdf")).toInteger(), 0);
    for (const char *cle : {"ms_ouverture", "ko_pic", "ko_tas_avant", "ko_tas_apres"})
        EXPECT_TRUE(o.contains(QString::fromLatin1(cle))) << cle;

    // A refused document is a result, not a failure of the tool: the exit code stays 0 and the
    // error goes in refus, as domain, code and description.
    const auto refus = testsupport::run(outil(), {QStringLiteral("--un"), vide}, 300000);
    ASSERT_EQ(refus.exitCode, 0) << refus.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(refus.out.trimmed()).object().value(QStringLiteral("refus")).toString(),
              QStringLiteral("Zip 1: pas un fichier zip"));
}

TEST(DocxMutants, UnePasseCompteSesDocumentsEtSesEchecs)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(testsupport::writeFile(dossier.filePath(QStringLiteral("a.docx")), paquet()));
    // The first 100 bytes of an archive still begin like one, so the reader reports a truncated
    // archive (Zip 4) where the empty file above gives Zip 1.
    ASSERT_TRUE(testsupport::writeFile(dossier.filePath(QStringLiteral("tronque.docx")), paquet().left(100)));
    const auto r = testsupport::run(outil(), {QStringLiteral("--graine"), QStringLiteral("5"), QStringLiteral("--nombre"),
                                              QStringLiteral("2"), QStringLiteral("--sans-hostiles"), QStringLiteral("--jobs"),
                                              QStringLiteral("2"), dossier.path()},
                                    600000);
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QString sortie = QString::fromUtf8(r.out);
    EXPECT_TRUE(sortie.contains(QStringLiteral("fichier a.docx"))) << r.out.toStdString();
    EXPECT_TRUE(sortie.contains(QStringLiteral("fichier tronque.docx — 100 octets : refusé : Zip 4: archive tronquée")))
        << r.out.toStdString();
    EXPECT_TRUE(sortie.contains(QStringLiteral("mutant 0 (")));
    EXPECT_TRUE(sortie.contains(QStringLiteral("mutant 1 (")));
    // Two files and two mutants make four documents, since --sans-hostiles leaves the built
    // packages out. The line breaks on both sides make the whole line match, so 4 cannot pass for
    // 40. The refused file is counted as a document but not as a failure.
    EXPECT_TRUE(sortie.contains(QStringLiteral("\ndocuments: 4\n")));
    EXPECT_TRUE(sortie.contains(QStringLiteral("\nechecs: 0\n")));

    // The same seed gives the same mutants.
    const auto encore = testsupport::run(outil(), {QStringLiteral("--graine"), QStringLiteral("5"), QStringLiteral("--mutant"),
                                                   QStringLiteral("1")},
                                         600000);
    // The piece compared runs from "mutant 1 (" up to the dash, so it holds the mutant's number
    // and description and leaves out the outcome that follows. The second run gets neither a
    // folder nor --nombre, so the mutant has to come out the same without them.
    const qsizetype debut = sortie.indexOf(QStringLiteral("mutant 1 ("));
    EXPECT_TRUE(QString::fromUtf8(encore.out).contains(sortie.mid(debut, sortie.indexOf(QStringLiteral(" — "), debut) - debut)))
        << encore.out.toStdString();

    // An option without its value and an unknown option are both usage errors, with exit code 64
    // as in docx-dump.
    EXPECT_EQ(testsupport::run(outil(), {QStringLiteral("--nombre")}).exitCode, 64);
    EXPECT_EQ(testsupport::run(outil(), {QStringLiteral("--inconnu")}).exitCode, 64);
}

} // namespace
