// Written packages seen from outside: they open in python-docx and LibreOffice
// with their text intact, and reading them back, writing and reading again gives
// the same document (compared through docx-dump's JSON).
#include "EcrivainTestSupport.h"
#include "ProgrammesExternes.h"

#include "common/TestSupport.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/Revision.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ecrivaintest;
using programmes::pythonAvecDocx;
using programmes::soffice;

namespace {

// A document with most of what the writer writes: styles, formatting, a field,
// a hyperlink, a comment, tracked changes, a footnote, headers and footers, two
// sections and a landscape page.
DocumentTexte documentRiche()
{
    // One fixed UTC instant serves both tracked changes and the comment, so the generated content
    // does not depend on the clock or the local time zone.
    const QDateTime quand(QDate(2024, 6, 1), QTime(8, 30), QTimeZone::utc());
    // Builds a paragraph style from the space after it alone. The line height stays at 1.15, a
    // value other than single spacing, so losing it on the way through a file shows up in the
    // comparison.
    auto para = [](double apres) {
        ParagraphStyle p;
        p.paragraphSpacing = apres;
        p.lineHeightMultiple = 1.15;
        return p;
    };
    const Attributes normal{{Attr::Font, FontDescriptor(s("Carlito"), 11)}, {Attr::ParagraphStyle, para(6)}};
    Attributes titre = normal;
    // The style is named by its id, and d.styles below does not define it. The python-docx test
    // still expects the paragraph to carry the style name "Heading 1", so the definition has to
    // come from the writer.
    titre.insert(AttributsVL::styleParagraphe(), s("Heading1"));
    titre.insert(Attr::Font, FontDescriptor(s("Carlito"), 16, true));
    titre.insert(Attr::ForegroundColor, QColor(0x1F, 0x38, 0x64));
    ParagraphStyle pTitre = para(6);
    pTitre.paragraphSpacingBefore = 18;
    titre.insert(Attr::ParagraphStyle, pTitre);

    MutableAttributedString t(s("Rapport annuel\n"), titre);
    t.append(s("Le texte courant contient du "), normal);
    t.append(s("gras"), normal.with(Attr::Font, FontDescriptor(s("Carlito"), 11, true)));
    t.append(s(", de l’italique"), normal.with(Attr::Font, FontDescriptor(s("Carlito"), 11, false, true)));
    t.append(s(", du rouge"), normal.with(Attr::ForegroundColor, QColor(200, 0, 0)));
    t.append(s(" et un appel de note"), normal);
    // The "1" is the visible mark, while the attribute value 1 is the key that ties it to the
    // entry put in d.notes below. Changing one number without the other detaches the call from its
    // note.
    t.append(s("1"), normal.with(AttributsVL::appelNote(), 1).with(Attr::Superscript, 1));
    t.append(s(".\n"), normal);
    t.append(s("Voir le site "), normal);
    t.append(s("exemple.fr"), normal.with(Attr::Link, QUrl(s("https://exemple.fr/"))));
    t.append(s(" pour les détails.\n"), normal);
    // The value 1 is the key of the entry in d.commentaires; the commented passage is the stretch
    // of text that carries this attribute.
    t.append(s("Passage commenté"), normal.with(AttributsVL::commentaire(), 1));
    t.append(s(", texte "), normal);
    t.append(s("ajouté"), normal.with(AttributsVL::insertion(), Revision::creer(s("Ann"), quand)));
    t.append(s(" et "), normal);
    t.append(s("retiré"), normal.with(AttributsVL::suppression(), Revision::creer(s("Bob"), quand)));
    t.append(s(".\n"), normal);
    ParagraphStyle centre = para(6);
    centre.alignment = TextAlignment::Center;
    centre.headIndent = 36;
    centre.firstLineHeadIndent = 54;
    t.append(s("Paragraphe centré et retiré.\n"), normal.with(Attr::ParagraphStyle, centre));
    // Taken before the append, so it is the index of the 0x1D character itself. Read after the
    // append, it would point past the separator and the attribute below would miss it.
    const int saut = t.length();
    t.append(QString(QChar(0x1D)) + s("\n"), normal);
    // The section attribute covers the single separator character; the newline after it stays
    // outside the range.
    t.addAttribute(AttributsVL::finSection(), FinSection::creer(2, 18, true, true), Range(saut, 1));
    t.append(s("Deuxième section en une colonne, fin du document."), normal);

    DocumentTexte d;
    d.corps = t;
    // Wider than high, which makes the page landscape. In EMU, at 12700 to the point, this is
    // 841.9 x 12700 = 10692130 by 595.3 x 12700 = 7560310, the figures the python-docx test looks
    // for.
    d.format.taille = QSizeF(841.9, 595.3);
    MutableAttributedString pied(s("Page "), normal);
    pied.append(s("1"), normal.with(AttributsVL::champ(), s("PAGE")));
    pied.append(s(" sur "), normal);
    // The stored text "2" is just the field's last known result. The LibreOffice test expects
    // "Page 1 sur 1", which can come out only if the field was written as a field and
    // recalculated, not as plain text.
    pied.append(s("2"), normal.with(AttributsVL::champ(), s("NUMPAGES")));
    d.pied = pied;
    d.entete = AttributedString(s("En-tête du rapport"), normal);
    const Attributes note{{Attr::Font, FontDescriptor(s("Carlito"), 10)}, {Attr::ParagraphStyle, para(0)}};
    MutableAttributedString n1(s("1"), note.with(Attr::Superscript, 1));
    n1.append(s(" Texte de la note."), note);
    d.notes.insert(1, n1);
    d.commentaires.insert(1, Commentaire(1, s("Ann"), s("A"), quand, s("À revoir"), true));
    // No text uses this style. It is there to check that a definition is kept even when no
    // paragraph refers to it.
    StyleDocument perso(s("Perso"), s("Perso"), s("Normal"));
    perso.taille = 13;
    perso.couleur = QColor(0x22, 0x44, 0x66);
    d.styles = {perso};
    return d;
}

// Shared by the python-docx and LibreOffice tests. The tracked deletion "retiré" is left out
// because WordprocessingML stores deleted text in w:delText, not in the w:t elements that the
// Python script collects.
const char *const texteAttendu[] = {"Rapport annuel", "gras", "exemple.fr", "Passage commenté", "ajouté",
                                    "Deuxième section"};

// docx-dump's JSON of a file, without what a write adds by rule: the built-in styles
// that the source did not define are kept only when `garder` lists them.
QJsonObject dump(const QString &fichier)
{
    const auto r = testsupport::run(testsupport::binDir() + QStringLiteral("/docx-dump"), {fichier}, 60000);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. A failed run then goes on to the parsing below.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Output that is not valid JSON gives an empty object here, not an error, so a caller that
    // needs real content has to check for emptiness itself.
    return QJsonDocument::fromJson(r.out).object();
}

// The paths where two JSON values differ (at most `max`), with both values.
void differences(const QJsonValue &a, const QJsonValue &b, const QString &chemin, QStringList &sortie, int max = 12)
{
    // The size test comes first on entry, so once `max` lines are collected the rest of the
    // recursion ends quickly. Equal subtrees are dropped here without being walked.
    if (sortie.size() >= max || a == b)
        return;
    if (a.isObject() && b.isObject()) {
        const QJsonObject oa = a.toObject(), ob = b.toObject();
        // Keys of both sides are merged, so a key present on one side only is visited too; its
        // missing value is Undefined and is printed as "(absent)".
        QStringList cles = oa.keys() + ob.keys();
        cles.removeDuplicates();
        for (const QString &k : cles)
            differences(oa.value(k), ob.value(k), chemin + QLatin1Char('.') + k, sortie, max);
        return;
    }
    // Arrays are walked element by element only when their sizes agree. With one element inserted,
    // every later index would be off by one and fill the report with noise, so unequal arrays are
    // printed whole instead.
    if (a.isArray() && b.isArray() && a.toArray().size() == b.toArray().size()) {
        const QJsonArray ta = a.toArray(), tb = b.toArray();
        for (qsizetype i = 0; i < ta.size(); ++i)
            differences(ta[i], tb[i], chemin + QStringLiteral("[%1]").arg(i), sortie, max);
        return;
    }
    // Objects and arrays are cut to 400 characters so that a large subtree does not drown the
    // test's message. A JSON null prints as an empty string, which is how it differs from
    // "(absent)".
    auto texte = [](const QJsonValue &v) {
        if (v.isObject())
            return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)).left(400);
        if (v.isArray())
            return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)).left(400);
        return v.toVariant().toString() + (v.isUndefined() ? QStringLiteral("(absent)") : QString());
    };
    sortie << chemin + QStringLiteral(": ") + texte(a) + QStringLiteral("  ->  ") + texte(b);
}

