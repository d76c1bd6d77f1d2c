// The 24 templates as files: each one written by the .docx writer with the page size, margins,
// first-page flag, breaks and section columns it was built with, laid out on the pages its
// design expects, and opened by LibreOffice; and the modeles-export tool that writes them all.
#include "Word/ProgrammesExternes.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/zip/Zip.h"
#include "app/home/modeles/Modele.h"
#include "app/layout/Composition.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Decodes a literal as UTF-8, which the "·" in the report's footer text needs: it takes two bytes,
// and read as Latin-1 it would become two characters and match nothing.
QString q(const char *s) { return QString::fromUtf8(s); }

// VELMORA_BIN_DIR must be a string literal macro from the build, since it is joined to the file
// name at compile time.
QString outil() { return QStringLiteral(VELMORA_BIN_DIR "/modeles-export"); }

// Pages of each template as laid out: the report's cover, contents and two pages of sections;
// every other template is one page.
int pagesAttendues(Modele m)
{
    // Serves both the layout test and the page counts of the exported PDFs. The report's 4 goes
    // with the three page breaks expected in its package, so the two numbers change together.
    return m == Modele::rapport ? 4 : 1;
}

// A missing element or attribute reads as -1, because pugixml lets an empty node be queried. A
// measure left out of the XML therefore fails its comparison instead of passing as 0.
long attribut(const pugi::xml_node &n, const char *nom)
{
    return n.attribute(nom).as_llong(-1);
}

// Lengths are in twips, as stored in the XML, so expected values in points go through twips()
// first.
struct Section {
    long largeur = 0, hauteur = 0, haut = 0, gauche = 0, bas = 0, droite = 0, entete = 0, pied = 0;
    int colonnes = 1;
    bool separateur = false;
    long ecart = 0;
    bool titlePg = false;
    QString type;
};

Section lireSection(const pugi::xml_node &s)
{
    Section r;
    const auto sz = s.child("w:pgSz");
    r.largeur = attribut(sz, "w:w");
    r.hauteur = attribut(sz, "w:h");
    const auto mar = s.child("w:pgMar");
    r.haut = attribut(mar, "w:top");
    r.gauche = attribut(mar, "w:left");
    r.bas = attribut(mar, "w:bottom");
    r.droite = attribut(mar, "w:right");
    r.entete = attribut(mar, "w:header");
    r.pied = attribut(mar, "w:footer");
    const auto cols = s.child("w:cols");
    // Without w:num a section has one column, so absence must read as 1 here and not as the -1
    // that attribut would give.
    r.colonnes = cols.attribute("w:num") ? cols.attribute("w:num").as_int() : 1;
    r.separateur = cols.attribute("w:sep").as_bool();
    r.ecart = attribut(cols, "w:space");
    // The presence of the element is what counts; a value on it is not read.
    r.titlePg = bool(s.child("w:titlePg"));
    // With no w:type this gives an empty string, which compares equal to the QString() expected of
    // a first section.
    r.type = QString::fromUtf8(s.child("w:type").attribute("w:val").value());
    return r;
}

long twips(double points) { return std::lround(points * 20); }

