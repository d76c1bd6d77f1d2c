// The package the writer builds: entries and their order, content types,
// relationships, page and section properties, document properties.
#include "EcrivainTestSupport.h"
#include "common/DisquePlein.h"
#include "common/TestSupport.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"

#include "Word/modele/Revision.h"

#include <QBuffer>
#include <QImage>
#include <QUuid>

#include <cmath>
#include <thread>

using namespace ecrivaintest;

namespace {

// Tests of the writer's output, made on documents built in memory. Most take a DocumentTexte,
// often a plain one from simple(), hand it to a Paquet, then look up entries by name and compare
// their XML with literal strings, so a change in attribute order or number format fails here. The
// relationship test works on a Partie directly, the file tests go through ecrireFichier and look
// at what is left on disk, and the thread test compares raw bytes from ecrire. The picture helpers
// further down feed the tests on floating objects and their anchors.
DocumentTexte simple(const QString &texte)
{
    return documentAvec(AttributedString(texte));
}

// The path names a w:sectPr that is a direct child of the body, so it finds the last section's
// properties only. Earlier sections keep theirs inside the paragraph that closes them.
std::string sectPrFinal(Paquet &p)
{
    return xmlDe(un(p.xml(s("word/document.xml")), "/w:document/w:body/w:sectPr"));
}

} // namespace

TEST(EcrivainPaquet, EntreesDansLOrdre)
{
    DocumentTexte d = simple(s("Bonjour\n"));
    Paquet p(d);
    // A plain document has exactly these eight entries. Tests on headers and media rely on this
    // order, since they look at slices of the list by position.
    EXPECT_EQ(p.ordre(), (QStringList{s("[Content_Types].xml"), s("_rels/.rels"), s("word/document.xml"),
                                      s("word/_rels/document.xml.rels"), s("word/styles.xml"), s("word/settings.xml"),
                                      s("docProps/core.xml"), s("docProps/app.xml")}));
    // Every part is well-formed XML that starts with the declaration and a line feed.
    for (const QString &nom : p.ordre()) {
        EXPECT_TRUE(p.texte(nom).startsWith(
            s("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")))
            << nom.toStdString();
        // The result is dropped on purpose: the call is there for the parsing.
        p.xml(nom);
    }
    // No comments, notes or numbering parts, relationships or content types.
    const QString types = p.texte(s("[Content_Types].xml"));
    EXPECT_FALSE(types.contains(s("comments")));
    EXPECT_FALSE(types.contains(s("footnotes")));
    EXPECT_FALSE(types.contains(s("numbering")));
}

TEST(EcrivainPaquet, TypesDeContenuEtRelations)
{
    Paquet p(simple(s("x")));
    const auto &types = p.xml(s("[Content_Types].xml"));
    const auto racine = types.child("Types");
    EXPECT_STREQ(racine.attribute("xmlns").value(), "http://schemas.openxmlformats.org/package/2006/content-types");
    std::vector<std::string> parts;
    for (auto o : racine.children("Override"))
        parts.push_back(attr(o, "PartName") + " " + attr(o, "ContentType"));
    // The whole list is compared, so an extra Override or another order fails as much as a missing
    // one. The rels entries are absent because a Default by extension covers them.
    EXPECT_EQ(parts, (std::vector<std::string>{
                         "/word/document.xml application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
                         "/word/styles.xml application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml",
                         "/word/settings.xml application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml",
                         "/docProps/core.xml application/vnd.openxmlformats-package.core-properties+xml",
                         "/docProps/app.xml application/vnd.openxmlformats-officedocument.extended-properties+xml"}));

    const auto rels = p.xml(s("_rels/.rels")).child("Relationships");
    std::vector<std::string> r;
    for (auto e : rels.children("Relationship"))
        r.push_back(attr(e, "Id") + " " + attr(e, "Type") + " " + attr(e, "Target"));
    EXPECT_EQ(r, (std::vector<std::string>{
                     "rId1 http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument word/document.xml",
                     "rId2 http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties docProps/core.xml",
                     "rId3 http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties docProps/app.xml"}));

    const auto docRels = p.xml(s("word/_rels/document.xml.rels")).child("Relationships");
    r.clear();
    for (auto e : docRels.children("Relationship"))
        r.push_back(attr(e, "Id") + " " + attr(e, "Target"));
    // Styles and settings get rId1 and rId2 only because nothing else is related here. Footers,
    // headers and pictures are numbered first: a document with one picture gives rId1 to the
    // picture.
    EXPECT_EQ(r, (std::vector<std::string>{"rId1 styles.xml", "rId2 settings.xml"}));
}

