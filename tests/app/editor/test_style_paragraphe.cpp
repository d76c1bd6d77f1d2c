// Built-in paragraph styles and the resolution of a document's style ids.
#include "app/editor/StyleParagraphe.h"

#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

struct Valeurs {
    StyleParagraphe style;
    const char *id;
    const char *nom;
    double taille;
    bool gras, italique;
    QColor couleur;
    double interligne, avant, apres, gauche, premiere, fin;
};

const std::vector<Valeurs> &table()
{
    static const std::vector<Valeurs> t = {
        {StyleParagraphe::corps, "Normal", "Corps de texte", 12, false, false, rgb(0.11, 0.11, 0.11), 1.15, 0, 8, 0, 0, 0},
        {StyleParagraphe::titre, "Title", "Titre", 28, false, false, rgb(0.12, 0.2, 0.29), 1.0, 0, 12, 0, 0, 0},
        {StyleParagraphe::sousTitre, "Subtitle", "Sous-titre", 15, false, false, rgb(0.4, 0.4, 0.43), 1.15, 0, 16, 0, 0, 0},
        {StyleParagraphe::titre1, "Heading1", "Titre 1", 18, false, false, rgb(0.12, 0.2, 0.29), 1.15, 18, 6, 0, 0, 0},
        {StyleParagraphe::titre2, "Heading2", "Titre 2", 14, false, false, rgb(0.12, 0.2, 0.29), 1.15, 14, 4, 0, 0, 0},
        {StyleParagraphe::titre3, "Heading3", "Titre 3", 12, true, false, rgb(0.12, 0.2, 0.29), 1.15, 10, 4, 0, 0, 0},
        {StyleParagraphe::citation, "Quote", "Citation", 12, false, true, rgb(0.4, 0.4, 0.43), 1.15, 0, 8, 24, 24, -24},
    };
    return t;
}

StyleDocument style(const QString &id, const QString &nom = QString(), std::optional<QString> parent = std::nullopt)
{
    return StyleDocument(id, nom, std::move(parent));
}

} // namespace