TEST(ModelesPaquets, EachTemplateIsWrittenWithItsPageSectionsAndBreaks)
{
    for (Modele m : Modele::allCases()) {
        // Names the template in each failure message. A failed ASSERT leaves the whole test, so
        // the templates after it are not checked.
        SCOPED_TRACE(m.rawValue().toStdString());
        const DocumentTexte d = m.contenu();
        const QByteArray octets = EcrivainDocx::ecrire(d);
        const std::optional<QByteArray> xml = Zip::depuisOctets(octets).lire(QStringLiteral("word/document.xml"));
        ASSERT_TRUE(xml);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(xml->constData(), size_t(xml->size()), pugi::parse_default | pugi::parse_ws_pcdata));
        const pugi::xml_node corps = doc.child("w:document").child("w:body");
        ASSERT_TRUE(corps);

        QList<Section> sections;
        // The leading // searches from the document root, so it finds the breaks held inside
        // paragraphs as well as the body's own final one. The checks by index below need them in
        // document order.
        for (const auto &x : corps.select_nodes("//w:sectPr"))
            sections.append(lireSection(x.node()));
        ASSERT_FALSE(sections.isEmpty());
        // The last section's properties must close the body. The header and footer references are
        // looked up in this same node further down.
        ASSERT_EQ(std::string(corps.last_child().name()), "w:sectPr");
        for (const Section &s : sections) {
            EXPECT_EQ(s.largeur, twips(d.format.taille.width()));
            EXPECT_EQ(s.hauteur, twips(d.format.taille.height()));
            EXPECT_EQ(s.haut, twips(d.format.marges.top));
            EXPECT_EQ(s.gauche, twips(d.format.marges.left));
            EXPECT_EQ(s.bas, twips(d.format.marges.bottom));
            EXPECT_EQ(s.droite, twips(d.format.marges.right));
            // 720 twips is 36 points, expected of every template whatever its margins.
            EXPECT_EQ(s.entete, 720);
            EXPECT_EQ(s.pied, 720);
        }
        // The first-page flag, and the running header and footer of the other pages.
        EXPECT_EQ(sections.first().titlePg, m == Modele::rapport);
        for (const char *reference : {"w:headerReference[@w:type='default']", "w:footerReference[@w:type='default']"})
            EXPECT_EQ(corps.last_child().select_nodes(reference).size(), m == Modele::rapport ? 1u : 0u);

        // A page can be forced by a break in a run or by a paragraph property, so both are added
        // up. Three of them in the report make its four pages.
        const size_t pages = doc.select_nodes("//w:br[@w:type='page']").size()
                             + doc.select_nodes("//w:pageBreakBefore").size();
        EXPECT_EQ(pages, m == Modele::rapport ? 3u : 0u);
        EXPECT_EQ(doc.select_nodes("//w:br[@w:type='column']").size(), m == Modele::conventions ? 2u : 0u);
        EXPECT_EQ(doc.select_nodes("//w:footnoteReference").size(), m == Modele::rapport ? 1u : 0u);

        if (m == Modele::conventions) {
            // One, two, one and two columns, 28 pt apart, a rule between two columns, each
            // section after the first continuing on the same page.
            ASSERT_EQ(sections.size(), 4);
            const int colonnes[] = {1, 2, 1, 2};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(sections[k].colonnes, colonnes[k]) << k;
                EXPECT_EQ(sections[k].separateur, colonnes[k] == 2) << k;
                // 28 points times 20 is 560, expected on the one-column sections too.
                EXPECT_EQ(sections[k].ecart, 560) << k;
                EXPECT_EQ(sections[k].type, k == 0 ? QString() : q("continuous")) << k;
            }
        } else {
            ASSERT_EQ(sections.size(), 1);
            EXPECT_EQ(sections[0].colonnes, 1);
        }
    }
}