TEST(EcrivainPaquet, ProprietesDuDocument)
{
    Paquet p(simple(s("x")));
    const auto core = p.xml(s("docProps/core.xml")).child("cp:coreProperties");
    EXPECT_STREQ(core.child_value("dcterms:created"), "2025-03-14T09:26:53Z");
    EXPECT_STREQ(core.child_value("dcterms:modified"), "2025-03-14T09:26:53Z");
    EXPECT_STREQ(core.child("dcterms:created").attribute("xsi:type").value(), "dcterms:W3CDTF");
    // Without a title the element is left out, not written empty.
    EXPECT_FALSE(core.child("dc:title"));
    const auto app = p.xml(s("docProps/app.xml")).child("Properties");
    EXPECT_STREQ(app.child_value("Application"), "Velmora");
}

TEST(EcrivainPaquet, PageA4ParDefautEtColonnes)
{
    Paquet p(simple(s("x")));
    // Word measures pages in twips, twentieths of a point: the margins of 1440 are 72 pt, and 720
    // is 36 pt. With a single column w:cols carries neither w:num nor w:sep.
    EXPECT_EQ(sectPrFinal(p),
              "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
              "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
              "<w:cols w:space=\"720\"/></w:sectPr>");
}

TEST(EcrivainPaquet, PagePaysageColonnesEtSeparateur)
{
    DocumentTexte d = simple(s("x"));
    // In twips, 841.9 × 20 = 16838 and 595.3 × 20 = 11906. The width is the larger, which is what
    // brings w:orient="landscape" below.
    d.format.taille = QSizeF(841.9, 595.3);
    // Five columns are asked for and three are written: the writer caps the count. The gap of 18
    // pt becomes 18 × 20 = 360 twips.
    d.colonnes = 5;
    d.separateurColonnes = true;
    d.ecartColonnes = 18;
    Paquet p(d);
    const auto sect = un(p.xml(s("word/document.xml")), "/w:document/w:body/w:sectPr");
    EXPECT_EQ(xmlDe(sect.child("w:pgSz")), "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>");
    EXPECT_EQ(xmlDe(sect.child("w:cols")), "<w:cols w:num=\"3\" w:sep=\"1\" w:space=\"360\"/>");

    // The orientation follows the page's measures, even where both round to the
    // same twips.
    d.format.taille = QSizeF(595.32, 595.3);
    // 595.32 × 20 = 11906.4 and 595.3 × 20 = 11906 both give 11906, so the orientation has to be
    // decided on the points, before rounding. Deciding it on the twips would lose the landscape
    // here.
    Paquet presqueCarre(d);
    EXPECT_EQ(xmlDe(un(presqueCarre.xml(s("word/document.xml")), "/w:document/w:body/w:sectPr/w:pgSz")),
              "<w:pgSz w:w=\"11906\" w:h=\"11906\" w:orient=\"landscape\"/>");
    d.format.taille = QSizeF(595.3, 595.32);
    // With the measures swapped the height is larger by the same hair, and no w:orient is written.
    Paquet carre(d);
    EXPECT_EQ(xmlDe(un(carre.xml(s("word/document.xml")), "/w:document/w:body/w:sectPr/w:pgSz")),
              "<w:pgSz w:w=\"11906\" w:h=\"11906\"/>");
}