// The walk follows the keys of `a`, so a top-level key found only in `b` is not reported. Below
// that level differences() merges the keys of both sides, and additions do show. The argument
// order therefore matters: the earlier reading goes first.
void comparer(const QJsonObject &a, const QJsonObject &b)
{
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (it.key() == QLatin1String("styles")) {
            // Every style of the first reading comes back unchanged; the writer adds
            // the built-in styles the source did not define.
            QHash<QString, QJsonValue> apres;
            // Styles are looked up by id, which makes their order in the array irrelevant. If an
            // id occurred twice, the later entry would replace the earlier one.
            for (const auto &v : b.value(it.key()).toArray())
                apres.insert(v.toObject().value(QStringLiteral("id")).toString(), v);
            for (const auto &v : it.value().toArray()) {
                const QString id = v.toObject().value(QStringLiteral("id")).toString();
                QStringList d;
                // For a style missing from the second reading, value() returns a null JSON value.
                // It differs from the style's object, so the loss is reported under "styles."
                // followed by its id.
                differences(v, apres.value(id), QStringLiteral("styles.") + id, d);
                EXPECT_TRUE(d.isEmpty()) << d.join(QLatin1Char('\n')).toStdString();
            }
            continue;
        }
        QStringList d;
        differences(it.value(), b.value(it.key()), it.key(), d);
        EXPECT_TRUE(d.isEmpty()) << d.join(QLatin1Char('\n')).toStdString();
    }
}

