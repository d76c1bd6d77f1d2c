// What a package read, written and read again keeps, the second save equal to the
// first: list labels exactly as they were read (spaces, "%", labels without a number,
// numbers shown in digits in a list in letters), a page break before a numbered
// heading, a style's right indent, rows shorter than their table's grid, tables nested
// in cells, repeated calls of a note, notes without their own mark, card suits drawn in
// the fallback font, and section ends in a package without styles.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/polices/Symboles.h"

#include <gtest/gtest.h>

using namespace ecrivaintest;

namespace {

// word/numbering.xml with one abstract definition per level text (id i, numId i+1),
// level 0 of each in the format given and starting at `debut`.
QByteArray numerotation(const QList<std::tuple<QString, QString, int>> &niveaux)
{
    QString x;
    for (qsizetype i = 0; i < niveaux.size(); ++i) {
        const auto &[format, texte, debut] = niveaux[i];
        x += QStringLiteral(R"(<w:abstractNum w:abstractNumId="%1"><w:lvl w:ilvl="0"><w:start w:val="%2"/>)"
                            R"(<w:numFmt w:val="%3"/><w:lvlText w:val="%4"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>)")
                 .arg(i)
                 .arg(debut)
                 .arg(format, texte.toHtmlEscaped());
    }
    for (qsizetype i = 0; i < niveaux.size(); ++i)
        x += QStringLiteral(R"(<w:num w:numId="%1"><w:abstractNumId w:val="%2"/></w:num>)").arg(i + 1).arg(i);
    return fixtures::partie("numbering", x);
}

QString paragrapheListe(int numId, const QString &texte, const QString &pPr = QString())
{
    return QStringLiteral(R"(<w:p><w:pPr>%3<w:numPr><w:ilvl w:val="0"/><w:numId w:val="%1"/></w:numPr></w:pPr>)"
                          R"(<w:r><w:t>%2</w:t></w:r></w:p>)")
        .arg(numId)
        .arg(texte, pPr);
}

DocumentTexte relire(const DocumentTexte &d)
{
    return LecteurDocx::lireOctets(EcrivainDocx::ecrire(d, momentFixe()));
}


// A document written, read again and written a second time: the package of the
// first write and the document read from it; the second write must hold the same
// entries as the first (docProps/core.xml aside).
struct AllerRetour {
    QByteArray paquet;
    DocumentTexte relu;
};
AllerRetour allerRetour(const DocumentTexte &d)
{
    AllerRetour r;
    r.paquet = EcrivainDocx::ecrire(d, momentFixe());
    r.relu = LecteurDocx::lireOctets(r.paquet);
    const QByteArray second = EcrivainDocx::ecrire(r.relu, momentFixe().addDays(1));
    const auto b = entreesSansProprietes(r.paquet), c = entreesSansProprietes(second);
    EXPECT_EQ(b.keys(), c.keys());
    for (auto it = b.begin(); it != b.end(); ++it)
        EXPECT_EQ(it.value().toStdString(), c.value(it.key()).toStdString()) << it.key().toStdString();
    return r;
}

QString cellule(const QString &texte)
{
    return QStringLiteral("<w:tc><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>").arg(texte);
}

} // namespace