TEST(EcrivainPaquet, MesuresNonFiniesRemplaceesParLesValeursA4)
{
    DocumentTexte d = simple(s("x"));
    // Each measure that is not finite falls back on its own default while the others stay as they
    // are. The width, the height, one margin, the footer distance and the column gap are spoilt
    // together, and the result is the section of a default page.
    d.format.taille = QSizeF(std::nan(""), INFINITY);
    d.format.marges.top = std::nan("");
    d.format.distancePied = -INFINITY;
    d.ecartColonnes = std::nan("");
    Paquet p(d);
    EXPECT_EQ(sectPrFinal(p),
              "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
              "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
              "<w:cols w:space=\"720\"/></w:sectPr>");
    // The search covers the whole part, text included, so the document's text must not itself hold
    // these letters. That is why it is just "x".
    EXPECT_FALSE(p.texte(s("word/document.xml")).contains(s("nan")));
    EXPECT_FALSE(p.texte(s("word/document.xml")).contains(s("inf")));
}

TEST(EcrivainPaquet, CorpsVide)
{
    Paquet p(simple(QString()));
    const auto body = un(p.xml(s("word/document.xml")), "/w:document/w:body");
    ASSERT_TRUE(body);
    // An empty text gives no empty paragraph: the section properties are the body's only child.
    // Floating objects change this, as they need a paragraph to hang from.
    EXPECT_STREQ(body.first_child().name(), "w:sectPr");
    EXPECT_EQ(std::distance(body.children().begin(), body.children().end()), 1);
}

TEST(EcrivainPaquet, SectionsAvecDeuxSauts)
{
    MutableAttributedString t(s("un\n"));
    // A section break is the character U+001D followed by a line feed, and the attribute covers
    // the break character alone. The length is taken before the append, so it is the break's own
    // index: 3 for the first one, after "un\n", and 10 for the second, after two more characters
    // and "deux\n".
    auto saut = [&](int colonnes, bool continu) {
        const int i = t.length();
        t.append(QString(QChar(0x1D)) + s("\n"), Attributes());
        t.addAttribute(AttributsVL::finSection(), FinSection::creer(colonnes, 18, true, continu), Range(i, 1));
    };
    // The two arguments bear on different sections: the columns are those of the section that ends
    // at this break, while the flag says whether the next one starts on the same page.
    saut(2, true);
    t.append(s("deux\n"), Attributes());
    saut(3, false);
    t.append(s("trois"), Attributes());
    DocumentTexte d = documentAvec(t);
    d.premierePageDifferente = true;
    d.pied = AttributedString(s("pied"));
    Paquet p(d);
    const auto body = un(p.xml(s("word/document.xml")), "/w:document/w:body");
    const auto sects = tous(body, ".//w:sectPr");
    // Two breaks make three sections: two closed inside paragraphs, and the last one held by the
    // body.
    ASSERT_EQ(sects.size(), 3u);
    // the first section: footer reference, its columns (2, rule, 18 pt), title page
    EXPECT_EQ(xmlDe(sects[0]),
              "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
              "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
              "w:footer=\"720\" w:gutter=\"0\"/><w:cols w:num=\"2\" w:sep=\"1\" w:space=\"360\"/><w:titlePg/></w:sectPr>");
    // it closes in the paragraph before the first break
    EXPECT_EQ(xmlDe(sects[0].parent().parent().child("w:r")), "<w:r><w:t>un</w:t></w:r>");
    // The type comes from the break before the section, the columns from the break after it. So
    // the second section is continuous because of the first break's flag and has the second
    // break's 3 columns. Its first child being w:type also shows that the footer reference is not
    // repeated.
    EXPECT_EQ(xmlDe(sects[1].first_child()), "<w:type w:val=\"continuous\"/>");
    EXPECT_EQ(xmlDe(sects[1].child("w:cols")), "<w:cols w:num=\"3\" w:sep=\"1\" w:space=\"360\"/>");
    EXPECT_FALSE(sects[1].child("w:titlePg"));
    EXPECT_EQ(xmlDe(sects[2].first_child()), "<w:type w:val=\"nextPage\"/>");
    // No break closes the last section, so its columns are the document's own: one column with the
    // default gap.
    EXPECT_EQ(xmlDe(sects[2].child("w:cols")), "<w:cols w:space=\"720\"/>");
    EXPECT_EQ(sects[2].parent(), body);
}

TEST(EcrivainPaquet, SautDeSectionSansAttributNeFermeRien)
{
    // Here U+001D stands in the text without the finSection attribute. The attribute, not the
    // character, closes a section, so only the body's final w:sectPr remains.
    Paquet p(simple(q(u"un\n\u001D\ndeux")));
    EXPECT_EQ(tous(p.xml(s("word/document.xml")), "//w:sectPr").size(), 1u);
}