TEST(StyleParagraphe, EachStyleHasTheValuesOfTheTable)
{
    ASSERT_EQ(StyleParagraphe::allCases().size(), qsizetype(table().size()));
    for (size_t i = 0; i < table().size(); ++i) {
        const Valeurs &v = table()[i];
        SCOPED_TRACE(v.id);
        const StyleParagraphe s = v.style;
        EXPECT_EQ(StyleParagraphe::allCases()[qsizetype(i)], s);  // declaration order
        EXPECT_EQ(s.rawValue(), QLatin1String(v.id));
        EXPECT_EQ(s.nom(), QString::fromUtf8(v.nom));
        EXPECT_EQ(s.couleur(), v.couleur);

        const Attributes a = s.attributs();
        EXPECT_EQ(a.size(), 4);
        EXPECT_EQ(a.value(Attr::Font).font(), Polices::police(QStringLiteral("Calibri"), v.taille, v.gras, v.italique));
        EXPECT_EQ(a.value(Attr::Font).font().family, QStringLiteral("Carlito"));  // through the font lookup
        EXPECT_EQ(a.value(Attr::Font).font().pointSize, v.taille);
        EXPECT_EQ(a.value(Attr::Font).font().bold, v.gras);
        EXPECT_EQ(a.value(Attr::Font).font().italic, v.italique);
        EXPECT_EQ(a.value(Attr::ForegroundColor).toColor(), v.couleur);
        EXPECT_EQ(a.value(AttributsVL::styleParagraphe()).toString(), QLatin1String(v.id));

        const ParagraphStyle p = a.value(Attr::ParagraphStyle).paragraphStyle();
        EXPECT_EQ(p, s.paragraphe());
        EXPECT_EQ(p.alignment, TextAlignment::Natural);
        EXPECT_DOUBLE_EQ(p.lineHeightMultiple, v.interligne);
        EXPECT_DOUBLE_EQ(p.paragraphSpacingBefore, v.avant);
        EXPECT_DOUBLE_EQ(p.paragraphSpacing, v.apres);
        EXPECT_DOUBLE_EQ(p.headIndent, v.gauche);
        EXPECT_DOUBLE_EQ(p.firstLineHeadIndent, v.premiere);
        EXPECT_DOUBLE_EQ(p.tailIndent, v.fin);
        EXPECT_DOUBLE_EQ(p.defaultTabInterval, 35.4);
        EXPECT_TRUE(p.tabStops.isEmpty());
        EXPECT_TRUE(p.textLists.isEmpty());
        EXPECT_TRUE(p.textBlocks.isEmpty());

        // Two calls give equal, separate values.
        Attributes b = s.attributs();
        EXPECT_EQ(a, b);
        ParagraphStyle change = s.paragraphe();
        change.paragraphSpacing += 100;
        EXPECT_EQ(s.paragraphe(), p);
        b.insert(Attr::ForegroundColor, QColor(Qt::red));
        EXPECT_EQ(s.attributs(), a);

        const StyleDocument d = s.definition();
        EXPECT_EQ(d.id, QLatin1String(v.id));
        EXPECT_EQ(d.nom, QString::fromUtf8(v.nom));
        EXPECT_FALSE(d.parent.has_value());
        EXPECT_EQ(d.police, std::optional<QString>(QStringLiteral("Calibri")));
        EXPECT_EQ(d.taille, std::optional<double>(v.taille));
        EXPECT_EQ(d.gras, std::optional<bool>(v.gras));
        EXPECT_EQ(d.italique, std::optional<bool>(v.italique));
        EXPECT_EQ(d.couleur, std::optional<QColor>(v.couleur));
        EXPECT_EQ(d.alignement, std::optional<TextAlignment>(TextAlignment::Left));
        EXPECT_EQ(d.avant, std::optional<double>(v.avant));
        EXPECT_EQ(d.apres, std::optional<double>(v.apres));
        EXPECT_EQ(d.interligne, std::optional<double>(v.interligne));
        EXPECT_EQ(d.retraitGauche, std::optional<double>(v.gauche));
        EXPECT_EQ(d.premiereLigne, std::optional<double>(v.premiere - v.gauche));
    }
    EXPECT_EQ(StyleParagraphe(StyleParagraphe::citation).definition().premiereLigne, std::optional<double>(0));
}

TEST(StyleParagraphe, SharedColoursAndKeys)
{
    EXPECT_EQ(encreParDefaut(), rgb(0.11, 0.11, 0.11));
    EXPECT_EQ(encreTitres(), rgb(0.12, 0.2, 0.29));
    EXPECT_EQ(encreGrise(), rgb(0.4, 0.4, 0.43));
    EXPECT_EQ(&encreTitres(), &encreTitres());  // made once
    EXPECT_EQ(encreGrise().spec(), QColor::Rgb);
    EXPECT_EQ(encreGrise().alphaF(), 1.0f);
    EXPECT_EQ(AttributsEditeur::tableDesMatieres(), QStringLiteral("vl.tableDesMatieres"));
    EXPECT_DOUBLE_EQ(intervalleTabulations(), 35.4);
}

TEST(StyleParagraphe, RawValuesAreExact)
{
    const std::pair<const char *, std::optional<StyleParagraphe>> cas[] = {
        {"Normal", StyleParagraphe::corps},   {"Title", StyleParagraphe::titre},
        {"Subtitle", StyleParagraphe::sousTitre}, {"Heading1", StyleParagraphe::titre1},
        {"Heading2", StyleParagraphe::titre2}, {"Heading3", StyleParagraphe::titre3},
        {"Quote", StyleParagraphe::citation}, {"quote", std::nullopt},
        {"heading1", std::nullopt},           {"Heading4", std::nullopt},
        {"", std::nullopt},                   {"Perso1", std::nullopt},
        {"Normal ", std::nullopt},
    };
    for (const auto &[texte, attendu] : cas) {
        SCOPED_TRACE(texte);
        EXPECT_EQ(StyleParagraphe::fromRawValue(QString::fromLatin1(texte)), attendu);
    }
    QSet<StyleParagraphe> ensemble;
    for (StyleParagraphe s : StyleParagraphe::allCases()) {
        EXPECT_EQ(qHash(s), qHash(s.rawValue()));
        ensemble.insert(s);
        ensemble.insert(s);
    }
    EXPECT_EQ(ensemble.size(), 7);
}

