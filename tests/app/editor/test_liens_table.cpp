// Links to places in the document and the table of contents in the editor: a Ctrl+click on such
// a link (an entry of the table, a "see chapter 1") takes the caret to its bookmark; the table is
// saved as a table-of-contents field whose entries link to bookmarks on the headings, which other
// programs update, and a table read from a file is the one the command updates.

#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/zip/Zip.h"
#include "app/layout/Sortie.h"
#include "app/layout/VueFeuilles.h"
#include "common/LibreOffice.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QRegularExpression>

#include <pugixml.hpp>

namespace {

AttributedString titre(const QString &s, StyleParagraphe::Cas cas = StyleParagraphe::titre1)
{
    return AttributedString(s, StyleParagraphe(cas).attributs());
}

DocumentTexte relire(const QByteArray &octets) { return LecteurDocx::lireOctets(octets); }

// The body of a saved package, parsed.
struct Corps {
    pugi::xml_document xml;
    explicit Corps(const QByteArray &paquet)
    {
        const QByteArray document = Zip::depuisOctets(paquet).lire(QStringLiteral("word/document.xml")).value_or(QByteArray());
        EXPECT_TRUE(xml.load_buffer(document.constData(), size_t(document.size()), pugi::parse_default | pugi::parse_ws_pcdata));
    }
    std::vector<std::string> valeurs(const char *xpath, const char *attribut) const
    {
        std::vector<std::string> r;
        for (const auto &n : xml.select_nodes(xpath))
            r.push_back(n.node().attribute(attribut).value());
        return r;
    }
    std::string texte(const pugi::xml_node &n) const
    {
        std::string r;
        for (const auto &t : n.select_nodes(".//w:t"))
            r += t.node().text().get();
        return r;
    }
};

// A chapter, a section, a break typed with Ctrl+Return at the start of the last heading, and a
// "see chapter 1" paragraph with nothing linked yet.
DocumentTexte rapport()
{
    MutableAttributedString corps;
    corps.append(texteDe(QStringLiteral("\n")));
    corps.append(titre(QStringLiteral("Chapitre un\n")));
    corps.append(texteDe(QStringLiteral("Voir le chapitre 1.\n")));
    corps.append(titre(QStringLiteral("Section\n"), StyleParagraphe::titre2));
    corps.append(titre(QString(QChar(0x000C)) + QStringLiteral("Annexes\n")));
    corps.append(texteDe(QStringLiteral("Fin.\n")));
    return documentDe(corps.copy());
}

} // namespace

TEST_F(EditeurTest, AnEntryIsNumberedByThePageOfItsHeadingsWordsNotOfABreakBeforeThem)
{
    auto e = ouvrir(rapport());
    const QList<Editeur::Titre> liste = e->titres();
    ASSERT_EQ(liste.size(), 3);
    EXPECT_EQ(liste[2].texte, QStringLiteral("Annexes"));
    EXPECT_EQ(liste[2].page, 2);
    EXPECT_EQ(e->manuscrit()->texte().string().mid(liste[2].plage.location, liste[2].plage.length), QStringLiteral("Annexes"));
    EXPECT_EQ(liste[0].page, 1);
}