TEST(EcrivainPaquet, PremierePageDifferenteSansEnTetePremiere)
{
    DocumentTexte d = simple(s("x"));
    d.premierePageDifferente = true;
    d.entetePremiere = AttributedString(s("Première"));
    Paquet p(d);
    // The number in a part's name follows its role, not a count: header1 is the default header and
    // header2 the first page's, even when it stands alone. Relationship identifiers are counted,
    // so this lone header still gets rId1.
    EXPECT_TRUE(p.contient(s("word/header2.xml")));
    EXPECT_FALSE(p.contient(s("word/header1.xml")));
    const auto sect = un(p.xml(s("word/document.xml")), "/w:document/w:body/w:sectPr");
    EXPECT_EQ(xmlDe(sect.first_child()), "<w:headerReference w:type=\"first\" r:id=\"rId1\"/>");
    EXPECT_TRUE(sect.child("w:titlePg"));

    DocumentTexte d2 = simple(s("x"));
    d2.premierePageDifferente = true;
    Paquet p2(d2);
    // w:titlePg follows the document's flag alone. It is written even when there is no first-page
    // header or footer to refer to.
    EXPECT_TRUE(un(p2.xml(s("word/document.xml")), "//w:sectPr/w:titlePg"));
    EXPECT_FALSE(p2.contient(s("word/header2.xml")));
}

TEST(EcrivainPaquet, EnTetesEtPiedsDansLOrdre)
{
    DocumentTexte d = simple(s("x"));
    d.entete = AttributedString(s("Haut"));
    d.pied = AttributedString(s("Bas"));
    d.premierePageDifferente = true;
    d.entetePremiere = AttributedString(s("Haut 1"));
    d.piedPremiere = AttributedString(QString()); // empty: no part
    Paquet p(d);
    std::vector<std::string> refs;
    // The XPath test on the name takes header and footer references together, in document order,
    // so the list checks their sequence as well as their attributes. The empty first-page footer
    // must leave neither a reference nor a part.
    for (auto r : tous(p.xml(s("word/document.xml")), "//w:sectPr/*[contains(name(), 'Reference')]"))
        refs.push_back(xmlDe(r));
    EXPECT_EQ(refs, (std::vector<std::string>{"<w:headerReference w:type=\"default\" r:id=\"rId1\"/>",
                                              "<w:headerReference w:type=\"first\" r:id=\"rId2\"/>",
                                              "<w:footerReference w:type=\"default\" r:id=\"rId3\"/>"}));
    EXPECT_FALSE(p.contient(s("word/footer2.xml")));
    const auto hdr = p.xml(s("word/header1.xml")).child("w:hdr");
    EXPECT_EQ(xmlDe(hdr.first_child()),
              "<w:p><w:pPr><w:pStyle w:val=\"Header\"/></w:pPr><w:r><w:t>Haut</w:t></w:r></w:p>");
    EXPECT_STREQ(p.xml(s("word/footer1.xml")).first_child().name(), "w:ftr");
    // Position 4 comes right after the main document's relationships, so headers and footers are
    // stored before the styles.
    EXPECT_EQ(p.ordre().mid(4, 3), (QStringList{s("word/header1.xml"), s("word/header2.xml"), s("word/footer1.xml")}));
}

TEST(EcrivainPaquet, CibleDeRelationEchappee)
{
    EcrivainDocx::Partie partie;
    // Identifiers are handed out in the order of the calls, and ajouter returns the one it gave.
    // The third argument marks a target outside the package, which adds TargetMode="External".
    EXPECT_EQ(partie.ajouter(s("hyperlink"), s("http://x.fr/?a=1&b=\"2\""), true), s("rId1"));
    EXPECT_EQ(partie.ajouter(s("http://example.com/type"), s("t.xml")), s("rId2"));
    const QString x = partie.xml();
    EXPECT_TRUE(x.contains(s("Target=\"http://x.fr/?a=1&amp;b=&quot;2&quot;\" TargetMode=\"External\"/>")));
    // A type that is already a full address is written as given. The expected text closes right
    // after Target, so it also shows that an internal relationship has no TargetMode.
    EXPECT_TRUE(x.contains(s("Type=\"http://example.com/type\" Target=\"t.xml\"/>")));
}