TEST(ResolutionStyle, DocumentDefinitionsOverBuiltInsAndParents)
{
    StyleDocument heading1 = style(QStringLiteral("Heading1"));
    heading1.taille = 20;
    StyleDocument heading2 = style(QStringLiteral("Heading2"), QStringLiteral("Mon titre 2"));
    heading2.italique = true;
    heading2.retraitDroit = 12;
    StyleDocument perso = style(QStringLiteral("Perso1"), QStringLiteral("Perso"), QStringLiteral("Heading2"));
    perso.couleur = QColor(Qt::red);
    StyleDocument normalAvecParent = style(QStringLiteral("Normal"), QString(), QStringLiteral("Title"));
    normalAvecParent.apres = 3;
    StyleDocument doublon = style(QStringLiteral("Perso1"), QStringLiteral("Second"));
    doublon.taille = 99;
    StyleDocument soi = style(QStringLiteral("Soi"), QStringLiteral("Soi-même"), QStringLiteral("Soi"));
    soi.gras = true;
    StyleDocument orphelin = style(QStringLiteral("Orphelin"), QString(), QStringLiteral("Absent"));
    orphelin.taille = 9;
    const QList<StyleDocument> styles{heading1, heading2, perso, normalAvecParent, doublon, soi, orphelin};

    const StyleDocument corps = StyleParagraphe(StyleParagraphe::corps).definition();

    // "Heading1" with only a size and no name: the built-in values at that size; a definition
    // that names no next style keeps its own.
    StyleDocument attendu = StyleParagraphe(StyleParagraphe::titre1).definition();
    attendu.taille = 20;
    attendu.suivant.reset();
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Heading1")), attendu);
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Heading1")).couleur, std::optional<QColor>(rgb(0.12, 0.2, 0.29)));

    // Perso1 on Heading2 in red: Heading2 as the document has it (right indent included), then
    // red; no parent; the first definition of Perso1 counts.
    attendu = StyleParagraphe(StyleParagraphe::titre2).definition();
    attendu.id = QStringLiteral("Perso1");
    attendu.nom = QStringLiteral("Perso");
    attendu.italique = true;
    attendu.retraitDroit = 12;
    attendu.couleur = QColor(Qt::red);
    attendu.suivant.reset();
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Perso1")), attendu);

    // A built-in id follows the parent its document definition names too (the document's
    // chain first, then the built-in style it ends on), under its own French name.
    attendu = StyleParagraphe(StyleParagraphe::titre).definition();
    attendu.id = QStringLiteral("Normal");
    attendu.nom = QStringLiteral("Corps de texte");
    attendu.apres = 3;
    attendu.suivant.reset();
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Normal")), attendu);

    // Neither built in nor defined: body text under that id.
    attendu = corps;
    attendu.id = QStringLiteral("Inconnu");
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Inconnu")), attendu);
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Inconnu")).nom, QStringLiteral("Corps de texte"));
    EXPECT_EQ(resoudreStyle(QList<StyleDocument>{}, QStringLiteral("heading1")).nom, QStringLiteral("Corps de texte"));

    // Its own parent: on body text.
    attendu = corps;
    attendu.id = QStringLiteral("Soi");
    attendu.nom = QStringLiteral("Soi-même");
    attendu.gras = true;
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Soi")), attendu);

    // A parent nobody defines: body text under the parent's id, then the definition.
    attendu = corps;
    attendu.id = QStringLiteral("Orphelin");
    attendu.taille = 9;
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Orphelin")), attendu);

    // An undefined built-in id is the built-in definition.
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("Quote")), StyleParagraphe(StyleParagraphe::citation).definition());
}

