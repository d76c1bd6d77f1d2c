// The document's font table: each family's kind read from it, families this machine lacks
// replaced by a face of that kind, the entries written back as they came.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/polices/Polices.h"
#include "Word/polices/TablePolices.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace ecrivaintest;
using Polices::DescriptionPolice;
using Polices::Genre;

namespace {

DescriptionPolice decrite(const char *nom, const char *famille, const char *pas, const char *panose)
{
    DescriptionPolice d;
    d.nom = s(nom);
    d.famille = s(famille);
    d.pas = s(pas);
    d.panose = s(panose);
    return d;
}

QByteArray tablePolices(const QString &entrees)
{
    return fixtures::partie("fonts", entrees);
}

}  // namespace

TEST(TablePolices, GenreDuPasDeLaFamilleOuDuPanose)
{
    const struct {
        DescriptionPolice d;
        Genre attendu;
    } cas[] = {
        // Fixed pitch first, whatever the rest says (a CJK face described as roman).
        {decrite("MS Mincho", "roman", "fixed", ""), Genre::chasseFixe},
        {decrite("Garamond", "roman", "variable", "02020404030301010803"), Genre::serif},
        {decrite("Verdana", "swiss", "", ""), Genre::sansSerif},
        {decrite("Consolas", "modern", "", ""), Genre::chasseFixe},
        {decrite("Brush", "script", "", ""), Genre::script},
        {decrite("Jokerman", "decorative", "", ""), Genre::fantaisie},
        // w:family "auto" or absent: the panose tells.
        {decrite("Cambria", "auto", "variable", "02040503050406030204"), Genre::serif},
        {decrite("Calibri", "auto", "variable", "020F0502020204030204"), Genre::sansSerif},
        {decrite("Consolas", "", "", "020B0609020204030204"), Genre::chasseFixe},
        {decrite("Main", "", "", "03000000000000000000"), Genre::script},
        {decrite("Deco", "", "", "04000000000000000000"), Genre::fantaisie},
        {decrite("Symbol", "auto", "variable", "00000000000000000000"), Genre::inconnu},
        {decrite("Courte", "", "", "0202"), Genre::inconnu},
        {decrite("Rien", "", "", ""), Genre::inconnu},
    };
    for (const auto &c : cas)
        EXPECT_EQ(c.d.genre(), c.attendu) << c.d.nom.toStdString() << " " << c.d.panose.toStdString();
}

TEST(TablePolices, PremiereDescriptionRetenueSansCasse)
{
    Polices::decrire(decrite("Velmora Essai Premiere", "roman", "", ""));
    Polices::decrire(decrite("VELMORA essai premiere", "swiss", "", ""));
    Polices::decrire(DescriptionPolice());  // no name: ignored
    EXPECT_EQ(Polices::genre(s("velmora essai PREMIERE")), Genre::serif);
    EXPECT_EQ(Polices::description(s("Velmora Essai Premiere"))->nom, s("Velmora Essai Premiere"));
    EXPECT_FALSE(Polices::description(s("Velmora Jamais Decrite")));
    EXPECT_FALSE(Polices::description(QString()));
    EXPECT_EQ(Polices::genre(s("Velmora Jamais Decrite")), Genre::inconnu);
}