TEST(EcrivainPaquet, ReglagesSansEtAvecNotes)
{
    Paquet p(simple(s("x")));
    const auto st = p.xml(s("word/settings.xml")).child("w:settings");
    EXPECT_FALSE(st.child("w:footnotePr"));
    // The tab stop is in twips: 708 / 20 = 35.4 pt.
    EXPECT_STREQ(st.child("w:defaultTabStop").attribute("w:val").value(), "708");
    EXPECT_STREQ(st.child("w:compat").child("w:compatSetting").attribute("w:val").value(), "14");
    // Comma for decimals and semicolon between list items, as French settings have them.
    EXPECT_STREQ(st.child("w:decimalSymbol").attribute("w:val").value(), ",");
    EXPECT_STREQ(st.child("w:listSeparator").attribute("w:val").value(), ";");
}

TEST(EcrivainPaquet, EcritureDansUnFichier)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(s("sortie.docx"));
    EcrivainDocx::ecrireFichier(simple(s("Bonjour")), chemin);
    const Zip z = Zip::ouvrir(chemin);
    EXPECT_TRUE(z.contient(s("word/document.xml")));
    // The same through a file URL, replacing the file.
    EcrivainDocx::ecrireFichier(simple(s("Encore")), QUrl::fromLocalFile(chemin));
    // A missing entry becomes an empty array through value_or, so it fails the check instead of
    // stopping the test on an empty optional.
    EXPECT_TRUE(Zip::ouvrir(chemin).lire(s("word/document.xml")).value_or(QByteArray()).contains("Encore"));
    // Only a URL of a local file can be written to; another scheme is refused with the writer's
    // own exception type.
    EXPECT_THROW(EcrivainDocx::ecrireFichier(simple(s("x")), QUrl(s("https://exemple.fr/x.docx"))), ErreurWord);
    // A folder that does not exist: a French error of the domain "Fichier".
    try {
        EcrivainDocx::ecrireFichier(simple(s("x")), dossier.filePath(s("absent/sortie.docx")));
        // Reached only when the call above did not throw. Without it the test would pass silently
        // if the error vanished.
        ADD_FAILURE() << "pas d'erreur";
    } catch (const ErreurWord &e) {
        EXPECT_EQ(e.domaine, s("Fichier"));
        EXPECT_EQ(e.description, s("le fichier n’a pas pu être écrit"));
        EXPECT_NE(e.code, 0);
    }
}

TEST(EcrivainPaquet, DisquePleinErreurEtAncienFichierGarde)
{
    DisquePlein disque;
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString chemin = disque.chemin(s("sortie.docx"));
    // Written while there is still room, so that there is an earlier file to lose. The disk is
    // filled only after its bytes have been kept for comparison.
    EcrivainDocx::ecrireFichier(simple(s("Avant")), chemin);
    const QByteArray avant = testsupport::readFile(chemin);
    disque.remplir();
    // A package that Qt's QSaveFile would keep in its buffer, and a larger one.
    QString long_;
    // The multiplication scatters the numbers: i = 1 gives 7919 and i = 13 gives 102947 - 100003 =
    // 2944. No number comes twice, so the text shrinks far less under compression than a repeated
    // word would and the package stays large.
    for (int i = 0; i < 4000; ++i)
        long_ += s("mot%1 ").arg(i * 7919 % 100003);
    for (const QString &texte : {s("Après"), long_}) {
        try {
            EcrivainDocx::ecrireFichier(simple(texte), chemin);
            ADD_FAILURE() << "pas d'erreur sur un disque plein";
        } catch (const ErreurWord &e) {
            EXPECT_EQ(e.domaine, s("Fichier"));
            EXPECT_NE(e.code, int(QFileDevice::NoError));
            EXPECT_NE(e.code, int(QFileDevice::OpenError)) << "the file could be made, not filled";
        }
        // Checked after each attempt, not once at the end, so a failed save that damaged the file
        // is caught with the text that caused it.
        EXPECT_EQ(testsupport::readFile(chemin), avant);
    }
}