TEST(ResolutionStyle, ALoopOfParentsEnds)
{
    // A on B, B on C, C on A; D on itself through E.
    StyleDocument a = style(QStringLiteral("A"), QStringLiteral("Style A"), QStringLiteral("B"));
    a.taille = 10;
    StyleDocument b = style(QStringLiteral("B"), QStringLiteral("Style B"), QStringLiteral("C"));
    b.gras = true;
    b.taille = 11;
    StyleDocument c = style(QStringLiteral("C"), QStringLiteral("Style C"), QStringLiteral("A"));
    c.italique = true;
    c.taille = 12.5;
    c.apres = 2;
    StyleDocument d = style(QStringLiteral("D"), QString(), QStringLiteral("E"));
    StyleDocument e = style(QStringLiteral("E"), QString(), QStringLiteral("D"));
    const QList<StyleDocument> styles{a, b, c, d, e};

    // From A the chain is cut at C, the style whose parent is already on it: C on body text,
    // then B, then A.
    StyleDocument attendu = StyleParagraphe(StyleParagraphe::corps).definition();
    attendu.id = QStringLiteral("A");
    attendu.nom = QStringLiteral("Style A");
    attendu.taille = 10;
    attendu.gras = true;
    attendu.italique = true;
    attendu.apres = 2;
    EXPECT_EQ(resoudreStyle(styles, QStringLiteral("A")), attendu);

    const StyleDocument depuisC = resoudreStyle(styles, QStringLiteral("C"));
    EXPECT_EQ(depuisC.taille, std::optional<double>(12.5));
    EXPECT_EQ(depuisC.gras, std::optional<bool>(true));
    EXPECT_FALSE(depuisC.parent.has_value());

    const StyleDocument depuisD = resoudreStyle(styles, QStringLiteral("D"));
    EXPECT_EQ(depuisD.nom, QStringLiteral("Corps de texte"));
    EXPECT_EQ(depuisD.taille, std::optional<double>(12));
}

TEST(ResolutionStyle, AVeryLongChainOfParentsResolvesFromItsNearestParents)
{
    // As a damaged or hostile file can hold: 200 000 styles, each on the next, the last on
    // "Heading3" (bold); a resolution that recursed once per step would exhaust the stack, and
    // one that climbed the whole chain for each style would take minutes for them all. A chain
    // holds the style and its nearest parents, IndexStyles::ChaineMax styles in all, as the
    // reader and the writer take it.
    constexpr int n = 200000;
    const int max = IndexStyles::ChaineMax;
    QList<StyleDocument> styles;
    styles.reserve(n);
    for (int i = 0; i < n; ++i) {
        StyleDocument s = style(QStringLiteral("S%1").arg(i), QString(),
                                i + 1 < n ? QStringLiteral("S%1").arg(i + 1) : QStringLiteral("Heading3"));
        if (i == n / 2)
            s.taille = 30;
        if (i == max - 1)
            s.italique = true;
        styles.append(s);
    }
    const StyleDocument r = resoudreStyle(styles, QStringLiteral("S0"));
    EXPECT_EQ(r.id, QStringLiteral("S0"));
    EXPECT_EQ(r.nom, QStringLiteral("Corps de texte")) << "Heading3 is past the chain";
    EXPECT_EQ(r.italique, std::optional<bool>(true)) << "the farthest parent the chain holds";
    EXPECT_EQ(r.taille, StyleParagraphe(StyleParagraphe::corps).definition().taille);
    EXPECT_FALSE(r.parent.has_value());
    const StyleDocument presDeLaFin = resoudreStyle(styles, QStringLiteral("S%1").arg(n - max + 1));
    EXPECT_EQ(presDeLaFin.nom, QStringLiteral("Titre 3"));
    EXPECT_EQ(presDeLaFin.gras, std::optional<bool>(true));

    // Through one index, every style of the chain resolves in time.
    const IndexStyles index(styles);
    for (int i = 0; i < n; i += 1000)
        EXPECT_EQ(resoudreStyle(index, QStringLiteral("S%1").arg(i)).taille == std::optional<double>(30),
                  i <= n / 2 && i > n / 2 - max)
            << i;
    EXPECT_LE(index.pas(), qint64(n / 1000) * max);

    // The same chain closed into a loop.
    styles.last().parent = QStringLiteral("S0");
    const StyleDocument boucle = resoudreStyle(styles, QStringLiteral("S%1").arg(n / 2 - 10));
    EXPECT_EQ(boucle.nom, QStringLiteral("Corps de texte"));
    EXPECT_EQ(boucle.taille, std::optional<double>(30));
}

