// The .docx reader's numbering: labels of list paragraphs (decimal, letters, Roman
// numerals, bullets from symbol fonts), counters per list instance and level, start
// overrides, restarts of deeper levels, marker formats and hostile numbers.
#include "FixturesDocx.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/polices/Symboles.h"
#include "Word/zip/Zip.h"

#include <gtest/gtest.h>

using fixtures::document;
using fixtures::paquet;
using fixtures::partie;

namespace {

using fixtures::Parties;

// One level: <w:lvl> with start, format, pattern and optional run properties.
QString niveau(int ilvl, const QString &format, const QString &motif, int debut = 1, const QString &rPr = {})
{
    return QStringLiteral(R"(<w:lvl w:ilvl="%1"><w:start w:val="%2"/><w:numFmt w:val="%3"/><w:lvlText w:val="%4"/>)"
                          R"(<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr>%5</w:lvl>)")
        .arg(ilvl)
        .arg(debut)
        .arg(format, motif.toHtmlEscaped(), rPr);
}

QString abstrait(const QString &id, const QString &niveaux)
{
    return QStringLiteral(R"(<w:abstractNum w:abstractNumId="%1">%2</w:abstractNum>)").arg(id, niveaux);
}

QString num(int id, const QString &abs, const QString &overrides = {})
{
    return QStringLiteral(R"(<w:num w:numId="%1"><w:abstractNumId w:val="%2"/>%3</w:num>)").arg(id).arg(abs, overrides);
}

QString para(int numId, int ilvl, const QString &texte = QStringLiteral("x"))
{
    return QStringLiteral(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="%1"/><w:numId w:val="%2"/></w:numPr></w:pPr>)"
                          R"(<w:r><w:t>%3</w:t></w:r></w:p>)")
        .arg(ilvl)
        .arg(numId)
        .arg(texte);
}

DocumentTexte lire(const QString &numerotation, const QString &corps)
{
    return LecteurDocx::lireOctets(paquet({{QStringLiteral("word/document.xml"), document(corps)},
                                           {QStringLiteral("word/numbering.xml"), partie("numbering", numerotation)}}));
}

// The labels of the paragraphs: the text between the first two tabs of each paragraph
// that starts with a list marker, "-" for the others.
QStringList libelles(const AttributedString &t)
{
    QStringList r;
    const QStringList paras = t.string().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int debut = 0;
    for (const QString &p : paras) {
        if (p.startsWith(QLatin1Char('\t')) && t.attribute(AttributsVL::marqueListe(), debut).isValid())
            r << p.section(QLatin1Char('\t'), 1, 1);
        else
            r << QStringLiteral("-");
        debut += int(p.size()) + 1;
    }
    return r;
}

} // namespace

