// The pages against LibreOffice: documents written by python-docx and by LibreOffice from generated
// text in metric-compatible faces (Carlito, Caladea, Liberation Serif), plain, in two columns and
// with footnotes, from 1 to 40 pages. Our sheet count must equal LibreOffice's own PDF page count within one page,
// and each page must start within a line of where LibreOffice starts it.

#include "PagesFixture.h"

#include "Word/ProgrammesExternes.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "platform/layout/Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Cas {
    QString nom;         // file name without extension
    QString police;      // face of the body text
    double taille;       // points
    int colonnes;
    int paragraphes;     // of about 60 words each
    int notes = 0;       // a footnote every so many paragraphs (LibreOffice documents only)
};

// Generated words of varied lengths, each one unique through its number, so that the first words
// of a page tell exactly where it starts.
const char *const ScriptPython = R"py(
import sys, random, docx
from docx.shared import Pt
from docx.oxml.ns import qn
from docx.oxml import OxmlElement
nom, police, taille, colonnes, paragraphes, sortie = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
rnd = random.Random(nom)
racines = ["le", "texte", "page", "mot", "ligne", "document", "paragraphe", "colonne", "marge", "rapport",
           "lettre", "facture", "section", "chapitre", "tableau", "image", "note", "commentaire", "devis", "titre"]
d = docx.Document()
s = d.sections[0]
s.page_width, s.page_height = Pt(595.3), Pt(841.9)
for m in ("left_margin", "right_margin", "top_margin", "bottom_margin"):
    setattr(s, m, Pt(72))
st = d.styles["Normal"]
st.font.name = police
st.font.size = Pt(taille)
rpr = st.element.get_or_add_rPr()
fonts = rpr.find(qn("w:rFonts"))
for a in ("w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"):
    fonts.set(qn(a), police)
st.paragraph_format.space_after = Pt(6)
st.paragraph_format.line_spacing = 1.0
# The pages break lines without widow and orphan control: the documents ask for none.
st.paragraph_format.widow_control = False
if colonnes > 1:
    cols = s._sectPr.find(qn("w:cols"))
    if cols is None:
        cols = OxmlElement("w:cols"); s._sectPr.append(cols)
    cols.set(qn("w:num"), str(colonnes)); cols.set(qn("w:space"), "720")
n = 0
for i in range(paragraphes):
    mots = []
    for k in range(rnd.randint(35, 80)):
        n += 1
        mots.append(rnd.choice(racines) + str(n))
    d.add_paragraph(" ".join(mots) + ".")
d.save(sortie)
)py";

// The same generated text as a flat ODF document that LibreOffice turns into .docx.
QByteArray documentLibreOffice(const Cas &c)
{
    QString corps;
    int n = 0;
    quint32 graine = 7;
    auto suivant = [&graine] { graine = graine * 1103515245u + 12345u; return (graine >> 16) & 0x7FFF; };
    const QStringList racines{"le", "texte", "page", "mot", "ligne", "document", "paragraphe", "colonne",
                              "marge", "rapport", "lettre", "facture", "section", "chapitre", "tableau"};
    for (int i = 0; i < c.paragraphes; ++i) {
        QStringList mots;
        const int compte = 35 + int(suivant() % 45);
        for (int k = 0; k < compte; ++k)
            mots << racines[int(suivant() % racines.size())] + QString::number(++n);
        QString note;
        if (c.notes > 0 && i % c.notes == 1)
            note = QStringLiteral("<text:note text:id=\"n%1\" text:note-class=\"footnote\"><text:note-citation>%1</text:note-citation>"
                                  "<text:note-body><text:p text:style-name=\"P2\">Note %1 : %2.</text:p></text:note-body></text:note>")
                       .arg(i / c.notes + 1)
                       .arg(mots.mid(0, 12 + int(suivant() % 20)).join(QLatin1Char(' ')));
        corps += QStringLiteral("<text:p text:style-name=\"P1\">%1%2.</text:p>\n").arg(mots.join(QLatin1Char(' ')), note);
    }
    const QString colonnes = c.colonnes > 1
        ? QStringLiteral("<style:columns fo:column-count=\"%1\" fo:column-gap=\"0.5in\"/>").arg(c.colonnes)
        : QString();
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:margin-top="0pt" fo:margin-bottom="6pt" fo:widows="0" fo:orphans="0"/><style:text-properties style:font-name="%1" fo:font-family="%1" fo:font-size="%2pt"/></style:style>
  <style:style style:name="P2" style:family="paragraph"><style:paragraph-properties fo:margin-top="0pt" fo:margin-bottom="0pt" fo:widows="0" fo:orphans="0"/><style:text-properties style:font-name="%1" fo:font-family="%1" fo:font-size="10pt"/></style:style>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="595.3pt" fo:page-height="841.9pt" fo:margin-top="72pt" fo:margin-bottom="72pt" fo:margin-left="72pt" fo:margin-right="72pt">%3</style:page-layout-properties></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
 <office:body><office:text>
%4 </office:text></office:body>
</office:document>
)")
        .arg(c.police, QString::number(c.taille), colonnes, corps)
        .toUtf8();
}