// What the first writing of a foreign file changes by the writer's own rules, made
// equal on both sides: left and natural alignment are both written "left" (and not
// at all when the style has it), a line-height multiple of 0 means single spacing,
// and the fixed document defaults (no space after, single lines) complete a
// "Normal" style that did not set them.
QJsonValue normaliser(const QJsonValue &v, const QString &cle = QString())
{
    // Elements go through without a key, so the paragraphStyle rule below applies to an object
    // stored directly under that key, not to objects inside an array.
    if (v.isArray()) {
        QJsonArray r;
        for (const auto &e : v.toArray())
            r.append(normaliser(e));
        return r;
    }
    if (!v.isObject())
        return v;
    // Works on a copy and normalises the children before the object itself. The key is handed down
    // because an object cannot tell by its own content that it is a paragraph style.
    QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        it.value() = normaliser(it.value(), it.key());
    if (cle == QLatin1String("paragraphStyle")) {
        if (o.value(QStringLiteral("alignment")) == QLatin1String("left"))
            o.insert(QStringLiteral("alignment"), QStringLiteral("natural"));
        // A missing lineHeightMultiple also converts to 0, so absent, 0 and 1 all end up as 1.
        // Alignment differs here: a missing one is not equal to "left" and stays missing.
        if (o.value(QStringLiteral("lineHeightMultiple")).toDouble() == 0)
            o.insert(QStringLiteral("lineHeightMultiple"), 1);
    }
    // The presence of "interligne" separates the style definition from any other object whose id
    // is "Normal". isNull() is true for an explicit JSON null but not for an absent key, so a
    // missing "apres" is left as it is.
    if (o.value(QStringLiteral("id")) == QLatin1String("Normal") && o.contains(QStringLiteral("interligne"))) {
        if (o.value(QStringLiteral("apres")).isNull())
            o.insert(QStringLiteral("apres"), 0);
        if (o.value(QStringLiteral("interligne")).isNull())
            o.insert(QStringLiteral("interligne"), 1);
    }
    return o;
}