TEST(EcrivainRelecture, EtiquettesRelues)
{
    struct Cas {
        const char *nom;
        QString format;
        QString texte;
        int debut;
        QString attendu; // the body as read, and read again after a write
    };
    const QList<Cas> cas{
        {"trailing space of the label", "decimal", "%1. ", 3, QStringLiteral("\t3. \tA\n\t4. \tB\n")},
        {"bullet of one no-break space", "bullet", QStringLiteral("\u00A0"), 1, QStringLiteral("\t\u00A0\tA\n\t\u00A0\tB\n")},
        {"per cent before the number", "decimal", "%%1.", 3, QStringLiteral("\t%3.\tA\n\t%4.\tB\n")},
        {"per cent after the number", "decimal", "%1 %", 9, QStringLiteral("\t9 %\tA\n\t10 %\tB\n")},
        {"label without number", "none", QStringLiteral("Article :"), 1, QStringLiteral("\tArticle :\tA\n\tArticle :\tB\n")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte lu =
            fixtures::lire(paragrapheListe(1, QStringLiteral("A")) + paragrapheListe(1, QStringLiteral("B")),
                           {{QStringLiteral("word/numbering.xml"), numerotation({{c.format, c.texte, c.debut}})}});
        ASSERT_EQ(lu.corps.string(), c.attendu);
        EXPECT_EQ(relire(lu).corps.string(), c.attendu);
        EXPECT_EQ(relire(relire(lu)).corps.string(), c.attendu);
    }
}

TEST(EcrivainRelecture, SautDePageAvantUnTitreNumerote)
{
    const DocumentTexte lu = fixtures::lire(
        QStringLiteral("<w:p><w:r><w:t>Avant</w:t></w:r></w:p>")
            + paragrapheListe(1, QStringLiteral("Titre"), QStringLiteral("<w:pageBreakBefore/>")),
        {{QStringLiteral("word/numbering.xml"), numerotation({{QStringLiteral("decimal"), QStringLiteral("%1. "), 1}})}});
    const QString attendu = QStringLiteral("Avant\n\t1. \tTitre\n");
    ASSERT_EQ(lu.corps.string(), attendu);
    Paquet p(lu);
    EXPECT_EQ(tous(p.xml(s("word/document.xml")), "//w:pageBreakBefore").size(), 1u);
    EXPECT_TRUE(tous(p.xml(s("word/document.xml")), "//w:br").empty());
    const DocumentTexte relu = relire(lu);
    EXPECT_EQ(relu.corps.string(), attendu);
    EXPECT_TRUE(relu.corps.attribute(Attr::ParagraphStyle, 6).paragraphStyle().pageBreakBefore);

    // A page break typed at the start of a numbered paragraph, as texts read by earlier
    // versions hold it, is written the same way, once, even beside the property.
    for (const bool propriete : {false, true}) {
        MutableAttributedString avecSaut(lu.corps);
        avecSaut.replaceCharacters(Range(6, 0), AttributedString(QStringLiteral("\f")));
        ParagraphStyle ps = avecSaut.attribute(Attr::ParagraphStyle, 7).paragraphStyle();
        ps.pageBreakBefore = propriete;
        avecSaut.addAttribute(Attr::ParagraphStyle, ps, Range(6, avecSaut.length() - 6));
        DocumentTexte d = lu;
        d.corps = avecSaut.copy();
        Paquet q(d);
        EXPECT_EQ(tous(q.xml(s("word/document.xml")), "//w:pageBreakBefore").size(), 1u) << propriete;
        EXPECT_TRUE(tous(q.xml(s("word/document.xml")), "//w:br").empty()) << propriete;
        EXPECT_EQ(relire(d).corps.string(), attendu) << propriete;
    }
}

TEST(EcrivainRelecture, RetraitDroitDUnStyleEtSecondEnregistrement)
{
    // A style with a right indent, a style without parent that restates the
    // defaults, and paragraphs in each.
    const QByteArray styles = fixtures::partie(
        "styles",
        QStringLiteral(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Cambria"/><w:sz w:val="24"/></w:rPr></w:rPrDefault>)"
                       R"(<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
                       R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
                       R"(<w:style w:type="paragraph" w:styleId="Retrait"><w:name w:val="Retrait"/><w:basedOn w:val="Normal"/>)"
                       R"(<w:pPr><w:ind w:left="360" w:right="720"/></w:pPr></w:style>)"
                       R"(<w:style w:type="paragraph" w:styleId="Racine"><w:name w:val="Racine"/>)"
                       R"(<w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:rFonts w:ascii="Calibri"/><w:sz w:val="22"/></w:rPr></w:style>)"));
    const DocumentTexte lu = fixtures::lire(
        QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Retrait"/></w:pPr><w:r><w:t>Retrait</w:t></w:r></w:p>)"
                       R"(<w:p><w:pPr><w:pStyle w:val="Racine"/></w:pPr><w:r><w:t>Racine</w:t></w:r></w:p>)"
                       R"(<w:p><w:r><w:t>Normal</w:t></w:r></w:p>)"),
        {{QStringLiteral("word/styles.xml"), styles}});
    auto retrait = [](const DocumentTexte &d) {
        for (const StyleDocument &st : d.styles)
            if (st.id == u"Retrait")
                return st.retraitDroit;
        return std::optional<double>();
    };
    EXPECT_EQ(retrait(lu), 36.0);

    const QByteArray b = EcrivainDocx::ecrire(lu, momentFixe());
    const DocumentTexte relu = LecteurDocx::lireOctets(b);
    EXPECT_EQ(retrait(relu), 36.0);
    const QByteArray c = EcrivainDocx::ecrire(relu, momentFixe().addDays(1));
    const auto eb = entreesSansProprietes(b), ec = entreesSansProprietes(c);
    EXPECT_EQ(eb.keys(), ec.keys());
    for (auto it = eb.begin(); it != eb.end(); ++it)
        EXPECT_EQ(it.value().toStdString(), ec.value(it.key()).toStdString()) << it.key().toStdString();

    // The styles and the defaults are written back as they came.
    Paquet p(relu);
    const auto racine = un(p.xml(s("word/styles.xml")), "//w:style[@w:styleId='Racine']");
    ASSERT_TRUE(racine);
    EXPECT_EQ(xmlDe(racine.child("w:rPr")), R"(<w:rPr><w:rFonts w:ascii="Calibri"/><w:sz w:val="22"/></w:rPr>)");
    EXPECT_EQ(xmlDe(racine.child("w:pPr")), R"(<w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>)");
    EXPECT_EQ(attr(un(p.xml(s("word/styles.xml")), "//w:docDefaults/w:rPrDefault/w:rPr/w:sz"), "w:val"), "24");
    const auto style = un(p.xml(s("word/styles.xml")), "//w:style[@w:styleId='Retrait']/w:pPr/w:ind");
    EXPECT_EQ(attr(style, "w:right"), "720");
    EXPECT_EQ(attr(style, "w:left"), "360");
}