TEST(ResolutionStyle, AFilesOwnChainGivesItsLookAndWhatItLeavesIsTheFilesDefaults)
{
    // As a reader gives them: body text at the root (with the file's defaults), a heading on
    // it, a second heading on the first with only its colour, a next style named.
    StyleDocument normal = style(QStringLiteral("Normal"), QStringLiteral("Normal"));
    normal.police = QStringLiteral("Times New Roman");
    normal.taille = 12;
    normal.apres = 8;
    StyleDocument h1 = style(QStringLiteral("Heading1"), QStringLiteral("heading 1"), QStringLiteral("Normal"));
    h1.taille = 16;
    h1.gras = true;
    h1.suivant = QStringLiteral("Normal");
    StyleDocument h2 = style(QStringLiteral("Heading2"), QStringLiteral("heading 2"), QStringLiteral("Heading1"));
    h2.couleur = QColor(0x1F, 0x38, 0x64);
    const QList<StyleDocument> styles{normal, h1, h2};

    const StyleDocument r1 = resoudreStyle(styles, QStringLiteral("Heading1"));
    EXPECT_EQ(r1.nom, QStringLiteral("Titre 1"));
    EXPECT_EQ(r1.police, QStringLiteral("Times New Roman"));
    EXPECT_EQ(r1.taille, 16);
    EXPECT_EQ(r1.gras, true);
    EXPECT_EQ(r1.couleur, QColor(Qt::black)) << "no colour in the file: the file's black, not the editor's heading ink";
    EXPECT_EQ(r1.avant, 0);
    EXPECT_EQ(r1.apres, 8);
    EXPECT_EQ(r1.interligne, 1);
    EXPECT_EQ(r1.suivant, QStringLiteral("Normal"));

    const StyleDocument r2 = resoudreStyle(styles, QStringLiteral("Heading2"));
    EXPECT_EQ(r2.police, QStringLiteral("Times New Roman"));
    EXPECT_EQ(r2.taille, 16);
    EXPECT_EQ(r2.gras, true);
    EXPECT_EQ(r2.couleur, QColor(0x1F, 0x38, 0x64));
    EXPECT_FALSE(r2.suivant.has_value()) << "a next style is a style's own, never inherited";
    EXPECT_FALSE(r2.parent.has_value());

    // What the file's definitions themselves set.
    const std::optional<StyleDocument> d2 = definitionDuDocument(styles, QStringLiteral("Heading2"));
    ASSERT_TRUE(d2.has_value());
    EXPECT_EQ(d2->police, QStringLiteral("Times New Roman"));
    EXPECT_EQ(d2->taille, 16);
    EXPECT_EQ(d2->couleur, QColor(0x1F, 0x38, 0x64));
    EXPECT_FALSE(d2->interligne.has_value());
    EXPECT_FALSE(d2->avant.has_value());
    EXPECT_FALSE(definitionDuDocument(styles, QStringLiteral("Quote")).has_value());

    // Without the file's body text, an undefined built-in parent gives the rest as before.
    const StyleDocument seul = resoudreStyle({h1}, QStringLiteral("Heading1"));
    EXPECT_EQ(seul.police, QStringLiteral("Calibri"));
    EXPECT_EQ(seul.couleur, StyleParagraphe(StyleParagraphe::corps).couleur());
}