QJsonObject normaliser(const QJsonObject &o)
{
    // The explicit QJsonValue selects the other overload; passing the object itself would call
    // this same function again without end.
    return normaliser(QJsonValue(o)).toObject();
}

} // namespace

TEST(EcrivainExterieur, OuvertParPythonDocx)
{
    const QString python = pythonAvecDocx();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with the docx module is not available";
    // The directory and everything written into it are removed when the test ends, so a failing
    // run leaves no document behind to look at.
    QTemporaryDir dir;
    const QString chemin = dir.filePath(s("riche.docx"));
    collecte::ecrireFichier(documentRiche(), chemin);
    // With "-c", sys.argv[0] is "-c" and the path is sys.argv[1]. The "tout" line gathers every
    // w:t below the body because Paragraph.text leaves out runs nested in an insertion, such as
    // "ajouté".
    const QString script = s("import sys, docx\n"
                             "d = docx.Document(sys.argv[1])\n"
                             "from docx.oxml.ns import qn\n"
                             "for p in d.paragraphs: print(p.style.name + '|' + p.text)\n"
                             "print('tout|' + ''.join(t.text or '' for t in d.element.body.iter(qn('w:t'))))\n"
                             "s = d.sections[-1]\n"
                             "print('sections', len(d.sections), int(s.orientation), s.page_width, s.page_height)\n"
                             "print('pied', d.sections[0].footer.paragraphs[0].text)\n");
    const auto r = testsupport::run(python, {s("-c"), script, chemin}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString sortie = QString::fromUtf8(r.out);
    EXPECT_TRUE(sortie.contains(s("Heading 1|Rapport annuel"))) << sortie.toStdString();
    // One paragraph cut into several runs by its formatting has to read as continuous text, with
    // no space or character lost at the run borders.
    EXPECT_TRUE(sortie.contains(s("Normal|Le texte courant contient du gras, de l’italique")));
    // "2 1 " stands for two sections and the orientation of the last one, which is where the
    // document's own page size is expected.
    EXPECT_TRUE(sortie.contains(s("sections 2 1 ")));   // landscape = 1
    EXPECT_TRUE(sortie.contains(s("10692130 7560310"))); // 841.9 x 595.3 pt in EMU
    for (const char *t : texteAttendu)
        EXPECT_TRUE(sortie.contains(s(t))) << t;
}

TEST(EcrivainExterieur, OuvertParLibreOffice)
{
    const QString office = soffice();
    // Both programs are required: one lays the document out as a PDF, the other turns the PDF into
    // searchable text. GTEST_SKIP returns from the test.
    if (office.isEmpty() || !testsupport::haveProgram(s("pdftotext")))
        GTEST_SKIP() << "LibreOffice or pdftotext is not available";
    QTemporaryDir dir;
    const QString chemin = dir.filePath(s("riche.docx"));
    collecte::ecrireFichier(documentRiche(), chemin);
    const auto r = programmes::convertir(dir.path(), {chemin}, s("pdf"), 180000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString pdf = dir.filePath(s("riche.pdf"));
    // Checked apart from the exit code, which does not by itself show that a PDF was produced. The
    // converted file keeps the base name, so riche.docx becomes riche.pdf.
    ASSERT_TRUE(QFile::exists(pdf)) << r.out.toStdString() << r.err.toStdString();
    // The "-" sends the extracted text to standard output, so there is no second file to read.
    const auto t = testsupport::run(s("pdftotext"), {pdf, s("-")}, 60000);
    ASSERT_EQ(t.exitCode, 0);
    const QString texte = QString::fromUtf8(t.out);
    for (const char *m : texteAttendu)
        EXPECT_TRUE(texte.contains(s(m))) << m << "\n" << texte.toStdString();
    EXPECT_TRUE(texte.contains(s("Texte de la note.")));
    EXPECT_TRUE(texte.contains(s("En-tête du rapport")));
    // Both sections have to fit on one page for this to hold. The total of 1 also replaces the
    // stale "2" stored in the footer field.
    EXPECT_TRUE(texte.contains(s("Page 1 sur 1"))) << texte.toStdString();
}

namespace {

// `nom` is the base name of the .docx and of the PDF made from it. An empty `textes` means that
// opening the file without error is the whole check.
struct DocumentDeTest {
    QString nom;
    DocumentTexte document;
    QStringList textes; // what a reader must find
};

// Smaller documents that each stress one side of the writer.
std::vector<DocumentDeTest> autresDocuments()
{
    std::vector<DocumentDeTest> docs;
    const Attributes normal{{Attr::Font, FontDescriptor(s("Carlito"), 11)}};

    // A default document, without text, fonts or styles: the package still has to be complete
    // enough for a reader to open.
    docs.push_back({s("vide"), DocumentTexte(), {}});

    // U+0001, U+000C, a surrogate without its partner and U+FFFF are all forbidden in XML 1.0.
    // Written as they are, any one of them would make the document part unreadable to a strict
    // parser.
    QString controles = s("Avant");
    controles += QChar(0x01);
    controles += QChar(0x0C);
    controles += QChar(0xD800);
    controles += QChar(0xFFFF);
    controles += s(" après\n");
    DocumentTexte c = documentAvec(AttributedString(controles, normal));
    // The author and text of the comment carry control characters too, so another part is
    // exercised. The date is null, and no text in the body refers to comment 1.
    c.commentaires.insert(1, Commentaire(1, q(u"Au\u0002teur"), QString(), QDateTime(), q(u"Avis\u0003"), false));
    docs.push_back({s("controles"), c, {s("Avant"), s("après")}});

    MutableAttributedString lt;
    ParagraphStyle liste;
    // The three items below copy this paragraph style and so share one TextList object.
    liste.textLists = {std::make_shared<TextList>(TextList::MarkerDecimal)};
    liste.headIndent = 36;
    liste.tabStops = {TextTab(TextAlignment::Left, 36)};
    for (int i = 1; i <= 3; ++i) {
        // The label is ordinary text between two tabs, such as "\t2.\t", marked by marqueListe.
        // The item's own text follows without that mark.
        lt.append(s("\t%1.\t").arg(i), normal.with(Attr::ParagraphStyle, liste).with(AttributsVL::marqueListe(), true));
        lt.append(s("Élément %1\n").arg(i), normal.with(Attr::ParagraphStyle, liste));
    }
    // All four blocks point to this one table object, which is what makes them cells of the same
    // table. "Case 11", looked for later, is the last cell, at row 1 and column 1.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(2);
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 2; ++k) {
            ParagraphStyle ps;
            auto bloc = std::make_shared<TextTableBlock>(table, l, 1, k, 1);
            bloc->setWidth(0.5, TextBlock::Absolute, TextBlock::Border);
            ps.textBlocks = {bloc};
            lt.append(s("Case %1%2\n").arg(l).arg(k), normal.with(Attr::ParagraphStyle, ps));
        }
    lt.append(s("Après le tableau"), normal);
    docs.push_back({s("listes"), documentAvec(lt), {s("Élément 2"), s("Case 11"), s("Après le tableau")}});

    // The paragraph uses S29, the far end of a chain of thirty styles in which S29 rests on S28
    // and so on down to S0, which has no parent.
    DocumentTexte st = documentAvec(AttributedString(s("Style profond\n"), normal.with(AttributsVL::styleParagraphe(), s("S29"))));
    for (int i = 0; i < 30; ++i) {
        StyleDocument d(s("S%1").arg(i), s("Style %1").arg(i), i ? std::optional<QString>(s("S%1").arg(i - 1)) : std::nullopt);
        // The size cycles from 10 to 14, so neighbours in the chain differ and no style can simply
        // take its parent's size; S29 gets 10 + 4 = 14.
        d.taille = 10 + i % 5;
        st.styles.append(d);
    }
    docs.push_back({s("styles"), st, {s("Style profond")}});

    // The body fills a single page, so the first-page header is the one that shows in the PDF;
    // "Autres pages" is not among the expected texts.
    DocumentTexte pp = documentAvec(AttributedString(s("Corps\n"), normal));
    pp.premierePageDifferente = true;
    pp.entetePremiere = AttributedString(s("Première page"), normal);
    pp.entete = AttributedString(s("Autres pages"), normal);
    docs.push_back({s("premiere"), pp, {s("Corps"), s("Première page")}});
    return docs;
}

} // namespace

TEST(EcrivainExterieur, AutresDocumentsOuverts)
{
    QTemporaryDir dir;
    const auto docs = autresDocuments();
    QStringList chemins;
    for (const auto &d : docs) {
        // The paths are built in the order of `docs`. The Python output is matched to the
        // documents by position, so the two lists must stay aligned.
        chemins << dir.filePath(d.nom + s(".docx"));
        collecte::ecrireFichier(d.document, chemins.last());
    }

    const QString python = pythonAvecDocx();
    // A plain `if` rather than a skip: GTEST_SKIP would return from the test and drop the
    // LibreOffice half as well.
    if (!python.isEmpty()) {
        const QString script = s("import sys, docx\n"
                                 "from docx.oxml.ns import qn\n"
                                 "for f in sys.argv[1:]:\n"
                                 "    d = docx.Document(f)\n"
                                 "    t = ''.join(x.text or '' for x in d.element.body.iter(qn('w:t')))\n"
                                 "    h = ''.join(p.text for s in d.sections for p in s.first_page_header.paragraphs)\n"
                                 "    print(f + '|' + t + '|' + h)\n");
        const auto r = testsupport::run(python, QStringList{s("-c"), script} + chemins, 60000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList lignes = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The script prints one line per file, beginning with its path, so even the empty document
        // gives a non-empty line. A wrong count would pair texts with the wrong document in the
        // loop below.
        ASSERT_EQ(lignes.size(), qsizetype(docs.size())) << r.out.toStdString();
        for (size_t i = 0; i < docs.size(); ++i)
            for (const QString &t : docs[i].textes)
                EXPECT_TRUE(lignes[qsizetype(i)].contains(t)) << docs[i].nom.toStdString() << ": " << t.toStdString();
    }

    const QString office = soffice();
    if (office.isEmpty() || !testsupport::haveProgram(s("pdftotext")))
        GTEST_SKIP() << "LibreOffice or pdftotext is not available";
    // All files go through one conversion call, with a larger time limit than for a single file.
    const auto r = programmes::convertir(dir.path(), chemins, s("pdf"), 300000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const auto &d : docs) {
        const QString pdf = dir.filePath(d.nom + s(".pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << d.nom.toStdString();
        const auto t = testsupport::run(s("pdftotext"), {pdf, s("-")}, 60000);
        ASSERT_EQ(t.exitCode, 0);
        const QString texte = QString::fromUtf8(t.out);
        for (const QString &m : d.textes)
            EXPECT_TRUE(texte.contains(m)) << d.nom.toStdString() << ": " << m.toStdString() << "\n" << texte.toStdString();
    }
}

TEST(EcrivainExterieur, LectureEcritureLectureStable)
{
    QTemporaryDir dir;
    const QString x = dir.filePath(s("x.docx"));
    const QString y = dir.filePath(s("y.docx"));
    collecte::ecrireFichier(documentRiche(), x);
    // x comes straight from the model in memory; y comes from reading x back and writing it again.
    // A difference between their dumps is something lost or altered by reading or writing.
    const auto r = testsupport::run(testsupport::binDir() + s("/docx-roundtrip"), {x, y}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject a = dump(x);
    const QJsonObject b = dump(y);
    // comparer() walks the keys of its first argument and would accept an empty one without
    // checking anything.
    ASSERT_FALSE(a.isEmpty());
    // the first reading took over the parts the test cares about
    EXPECT_EQ(a.value(s("notes")).toObject().size(), 1);
    EXPECT_EQ(a.value(s("commentaires")).toObject().size(), 1);
    // A tracked deletion stays in the text as read, carrying its mark, and is not dropped on
    // reading.
    EXPECT_TRUE(a.value(s("corps")).toObject().value(s("texte")).toString().contains(s("retiré")));
    comparer(a, b);
}

TEST(EcrivainExterieur, LectureEcritureLectureDeFichiersEtrangers)
{
    QTemporaryDir dir;
    QStringList sources;
    const QString python = pythonAvecDocx();
    if (!python.isEmpty()) {
        // python-docx starts from its own template, whose styles and defaults were not written by
        // this project. The script adds a heading, mixed runs, the "Quote" style and a header.
        const QString chemin = dir.filePath(s("python.docx"));
        const QString script = s("import sys, docx\n"
                                 "d = docx.Document()\n"
                                 "d.add_heading('Titre', 1)\n"
                                 "p = d.add_paragraph('Du texte ')\n"
                                 "r = p.add_run('gras'); r.bold = True\n"
                                 "p.add_run(' puis italique').italic = True\n"
                                 "d.add_paragraph('Une citation.', style='Quote')\n"
                                 "d.sections[0].header.paragraphs[0].text = 'En-tête'\n"
                                 "d.save(sys.argv[1])\n");
        ASSERT_EQ(testsupport::run(python, {s("-c"), script, chemin}, 60000).exitCode, 0);
        sources << chemin;
    }
    const QString office = soffice();
    if (!office.isEmpty()) {
        const QString html = dir.filePath(s("lo.html"));
        testsupport::writeFile(html, "<html><body><h1>Titre</h1><p>Texte <b>gras</b> et <i>italique</i>.</p>"
                                     "<p style=\"text-align:center\">Centr\xC3\xA9</p></body></html>");
        const auto r = programmes::convertir(dir.path(), {html}, s("docx:MS Word 2007 XML"), 180000);
        // A failed conversion leaves this source out without failing the test, since LibreOffice's
        // export is not what is being tested. If nothing else was produced, the test is skipped
        // below.
        if (r.exitCode == 0 && QFile::exists(dir.filePath(s("lo.docx"))))
            sources << dir.filePath(s("lo.docx"));
    }
    if (sources.isEmpty())
        GTEST_SKIP() << "neither python-docx nor LibreOffice is available";
    for (const QString &source : sources) {
        // Adds the source path to each failure message inside the loop, as the same checks run for
        // several files.
        SCOPED_TRACE(source.toStdString());
        const QString un = source + s(".1.docx");
        const QString deux = source + s(".2.docx");
        ASSERT_EQ(testsupport::run(testsupport::binDir() + s("/docx-roundtrip"), {source, un}, 60000).exitCode, 0);
        ASSERT_EQ(testsupport::run(testsupport::binDir() + s("/docx-roundtrip"), {un, deux}, 60000).exitCode, 0);
        // the first writing normalises what its rules say; the second changes nothing
        comparer(normaliser(dump(source)), normaliser(dump(un)));
        // Compared without normaliser(), which is stricter. The styles added by the first writing
        // are now on the left side, so this also checks that they survive.
        comparer(dump(un), dump(deux));
    }
}

TEST(EcrivainExterieur, DocxRoundtripErreurs)
{
    QTemporaryDir dir;
    const QString outil = testsupport::binDir() + s("/docx-roundtrip");
    // Named like a document but holding plain text, so it is the content and not the extension
    // that has to be refused.
    const QString pasZip = dir.filePath(s("texte.docx"));
    testsupport::writeFile(pasZip, "ceci n'est pas une archive");
    const QString sortie = dir.filePath(s("sortie.docx"));
    auto r = testsupport::run(outil, {pasZip, sortie}, 60000);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.trimmed(), QByteArray("Zip 1: pas un fichier zip"));
    // A failed read must not leave an output file behind that could pass for a result.
    EXPECT_FALSE(QFile::exists(sortie));

    const QString bon = dir.filePath(s("bon.docx"));
    collecte::ecrireFichier(documentAvec(AttributedString(s("Bonjour"))), bon);
    // The input is valid and the output folder does not exist, so reading succeeds and writing
    // fails. That has its own exit code, 3 instead of 2, with a single line on standard error.
    r = testsupport::run(outil, {bon, dir.filePath(s("absent/sortie.docx"))}, 60000);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err.count('\n'), 1);
    EXPECT_TRUE(r.out.isEmpty());

    // The output path is missing. This usage error is told apart from the read and write failures
    // by exit code 64.
    r = testsupport::run(outil, {bon}, 60000);
    EXPECT_EQ(r.exitCode, 64);
}