TEST(EcrivainPaquet, PlusieursFilsMemesOctets)
{
    MutableAttributedString t(s("Titre\n"), Attributes{{Attr::Font, FontDescriptor(s("Carlito"), 16, true)}});
    // Each paragraph has its own link target, so each save has many relationships to number.
    // Numbering state shared between threads would show up as different bytes.
    for (int i = 0; i < 200; ++i)
        t.append(s("Paragraphe %1 avec un lien.\n").arg(i),
                 Attributes{{Attr::Link, QUrl(s("https://exemple.fr/%1").arg(i))}});
    DocumentTexte d = documentAvec(t);
    // The largest value of a 32-bit int. Identifiers of revision marks continue after those of the
    // comments, so the next one only fits in a wider type.
    d.commentaires.insert(2147483647, Commentaire(2147483647, s("A"), QString(), QDateTime(), s("x"), false));
    // The body is copied into a mutable string, marked and put back. Range(0, 5) covers "Titre",
    // which becomes an insertion by the author "A".
    d.corps = [&] {
        MutableAttributedString m(d.corps);
        m.addAttribute(AttributsVL::insertion(), Revision::creer(s("A"), momentFixe()), Range(0, 5));
        return AttributedString(m);
    }();
    // Written alone, before any thread starts. The moment is passed in and fixed, since a save
    // stamped with the current time could not be compared byte for byte.
    const QByteArray reference = EcrivainDocx::ecrire(d, momentFixe());
    std::vector<QByteArray> resultats(4);
    std::vector<std::thread> fils;
    // The vector has its final size before the threads start and each thread captures its index by
    // value, so each writes to its own element. The document is shared and must only be read until
    // the joins below.
    for (size_t i = 0; i < resultats.size(); ++i)
        fils.emplace_back([&, i] { resultats[i] = EcrivainDocx::ecrire(d, momentFixe()); });
    for (auto &f : fils)
        f.join();
    for (const auto &r : resultats)
        EXPECT_EQ(r, reference);
    // the revision mark after the largest comment identifier
    const QString x = QString::fromUtf8(Zip::depuisOctets(reference).lire(s("word/document.xml")).value_or(QByteArray()));
    EXPECT_TRUE(x.contains(s("<w:ins w:id=\"2147483648\" w:author=\"A\"")));
}

namespace {

QByteArray image(const char *format)
{
    QImage i(8, 4, QImage::Format_RGB32);
    i.fill(Qt::red);
    QByteArray b;
    // The buffer writes into b through a pointer, so b has to be declared first and outlive it.
    QBuffer tampon(&b);
    tampon.open(QIODevice::WriteOnly);
    i.save(&tampon, format);
    return b;
}

// Each object gets a fresh random identifier. Tests that use this helper therefore look at
// structure and names, and should not compare whole packages byte for byte.
ObjetFlottant objetImage(int ancre, const QByteArray &octets)
{
    return ObjetFlottant(QUuid::createUuid(), ancre, QRectF(10, 20, 200, 90), ObjetFlottant::Habillage::autour,
                         ObjetFlottant::ContenuImage{octets, EdgeInsets()});
}

} // namespace

TEST(EcrivainPaquet, CorpsSansTexteAvecObjets)
{
    DocumentTexte d;
    // The text is empty, so both anchors, 0 and 5, lie at or past its end. They share the single
    // paragraph made to hold them, followed by the section properties.
    d.objets = {objetImage(0, image("PNG")), objetImage(5, image("JPEG"))};
    Paquet p(d);
    const auto body = un(p.xml(s("word/document.xml")), "/w:document/w:body");
    const auto enfants = tous(body, "*");
    ASSERT_EQ(enfants.size(), 2u);
    EXPECT_STREQ(enfants[0].name(), "w:p");
    EXPECT_EQ(tous(enfants[0], "w:r/w:drawing/wp:anchor").size(), 2u);
    // media: image1.png then image2.jpeg, their Default types sorted by extension
    EXPECT_TRUE(p.contient(s("word/media/image1.png")));
    EXPECT_TRUE(p.contient(s("word/media/image2.jpeg")));
    std::vector<std::string> defauts;
    for (auto e : p.xml(s("[Content_Types].xml")).child("Types").children("Default"))
        defauts.push_back(attr(e, "Extension") + " " + attr(e, "ContentType"));
    // The two fixed extensions come first, then the pictures' in alphabetical order: jpeg before
    // png, although the PNG is image1.
    EXPECT_EQ(defauts, (std::vector<std::string>{"rels application/vnd.openxmlformats-package.relationships+xml",
                                                 "xml application/xml", "jpeg image/jpeg", "png image/png"}));
    const QStringList ordre = p.ordre();
    EXPECT_EQ(ordre.mid(ordre.size() - 4),
              (QStringList{s("word/media/image1.png"), s("word/media/image2.jpeg"), s("docProps/core.xml"),
                           s("docProps/app.xml")}));
    const QString rels = p.texte(s("word/_rels/document.xml.rels"));
    EXPECT_TRUE(rels.contains(s("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                                "Target=\"media/image1.png\"/>")));
}