// Own family, its stand-in, the table's alternative name and its stand-in, fontconfig's
// choice for the family's kind, then "Helvetica Neue" and its stand-in.
TEST(TablePolices, ChaineDeResolutionAvecLeGenre)
{
    DescriptionPolice alt = decrite("Velmora Essai Alt", "swiss", "", "");
    alt.nomAlternatif = s("Arial");
    Polices::decrire(alt);
    Polices::decrire(decrite("Velmora Essai Serif", "roman", "", ""));
    const auto choix = [](const QString &famille, Genre g) -> QString {
        if (g == Genre::serif)
            return s("Serif De Fontconfig");
        // Known to fontconfig without a table (a name no document of the process describes: the
        // font tables read before describe families for the whole process).
        if (famille == u"Velmora Essai Connue")
            return s("Serif Connue");
        return QString();
    };
    const struct {
        const char *famille;
        QStringList disponibles;
        const char *attendue;
    } cas[] = {
        {"Velmora Essai Alt", {s("Liberation Sans"), s("Helvetica Neue")}, "Liberation Sans"},  // altName's stand-in
        {"Velmora Essai Alt", {s("Arial"), s("Liberation Sans")}, "Arial"},
        {"Velmora Essai Serif", {s("Liberation Sans")}, "Serif De Fontconfig"},
        {"Velmora Essai Serif", {s("Velmora Essai Serif")}, "Velmora Essai Serif"},  // the machine has it
        {"Times New Roman", {s("Liberation Serif")}, "Liberation Serif"},  // metric-compatible stand-ins stay first
        {"Velmora Essai Connue", {s("Liberation Sans")}, "Serif Connue"},
        {"Velmora Inconnue", {s("Liberation Sans")}, "Liberation Sans"},
    };
    for (const auto &c : cas) {
        const auto dispo = [&](const QString &f) {
            for (const QString &d : c.disponibles)
                if (d.compare(f, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        EXPECT_EQ(Polices::familleResolue(FontDescriptor(s(c.famille), 12), dispo, choix), s(c.attendue)) << c.famille;
    }
}

TEST(TablePolices, UneFamilleAbsenteEstRemplaceeParUneDeSonGenre)
{
    // Families this machine lacks, known only by the document's font table: drawn with the
    // face fontconfig gives for their kind, not with the sans-serif fallback.
    const DocumentTexte d = fixtures::lire(
        s(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Velmora Livre Serif"/></w:rPr><w:t>texte</w:t></w:r></w:p>)"),
        {{s("word/fontTable.xml"),
          tablePolices(s(R"(<w:font w:name="Velmora Livre Serif"><w:panose1 w:val="02020404030301010803"/>)"
                         R"(<w:family w:val="roman"/><w:pitch w:val="variable"/></w:font>)"
                         R"(<w:font w:name="Velmora Code"><w:family w:val="modern"/><w:pitch w:val="fixed"/></w:font>)"))}});
    const FontDescriptor texte = d.corps.attribute(Attr::Font, 0).font();
    EXPECT_EQ(texte.family, s("Velmora Livre Serif"));  // kept for saving
    const QString serif = QFontInfo(Polices::resoudre(texte)).family();
    QFont generique(s("velmora-generique-serif"));
    generique.setStyleHint(QFont::Serif);
    EXPECT_EQ(serif, QFontInfo(generique).family());
    EXPECT_NE(serif, s("Liberation Sans"));
    const QFont code = Polices::resoudre(FontDescriptor(s("Velmora Code"), 10, true, false));
    QFont chasseFixe(s("velmora-generique-code"));
    chasseFixe.setStyleHint(QFont::Monospace);
    EXPECT_EQ(QFontInfo(code).family(), QFontInfo(chasseFixe).family());
    EXPECT_NE(QFontInfo(chasseFixe).family(), serif);
    EXPECT_TRUE(code.bold());
    EXPECT_DOUBLE_EQ(code.pointSizeF(), 10);
    // A family fontconfig itself knows as serif, without a table.
    EXPECT_EQ(QFontInfo(Polices::resoudre(FontDescriptor(s("Garamond"), 12))).family(), QFontInfo(generique).family());
    // Nothing known of it: the fallback, as before.
    EXPECT_EQ(QFontInfo(Polices::resoudre(FontDescriptor(s("Velmora Sans Description"), 12))).family(), s("Liberation Sans"));
}

TEST(TablePolices, EntreesLuesEcritesEtRelues)
{
    const QString entrees = s(
        R"(<w:font w:name="Garamond &amp; Co"><w:altName w:val="Garamond"/><w:panose1 w:val="02020404030301010803"/><w:charset w:val="00"/>)"
        R"(<w:family w:val="roman"/><w:notTrueType/><w:pitch w:val="variable"/>)"
        R"(<w:sig w:usb0="00000287" w:usb1="00000000" w:usb2="00000000" w:usb3="00000000" w:csb0="0000009F" w:csb1="00000000"/></w:font>)"
        // Values out of the schema are left out, the entry kept.
        R"(<w:font w:name="Bizarre"><w:panose1 w:val="0202zz"/><w:charset w:val="1234"/><w:family w:val="gothique"/>)"
        R"(<w:notTrueType w:val="0"/><w:pitch w:val="large"/><w:sig w:usb0="1" w:usb1="00000000"/>)"
        R"(<w:embedRegular r:id="rId1" w:fontKey="{00000000-0000-0000-0000-000000000000}"/></w:font>)"
        // No name, or a name made of control characters only: no entry.
        R"(<w:font><w:family w:val="roman"/></w:font><w:font w:name="&#9;"/>)");
    const DocumentTexte d = fixtures::lire(s("<w:p><w:r><w:t>x</w:t></w:r></w:p>"), {{s("word/fontTable.xml"), tablePolices(entrees)}});
    ASSERT_EQ(d.polices.size(), 2);
    const DescriptionPolice &g = d.polices[0];
    EXPECT_EQ(g.nom, s("Garamond & Co"));
    EXPECT_EQ(g.nomAlternatif, s("Garamond"));
    EXPECT_EQ(g.panose, s("02020404030301010803"));
    EXPECT_EQ(g.jeuDeCaracteres, s("00"));
    EXPECT_EQ(g.famille, s("roman"));
    EXPECT_TRUE(g.pasTrueType);
    EXPECT_EQ(g.pas, s("variable"));
    EXPECT_EQ(g.signature, (QStringList{s("00000287"), s("00000000"), s("00000000"), s("00000000"), s("0000009F"), s("00000000")}));
    DescriptionPolice bizarre;
    bizarre.nom = s("Bizarre");
    EXPECT_EQ(d.polices[1], bizarre);

    // Written back in the schema's order, with its relationship and content type, and read
    // again alike.
    Paquet p(d);
    ASSERT_TRUE(p.contient(s("word/fontTable.xml")));
    EXPECT_EQ(xmlDe(p.xml(s("word/fontTable.xml")).first_child().first_child()),
              "<w:font w:name=\"Garamond &amp; Co\"><w:altName w:val=\"Garamond\"/><w:panose1 w:val=\"02020404030301010803\"/>"
              "<w:charset w:val=\"00\"/><w:family w:val=\"roman\"/><w:notTrueType/><w:pitch w:val=\"variable\"/>"
              "<w:sig w:usb0=\"00000287\" w:usb1=\"00000000\" w:usb2=\"00000000\" w:usb3=\"00000000\" w:csb0=\"0000009F\" "
              "w:csb1=\"00000000\"/></w:font>");
    EXPECT_TRUE(p.texte(s("[Content_Types].xml"))
                    .contains(s("<Override PartName=\"/word/fontTable.xml\" "
                                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>")));
    EXPECT_TRUE(p.texte(s("word/_rels/document.xml.rels"))
                    .contains(s("Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\" Target=\"fontTable.xml\"")));
    EXPECT_EQ(LecteurDocx::lireOctets(p.octets).polices, d.polices);

    // A document without a font table gets none.
    EXPECT_FALSE(Paquet(documentAvec(AttributedString(s("x")))).contient(s("word/fontTable.xml")));
}

TEST(TablePolices, TableNommeeParLesRelationsDuDocument)
{
    // The main document's relationships say where its font table is: read there, whatever its
    // name (it was dropped at the save when not under its usual one), and written back under
    // the writer's; without such a relationship, the usual name.
    const QString entree = s(R"(<w:font w:name="Garamond"><w:family w:val="roman"/><w:pitch w:val="variable"/></w:font>)");
    const QByteArray relations = fixtures::relations({{s("rId7"), s("polices/table.xml")}});
    const QByteArray nommee = QString::fromUtf8(relations)
                                  .replace(s(R"(Type="t")"), s(R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable")"))
                                  .toUtf8();
    struct Cas {
        const char *nom;
        fixtures::Parties parties;
        int entrees;
    };
    const Cas cas[] = {
        {"named by the relationships", {{s("word/_rels/document.xml.rels"), nommee}, {s("word/polices/table.xml"), tablePolices(entree)}}, 1},
        {"the usual name", {{s("word/fontTable.xml"), tablePolices(entree)}}, 1},
        {"elsewhere, named by nothing", {{s("word/polices/table.xml"), tablePolices(entree)}}, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte d = fixtures::lire(s("<w:p><w:r><w:t>x</w:t></w:r></w:p>"), c.parties);
        ASSERT_EQ(d.polices.size(), c.entrees);
        Paquet p(d);
        EXPECT_EQ(p.contient(s("word/fontTable.xml")), c.entrees > 0);
        if (c.entrees > 0) {
            EXPECT_EQ(attr(un(p.xml(s("word/fontTable.xml")), "//w:font"), "w:name"), "Garamond");
            EXPECT_EQ(LecteurDocx::lireOctets(p.octets).polices, d.polices);
        }
    }
}

TEST(TablePolices, TableHostileBornee)
{
    // Thousands of entries and an over-long name: the first thousand entries are read, the
    // long name is not taken.
    QString entrees = s("<w:font w:name=\"%1\"/>").arg(QString(300, QLatin1Char('n')));
    for (int i = 0; i < 5000; ++i)
        entrees += s("<w:font w:name=\"F%1\"/>").arg(i);
    const DocumentTexte d = fixtures::lire(s("<w:p/>"), {{s("word/fontTable.xml"), tablePolices(entrees)}});
    EXPECT_EQ(d.polices.size(), 999);
    EXPECT_EQ(d.polices.first().nom, s("F0"));
    // A font table that does not parse is no table.
    const DocumentTexte casse = fixtures::lire(s("<w:p/>"), {{s("word/fontTable.xml"), QByteArray("<w:fonts")}});
    EXPECT_TRUE(casse.polices.isEmpty());
}