TEST_F(EditeurTest, TheTableIsSavedAsAFieldOfLinksToBookmarksOnTheHeadingsAndReadBackAsTheTable)
{
    auto e = ouvrir(rapport());
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    const QString table = QStringLiteral("Table des matières\nChapitre un\t1\nSection\t1\nAnnexes\t2\n");
    ASSERT_TRUE(t.string().startsWith(table + QStringLiteral("\nChapitre un\n"))) << t.string();
    // Each entry links to a bookmark that now lies over its heading's words.
    for (const QString &mot : {QStringLiteral("Chapitre un\t"), QStringLiteral("Section\t"), QStringLiteral("Annexes\t")}) {
        const auto signet = signetDuLien(t.attribute(Attr::Link, int(t.string().indexOf(mot))));
        ASSERT_TRUE(signet) << mot;
        EXPECT_TRUE(signet->startsWith(QStringLiteral("_Toc")));
        const std::optional<int> ou = e->manuscrit()->positionSignet(*signet);
        ASSERT_TRUE(ou);
        EXPECT_EQ(t.string().mid(*ou, mot.size() - 1), mot.chopped(1));
        EXPECT_FALSE(t.attribute(AttributsVL::tableDesMatieres(), *ou).isValid());
    }

    const QByteArray paquet = EcrivainDocx::ecrire(e->documentTexte());
    {
        Corps c(paquet);
        // The title in the table-of-contents heading style, outside the field; the field around
        // the entries; each entry a link holding its page reference; the bookmarks on the headings.
        EXPECT_EQ(c.valeurs("//w:body/w:p[1]/w:pPr/w:pStyle", "w:val"), std::vector<std::string>{"TOCHeading"});
        const std::string instruction = c.xml.select_node("//w:instrText").node().text().get();
        EXPECT_EQ(instruction, " TOC \\o \"1-3\" \\h \\z \\u ");
        const auto ancres = c.valeurs("//w:hyperlink", "w:anchor");
        ASSERT_EQ(ancres.size(), 3u);
        for (const std::string &a : ancres) {
            const std::string chemin = "//w:hyperlink[@w:anchor='" + a + "']";
            const auto lien = c.xml.select_node(chemin.c_str()).node();
            EXPECT_EQ(std::string(lien.select_node(".//w:instrText").node().text().get()), " PAGEREF " + a + " \\h ");
            EXPECT_EQ(c.xml.select_nodes(("//w:bookmarkStart[@w:name='" + a + "']").c_str()).size(), 1u);
        }
        EXPECT_EQ(c.texte(c.xml.select_node("(//w:hyperlink)[3]").node()), "Annexes2");
        EXPECT_EQ(c.valeurs("//w:fldChar", "w:fldCharType"),
                  (std::vector<std::string>{"begin", "separate", "begin", "separate", "end", "begin", "separate", "end",
                                            "begin", "separate", "end", "end"}));
    }

    // Read back: the table is found again, its title is not listed, the command updates it.
    auto rouvert = ouvrir(relire(paquet));
    TextStorage &r = rouvert->manuscrit()->texte();
    EXPECT_EQ(r.string(), t.string());
    ASSERT_EQ(rouvert->tablesDesMatieres(), QList<Range>{Range(0, int(table.size()))});
    EXPECT_EQ(rouvert->titres().size(), 3);
    rouvert->zoneActive()->setSelectedRange(Range(r.length() - 1, 0));
    rouvert->insererTableDesMatieres();
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Mettre à jour la table des matières"));
    EXPECT_EQ(r.string(), t.string());
    EXPECT_EQ(rouvert->tablesDesMatieres().size(), 1);
    // Its bookmarks were the ones it had: saved again, the same document.
    const auto document = [](const QByteArray &p) {
        return Zip::depuisOctets(p).lire(QStringLiteral("word/document.xml")).value_or(QByteArray()).toStdString();
    };
    EXPECT_EQ(document(EcrivainDocx::ecrire(rouvert->documentTexte())), document(paquet));
}

TEST_F(EditeurTest, TheTableGoesWhereTheCaretIsWhenTheHeadingsAroundItGetTheirBookmarks)
{
    // The caret between the headings, on the "see chapter 1" paragraph: the table is put there,
    // not where the bookmarks were put over the headings' words.
    auto e = ouvrir(rapport());
    TextStorage &t = e->manuscrit()->texte();
    const int voir = int(t.string().indexOf(QStringLiteral("Voir le chapitre 1.")));
    e->zoneActive()->setSelectedRange(Range(voir, 0));
    e->insererTableDesMatieres();
    EXPECT_EQ(t.string().left(voir), QStringLiteral("\nChapitre un\n"));
    EXPECT_TRUE(t.string().mid(voir).startsWith(
        QStringLiteral("Table des matières\nChapitre un\t1\nSection\t1\nAnnexes\t2\nVoir le chapitre 1.\n")))
        << t.string();

    // A selection that begins in a heading's words: the table takes its place, and only its place,
    // in paragraphs of its own (the words before it end their paragraph).
    auto e2 = ouvrir(rapport());
    TextStorage &t2 = e2->manuscrit()->texte();
    const QString avant = t2.string();
    const Range selection(voir - 4, 8);
    e2->zoneActive()->setSelectedRange(selection);
    e2->insererTableDesMatieres();
    EXPECT_TRUE(t2.string().startsWith(avant.left(selection.location) + QStringLiteral("\nTable des matières\n"))) << t2.string();
    EXPECT_TRUE(t2.string().endsWith(avant.mid(selection.end()))) << t2.string();
}