int pagesPdf(const QByteArray &pdf)
{
    // Counts page dictionaries in the raw bytes, so they must stand uncompressed in the file. The
    // [^s] keeps the page tree's /Type /Pages out of the count, and Latin-1 maps each byte to one
    // character.
    return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST(ModelesPaquets, EachTemplateLaysOutOnThePagesItsDesignExpects)
{
    for (Modele m : Modele::allCases()) {
        SCOPED_TRACE(m.rawValue().toStdString());
        Composition p;
        p.charger(m.contenu());
        // No event loop runs in this test, so the layout is requested directly before the pages
        // are counted.
        p.paginateur.reflow();
        EXPECT_EQ(p.feuilles.pages().size(), pagesAttendues(m));
        EXPECT_FALSE(p.paginateur.texteTronque());
    }
}

TEST(ModelesExport, WritesEveryTemplateAsDocxAndPdfThatLibreOfficeOpens)
{
    if (!QFile::exists(outil()))
        GTEST_SKIP() << "modeles-export not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither level of this path exists yet, so the tool has to create both.
    const QString dossier = dir.filePath(QStringLiteral("sortie/modeles"));
    const auto r = testsupport::run(outil(), {dossier}, 300000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    QStringList docx;
    for (Modele m : Modele::allCases()) {
        SCOPED_TRACE(m.rawValue().toStdString());
        const QString base = QDir(dossier).filePath(m.rawValue());
        const QByteArray paquet = testsupport::readFile(base + QStringLiteral(".docx"));
        // The signature that opens a ZIP file, which is what a .docx is.
        ASSERT_TRUE(paquet.startsWith("PK\x03\x04"));
        const QByteArray pdf = testsupport::readFile(base + QStringLiteral(".pdf"));
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_EQ(pagesPdf(pdf), pagesAttendues(m));
        // The wording keeps its plural for a single page, as in "1 pages".
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(
            QStringLiteral("%1 : %2 pages").arg(m.rawValue()).arg(pagesAttendues(m))));
        docx << base + QStringLiteral(".docx");
    }
    // One .docx and one .pdf per template and nothing else, so a leftover temporary file fails
    // here.
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files).size(), 2 * Modele::Nombre);

    if (programmes::soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice missing";
    // LibreOffice's PDFs take the same base names as the tool's, so they need a folder of their
    // own to avoid overwriting them.
    const QString lo = dir.filePath(QStringLiteral("libreoffice"));
    ASSERT_TRUE(QDir().mkpath(lo));
    const auto conversion = programmes::convertir(lo, docx, QStringLiteral("pdf"));
    ASSERT_EQ(conversion.exitCode, 0) << conversion.err.constData();
    for (Modele m : Modele::allCases()) {
        const QByteArray pdf = testsupport::readFile(QDir(lo).filePath(m.rawValue() + QStringLiteral(".pdf")));
        EXPECT_TRUE(pdf.startsWith("%PDF")) << m.rawValue().toStdString();
        // LibreOffice does its own layout, so one page is enough here and pagesAttendues is not
        // applied.
        EXPECT_GE(pagesPdf(pdf), 1) << m.rawValue().toStdString();
    }
    // LibreOffice shows the report's cover without header or footer, and numbers the others.
    if (!testsupport::haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    const auto texte = testsupport::run(QStringLiteral("pdftotext"),
                                        {QDir(lo).filePath(QStringLiteral("rapport.pdf")), QStringLiteral("-")});
    ASSERT_EQ(texte.exitCode, 0);
    // pdftotext ends each page with a form feed, so four pages split into five pieces, the last
    // one empty. The size check below protects the access to pages[2].
    const QStringList pages = QString::fromUtf8(texte.out).split(QChar(0x0C));
    ASSERT_GE(pages.size(), 4);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Page ")));
    EXPECT_FALSE(pages[0].contains(q("Rapport annuel 2026 ·")));
    // Index 2 is the third sheet: the cover shows no number but still counts as page 1.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 3")));
    EXPECT_TRUE(pages[2].contains(q("Rapport annuel 2026 ·")));
}

TEST(ModelesExport, ReportsWhatCannotBeWrittenAndWrongArguments)
{
    if (!QFile::exists(outil()))
        GTEST_SKIP() << "modeles-export not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The tool takes exactly one folder; none or two end with the same code, distinct from the 3
    // of a failed write.
    EXPECT_EQ(testsupport::run(outil(), {}).exitCode, 64);
    EXPECT_EQ(testsupport::run(outil(), {dir.path(), dir.path()}).exitCode, 64);
    // A file where the folder should be.
    const QString fichier = dir.filePath(QStringLiteral("fichier"));
    ASSERT_TRUE(testsupport::writeFile(fichier, "x"));
    auto r = testsupport::run(outil(), {fichier});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.err.isEmpty());
    // A folder where one output file should be: that file is reported, the others are written.
    const QString dossier = dir.filePath(QStringLiteral("d"));
    // A folder already holding the output's name makes that one write fail without relying on file
    // permissions.
    ASSERT_TRUE(QDir().mkpath(dossier + QStringLiteral("/facture.pdf")));
    r = testsupport::run(outil(), {dossier}, 300000);
    // One failed file is enough for the code 3, although the run goes on.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("facture.pdf"))) << r.err.constData();
    // The failed template's other format and another template's PDF both exist, so one failure
    // stops neither.
    EXPECT_TRUE(QFile::exists(dossier + QStringLiteral("/facture.docx")));
    EXPECT_TRUE(QFile::exists(dossier + QStringLiteral("/vierge.pdf")));
}

} // namespace