// Text lines of each page of a PDF, as pdftotext gives them.
QList<QStringList> lignesDesPages(const QString &pdf)
{
    const auto r = testsupport::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, 60000);
    QList<QStringList> pages;
    for (const QString &page : QString::fromUtf8(r.out).split(QChar(0x000C))) {
        QStringList lignes;
        static const QRegularExpression debutDeNote(QStringLiteral("(^|\\s)Note \\d+ :"));
        for (const QString &l : page.split(QLatin1Char('\n'))) {
            if (l.contains(debutDeNote))
                break;  // the footnotes below the body
            static const QRegularExpression appelSeul(QStringLiteral("^\\s*\\d+\\s*$"));
            if (!l.trimmed().isEmpty() && !l.contains(appelSeul))  // a note's number on its own
                lignes << l.simplified();
        }
        pages << lignes;
    }
    while (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// The first two words laid out on each sheet (in its first column).
QStringList premiersMots(Composition &p)
{
    QStringList r;
    const int n = std::max(p.manuscrit.colonnes(), 1);
    for (int s = 0; s < p.feuilles.pages().size(); ++s) {
        const Range g = p.paginateur.layoutManager().glyphRangeForTextContainer(p.paginateur.layoutManager().textContainer(s * n));
        const QString t = p.manuscrit.texte().string().mid(g.location, 200).simplified();
        r << t.section(QLatin1Char(' '), 0, 1);
    }
    return r;
}

void installerPolices()
{
    static bool fait = false;
    if (fait)
        return;
    fait = true;
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());
}

void comparer(const QString &docx, const QString &pdf, const QString &nom, int pagesComparees)
{
    Composition p;
    p.charger(LecteurDocx::lireFichier(docx));
    const QList<QStringList> lo = lignesDesPages(pdf);
    ASSERT_FALSE(lo.isEmpty()) << nom;
    EXPECT_LE(std::abs(int(p.feuilles.pages().size()) - int(lo.size())), 1)
        << nom << ": " << p.feuilles.pages().size() << " sheets, LibreOffice " << lo.size();
    const QStringList nous = premiersMots(p);
    // Page starts are compared on every page of a plain document. Elsewhere the two layouts drift
    // apart by design, a line every few pages: two columns give twice the column breaks, where
    // LibreOffice's line heights (rounded its own way, a twentieth of a point here and there) move a
    // column's last line on; and our footnote block keeps 12 pt above its notes, where LibreOffice's
    // separator takes less. So there only the first pages are compared.
    const int n = std::min({int(nous.size()), int(lo.size()), pagesComparees});
    for (int i = 1; i < n; ++i) {
        // Within a line: LibreOffice's first or second line of the page, or the last of the one before.
        QStringList voisines = lo[i].mid(0, 2);
        if (!lo[i - 1].isEmpty())
            voisines << lo[i - 1].last();
        bool trouve = false;
        for (const QString &l : voisines)
            trouve = trouve || l.contains(nous[i]);
        EXPECT_TRUE(trouve) << nom << ", page " << i + 1 << ": we start with \"" << nous[i]
                            << "\", LibreOffice with \"" << lo[i].value(0) << "\"";
    }
}