TEST_F(EditeurTest, UpdatingAReceivedTableKeepsItsTitleAndRebuildsItsEntries)
{
    // A table read from a file with its own title, out of date: a chapter was added after it.
    auto e0 = ouvrir(rapport());
    e0->zoneActive()->setSelectedRange(Range(0, 0));
    e0->insererTableDesMatieres();
    QByteArray paquet = EcrivainDocx::ecrire(e0->documentTexte());
    // Its title renamed as another program would show it.
    DocumentTexte d = relire(paquet);
    MutableAttributedString texte(d.corps);
    texte.replaceCharacters(Range(0, 18), QStringLiteral("Sommaire"));
    texte.append(titre(QStringLiteral("Conclusion\n")));
    d.corps = texte.copy();
    auto e = ouvrir(relire(EcrivainDocx::ecrire(d)));
    TextStorage &t = e->manuscrit()->texte();
    ASSERT_TRUE(t.string().startsWith(QStringLiteral("Sommaire\nChapitre un\t1\n")));
    e->zoneActive()->setSelectedRange(Range(t.length() - 1, 0));
    e->insererTableDesMatieres();
    EXPECT_TRUE(t.string().startsWith(QStringLiteral("Sommaire\nChapitre un\t1\nSection\t1\nAnnexes\t2\nConclusion\t2\n\nChapitre un\n")))
        << t.string();
    EXPECT_EQ(e->tablesDesMatieres().size(), 1);
}

TEST_F(EditeurTest, ACtrlClickOnALinkToAPlaceTakesTheCaretThere)
{
    auto e = ouvrir(rapport());
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    // "Voir le chapitre 1" linked to the first heading's bookmark through the link sheet's address.
    const QString signet = *signetDuLien(t.attribute(Attr::Link, int(t.string().indexOf(QStringLiteral("Chapitre un\t")))));
    const int voir = int(t.string().indexOf(QStringLiteral("chapitre 1")));
    e->zoneActive()->setSelectedRange(Range(voir, 10));
    e->appliquerLien(QString(), QStringLiteral(" #") + signet);
    EXPECT_EQ(signetDuLien(t.attribute(Attr::Link, voir)), signet);
    // The link sheet shows it as "#" and the bookmark's name.
    e->zoneActive()->setSelectedRange(Range(voir + 2, 0));
    e->actualiserEtat();
    ASSERT_TRUE(e->lienSousCurseur());
    EXPECT_EQ(e->lienSousCurseur()->toString(), QStringLiteral("#") + signet);

    Fenetre fenetre(*e);
    ASSERT_TRUE(fenetre.vue.miseEnPlaceFaite());
    PageScrollView *d = fenetre.vue.defilement();
    Vues v = vuesDe(*e);
    auto point = [&](int index) {
        ZoneTexte *z = v.feuilles.zoneDuCaractere(index);
        const QRectF r = z->caretRect(index);
        return d->mapFromScene(z->mapToScene(QPointF(r.left() + 2, r.center().y())));
    };
    const int chapitre = *e->manuscrit()->positionSignet(signet);
    const int annexes = int(t.string().lastIndexOf(QStringLiteral("Annexes")));
    const int entreeAnnexes = int(t.string().indexOf(QStringLiteral("Annexes\t")));
    struct Cas {
        const char *quoi;
        int clic;
        Qt::KeyboardModifiers touches;
        int attendu;
    };
    const Cas cas[] = {
        {"a plain click on an entry: the caret where it was clicked", entreeAnnexes + 2, Qt::NoModifier, entreeAnnexes + 2},
        {"a plain click on the link in the text: the caret there", voir + 3, Qt::NoModifier, voir + 3},
        {"Ctrl+click on the table's last entry: the heading on page 2", entreeAnnexes + 2, Qt::ControlModifier, annexes},
        {"Ctrl+click on the link in the text: the first chapter", voir + 3, Qt::ControlModifier, chapitre},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        e->zoneActive()->setSelectedRange(Range(t.length() - 1, 0));
        traiterEvenements();
        QTest::mouseClick(d->viewport(), Qt::LeftButton, c.touches, point(c.clic));
        ASSERT_TRUE(QTest::qWaitFor([&] { return e->zoneActive()->selectedRange() == Range(c.attendu, 0); }, 5000))
            << e->zoneActive()->selectedRange().location;
        EXPECT_EQ(e->zoneActive()->selectedRange(), Range(c.attendu, 0));
        // The view shows it.
        EXPECT_TRUE(d->viewport()->rect().contains(point(c.attendu)));
    }
    EXPECT_EQ(e->paginateur()->feuilleDuCaractere(annexes), 1);
    // A bookmark the text does not hold goes nowhere.
    EXPECT_FALSE(v.feuilles.allerAuSignet(QStringLiteral("absent")));
}