TEST(EcrivainPaquet, ObjetsRepartisParParagraphe)
{
    // "un\ndeux\ntrois": an anchor at 1 and 2 (the first terminator) goes to the first
    // paragraph, 3 to the second, anything past the end to the last one.
    DocumentTexte d = simple(s("un\ndeux\ntrois"));
    // The text has 13 characters, so 99 is well past the end and must fall back on the last
    // paragraph instead of being dropped.
    d.objets = {objetImage(2, image("PNG")), objetImage(3, image("PNG")), objetImage(99, image("PNG"))};
    Paquet p(d);
    const auto ps = tous(p.xml(s("word/document.xml")), "/w:document/w:body/w:p");
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(tous(ps[0], ".//wp:anchor").size(), 1u);
    EXPECT_EQ(tous(ps[1], ".//wp:anchor").size(), 1u);
    EXPECT_EQ(tous(ps[2], ".//wp:anchor").size(), 1u);
    // the anchors come before the paragraph's runs
    EXPECT_STREQ(ps[0].child("w:r").first_child().name(), "w:drawing");
}

TEST(EcrivainPaquet, UnDocumentQueLeLecteurNePourraitPasRouvrirEstRefuseSansToucherAuFichier)
{
    // A part past the reader's bounds: more bytes than it reads (a paragraph of 22.4 million
    // three-byte characters), more tags than it reads (a million and one short paragraphs);
    // a document of more paragraphs than it reads.
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(s("grand.docx"));
    // A small file is put in place first, so that each refusal can be shown to leave its bytes
    // alone.
    EcrivainDocx::ecrireFichier(simple(s("Avant")), chemin);
    const QByteArray avant = testsupport::readFile(chemin);
    // The euro sign takes three bytes in UTF-8, so the text alone comes to 67.2 million bytes
    // while holding few tags and one paragraph. Only the bound on bytes is meant to be passed.
    const QString octets = QString(22'400'000, QChar(0x20AC));
    // A short paragraph costs six tags: w:p, w:r and w:t, opened and closed. The division rounds
    // down, so the added one is what carries the total past the bound.
    const QString balises = s("a\n").repeated(LecteurDocx::BalisesPartieMax / 6 + 1);
    const QString paragraphes = s("\n").repeated(LecteurDocx::ParagraphesMax + 1);
    for (const QString *texte : {&octets, &balises, &paragraphes}) {
        try {
            EcrivainDocx::ecrireFichier(simple(*texte), chemin);
            ADD_FAILURE() << "écrit";
        } catch (const ErreurWord &e) {
            EXPECT_TRUE(e.est(CodeDocx::NonRelisible)) << e.what();
            EXPECT_EQ(e.description, s("document trop volumineux pour être rouvert"));
        }
        EXPECT_EQ(testsupport::readFile(chemin), avant);
    }
    // Just within the bounds: written, and read again.
    const QString juste = s("a\n").repeated(std::min<qsizetype>(LecteurDocx::BalisesPartieMax / 10, LecteurDocx::ParagraphesMax));
    EcrivainDocx::ecrireFichier(simple(juste), chemin);
    // The margin of one allows for the final line feed, which may not come back as a character
    // when the text is read again.
    EXPECT_GE(LecteurDocx::lireFichier(chemin).corps.length(), juste.size() - 1);
}