TEST(LecteurListes, NumberFormats)
{
    struct Cas {
        int n;
        const char *format;
        const char *attendu;
    };
    const Cas cas[] = {
        {3, "decimal", "3"},         {7, "decimalZero", "07"},      {123, "decimalZero", "123"},
        {1994, "upperRoman", "MCMXCIV"}, {4, "lowerRoman", "iv"},   {3999, "upperRoman", "MMMCMXCIX"},
        {1, "lowerLetter", "a"},     {26, "lowerLetter", "z"},      {28, "lowerLetter", "b"},
        {27, "upperLetter", "A"},    {0, "lowerLetter", "0"},       {-3, "upperLetter", "-3"},
        {5, "ordinal", "5"},         {5, "chineseCounting", "5"},   {0, "upperRoman", ""},
        // Above the bound, letters and Roman numerals are written in digits.
        {4000, "upperRoman", "4000"}, {2000000000, "lowerRoman", "2000000000"},
        {4000, "lowerLetter", "4000"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(LecteurDocx::libelleNombre(c.n, QString::fromLatin1(c.format)), QString::fromUtf8(c.attendu))
            << c.n << " " << c.format;
    EXPECT_EQ(LecteurDocx::romain(4), QStringLiteral("IV"));
    EXPECT_EQ(LecteurDocx::romain(2000000000), QStringLiteral("2000000000"));

    EXPECT_EQ(LecteurDocx::formatMarqueur(QStringLiteral("lowerLetter")), QStringLiteral("{lower-alpha}."));
    EXPECT_EQ(LecteurDocx::formatMarqueur(QStringLiteral("upperLetter")), QStringLiteral("{upper-alpha}."));
    EXPECT_EQ(LecteurDocx::formatMarqueur(QStringLiteral("lowerRoman")), QStringLiteral("{lower-roman}."));
    EXPECT_EQ(LecteurDocx::formatMarqueur(QStringLiteral("upperRoman")), QStringLiteral("{upper-roman}."));
    EXPECT_EQ(LecteurDocx::formatMarqueur(QStringLiteral("decimalZero")), QStringLiteral("{decimal}."));
}

TEST(LecteurListes, DecimalListCountsAndCarriesItsList)
{
    const DocumentTexte d = lire(abstrait("0", niveau(0, "decimal", "%1.")) + num(1, "0"),
                                 para(1, 0, "un") + para(1, 0, "deux") + para(1, 0, "trois"));
    EXPECT_EQ(d.corps.string(), QStringLiteral("\t1.\tun\n\t2.\tdeux\n\t3.\ttrois\n"));
    // Marker and its tabs carry vl.marqueListe; the content does not.
    EXPECT_TRUE(d.corps.attribute(AttributsVL::marqueListe(), 0).toBool());
    EXPECT_TRUE(d.corps.attribute(AttributsVL::marqueListe(), 3).toBool());
    EXPECT_FALSE(d.corps.attribute(AttributsVL::marqueListe(), 4).isValid());
    const ParagraphStyle s0 = d.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    const ParagraphStyle s1 = d.corps.attribute(Attr::ParagraphStyle, 8).paragraphStyle();
    ASSERT_EQ(s0.textLists.size(), 1);
    EXPECT_EQ(s0.textLists.first(), s1.textLists.first()); // one list object per instance and level
    EXPECT_EQ(s0.textLists.first()->markerFormat(), QStringLiteral("{decimal}."));
    EXPECT_EQ(s0.textLists.first()->startingItemNumber(), 1);
}

TEST(LecteurListes, LevelsRestartDeeperCounters)
{
    const QString n = abstrait("0", niveau(0, "decimal", "%1.") + niveau(1, "lowerLetter", "%1.%2.")
                                        + niveau(2, "lowerRoman", "(%3)", 3));
    const DocumentTexte d = lire(n + num(1, "0"), para(1, 0) + para(1, 1) + para(1, 1) + para(1, 0) + para(1, 1)
                                                      + para(1, 2) + para(1, 0) + para(1, 2));
    EXPECT_EQ(libelles(d.corps), (QStringList{"1.", "1.a.", "1.b.", "2.", "2.a.", "(iii)", "3.", "(iii)"}));
}

TEST(LecteurListes, MissingLevelValuesUseStartsOfTheDefinition)
{
    // %2 at level 0 before level 1 has a counter: the start of level 1 (4, upper letters).
    // A level not defined at all counts as 1 in decimal.
    const QString n = abstrait("0", niveau(0, "decimal", "%1-%2-%5") + niveau(1, "upperLetter", "%2", 4));
    const DocumentTexte d = lire(n + num(1, "0"), para(1, 0));
    EXPECT_EQ(libelles(d.corps), QStringList{"1-D-1"});
}

TEST(LecteurListes, AStartOverrideStartsItsAbstractListsCountAgain)
{
    // The w:num with the override starts at 5; the other w:num of the same definition
    // counts on from it, and so on, as the file's other readers number them.
    const QString n = abstrait("0", niveau(0, "decimal", "%1."))
                      + num(1, "0", R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride>)")
                      + num(2, "0");
    const DocumentTexte d = lire(n, para(1, 0) + para(2, 0) + para(1, 0) + para(2, 0));
    EXPECT_EQ(libelles(d.corps), (QStringList{"5.", "6.", "7.", "8."}));
    const ParagraphStyle s = d.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    ASSERT_EQ(s.textLists.size(), 1);
    EXPECT_EQ(s.textLists.first()->startingItemNumber(), 5);
}

TEST(LecteurListes, Bullets)
{
    const QString symbol = QStringLiteral(R"(<w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol"/></w:rPr>)");
    const QString wingdings = QStringLiteral(R"(<w:rPr><w:rFonts w:ascii="Wingdings" w:hAnsi="Wingdings"/></w:rPr>)");
    const QString courier = QStringLiteral(R"(<w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/></w:rPr>)");
    const QString n = abstrait("0", niveau(0, "bullet", QString(QChar(0xF0B7)), 1, symbol)) + num(1, "0")
                      + abstrait("1", niveau(0, "bullet", "o", 1, courier)) + num(2, "1")
                      + abstrait("2", niveau(0, "bullet", QString(QChar(0xF0A7)))) + num(3, "2")
                      + abstrait("3", niveau(0, "bullet", "")) + num(4, "3")
                      + abstrait("4", niveau(0, "bullet", QString(QChar(0xF0FC)), 1, wingdings)) + num(5, "4")
                      + abstrait("5", niveau(0, "bullet", "-")) + num(6, "5")
                      + abstrait("6", niveau(0, "none", "")) + num(7, "6")
                      + abstrait("7", niveau(0, "none", "§")) + num(8, "7");
    const DocumentTexte d = lire(n, para(1, 0) + para(2, 0) + para(3, 0) + para(4, 0) + para(5, 0) + para(6, 0)
                                        + para(7, 0) + para(8, 0));
    // Symbol F0B7 is the bullet; Wingdings F0FC is the check mark.
    EXPECT_EQ(libelles(d.corps), (QStringList{"\u2022", "\u25E6", "\u2022", "\u2022", "\u2713", "-", "-", "§"}));
    const ParagraphStyle s = d.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    ASSERT_EQ(s.textLists.size(), 1);
    EXPECT_EQ(s.textLists.first()->markerFormat(), TextList::MarkerDisc);
    // The label is not drawn in the symbol font.
    EXPECT_NE(d.corps.attribute(Attr::Font, 1).font().family, QStringLiteral("Symbol"));
}

TEST(LecteurListes, SymbolFontBulletsAreDrawnAtTheirSizeAndWrittenBackAsTheyCame)
{
    const auto rPr = [](const char *police, const char *taille) {
        return QStringLiteral(R"(<w:rPr><w:rFonts w:ascii="%1" w:hAnsi="%1" w:hint="default"/>%2</w:rPr>)")
            .arg(QString::fromLatin1(police), QString::fromLatin1(taille));
    };
    // Wingdings F070 and F0A8 draw the same character: each comes back as its own code.
    const struct {
        const char *police;
        char16_t code;
        const char *taille;
        const char16_t *libelle;
        double points;
    } cas[] = {
        {"Symbol", 0xF0B7, R"(<w:sz w:val="28"/>)", u"\u2022", 14},
        {"Wingdings", 0xF0A7, "", u"\u25AA", 10},  // the format's default size
        {"Wingdings", 0xF0A8, "", u"\u25FB", 10},
        {"Wingdings", 0xF070, "", u"\u25FB", 10},
    };
    QString n, corps;
    int i = 0;
    for (const auto &c : cas) {
        const QString id = QString::number(i);
        n += abstrait(id, niveau(0, QStringLiteral("bullet"), QString(QChar(c.code)), 1, rPr(c.police, c.taille))) + num(i + 1, id);
        corps += para(i + 1, 0) + QStringLiteral("<w:p/>");
        ++i;
    }
    const DocumentTexte d = lire(n, corps);
    const auto verifier = [&](const DocumentTexte &doc, const char *etape) {
        int debut = 0;
        for (const auto &c : cas) {
            SCOPED_TRACE(std::string(etape) + " " + c.police + " " + std::to_string(int(c.code)));
            debut = int(doc.corps.string().indexOf(QLatin1Char('\t'), debut));
            ASSERT_GE(debut, 0);
            EXPECT_EQ(doc.corps.string().mid(debut + 1, 1), QString::fromUtf16(c.libelle));
            const Attributes a = doc.corps.attributes(debut + 1);
            // In the font standing in for symbol fonts, at the level's size: not the text's small dot.
            EXPECT_EQ(a.value(Attr::Font).font().family, Symboles::famillesDeSecours().first());
            EXPECT_EQ(a.value(Attr::Font).font().pointSize, c.points);
            EXPECT_EQ(a.value(AttributsVL::puceSymbole()).toString(),
                      QString::fromLatin1(c.police) + QLatin1Char(':') + QString(QChar(c.code)));
            EXPECT_TRUE(a.value(AttributsVL::marqueListe()).toBool());
            debut += 3;
        }
    };
    verifier(d, "lu");
    const QByteArray ecrit = EcrivainDocx::ecrire(d);
    const QString numerotation = QString::fromUtf8(Zip::depuisOctets(ecrit).lire(QStringLiteral("word/numbering.xml")).value_or(QByteArray()));
    for (const auto &c : cas)
        EXPECT_TRUE(numerotation.contains(QStringLiteral(R"(<w:lvlText w:val="%1"/>)").arg(QChar(c.code))))
            << numerotation.toStdString();
    EXPECT_EQ(numerotation.count(QStringLiteral(R"(w:ascii="Symbol")")), 1) << numerotation.toStdString();
    EXPECT_EQ(numerotation.count(QStringLiteral(R"(w:ascii="Wingdings")")), 3) << numerotation.toStdString();
    EXPECT_FALSE(numerotation.contains(Symboles::famillesDeSecours().first()));
    verifier(LecteurDocx::lireOctets(ecrit), "relu");

    // A label changed since (another bullet with the same attributes) is not written as the
    // code it came with.
    MutableAttributedString change(d.corps);
    const int t = int(change.string().indexOf(QLatin1Char('\t')));
    change.replaceCharacters(Range(t + 1, 1), QStringLiteral("\u2013"));
    DocumentTexte autre = d;
    autre.corps = change.copy();
    const QString apres = QString::fromUtf8(
        Zip::depuisOctets(EcrivainDocx::ecrire(autre)).lire(QStringLiteral("word/numbering.xml")).value_or(QByteArray()));
    EXPECT_EQ(apres.count(QStringLiteral(R"(w:ascii="Symbol")")), 0) << apres.toStdString();
    EXPECT_FALSE(apres.contains(QChar(0xF0B7))) << apres.toStdString();
    EXPECT_TRUE(apres.contains(QStringLiteral("\u2013"))) << apres.toStdString();
}

TEST(LecteurListes, UndefinedListsAndBrokenDefinitionsGiveNoLabel)
{
    const QString n = abstrait("0", niveau(0, "decimal", "%1.")) + num(1, "0") + num(2, "9")
                      + QStringLiteral(R"(<w:num w:numId="x"><w:abstractNumId w:val="0"/></w:num>)")
                      + QStringLiteral(R"(<w:num w:numId="4"/>)")
                      + QStringLiteral(R"(<w:abstractNum><w:lvl w:ilvl="0"/></w:abstractNum>)")
                      + abstrait("5", QStringLiteral(R"(<w:lvl w:ilvl="zéro"><w:numFmt w:val="decimal"/></w:lvl>)"
                                                     R"x(<w:lvl w:ilvl="1"><w:start w:val="abc"/><w:lvlText w:val="%2)"/></w:lvl>)x"))
                      + num(5, "5");
    const DocumentTexte d = lire(n, para(3, 0) + para(2, 0) + para(4, 0) + para(0, 0) + para(5, 0) + para(5, 1));
    EXPECT_EQ(libelles(d.corps), (QStringList{"-", "-", "-", "-", "-", "1)"}));
    EXPECT_EQ(d.corps.string().count(QLatin1Char('\t')), 2);
    // Without a numbering part nothing is labelled and nothing fails.
    const DocumentTexte sans = LecteurDocx::lireOctets(paquet({{QStringLiteral("word/document.xml"), document(para(1, 0))}}));
    EXPECT_EQ(sans.corps.string(), QStringLiteral("x\n"));
}

TEST(LecteurListes, HostileNumbersStaySmall)
{
    const QString n = abstrait("0", niveau(0, "upperRoman", "%1%1%1", 2000000000) + niveau(1, "lowerLetter", "%2", -7))
                      + num(1, "0")
                      + abstrait("1", niveau(0, "decimal", QString(5000, QLatin1Char('%')) + "1")) + num(2, "1")
                      + abstrait("2", niveau(0, "decimal", "%1", 2147483647)) + num(3, "2");
    const DocumentTexte d = lire(n, para(1, 0) + para(1, 1) + para(2, 0) + para(3, 0) + para(3, 0));
    const QStringList l = libelles(d.corps);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[0], QStringLiteral("200000000020000000002000000000"));
    EXPECT_EQ(l[1], QStringLiteral("-7"));
    EXPECT_LE(l[2].size(), 512);
    // The counter stops at the largest integer instead of wrapping.
    EXPECT_EQ(l[3], QStringLiteral("2147483647"));
    EXPECT_EQ(l[4], QStringLiteral("2147483647"));
}