TEST_F(EditeurTest, TheTablesEntriesAreInTheContentsStylesOnThePagesAndInTheFile)
{
    // The entries were body text with a look of their own, drawn blue and underlined as links
    // (across the whole tab leader), and saved so: another program read them as body text in
    // the links' character style. They are in the contents styles of their levels, named in
    // French in the window, drawn and saved in those styles' look; a link in the text keeps the
    // links' look.
    auto e = ouvrir(rapport());
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    const int voir = int(t.string().indexOf(QStringLiteral("chapitre 1")));
    e->zoneActive()->setSelectedRange(Range(voir, 10));
    e->appliquerLien(QString(), QStringLiteral("https://exemple.fr"));
    traiterEvenements();
    LayoutManager &lm = e->paginateur()->layoutManager();
    struct Entree {
        const char *texte;
        const char *style;
        const char *nom;
    };
    for (const Entree &entree : {Entree{"Chapitre un\t", "TOC1", "Table des mati\u00e8res 1"},
                                 Entree{"Section\t", "TOC2", "Table des mati\u00e8res 2"},
                                 Entree{"Annexes\t", "TOC1", "Table des mati\u00e8res 1"}}) {
        SCOPED_TRACE(entree.texte);
        const int i = int(t.string().indexOf(QString::fromUtf8(entree.texte)));
        ASSERT_GE(i, 0);
        ASSERT_TRUE(t.attribute(Attr::Link, i).isValid());
        EXPECT_EQ(t.attribute(AttributsVL::styleParagraphe(), i).toString(), QString::fromLatin1(entree.style));
        e->zoneActive()->setSelectedRange(Range(i + 2, 0));
        e->actualiserEtat();
        EXPECT_EQ(e->styleNom(), std::optional<QString>(QString::fromUtf8(entree.nom)));
        for (const int k : {i, i + int(qstrlen(entree.texte)) - 1}) {
            EXPECT_FALSE(lm.temporaryAttributes(k).contains(Attr::UnderlineStyle)) << k;
            EXPECT_FALSE(lm.temporaryAttributes(k).contains(Attr::ForegroundColor)) << k;
            EXPECT_TRUE(Sortie::marques(t.attributes(k)).isEmpty()) << k;
        }
    }
    // Its title: a first-level heading's look, in the contents heading style.
    e->zoneActive()->setSelectedRange(Range(int(t.string().indexOf(QStringLiteral("Table des mati\u00e8res"))) + 2, 0));
    e->actualiserEtat();
    EXPECT_EQ(e->styleNom(), std::optional<QString>(QStringLiteral("Titre de table des mati\u00e8res")));
    EXPECT_TRUE(lm.temporaryAttributes(voir + 2).contains(Attr::UnderlineStyle));
    EXPECT_FALSE(Sortie::marques(t.attributes(voir + 2)).isEmpty());

    // Saved in those styles under their standard names, the entries with no look of their own
    // beyond their page numbers' tab, their links in no character style.
    const QByteArray octets = EcrivainDocx::ecrire(e->documentTexte());
    const QString styles = QString::fromUtf8(Zip::depuisOctets(octets).lire(QStringLiteral("word/styles.xml")).value_or(QByteArray()));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="TOC1"><w:name w:val="toc 1"/>)")))
        << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="TOC2"><w:name w:val="toc 2"/>)")));
    EXPECT_FALSE(styles.contains(QStringLiteral(R"(w:styleId="TOC3")"))) << "a style no paragraph uses is not declared";
    const Corps corps(octets);
    EXPECT_EQ(corps.valeurs("//w:p[.//w:hyperlink[starts-with(@w:anchor, '_Toc')]]/w:pPr/w:pStyle", "w:val"),
              (std::vector<std::string>{"TOC1", "TOC2", "TOC1"}));
    EXPECT_TRUE(corps.xml.select_nodes("//w:hyperlink[starts-with(@w:anchor, '_Toc')]//w:rStyle").empty());
    EXPECT_EQ(corps.valeurs("//w:hyperlink[not(@w:anchor)]//w:rStyle", "w:val"), std::vector<std::string>{"Hyperlink"});
    for (const auto &n : corps.xml.select_nodes("//w:p[.//w:hyperlink[starts-with(@w:anchor, '_Toc')]]")) {
        SCOPED_TRACE(corps.texte(n.node()));
        const pugi::xml_node pPr = n.node().child("w:pPr");
        EXPECT_FALSE(pPr.child("w:ind")) << "indent";
        EXPECT_FALSE(pPr.child("w:spacing")) << "spacing";
        EXPECT_TRUE(pPr.child("w:tabs")) << "the page number's tab";
        EXPECT_TRUE(n.node().select_nodes(".//w:rPr/w:b").empty()) << "bold";
        EXPECT_TRUE(n.node().select_nodes(".//w:rPr/w:sz").empty()) << "size";
    }

    // Read back: the same styles, under the same French names.
    auto relu = ouvrir(relire(octets));
    TextStorage &r = relu->manuscrit()->texte();
    const int section = int(r.string().indexOf(QStringLiteral("Section\t")));
    ASSERT_GE(section, 0);
    EXPECT_EQ(r.attribute(AttributsVL::styleParagraphe(), section).toString(), QStringLiteral("TOC2"));
    relu->zoneActive()->setSelectedRange(Range(section + 2, 0));
    relu->actualiserEtat();
    EXPECT_EQ(relu->styleNom(), std::optional<QString>(QStringLiteral("Table des mati\u00e8res 2")));
}