TEST(EcrivainRelecture, LignesPlusCourtesQueLaGrille)
{
    // Text width 450 pt; a grid of two columns of 150 pt.
    const QString section = QStringLiteral(R"(<w:sectPr><w:pgSz w:w="12000" w:h="16000"/>)"
                                           R"(<w:pgMar w:top="1440" w:left="1500" w:bottom="1440" w:right="1500"/></w:sectPr>)");
    struct Cas {
        const char *nom;
        QString tblPr;
        QString rangees;
        QString texte;       // the body as read, and read again
        QStringList courtes; // w:gridAfter of each written row ("" for a full row)
        bool centre;
        QStringList avant = {};  // w:gridBefore of each written row ("" for none)
    };
    const QString rangee = QStringLiteral("<w:tr>%1</w:tr>");
    const Cas cas[] = {
        {"last row short", {}, rangee.arg(cellule("a") + cellule("b")) + rangee.arg(cellule("h")),
         QStringLiteral("a\nb\nh\n"), {"", "1"}, false},
        {"centred, no cell in the second column", QStringLiteral(R"(<w:jc w:val="center"/>)"), rangee.arg(cellule("a")),
         QStringLiteral("a\n"), {"1"}, true},
        {"last row starting in the second column", {},
         rangee.arg(cellule("a") + cellule("b")) + QStringLiteral(R"(<w:tr><w:trPr><w:gridBefore w:val="1"/></w:trPr>%1</w:tr>)").arg(cellule("h")),
         QStringLiteral("a\nb\nh\n"), {"", ""}, false, {"", "1"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte lu = fixtures::lire(
            QStringLiteral(R"(<w:tbl><w:tblPr>%1</w:tblPr><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)")
                    .arg(c.tblPr)
                + c.rangees + QStringLiteral("</w:tbl>") + section);
        ASSERT_EQ(lu.corps.string(), c.texte);
        const AllerRetour r = allerRetour(lu);
        EXPECT_EQ(r.relu.corps.string(), c.texte);

        // No filler cell: the short row ends with its last cell, the grid keeps its widths.
        Paquet p(lu);
        const auto tbl = un(p.xml(s("word/document.xml")), "//w:tbl");
        std::vector<std::string> grille, courtes;
        for (const auto &g : tbl.child("w:tblGrid").children("w:gridCol"))
            grille.push_back(attr(g, "w:w"));
        std::vector<std::string> avant;
        for (const auto &tr : tbl.children("w:tr")) {
            courtes.push_back(attr(tr.child("w:trPr").child("w:gridAfter"), "w:val"));
            avant.push_back(attr(tr.child("w:trPr").child("w:gridBefore"), "w:val"));
        }
        EXPECT_EQ(grille, (std::vector<std::string>{"3000", "3000"}));
        std::vector<std::string> attendu;
        for (const QString &v : c.courtes)
            attendu.push_back(v.toStdString());
        EXPECT_EQ(courtes, attendu);
        std::vector<std::string> avantAttendu(courtes.size());
        for (qsizetype k = 0; k < c.avant.size(); ++k)
            avantAttendu[size_t(k)] = c.avant[k].toStdString();
        EXPECT_EQ(avant, avantAttendu);
        // Each cell in its grid column, as read and as read again.
        for (const DocumentTexte *d : {&lu, &r.relu}) {
            const int h = int(d->corps.string().indexOf(QLatin1Char('h')));
            if (h < 0)
                continue;
            const auto bloc = std::dynamic_pointer_cast<TextTableBlock>(
                d->corps.attribute(Attr::ParagraphStyle, h).paragraphStyle().textBlocks.value(0));
            ASSERT_TRUE(bloc);
            EXPECT_EQ(bloc->startingColumn(), c.avant.value(1) == QStringLiteral("1") ? 1 : 0);
        }
        EXPECT_EQ(tous(tbl, "w:tr/w:tc").size(), size_t(c.texte.count(QLatin1Char('\n'))));
        EXPECT_EQ(attr(tbl.child("w:tblPr").child("w:jc"), "w:val"), c.centre ? "center" : "");
        const auto bloc = r.relu.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle().textBlocks.value(0);
        const auto cellule = std::dynamic_pointer_cast<TextTableBlock>(bloc);
        ASSERT_TRUE(cellule);
        // A table that is not centred keeps its place: its first cell's text at the margin,
        // the cell's left margin hanging before it.
        EXPECT_EQ(cellule->table()->width(TextBlock::Margin, TextBlock::MinX), c.centre ? 75.0 : -5.4);
    }
}

TEST(EcrivainRelecture, AppelsRepetesDUneNote)
{
    // Two calls of note 5 side by side, then one call of note 9: read as the note
    // numbers 1, 1 and 2, whose calls merge into the run "11".
    const QString appel = QStringLiteral(R"(<w:r><w:footnoteReference w:id="%1"/></w:r>)");
    const QString note = QStringLiteral(R"(<w:footnote w:id="%1"><w:p><w:r><w:footnoteRef/></w:r>)"
                                        R"(<w:r><w:t xml:space="preserve"> %2</w:t></w:r></w:p></w:footnote>)");
    const DocumentTexte lu = fixtures::lire(
        QStringLiteral("<w:p>") + appel.arg(5) + appel.arg(5) + appel.arg(9) + QStringLiteral("</w:p>"),
        {{QStringLiteral("word/footnotes.xml"), fixtures::partie("footnotes", note.arg(5).arg("cinq") + note.arg(9).arg("neuf"))}});
    ASSERT_EQ(lu.corps.string(), QStringLiteral("112\n"));
    const AllerRetour r = allerRetour(lu);
    EXPECT_EQ(r.relu.corps.string(), QStringLiteral("112\n"));
    for (int i : {0, 1})
        EXPECT_EQ(r.relu.corps.attribute(AttributsVL::appelNote(), i).toInt(), 1) << i;
    EXPECT_EQ(r.relu.notes.value(1).string(), QStringLiteral("1 cinq\n"));
    EXPECT_EQ(r.relu.notes.value(2).string(), QStringLiteral("2 neuf\n"));

    // One run with a reference per call.
    Paquet p(lu);
    const auto runs = tous(p.xml(s("word/document.xml")), "//w:r[w:footnoteReference]");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(xmlDe(runs[0]), "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/><w:vertAlign w:val=\"superscript\"/>"
                              "</w:rPr><w:footnoteReference w:id=\"1\"/><w:footnoteReference w:id=\"1\"/></w:r>");
    EXPECT_EQ(tous(runs[1], "w:footnoteReference").size(), 1u);
}

TEST(EcrivainRelecture, EtiquettesEnChiffresDUneListeEnLettres)
{
    // A list in letters that starts at -7 shows its numbers below 1 in digits: the
    // level stays one in letters, numbered from -7.
    const DocumentTexte lu =
        fixtures::lire(paragrapheListe(1, QStringLiteral("A")) + paragrapheListe(1, QStringLiteral("B")),
                       {{QStringLiteral("word/numbering.xml"), numerotation({{QStringLiteral("lowerLetter"), QStringLiteral("%1)"), -7}})}});
    ASSERT_EQ(lu.corps.string(), QStringLiteral("\t-7)\tA\n\t-6)\tB\n"));
    const AllerRetour r = allerRetour(lu);
    EXPECT_EQ(r.relu.corps.string(), lu.corps.string());
    Paquet p(lu);
    const auto niveau = un(p.xml(s("word/numbering.xml")), "//w:abstractNum/w:lvl[@w:ilvl='0']");
    EXPECT_EQ(attr(niveau.child("w:start"), "w:val"), "-7");
    EXPECT_EQ(attr(niveau.child("w:numFmt"), "w:val"), "lowerLetter");
    EXPECT_EQ(attr(niveau.child("w:lvlText"), "w:val"), "%1)");
}

TEST(EcrivainRelecture, FinsDeSectionSansFeuilleDeStyles)
{
    // Without a styles part the text is in the default family (Times New Roman); an
    // empty paragraph that only carries a section is read as the section end of the
    // section before it. Written with styles whose defaults are Calibri, it must still
    // read back in the family of its mark.
    const QString section = QStringLiteral(R"(<w:p><w:pPr><w:sectPr/></w:pPr><w:bookmarkStart w:id="0"/></w:p>)");
    const DocumentTexte lu = fixtures::lire(QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p>") + section + section
                                            + QStringLiteral("<w:p><w:r><w:t>b</w:t></w:r></w:p>"));
    const QString fs(QChar(0x1D));
    ASSERT_EQ(lu.corps.string(), QStringLiteral("a\n") + fs + QStringLiteral("\n") + fs + QStringLiteral("b\n"));
    const AllerRetour r = allerRetour(lu);
    EXPECT_EQ(r.relu.corps.string(), lu.corps.string());
    for (int i = 0; i < lu.corps.length(); ++i)
        EXPECT_EQ(r.relu.corps.attribute(Attr::Font, i).font(), lu.corps.attribute(Attr::Font, i).font()) << i;
}

TEST(EcrivainRelecture, EspacementDesParagraphesSansFeuilleDeStyles)
{
    // A package of word/document.xml alone, and one whose styles part declares no paragraph
    // style: the paragraphs that name no style start from the document defaults. Written
    // again, a paragraph carries the spacing it had of its own and no other (none where it had
    // none), and reads back with the same spacing.
    const QString corps = QStringLiteral(R"(<w:p><w:r><w:t>Un</w:t></w:r></w:p>)"
                                         R"(<w:p><w:pPr><w:spacing w:before="60" w:after="200"/></w:pPr><w:r><w:t>Deux</w:t></w:r></w:p>)"
                                         R"(<w:p><w:pPr><w:spacing w:line="360" w:lineRule="auto"/></w:pPr><w:r><w:t>Trois</w:t></w:r></w:p>)"
                                         R"(<w:p><w:r><w:t>Quatre</w:t></w:r></w:p>)");
    const QList<std::pair<const char *, fixtures::Parties>> cas = {
        {"document.xml alone", {}},
        {"styles without a paragraph style",
         {{QStringLiteral("word/styles.xml"),
           fixtures::partie("styles", QStringLiteral(R"(<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="100"/></w:pPr></w:pPrDefault></w:docDefaults>)"
                                                     R"(<w:style w:type="character" w:styleId="Fort"><w:name w:val="Fort"/><w:rPr><w:b/></w:rPr></w:style>)"))}}},
    };
    // Spacing before and after, and the line height (a multiple of 0 is single spacing).
    const auto espacements = [](const AttributedString &t) {
        QStringList e;
        t.enumerateParagraphs(t.fullRange(), [&](Range p, Range, bool &) {
            if (p.length == 0)
                return;
            const ParagraphStyle ps = t.attribute(Attr::ParagraphStyle, p.location).paragraphStyle();
            e.append(QStringLiteral("%1/%2/%3").arg(ps.paragraphSpacingBefore).arg(ps.paragraphSpacing)
                         .arg(ps.lineHeightMultiple > 0 ? ps.lineHeightMultiple : 1.0));
        });
        return e;
    };
    for (const auto &[nom, autres] : cas) {
        SCOPED_TRACE(nom);
        const DocumentTexte lu = fixtures::lire(corps, autres);
        const QStringList attendus = espacements(lu.corps);
        ASSERT_EQ(attendus.size(), 4);
        const AllerRetour r = allerRetour(lu);
        const Zip zip = Zip::depuisOctets(r.paquet);
        pugi::xml_document document;
        const QByteArray xml = zip.lire(QStringLiteral("word/document.xml")).value_or(QByteArray());
        ASSERT_TRUE(document.load_buffer(xml.constData(), size_t(xml.size())));
        const std::vector<pugi::xml_node> p = tous(document, "//w:body/w:p");
        ASSERT_EQ(p.size(), 4u);
        EXPECT_FALSE(p[0].child("w:pPr").child("w:spacing"));
        EXPECT_TRUE(p[1].child("w:pPr").child("w:spacing"));
        EXPECT_TRUE(p[2].child("w:pPr").child("w:spacing"));
        EXPECT_FALSE(p[3].child("w:pPr").child("w:spacing"));
        EXPECT_EQ(espacements(r.relu.corps), attendus);
    }
}

TEST(EcrivainRelecture, UnParagrapheVideAvantUneFinDeSectionResteUnParagraphe)
{
    // An empty paragraph just before a section end (the section's properties written with
    // it) stays a paragraph of the text when read back, alone or after another one.
    const QString section = QStringLiteral(R"(<w:p><w:pPr><w:sectPr><w:type w:val="continuous"/></w:sectPr></w:pPr></w:p>)");
    const QString fs(QChar(0x1D));
    struct Cas {
        QString corps;
        QString texte;
    };
    const Cas cas[] = {
        {QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/>") + section + QStringLiteral("<w:p><w:r><w:t>b</w:t></w:r></w:p>"),
         QStringLiteral("a\n\n") + fs + QStringLiteral("b\n")},
        {QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/><w:p/>") + section + QStringLiteral("<w:p><w:r><w:t>b</w:t></w:r></w:p>"),
         QStringLiteral("a\n\n\n") + fs + QStringLiteral("b\n")},
    };
    for (const Cas &c : cas) {
        const DocumentTexte lu = fixtures::lire(c.corps);
        ASSERT_EQ(lu.corps.string(), c.texte);
        const AllerRetour r = allerRetour(lu);
        EXPECT_EQ(r.relu.corps.string(), c.texte);
        EXPECT_EQ(r.relu.corps.attribute(AttributsVL::finSection(), c.texte.indexOf(fs)).isValid(), true);
    }
}

TEST(EcrivainRelecture, CouleursDeCartes)
{
    // Suits in a family without their glyphs are drawn in the fallback symbol font and
    // written as Symbol-font characters; read back they are drawn so again. In an emoji
    // family a suit takes the paragraph's family (here the default one, which has it).
    const QString coeur(QChar(0x2665));
    const DocumentTexte lu = fixtures::lire(
        QStringLiteral(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Calibri"/></w:rPr><w:t>)") + coeur + QStringLiteral("x")
        + coeur + QStringLiteral(R"(</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii="Apple Color Emoji"/></w:rPr><w:t>a)")
        + QChar(0x2660) + QStringLiteral("</w:t></w:r></w:p>"));
    ASSERT_TRUE(Symboles::estPoliceDeSecours(lu.corps.attribute(Attr::Font, 0).font()));
    const AllerRetour r = allerRetour(lu);
    EXPECT_EQ(r.relu.corps.string(), lu.corps.string());
    for (int i = 0; i < lu.corps.length(); ++i)
        EXPECT_EQ(r.relu.corps.attribute(Attr::Font, i).font().family, lu.corps.attribute(Attr::Font, i).font().family) << i;
    Paquet p(lu);
    EXPECT_EQ(tous(p.xml(s("word/document.xml")), "//w:sym[@w:font='Symbol'][@w:char='F0A9']").size(), 2u);
}

TEST(EcrivainRelecture, NoteSansSaPropreMarque)
{
    // A note whose text does not open with its w:footnoteRef reads with its mark: the
    // text written and read again is the one read, and its mark is written as the
    // note's own (w:footnoteRef in place of the raised number).
    const DocumentTexte lu = fixtures::lire(
        QStringLiteral(R"(<w:p><w:r><w:t>a</w:t></w:r><w:r><w:footnoteReference w:id="3"/></w:r></w:p>)"),
        {{QStringLiteral("word/footnotes.xml"),
          fixtures::partie("footnotes", QStringLiteral(R"(<w:footnote w:id="3"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote>)"))}});
    ASSERT_EQ(lu.notes.value(1).string(), QStringLiteral("1 note\n"));
    const AllerRetour r = allerRetour(lu);
    EXPECT_EQ(r.relu.corps.string(), QStringLiteral("a1\n"));
    EXPECT_EQ(r.relu.notes.keys(), QList<int>{1});
    EXPECT_EQ(r.relu.notes.value(1).string(), QStringLiteral("1 note\n"));
    Paquet p(lu);
    const auto paragraphe = un(p.xml(s("word/footnotes.xml")), "//w:footnote[@w:id='1']/w:p");
    EXPECT_EQ(xmlDe(paragraphe.child("w:r")),
              "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>"
              "<w:footnoteRef/></w:r>");
    EXPECT_EQ(tous(paragraphe, ".//w:footnoteRef").size(), 1u);
}

TEST(EcrivainRelecture, TableauxImbriques)
{
    // A table in a cell, directly or through a content control, with or without the
    // paragraph that closes the cell after it: read, written and read again, it stays a
    // table in the cell, and the cell keeps one closing paragraph.
    const QString interieure = QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="1000"/><w:gridCol w:w="1000"/></w:tblGrid><w:tr>)")
                               + cellule("n1") + cellule("n2") + QStringLiteral("</w:tr></w:tbl>");
    const QString sdt = QStringLiteral("<w:sdt><w:sdtContent>") + interieure + QStringLiteral("</w:sdtContent></w:sdt>");
    const QString fin = QStringLiteral("<w:p/>");
    struct Cas {
        const char *nom;
        QString cellule;
    };
    const Cas cas[] = {{"table and closing paragraph", interieure + fin},
                       {"table last", interieure},
                       {"table in a content control", sdt},
                       {"two levels", QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc>)")
                                          + interieure + QStringLiteral("</w:tc></w:tr></w:tbl>") + fin}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte lu = fixtures::lire(
            QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="4000"/><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc>)") + c.cellule
            + QStringLiteral("</w:tc>") + cellule("b") + QStringLiteral("</w:tr></w:tbl><w:p><w:r><w:t>fin</w:t></w:r></w:p>"));
        const int profondeur = c.nom == std::string("two levels") ? 3 : 2;
        const QString fermetures(profondeur - 1, QLatin1Char('\n'));
        ASSERT_EQ(lu.corps.string(), QStringLiteral("n1\nn2\n") + fermetures + QStringLiteral("b\nfin\n"));
        const AllerRetour r = allerRetour(lu);
        ASSERT_EQ(r.relu.corps.string(), lu.corps.string());
        for (int i = 0; i < lu.corps.length(); ++i)
            EXPECT_EQ(r.relu.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textBlocks.size(),
                      lu.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle().textBlocks.size())
                << i;
        EXPECT_EQ(lu.corps.attribute(Attr::ParagraphStyle, 0).paragraphStyle().textBlocks.size(), profondeur);
    }
}