TEST(LecteurListes, LevelsNumberedNoneGiveEmptyPlaceholders)
{
    struct Cas {
        const char *nom;
        QString numerotation;
        QString corps;
        QStringList attendu;
    };
    const QString decimal0 = niveau(0, "decimal", "%1.");
    const Cas cas[] = {
        // The level's own placeholder gives nothing, the text around it stays.
        {"own placeholder", abstrait("0", niveau(0, "none", "%1.")) + num(1, "0"), para(1, 0) + para(1, 0),
         {".", "."}},
        // Only a placeholder: an empty label, so no marker at all.
        {"only a placeholder", abstrait("0", niveau(0, "none", "%1")) + num(1, "0"), para(1, 0), {"-"}},
        // Other levels keep their numbers; the "none" level still counts.
        {"shallower level shown", abstrait("0", decimal0 + niveau(1, "none", "%1.%2")) + num(1, "0"),
         para(1, 0) + para(1, 1) + para(1, 1), {"1.", "1.", "1."}},
        {"deeper level over a none level", abstrait("0", niveau(0, "none", "%1") + niveau(1, "decimal", "%1.%2."))
                                              + num(1, "0"),
         para(1, 0) + para(1, 1) + para(1, 1), {"-", ".1.", ".2."}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(libelles(lire(c.numerotation, c.corps).corps), c.attendu) << c.nom;
}

TEST(LecteurListes, InstanceOverridesNumberAsTheySay)
{
    const auto override = [](int ilvl, const QString &contenu) {
        return QStringLiteral(R"(<w:lvlOverride w:ilvl="%1">%2</w:lvlOverride>)").arg(ilvl).arg(contenu);
    };
    const QString debut10 = QStringLiteral(R"(<w:startOverride w:val="10"/>)");
    const QString lvlDebut10 = QStringLiteral(R"(<w:lvl w:ilvl="0"><w:start w:val="10"/></w:lvl>)");
    const QString deuxNiveaux = abstrait("0", niveau(0, "decimal", "%1.") + niveau(1, "lowerLetter", "%1.%2"));
    struct Cas {
        const char *nom;
        QString numerotation;
        QString corps;
        QStringList attendu;
    };
    const Cas cas[] = {
        {"start override", deuxNiveaux + num(1, "0", override(0, debut10)), para(1, 0) + para(1, 0),
         {"10.", "11."}},
        {"level override with a start", deuxNiveaux + num(1, "0", override(0, lvlDebut10)), para(1, 0) + para(1, 0),
         {"10.", "11."}},
        {"the start override wins over the level's start",
         deuxNiveaux + num(1, "0", override(0, QStringLiteral(R"(<w:startOverride w:val="7"/>)") + lvlDebut10)),
         para(1, 0) + para(1, 0), {"7.", "8."}},
        // A redefined level formats for its instance only; the other instance of the
        // same definition keeps the abstract level and counts on its own.
        {"level override with its own format",
         deuxNiveaux
             + num(1, "0",
                   override(0, QStringLiteral(R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="upperRoman"/>)"
                                              R"x(<w:lvlText w:val="%1)"/></w:lvl>)x")))
             + num(2, "0"),
         para(1, 0) + para(2, 0) + para(1, 0) + para(2, 0), {"I)", "1.", "II)", "2."}},
        // A deeper level starts at its override; the label of a deeper level shows the
        // shallower level's overridden number.
        {"deeper level starts at its override",
         deuxNiveaux + num(1, "0", override(1, QStringLiteral(R"(<w:startOverride w:val="3"/>)"))),
         para(1, 0) + para(1, 1) + para(1, 1), {"1.", "1.c", "1.d"}},
        {"shallower level's override shown before it counts",
         deuxNiveaux + num(1, "0", override(0, debut10)), para(1, 1), {"10.a"}},
        // A level that only the instance defines.
        {"level defined by the override only",
         abstrait("0", niveau(0, "decimal", "%1."))
             + num(1, "0",
                   override(1, QStringLiteral(R"(<w:lvl w:ilvl="1"><w:start w:val="4"/><w:numFmt w:val="decimal"/>)"
                                              R"x(<w:lvlText w:val="(%2)"/></w:lvl>)x"))),
         para(1, 0) + para(1, 1) + para(1, 1), {"1.", "(4)", "(5)"}},
        // Overrides of an undefined abstract definition give no list.
        {"undefined definition", num(1, "9", override(0, lvlDebut10)), para(1, 0), {"-"}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(libelles(lire(c.numerotation, c.corps).corps), c.attendu) << c.nom;

    // The list object starts where the override says.
    const DocumentTexte d = lire(deuxNiveaux + num(1, "0", override(0, lvlDebut10)), para(1, 0));
    const ParagraphStyle s = d.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
    ASSERT_EQ(s.textLists.size(), 1);
    EXPECT_EQ(s.textLists.first()->startingItemNumber(), 10);
    EXPECT_EQ(s.textLists.first()->markerFormat(), QStringLiteral("{decimal}."));
}

TEST(LecteurListes, OverriddenBulletLevelsStayBullets)
{
    const QString puce = abstrait("0", niveau(0, "bullet", QStringLiteral("–")));
    for (const QString &o : {QStringLiteral(R"(<w:startOverride w:val="1"/>)"),
                             QStringLiteral(R"(<w:lvl w:ilvl="0"><w:start w:val="1"/></w:lvl>)"),
                             QStringLiteral(R"(<w:startOverride w:val="3"/><w:lvl w:ilvl="0"><w:start w:val="3"/>)"
                                            R"(<w:lvlJc w:val="left"/></w:lvl>)")}) {
        const DocumentTexte d =
            lire(puce + num(1, "0", QStringLiteral(R"(<w:lvlOverride w:ilvl="0">%1</w:lvlOverride>)").arg(o)),
                 para(1, 0) + para(1, 0));
        EXPECT_EQ(libelles(d.corps), (QStringList{"–", "–"})) << o.toStdString();
        const ParagraphStyle s = d.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle();
        ASSERT_EQ(s.textLists.size(), 1);
        EXPECT_EQ(s.textLists.first()->markerFormat(), TextList::MarkerDisc);
    }
}

TEST(LecteurListes, AParagraphWithoutALabelCarriesNoListWhateverItsNeighbours)
{
    // Item 0 in Roman numerals writes nothing: that paragraph gets no marker and no list,
    // the next ones of the same list, written alike, get both.
    const DocumentTexte d = lire(abstrait("0", niveau(0, "upperRoman", "%1", 0)) + num(1, "0"),
                                 para(1, 0, "zero") + para(1, 0, "un") + para(1, 0, "deux") + para(1, 0, "trois"));
    EXPECT_EQ(libelles(d.corps), (QStringList{"-", "I", "II", "III"}));
    const QString texte = d.corps.string();
    for (const char *mot : {"zero", "un", "deux", "trois"}) {
        const int i = int(texte.indexOf(QLatin1String(mot)));
        ASSERT_GE(i, 0) << mot;
        EXPECT_EQ(d.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textLists.size(),
                  qstrcmp(mot, "zero") == 0 ? 0 : 1)
            << mot;
    }
}

TEST(LecteurListes, NumsOfOneAbstractListNumberOnTogether)
{
    // Ten items of w:num 1, then one of w:num 2 on the same abstract list, then one of w:num 1
    // again: one list numbered on, as the file's other readers number it. A w:num that starts
    // again from an override of its own starts the list again, and the items after it count on
    // from there.
    QString corps;
    for (int i = 0; i < 10; ++i)
        corps += para(1, 0);
    corps += para(2, 0) + para(1, 0) + para(3, 0) + para(2, 0);
    const DocumentTexte d = lire(abstrait("0", niveau(0, "decimal", "%1.")) + num(1, "0") + num(2, "0")
                                     + num(3, "0", R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride>)"),
                                 corps);
    const QStringList l = libelles(d.corps);
    ASSERT_EQ(l.size(), 14);
    EXPECT_EQ(l.mid(9), (QStringList{"10.", "11.", "12.", "1.", "2."}));
    // The items of both w:num are items of one list object.
    const auto listeDe = [&](int paragraphe) {
        int debut = 0;
        for (int k = 0; k < paragraphe; ++k)
            debut = int(d.corps.string().indexOf(QLatin1Char('\n'), debut)) + 1;
        return d.corps.attribute(Attr::ParagraphStyle, debut).paragraphStyle().textLists.value(0);
    };
    EXPECT_EQ(listeDe(9), listeDe(10));
    EXPECT_NE(listeDe(10), listeDe(12));
    EXPECT_EQ(listeDe(12), listeDe(13));
}

TEST(LecteurListes, StartOverridesRestartAtTheFirstItemOfTheirLevelInTheirNum)
{
    // How the file's other readers number the w:num of one abstract list: one count, which a
    // w:num's start override starts again at that w:num's first item of that level (not at
    // its later ones, nor at items of other levels).
    const QString n = abstrait("0", niveau(0, "decimal", "%1.") + niveau(1, "lowerLetter", "%2."))
                      + num(1, "0") + num(2, "0", R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="10"/></w:lvlOverride>)")
                      + num(3, "0") + num(4, "0", R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride>)")
                      + num(7, "0", R"(<w:lvlOverride w:ilvl="1"><w:startOverride w:val="4"/></w:lvlOverride>)");
    struct Cas {
        const char *nom;
        std::vector<std::pair<int, int>> items; // (numId, level)
        QStringList attendu;
    };
    const Cas cas[] = {
        {"restarted at 10, continued by another num", {{2, 0}, {3, 0}, {3, 0}}, {"10.", "11.", "12."}},
        {"after items of another num", {{1, 0}, {1, 0}, {1, 0}, {2, 0}, {1, 0}, {3, 0}}, {"1.", "2.", "3.", "10.", "11.", "12."}},
        {"only its first item restarts", {{2, 0}, {3, 0}, {2, 0}, {3, 0}}, {"10.", "11.", "12.", "13."}},
        {"restarted at 1", {{1, 0}, {1, 0}, {4, 0}, {1, 0}, {3, 0}}, {"1.", "2.", "1.", "2.", "3."}},
        {"first met at another level", {{1, 0}, {1, 1}, {2, 1}, {2, 0}, {1, 1}}, {"1.", "a.", "b.", "10.", "a."}},
        {"a deeper level", {{1, 0}, {1, 1}, {1, 1}, {7, 1}, {7, 1}, {1, 1}, {1, 0}, {7, 1}},
         {"1.", "a.", "b.", "d.", "e.", "f.", "2.", "a."}},
        {"a deeper level met first at the top", {{1, 0}, {1, 1}, {7, 0}, {1, 1}, {7, 1}}, {"1.", "a.", "2.", "a.", "d."}},
    };
    for (const Cas &c : cas) {
        QString corps;
        for (const auto &[id, niv] : c.items)
            corps += para(id, niv);
        EXPECT_EQ(libelles(lire(n, corps).corps), c.attendu) << c.nom;
    }

    // The items from the restart on are one list, the items before it another.
    const DocumentTexte d = lire(n, para(1, 0) + para(2, 0) + para(3, 0));
    const auto listeDe = [&](int paragraphe) {
        int debut = 0;
        for (int k = 0; k < paragraphe; ++k)
            debut = int(d.corps.string().indexOf(QLatin1Char('\n'), debut)) + 1;
        return d.corps.attribute(Attr::ParagraphStyle, debut).paragraphStyle().textLists.value(0);
    };
    EXPECT_NE(listeDe(0), listeDe(1));
    EXPECT_EQ(listeDe(1), listeDe(2));
    ASSERT_TRUE(listeDe(1));
    EXPECT_EQ(listeDe(1)->startingItemNumber(), 10);
}

TEST(LecteurListes, AnOutlineOnTheHeadingStylesIsOneListOfLevels)
{
    // Headings numbered by their styles, as LibreOffice writes its outline numbering: the
    // levels name their style, those past the third are numbered "none" without text.
    const QString annexe = QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="Annexe"><w:name w:val="Annexe"/>)"
                                          R"(<w:basedOn w:val="Heading1"/><w:pPr><w:numPr><w:numId w:val="0"/></w:numPr></w:pPr></w:style>)");
    const auto titre = [](int n, const char *t) { return fixtures::titreNumerote(n, QString::fromUtf8(t)); };
    const QString corps = titre(1, "Un") + para(0, 0, "texte") + titre(2, "Un un") + titre(1, "Deux") + titre(2, "Deux un")
                          + titre(3, "Deux un un") + titre(2, "Deux deux")
                          + QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Annexe"/></w:pPr><w:r><w:t>Annexe</w:t></w:r></w:p>)");
    const DocumentTexte d = fixtures::lire(corps, fixtures::planNumerote(true, annexe));
    EXPECT_EQ(libelles(d.corps), (QStringList{"1.", "-", "1.1.", "2.", "2.1.", "2.1.1.", "2.2.", "-"}));

    // Each heading's lists, outermost first: the outline's list, then one sub-list per level,
    // started again under each item of the level above, whose pattern shows the numbers above.
    const auto listes = [&](const char *texte) {
        const int i = int(d.corps.string().indexOf(QString::fromUtf8(texte) + QLatin1Char('\n')));
        return d.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textLists;
    };
    const TextListPtr racine = listes("Un").value(0);
    ASSERT_TRUE(racine);
    EXPECT_EQ(listes("Deux").value(0), racine);
    ASSERT_EQ(listes("Deux un un").size(), 3);
    EXPECT_EQ(listes("Deux un un").value(0), racine);
    EXPECT_EQ(listes("Deux un un").value(1), listes("Deux deux").value(1));
    EXPECT_NE(listes("Un un").value(1), listes("Deux un").value(1));
    EXPECT_EQ(listes("Deux un un").value(2)->labelPattern(), QStringLiteral("%1.%2.%3."));
    EXPECT_EQ(TextList::label(listes("Deux un un"), {2, 1, 1}), QStringLiteral("2.1.1."));
    // The outermost list holds what the numbering defines for every level.
    ASSERT_EQ(racine->levels().size(), 9);
    EXPECT_EQ(racine->levels().at(1).labelPattern, QStringLiteral("%1.%2."));
    EXPECT_EQ(racine->levels().at(4).markerFormat, QStringLiteral("{none}"));

    // The heading styles keep their numbering: that list, at their level; a style based on one
    // switches it off.
    QMap<QString, std::optional<StyleDocument::Numerotation>> numerotations;
    for (const StyleDocument &s : d.styles)
        numerotations.insert(s.id, s.numerotation);
    ASSERT_TRUE(numerotations.value(QStringLiteral("Heading2")));
    EXPECT_EQ(numerotations.value(QStringLiteral("Heading2"))->liste, racine);
    EXPECT_EQ(numerotations.value(QStringLiteral("Heading2"))->niveau, 1);
    EXPECT_EQ(numerotations.value(QStringLiteral("Heading3"))->niveau, 2);
    ASSERT_TRUE(numerotations.value(QStringLiteral("Annexe")));
    EXPECT_FALSE(numerotations.value(QStringLiteral("Annexe"))->liste);
}

TEST(LecteurListes, LevelsFromAFileAreZeroToEight)
{
    // A paragraph at level 9999 is at the deepest level, 8; a level defined past it is none.
    const QString n = abstrait("0", niveau(0, "decimal", "%1.") + niveau(8, "lowerRoman", "(%9)")
                                        + niveau(9999, "decimal", "X%1") + niveau(-1, "decimal", "Y%1"));
    const DocumentTexte d = lire(n + num(1, "0"), para(1, 0) + para(1, 9999) + para(1, 9999) + para(1, -3) + para(1, 8));
    EXPECT_EQ(libelles(d.corps), (QStringList{"1.", "(i)", "(ii)", "2.", "(i)"}));
    const int i = int(d.corps.string().indexOf(QStringLiteral("(ii)")));
    EXPECT_EQ(d.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textLists.size(), 9);
}