TEST_F(EditeurTest, LibreOfficeReadsTheSavedTableAsATableOfContents)
{
    if (testsupport::soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not available";
    auto e = ouvrir(rapport());
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    QTemporaryDir tmp;
    const QString chemin = tmp.filePath(QStringLiteral("table.docx"));
    ASSERT_TRUE(testsupport::writeFile(chemin, EcrivainDocx::ecrire(e->documentTexte())));
    // LibreOffice takes the field for a table of contents (its own format writes it as one),
    // with the entries linked to the headings.
    const QString sortie = tmp.filePath(QStringLiteral("lo"));
    QDir().mkpath(sortie);
    const auto r = testsupport::convertirAvecLibreOffice(sortie, {chemin}, QStringLiteral("fodt"), 300000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile odf(sortie + QStringLiteral("/table.fodt"));
    ASSERT_TRUE(odf.open(QIODevice::ReadOnly));
    const QString x = QString::fromUtf8(odf.readAll());
    EXPECT_TRUE(x.contains(QStringLiteral("<text:table-of-content "))) << x.left(2000).toStdString();
    EXPECT_EQ(x.count(QStringLiteral("xlink:href=\"#_Toc")), 3);
    // Its entries in its contents styles (paragraph styles based on them), not as links.
    const qsizetype debut = x.indexOf(QStringLiteral("<text:index-body>"));
    const QString index = x.mid(debut, x.indexOf(QStringLiteral("</text:index-body>"), debut) - debut);
    QStringList parents;
    static const QRegularExpression paragraphe(QStringLiteral(R"x(<text:p text:style-name="([^"]+)"><text:a )x"));
    for (auto it = paragraphe.globalMatch(index); it.hasNext();) {
        const QRegularExpression style(QStringLiteral(R"x(<style:style style:name="%1" style:family="paragraph" style:parent-style-name="([^"]+)")x")
                                           .arg(QRegularExpression::escape(it.next().captured(1))));
        parents << style.match(x).captured(1);
    }
    EXPECT_EQ(parents, (QStringList{QStringLiteral("Contents_20_1"), QStringLiteral("Contents_20_2"), QStringLiteral("Contents_20_1")}))
        << index.toStdString();
    EXPECT_FALSE(index.contains(QStringLiteral("Internet_20_link"))) << index.toStdString();
    EXPECT_GE(x.count(QStringLiteral("text:bookmark-start text:name=\"_Toc")), 3);
    // "Table des matières" is not a heading there: an update by LibreOffice does not list it.
    EXPECT_FALSE(x.contains(QStringLiteral("outline-level=\"1\">Table des matières")));
}