TEST(EcrivainRelecture, NumerosDeTitresADeuxNiveaux)
{
    // Headings numbered on two levels ("%1." and "%1.%2"): each second-level label must come
    // back with its own first number, whichever count its second number happens to follow
    // ("2.3" after "1.2").
    const QByteArray numerotation = fixtures::partie(
        "numbering",
        QStringLiteral(R"(<w:abstractNum w:abstractNumId="0">)"
                       R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl>)"
                       R"(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1.%2"/></w:lvl>)"
                       R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"));
    const QString titre = QStringLiteral(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="%1"/><w:numId w:val="1"/></w:numPr></w:pPr>)"
                                         R"(<w:r><w:t>%2</w:t></w:r></w:p>)");
    const int niveaux[] = {0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1};
    QString corps;
    for (int i = 0; i < int(std::size(niveaux)); ++i)
        corps += titre.arg(niveaux[i]).arg(QChar(u'A' + i));
    const DocumentTexte lu = fixtures::lire(corps, {{QStringLiteral("word/numbering.xml"), numerotation}});
    const QStringList etiquettes{"1.", "1.1", "1.2", "2.", "2.1", "2.2", "2.3", "3.", "3.1", "3.2", "3.3", "3.4"};
    QString attendu;
    for (int i = 0; i < etiquettes.size(); ++i)
        attendu += QLatin1Char('\t') + etiquettes[i] + QLatin1Char('\t') + QChar(u'A' + i) + QLatin1Char('\n');
    ASSERT_EQ(lu.corps.string().toStdString(), attendu.toStdString());
    const AllerRetour r = allerRetour(lu);
    EXPECT_EQ(r.relu.corps.string().toStdString(), attendu.toStdString());
}