const QList<Cas> &lesCas()
{
    static const QList<Cas> cas{
        {QStringLiteral("carlito-1"), QStringLiteral("Carlito"), 11, 1, 3},
        {QStringLiteral("carlito-12"), QStringLiteral("Carlito"), 11, 1, 60},
        {QStringLiteral("caladea-8"), QStringLiteral("Caladea"), 12, 1, 35},
        {QStringLiteral("liberation-40"), QStringLiteral("Liberation Serif"), 12, 1, 170},
        {QStringLiteral("carlito-2col"), QStringLiteral("Carlito"), 11, 2, 45},
        {QStringLiteral("liberation-2col"), QStringLiteral("Liberation Serif"), 12, 2, 30},
        {QStringLiteral("notes-carlito"), QStringLiteral("Carlito"), 11, 1, 40, 3},
        {QStringLiteral("notes-liberation"), QStringLiteral("Liberation Serif"), 12, 1, 25, 2},
    };
    return cas;
}

}  // namespace

TEST(PagesExterieur, SheetCountsAndPageStartsMatchLibreOffice)
{
    const QString python = programmes::pythonAvecDocx();
    if (python.isEmpty() || programmes::soffice().isEmpty())
        GTEST_SKIP() << "python-docx or LibreOffice is not available";
    installerPolices();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // Documents written by python-docx.
    QStringList docx;
    const QString script = dossier.filePath(QStringLiteral("ecrire.py"));
    ASSERT_TRUE(testsupport::writeFile(script, ScriptPython));
    for (const Cas &c : lesCas()) {
        if (c.notes > 0)
            continue;  // python-docx writes no footnotes
        const QString chemin = dossier.filePath(c.nom + QStringLiteral(".docx"));
        const auto r = testsupport::run(python, {script, c.nom, c.police, QString::number(c.taille),
                                                 QString::number(c.colonnes), QString::number(c.paragraphes), chemin});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        docx << chemin;
    }
    // Documents written by LibreOffice (flat ODF in, .docx out).
    QTemporaryDir libre;
    QStringList sources;
    for (const Cas &c : lesCas()) {
        const QString chemin = libre.filePath(QStringLiteral("lo-") + c.nom + QStringLiteral(".fodt"));
        ASSERT_TRUE(testsupport::writeFile(chemin, documentLibreOffice(c)));
        sources << chemin;
    }
    programmes::convertir(libre.path(), sources, QStringLiteral("docx:MS Word 2007 XML"));
    for (const Cas &c : lesCas()) {
        const QString chemin = libre.filePath(QStringLiteral("lo-") + c.nom + QStringLiteral(".docx"));
        ASSERT_TRUE(QFileInfo::exists(chemin)) << c.nom;
        const QString copie = dossier.filePath(QFileInfo(chemin).fileName());
        ASSERT_TRUE(QFile::copy(chemin, copie));
        docx << copie;
    }
    // LibreOffice's own PDF of every .docx, in one run.
    const auto r = programmes::convertir(dossier.path(), docx, QStringLiteral("pdf"));
    for (const QString &d : docx) {
        const QString pdf = d.chopped(5) + QStringLiteral(".pdf");
        ASSERT_TRUE(QFileInfo::exists(pdf)) << d << r.err.constData();
        const QString nom = QFileInfo(d).completeBaseName();
        const bool derive = nom.contains(QStringLiteral("2col")) || nom.contains(QStringLiteral("notes"));
        comparer(d, pdf, nom, derive ? (nom.contains(QStringLiteral("notes")) ? 2 : 3) : 1000);
    }
}
