// Tables in the body text: a new table, rows and columns added and deleted, cells merged, split
// and shaded, the table deleted; each one undo step undone and redone exactly, nothing done
// outside a table, and what a .docx keeps read back the same.

#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/zip/Zip.h"
#include "app/editor/Tableaux.h"
#include "app/layout/VuePage.h"
#include "app/layout/TableauTexte.h"
#include "common/LibreOffice.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using Op = Tableaux::Operation;

// Text width of the default A4 page with 72 pt margins.
constexpr double LargeurA4 = 595.3 - 144;

struct Grille {
    int lignes = 0;
    int colonnes = 0;
    int cases = 0;
};

// The texts of the cells of the table that starts at index, in order and joined by "|"
// (each without its closing break); empty when no table starts there.
QString textesDesCases(const AttributedString &corps, int index)
{
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(corps, index);
    if (!lu)
        return QString();
    QStringList cases;
    for (const Tableaux::Case &c : lu->cases)
        cases.append(c.contenu.string().chopped(1));
    return cases.join(u'|');
}

// The cells of the table after "avant\n" whose whole text carries cle, as "rc" of their place.
QStringList casesMarquees(const AttributedString &corps, const QString &cle)
{
    QStringList noms;
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(corps, 6);
    if (!lu)
        return noms;
    for (const Tableaux::Case &c : lu->cases) {
        bool tout = true;
        c.contenu.enumerateAttribute(cle, c.contenu.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
            tout = tout && v.isValid();
        });
        if (tout)
            noms.append(QStringLiteral("%1%2").arg(c.ligne).arg(c.colonne));
    }
    return noms;
}

}  // namespace

class TableauxTest : public EditeurOuvertTest {
protected:
    // A document "avant\n" then a table of l × c cells holding "rc" each, then "apres\n" (or
    // only the empty last line).
    void ouvrirAvecTableau(int l, int c, bool apres = true)
    {
        e = ouvrir(documentDe(QStringLiteral("avant\n")));
        selectionner(Range(6, 0));
        e->insererTableau(l, c);
        // The table took the empty last line: the paragraph after it is the one typed here.
        if (apres)
            texte().replaceCharacters(Range(texte().length(), 0), AttributedString(QStringLiteral("\napres"), corpsDeTexte()));
        // Fill the cells from the last, so the earlier indices stay.
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
        ASSERT_TRUE(lu);
        int debut = lu->plage.location + lu->plage.length - 1;
        for (qsizetype i = lu->cases.size() - 1; i >= 0; --i, --debut) {
            const Tableaux::Case &k = lu->cases.at(i);
            texte().replaceCharacters(Range(debut, 0), AttributedString(QStringLiteral("%1%2").arg(k.ligne).arg(k.colonne),
                                                                        texte().attributes(debut)));
        }
        annulation.removeAllActions();
    }
    Grille grille()
    {
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
        if (!lu)
            return {};
        return {lu->lignes, lu->table->numberOfColumns(), int(lu->cases.size())};
    }
    // The caret in the cell whose text is s.
    void dans(const QString &s) { selectionner(Range(texte().string().indexOf(s), 0)); }
};

TEST_F(TableauxTest, ANewTableHasEqualColumnsGreyBordersABoldFirstRowAndAParagraphAfterIt)
{
    e = ouvrir(documentDe(QStringLiteral("texte\nsuite\n")));
    selectionner(Range(6, 0));
    e->insererTableau(3, 3);
    EXPECT_EQ(texte().string(), QStringLiteral("texte\n") + QString(10, QLatin1Char('\n')) + QStringLiteral("suite\n"));
    EXPECT_EQ(zone()->selectedRange(), Range(6, 0)) << "the caret in the first cell";
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->cases.size(), 9);
    EXPECT_EQ(lu->lignes, 3);
    EXPECT_EQ(lu->plage, Range(6, 9));
    for (const Tableaux::Case &c : lu->cases) {
        EXPECT_NEAR(c.modele->contentWidth(), 137.97, 0.01);
        EXPECT_EQ(c.modele->contentWidthValueType(), TextBlock::Absolute);
        EXPECT_DOUBLE_EQ(c.modele->width(TextBlock::Border, TextBlock::MaxY), 0.5);
        EXPECT_DOUBLE_EQ(c.modele->width(TextBlock::Padding, TextBlock::MinX), 5.4);
        EXPECT_EQ(c.modele->borderColor(TextBlock::MinY), Tableaux::couleurBordure());
        const Attributes a = c.contenu.attributes(0);
        EXPECT_DOUBLE_EQ(a.value(Attr::ParagraphStyle).paragraphStyle().paragraphSpacing, 0);
        EXPECT_EQ(a.value(Attr::Font).font().bold, c.ligne == 0);
    }
    EXPECT_TRUE(Tableaux::blocCase(texte(), 15) == nullptr);
    verifierAnnulation(documentDe(QStringLiteral("texte\nsuite\n")).corps, QStringLiteral("Tableau"));

    // In the middle of a line the line is ended first.
    auto f = ouvrir(documentDe(QStringLiteral("ab\n")));
    f->zoneActive()->setSelectedRange(Range(1, 0));
    f->insererTableau(2, 2);
    EXPECT_EQ(f->manuscrit()->texte().string(), QStringLiteral("a\n\n\n\n\n\nb\n"));
}

TEST_F(TableauxTest, ATableOnTheEmptyLastLineLeavesThatOneLineAfterIt)
{
    // The caret on the empty last line (after the last break, or in an empty text): the table
    // was followed by an empty paragraph of its own and then that line, two empty lines.
    for (const QString &debut : {QStringLiteral("texte\n"), QString()}) {
        SCOPED_TRACE(debut.toStdString());
        e = ouvrir(documentDe(debut));
        selectionner(Range(int(debut.size()), 0));
        e->insererTableau(2, 2);
        EXPECT_EQ(texte().string(), debut + QString(4, QLatin1Char('\n')));
        EXPECT_TRUE(Tableaux::blocCase(texte(), texte().length() - 1) != nullptr);
        EXPECT_EQ(zone()->selectedRange(), Range(int(debut.size()), 0)) << "the caret in the first cell";
        verifierAnnulation(documentDe(debut).corps, QStringLiteral("Tableau"));
        // The line after it is out of the table: what is typed there is body text.
        selectionner(Range(texte().length(), 0));
        zone()->insertText(QStringLiteral("Suite"));
        traiterEvenements();
        EXPECT_TRUE(texte().string().endsWith(QStringLiteral("\nSuite")));
        EXPECT_TRUE(Tableaux::blocCase(texte(), texte().length() - 1) == nullptr);
        EXPECT_EQ(Tableaux::lire(texte(), int(debut.size()))->cases.size(), 4);
    }
}

TEST_F(TableauxTest, RowsAndColumnsAreAddedAndDeletedAroundTheCaretsCell)
{
    struct Cas {
        int l, c;
        const char *cellule;
        Op op;
        Grille attendue;
        const char *caret;  // the caret's cell afterwards
        const char *nom;
    };
    const QList<Cas> cas{
        {2, 2, "00", Op::ligneDessus, {3, 2, 6}, "00", "Ajouter une ligne"},
        {2, 2, "01", Op::ligneDessous, {3, 2, 6}, "01", "Ajouter une ligne"},
        {2, 2, "10", Op::colonneGauche, {2, 3, 6}, "10", "Ajouter une colonne"},
        {2, 3, "11", Op::colonneDroite, {2, 4, 8}, "11", "Ajouter une colonne"},
        {3, 2, "11", Op::supprimerLigne, {2, 2, 4}, "01", "Supprimer la ligne"},
        {2, 3, "12", Op::supprimerColonne, {2, 2, 4}, "11", "Supprimer la colonne"},
        {1, 2, "01", Op::supprimerLigne, {0, 0, 0}, nullptr, "Supprimer la ligne"},
        {2, 1, "10", Op::supprimerColonne, {0, 0, 0}, nullptr, "Supprimer la colonne"},
    };
    for (const Cas &c : cas) {
        ouvrirAvecTableau(c.l, c.c);
        dans(QString::fromLatin1(c.cellule));
        const AttributedString avant = texte();
        e->modifierTableau(c.op);
        const Grille g = grille();
        EXPECT_EQ(g.lignes, c.attendue.lignes) << c.nom << c.cellule;
        EXPECT_EQ(g.colonnes, c.attendue.colonnes) << c.nom << c.cellule;
        EXPECT_EQ(g.cases, c.attendue.cases) << c.nom << c.cellule;
        EXPECT_TRUE(texte().string().startsWith(QStringLiteral("avant\n")));
        EXPECT_TRUE(texte().string().endsWith(QStringLiteral("\napres")));
        const int caret = zone()->selectedRange().location;
        if (c.caret)
            EXPECT_EQ(texte().string().mid(caret, 2), QString::fromLatin1(c.caret)) << c.nom << c.cellule;
        else
            EXPECT_EQ(caret, 6) << c.nom;
        verifierAnnulation(avant, QString::fromUtf8(c.nom));
    }

    // A new row takes the blocks of its reference row but not its bold face; added columns
    // share the text width equally.
    ouvrirAvecTableau(2, 3);
    dans(QStringLiteral("00"));
    e->modifierTableau(Op::ligneDessus);
    std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
    ASSERT_TRUE(lu);
    EXPECT_FALSE(lu->cases.first().contenu.attribute(Attr::Font, 0).font().bold);
    EXPECT_TRUE(lu->cases.at(3).contenu.attribute(Attr::Font, 0).font().bold);
    dans(QStringLiteral("11"));
    e->modifierTableau(Op::colonneDroite);
    lu = Tableaux::lire(texte(), 6);
    for (const Tableaux::Case &k : lu->cases)
        EXPECT_NEAR(k.modele->contentWidth(), (LargeurA4 - 47.2 - 2) / 4, 1e-9);
}

TEST_F(TableauxTest, CellsAreMergedSplitAndShadedWithTheirContents)
{
    ouvrirAvecTableau(2, 2);
    const double largeur = Tableaux::largeurEgale(LargeurA4, 2);
    const int debut = texte().string().indexOf(QStringLiteral("00"));
    selectionner(Range(debut, texte().string().indexOf(QStringLiteral("01")) - debut + 1));
    AttributedString avant = texte();
    e->fusionnerCases();
    std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
    ASSERT_TRUE(lu);
    ASSERT_EQ(lu->cases.size(), 3);
    EXPECT_EQ(lu->cases.first().largeur, 2);
    EXPECT_EQ(lu->cases.first().contenu.string(), QStringLiteral("00\n01\n"));
    EXPECT_NEAR(lu->cases.first().modele->contentWidth(), 2 * largeur + 11.8, 1e-9);
    EXPECT_EQ(zone()->selectedRange().location, 6);
    verifierAnnulation(avant, QStringLiteral("Fusionner les cases"));

    // Split again: the text stays in the top left cell.
    selectionner(Range(7, 0));
    avant = texte();
    e->scinderCase();
    lu = Tableaux::lire(texte(), 6);
    ASSERT_EQ(lu->cases.size(), 4);
    EXPECT_EQ(lu->cases.at(0).contenu.string(), QStringLiteral("00\n01\n"));
    EXPECT_EQ(lu->cases.at(1).contenu.string(), QStringLiteral("\n"));
    EXPECT_NEAR(lu->cases.at(1).modele->contentWidth(), largeur, 1e-9);
    verifierAnnulation(avant, QStringLiteral("Scinder la case"));

    // A single cell is not split, a single cell is not merged.
    annulation.removeAllActions();
    dans(QStringLiteral("11"));
    e->scinderCase();
    e->fusionnerCases();
    EXPECT_FALSE(annulation.canUndo());

    // Shading the touched cell, then taking it off, keeps everything else.
    dans(QStringLiteral("11"));
    avant = texte();
    e->appliquerFondCases(QColor(Qt::yellow));
    lu = Tableaux::lire(texte(), 6);
    EXPECT_EQ(lu->cases.last().modele->backgroundColor(), QColor(Qt::yellow));
    EXPECT_FALSE(lu->cases.first().modele->backgroundColor().isValid());
    verifierAnnulation(avant, QStringLiteral("Fond des cases"));
    e->appliquerFondCases(std::nullopt);
    lu = Tableaux::lire(texte(), 6);
    EXPECT_FALSE(lu->cases.last().modele->backgroundColor().isValid());
    EXPECT_DOUBLE_EQ(lu->cases.last().modele->width(TextBlock::Padding, TextBlock::MaxX), 5.4);
}

TEST_F(TableauxTest, TableCommandsDoNothingOutsideATableOrInAnEmptyText)
{
    for (const QString &t : {QString(), QStringLiteral("texte\n")}) {
        e = ouvrir(documentDe(t));
        for (Op op : {Op::ligneDessus, Op::ligneDessous, Op::colonneGauche, Op::colonneDroite, Op::supprimerLigne,
                      Op::supprimerColonne})
            e->modifierTableau(op);
        e->supprimerTableau();
        e->fusionnerCases();
        e->scinderCase();
        e->appliquerFondCases(QColor(Qt::red));
        EXPECT_EQ(texte().string(), t);
        EXPECT_FALSE(annulation.canUndo());
        for (int i : {-1, 0, 3, 100})
            EXPECT_FALSE(Tableaux::appliquer(texte(), i, Op::supprimerLigne, LargeurA4).has_value());
    }

    ouvrirAvecTableau(2, 2);
    dans(QStringLiteral("10"));
    const AttributedString avant = texte();
    e->supprimerTableau();
    EXPECT_EQ(texte().string(), QStringLiteral("avant\n\napres"));
    verifierAnnulation(avant, QStringLiteral("Supprimer le tableau"));
}

TEST_F(TableauxTest, ATableThatWasTheWholeTextTakenAwayLeavesNothingOfItToTypeIn)
{
    // A text that is one table of one row and nothing else: its row deleted, then the table, the
    // text is empty, and what is typed there (a break, a word) lies in no cell of a table gone.
    for (const bool parLaLigne : {true, false}) {
        SCOPED_TRACE(parLaLigne ? "the row deleted" : "the table deleted");
        e = ouvrir(documentDe(QString()));
        selectionner(Range(0, 0));
        e->insererTableau(1, 2);
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 0);
        ASSERT_TRUE(lu);
        texte().deleteCharacters(Range(lu->plage.end(), texte().length() - lu->plage.end()));
        ASSERT_TRUE(Tableaux::blocCase(texte(), texte().length() - 1)) << "only the table is left";
        selectionner(Range(0, 0));
        if (parLaLigne)
            e->modifierTableau(Op::supprimerLigne);
        else
            e->supprimerTableau();
        ASSERT_EQ(texte().length(), 0);
        Clavier clavier(*e);
        clavier.placer(0);
        clavier.touche(Qt::Key_Return);
        clavier.taper(QStringLiteral("Lait"));
        EXPECT_EQ(texte().string(), QStringLiteral("\nLait"));
        for (int i = 0; i < texte().length(); ++i)
            EXPECT_FALSE(Tableaux::blocCase(texte(), i)) << i;
        EXPECT_FALSE(Tableaux::lire(texte(), 0).has_value());
    }
}

TEST_F(TableauxTest, AMergedAndShadedTableSurvivesASaveAndARead)
{
    ouvrirAvecTableau(2, 3);
    const int debut = texte().string().indexOf(QStringLiteral("10"));
    selectionner(Range(debut, texte().string().indexOf(QStringLiteral("11")) - debut + 1));
    e->fusionnerCases();
    dans(QStringLiteral("12"));
    e->appliquerFondCases(QColor(255, 255, 0));

    const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    const std::optional<Tableaux::Lu> t = Tableaux::lire(lu.corps, 6);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->table->numberOfColumns(), 3);
    ASSERT_EQ(t->cases.size(), 5);
    EXPECT_EQ(t->cases.at(3).largeur, 2);
    EXPECT_EQ(t->cases.at(3).contenu.string(), QStringLiteral("10\n11\n"));
    EXPECT_EQ(t->cases.at(4).modele->backgroundColor(), QColor(255, 255, 0));
}

TEST_F(TableauxTest, RowsAddedOrDeletedAcrossCellsSpanningSeveralRows)
{
    // A table of cells (row, column, rows spanned) holding "rc", between two paragraphs.
    auto ouvrirGrille = [this](int colonnes, const QList<std::array<int, 3>> &grille) {
        auto modele = std::make_shared<TextTable>();
        QList<Tableaux::Case> cases;
        for (const auto &[l, c, h] : grille) {
            auto bloc = std::make_shared<TextTableBlock>(modele, l, h, c, 1);
            bloc->setContentWidth(100);
            cases.append({l, c, h, 1, texteDe(QStringLiteral("%1%2\n").arg(l).arg(c)), bloc});
        }
        MutableAttributedString t(QStringLiteral("avant\n"), corpsDeTexte());
        t.append(Tableaux::reconstruire(cases, colonnes, *modele, {}));
        t.append(texteDe(QStringLiteral("apres")));
        e = ouvrir(documentDe(t));
    };
    // Column 0 one cell over rows 0 to 3; column 1 one cell over rows 1 and 2.
    ouvrirGrille(2, {{0, 0, 4}, {0, 1, 1}, {1, 1, 2}, {3, 1, 1}});
    dans(QStringLiteral("11"));
    AttributedString avant = texte();
    e->modifierTableau(Op::ligneDessous);
    std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->lignes, 5);
    ASSERT_EQ(lu->cases.size(), 5);
    EXPECT_EQ(lu->cases.at(0).hauteur, 5);
    EXPECT_EQ(lu->cases.at(3).ligne, 3);
    EXPECT_EQ(lu->cases.at(3).colonne, 1);
    EXPECT_EQ(lu->cases.at(3).contenu.string(), QStringLiteral("\n"));
    EXPECT_EQ(lu->cases.at(4).contenu.string(), QStringLiteral("31\n"));
    verifierAnnulation(avant, QStringLiteral("Ajouter une ligne"));

    // Deleting row 1 from a cell over rows 1 and 2 keeps that cell, one row high.
    ouvrirGrille(2, {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {1, 1, 1}, {2, 1, 1}});
    dans(QStringLiteral("10"));
    e->modifierTableau(Op::supprimerLigne);
    lu = Tableaux::lire(texte(), 6);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->lignes, 2);
    ASSERT_EQ(lu->cases.size(), 4);
    EXPECT_EQ(lu->cases.at(2).hauteur, 1);
    EXPECT_EQ(lu->cases.at(2).contenu.string(), QStringLiteral("10\n"));
    EXPECT_EQ(lu->cases.at(3).contenu.string(), QStringLiteral("21\n"));
}

TEST_F(TableauxTest, ABlockStartingWithATableStartsALineAndBringsNoForeignMarks)
{
    // A block: a 1 × 1 table holding a commented word and a note call, then a paragraph.
    auto modele = std::make_shared<TextTable>();
    auto bloc = std::make_shared<TextTableBlock>(modele, 0, 1, 0, 1);
    MutableAttributedString cellule(QStringLiteral("mot"), corpsDeTexte().with(AttributsVL::commentaire(), 7));
    cellule.append(QStringLiteral("1\n"), corpsDeTexte().with(AttributsVL::appelNote(), 1));
    MutableAttributedString contenu(Tableaux::reconstruire({{0, 0, 1, 1, cellule.copy(), bloc}}, 1, *modele, {}));
    contenu.append(texteDe(QStringLiteral("fin\n")));

    struct Cas {
        QString texte;
        int caret;
        QString attendu;
    };
    const QList<Cas> cas{
        {QStringLiteral("abc\n"), 3, QStringLiteral("abc\nmot1\nfin\n\n")},
        {QStringLiteral("abc\n"), 4, QStringLiteral("abc\nmot1\nfin\n")},
        {QStringLiteral("abc\n"), 0, QStringLiteral("mot1\nfin\nabc\n")},
    };
    for (const Cas &c : cas) {
        e = ouvrir(documentDe(c.texte));
        selectionner(Range(c.caret, 0));
        const AttributedString avant = texte();
        e->insererBloc(QStringLiteral("Signature"), contenu);
        EXPECT_EQ(texte().string(), c.attendu) << c.caret;
        const int mot = texte().string().indexOf(QStringLiteral("mot"));
        EXPECT_TRUE(Tableaux::blocCase(texte(), mot) != nullptr);
        EXPECT_FALSE(texte().attribute(AttributsVL::commentaire(), mot).isValid());
        EXPECT_FALSE(texte().attribute(AttributsVL::appelNote(), mot + 3).isValid());
        EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Bloc « Signature »"));
        annulation.undo();
        EXPECT_EQ(AttributedString(texte()), avant);
    }
}

TEST_F(TableauxTest, TheCaretStartsInTheFirstCellAndTabGoesFromCellToCell)
{
    e = ouvrir(documentDe(QStringLiteral("avant\n")));
    Clavier clavier(*e);
    clavier.placer(5);
    e->insererTableau(2, 2);
    EXPECT_EQ(zone()->selectedRange(), Range(6, 0)) << "the caret in the first cell";
    EXPECT_TRUE(e->dansTableau());
    clavier.taper(QStringLiteral("a"));
    clavier.touche(Qt::Key_Tab);
    clavier.taper(QStringLiteral("b"));
    clavier.touche(Qt::Key_Tab);
    clavier.taper(QStringLiteral("c"));
    QTest::keyClick(clavier.cible(), Qt::Key_Backtab, Qt::ShiftModifier);
    clavier.taper(QStringLiteral("B"));
    clavier.touche(Qt::Key_Tab, 2);
    clavier.taper(QStringLiteral("d"));
    ASSERT_EQ(grille().lignes, 2);
    // Tab in the last cell adds a row and goes to its first cell.
    clavier.touche(Qt::Key_Tab);
    clavier.taper(QStringLiteral("e"));
    traiterEvenements();
    EXPECT_EQ(grille().lignes, 3);
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
    ASSERT_TRUE(lu);
    QStringList cases;
    for (const Tableaux::Case &k : lu->cases)
        cases.append(k.contenu.string().trimmed());
    EXPECT_EQ(cases, QStringList({QStringLiteral("a"), QStringLiteral("Bb"), QStringLiteral("c"), QStringLiteral("d"),
                                  QStringLiteral("e"), QString()}));
    EXPECT_FALSE(texte().string().contains(QLatin1Char('\t')));
}

TEST_F(TableauxTest, ATableIsNeverInsertedInACell)
{
    ouvrirAvecTableau(2, 2);
    dans(QStringLiteral("01"));
    QSignalSpy refus(e.get(), &Editeur::refus);
    const AttributedString avant = texte().copy();
    e->insererTableau(2, 2);
    EXPECT_EQ(texte().copy(), avant);
    ASSERT_EQ(refus.count(), 1);
    EXPECT_EQ(refus.at(0).at(0).toString(), QStringLiteral("Un tableau ne peut pas être inséré dans une case."));
    EXPECT_EQ(grille().cases, 4);
}

TEST_F(TableauxTest, ARowAddedToATableFromAFileKeepsItsPlaceItsHeaderRowAndItsStyle)
{
    // A centred 2 × 2 table with a header row, naming a table style of its document.
    auto modele = std::make_shared<TextTable>();
    modele->setNumberOfColumns(2);
    modele->setCollapsesBorders(true);
    modele->setWidth(74.2, TextBlock::Absolute, TextBlock::Margin, TextBlock::MinX);
    modele->setHeaderRowCount(1);
    modele->setKeptProperties(std::make_shared<const ProprietesTableau>(
        QStringLiteral("Grille"), QMap<QString, QString>{{QStringLiteral("tblLook"), QStringLiteral(R"(<w:tblLook w:val="0020"/>)")}}));
    QList<Tableaux::Case> cases;
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 2; ++c) {
            auto bloc = std::make_shared<TextTableBlock>(modele, l, 1, c, 1);
            bloc->setContentWidth(140.65);
            bloc->setWidth(Tableaux::Marge, TextBlock::Absolute, TextBlock::Padding);
            cases.append({l, c, 1, 1, texteDe(QStringLiteral("%1%2\n").arg(l).arg(c)), bloc});
        }
    MutableAttributedString t(QStringLiteral("avant\n"), corpsDeTexte());
    t.append(Tableaux::reconstruire(cases, 2, *modele, {}));
    t.append(texteDe(QStringLiteral("apres")));
    DocumentTexte d = documentDe(t);
    d.stylesTableau.append({QStringLiteral("Grille"), QStringLiteral(R"(<w:style w:type="table" w:styleId="Grille"><w:name w:val="Grille"/>)"
                                                                     R"(<w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>)")});
    e = ouvrir(d);

    dans(QStringLiteral("11"));
    e->modifierTableau(Op::ligneDessous);
    const std::optional<Tableaux::Lu> apres = Tableaux::lire(texte(), 6);
    ASSERT_TRUE(apres);
    EXPECT_EQ(apres->lignes, 3);
    EXPECT_DOUBLE_EQ(apres->table->width(TextBlock::Margin, TextBlock::MinX), 74.2);
    EXPECT_EQ(apres->table->headerRowCount(), 1);
    ASSERT_TRUE(apres->table->keptProperties());
    EXPECT_TRUE(apres->table->keptProperties()->isEqual(*modele->keptProperties()));

    // Saved and read again: still centred, its header row marked, its style named and defined.
    const QByteArray octets = EcrivainDocx::ecrire(e->documentTexte());
    const DocumentTexte lu = LecteurDocx::lireOctets(octets);
    const std::optional<Tableaux::Lu> relu = Tableaux::lire(lu.corps, 6);
    ASSERT_TRUE(relu);
    EXPECT_NEAR(relu->table->width(TextBlock::Margin, TextBlock::MinX), 74.2, 0.1);
    EXPECT_EQ(relu->table->headerRowCount(), 1);
    const auto *gardees = dynamic_cast<const ProprietesTableau *>(relu->table->keptProperties().get());
    ASSERT_TRUE(gardees);
    EXPECT_EQ(gardees->style(), QStringLiteral("Grille"));
    EXPECT_EQ(gardees->element(QStringLiteral("tblLook")), QStringLiteral(R"(<w:tblLook w:val="0020"/>)"));
    ASSERT_EQ(lu.stylesTableau.size(), 1 + 2); // with the writer's "Normal Table" and "Table Grid"
    EXPECT_TRUE(std::any_of(lu.stylesTableau.cbegin(), lu.stylesTableau.cend(),
                            [&](const StyleTableauConserve &s) { return s == d.stylesTableau.front(); }));
}

TEST_F(TableauxTest, WhatIsTypedInACellStaysInItAcrossASaveAndARead)
{
    // Each way leaves the table's four cells whole (emptied when a selection took their text),
    // and a file gives back the same text and cells.
    struct Cas {
        const char *nom;
        std::function<void(Clavier &)> geste;
        QString attendu;  // the table's cells, joined by "|"
    };
    const QList<Cas> cas = {
        {"a style at the caret, then typing",
         [this](Clavier &c) {
             c.placer(texte().string().indexOf(QStringLiteral("11")) + 2);
             e->appliquerStyle(StyleParagraphe(StyleParagraphe::titre1).rawValue(), Range(), true);
             c.taper(QStringLiteral("mot"));
             c.touche(Qt::Key_Return);
             c.taper(QStringLiteral("ici"));
         },
         QStringLiteral("00|01|10|11mot\nici")},
        {"a selection typed over from before the table",
         [this](Clavier &c) {
             c.placer(2);
             zone()->setSelectedRange(Range(2, texte().string().indexOf(QStringLiteral("00")) + 1 - 2));
             c.taper(QStringLiteral("X"));
         },
         QStringLiteral("0|01|10|11")},
        {"a selection across cells typed over",
         [this](Clavier &c) {
             const int debut = texte().string().indexOf(QStringLiteral("00")) + 1;
             c.placer(debut);
             zone()->setSelectedRange(Range::fromBounds(debut, texte().string().indexOf(QStringLiteral("11")) + 1));
             c.taper(QStringLiteral("X"));
         },
         QStringLiteral("0X|||1")},
        {"a selection across cells deleted",
         [this](Clavier &c) {
             const int debut = texte().string().indexOf(QStringLiteral("01"));
             c.placer(debut);
             zone()->setSelectedRange(Range::fromBounds(debut, texte().string().indexOf(QStringLiteral("11"))));
             c.touche(Qt::Key_Backspace);
         },
         QStringLiteral("00|||11")},
        {"several paragraphs pasted",
         [this](Clavier &c) {
             c.placer(texte().string().indexOf(QStringLiteral("11")) + 2);
             auto *donnees = new QMimeData;
             donnees->setHtml(QStringLiteral("<p>un</p><p><b>deux</b></p><p>trois</p>"));
             donnees->setText(QStringLiteral("un\ndeux\ntrois"));
             QApplication::clipboard()->setMimeData(donnees);
             zone()->paste();
         },
         QStringLiteral("00|01|10|11un\ndeux\ntrois")},
        {"several lines of plain text pasted",
         [this](Clavier &c) {
             c.placer(texte().string().indexOf(QStringLiteral("00")) + 1);
             auto *donnees = new QMimeData;
             donnees->setText(QStringLiteral("a\nb"));
             QApplication::clipboard()->setMimeData(donnees);
             zone()->paste();
         },
         QStringLiteral("0a\nb0|01|10|11")},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        ouvrirAvecTableau(2, 2);
        Clavier clavier(*e);
        k.geste(clavier);
        traiterEvenements();
        const auto cellules = [](const AttributedString &t) {
            QStringList liste;
            int debut = 0;
            while (debut < t.length() && !Tableaux::blocCase(t, debut))
                ++debut;
            if (const std::optional<Tableaux::Lu> lu = Tableaux::lire(t, debut))
                for (const Tableaux::Case &c : lu->cases)
                    liste.append(c.contenu.string().chopped(1));
            return liste.join(u'|');
        };
        EXPECT_EQ(cellules(texte()), k.attendu);
        const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(lu.corps.string(), texte().string() + QLatin1Char('\n')) << "the file ends its last paragraph";
        EXPECT_EQ(cellules(lu.corps), k.attendu);
    }
}

TEST_F(TableauxTest, ASelectionHoldingAWholeTableTakesItAway)
{
    ouvrirAvecTableau(2, 2);
    Clavier clavier(*e);
    clavier.placer(2);
    zone()->setSelectedRange(Range::fromBounds(2, texte().string().indexOf(QStringLiteral("apres")) + 2));
    clavier.touche(Qt::Key_Backspace);
    EXPECT_EQ(texte().string(), QStringLiteral("avres"));
    EXPECT_FALSE(Tableaux::blocCase(texte(), 0));
    annulation.undo();
    EXPECT_EQ(grille().cases, 4);
}

TEST_F(TableauxTest, TypingOverAWholeTableGivesAParagraphOutsideIt)
{
    // A selection from a table's first cell through past its end, typed over with Return or a
    // letter: the table goes whole and what is typed is a paragraph of its own, in no cell (a
    // cell of the gone table would be a row short of its three columns). A file reads it back
    // as it stands.
    struct Cas {
        const char *nom;
        std::function<void(Clavier &)> geste;
        QString attendu;
    };
    const QList<Cas> cas = {
        {"Return", [](Clavier &c) { c.touche(Qt::Key_Return); }, QStringLiteral("avant\n\nres")},
        {"a letter", [](Clavier &c) { c.taper(QStringLiteral("x")); }, QStringLiteral("avant\nxres")},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        ouvrirAvecTableau(1, 3);
        Clavier clavier(*e);
        clavier.placer(6);
        zone()->setSelectedRange(Range::fromBounds(6, texte().string().indexOf(QStringLiteral("apres")) + 2));
        k.geste(clavier);
        traiterEvenements();
        EXPECT_EQ(texte().string(), k.attendu);
        for (int i = 0; i < texte().length(); ++i)
            EXPECT_FALSE(Tableaux::blocCase(texte(), i)) << "no cell at " << i;
        const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(lu.corps.string(), texte().string() + QLatin1Char('\n'));
        clavier.taper(QStringLiteral("y"));
        EXPECT_FALSE(Tableaux::blocCase(texte(), texte().string().indexOf(u'y'))) << "what is typed next is outside too";
    }
}

TEST_F(TableauxTest, BackspaceOrDeleteAtATablesEdgeNeverTakesACellApart)
{
    // The last cell's break joins nothing, also when the table ends the text (the empty last
    // line is the paragraph after it); a file gives back the same cells.
    struct Cas {
        const char *nom;
        bool apres;  // a paragraph "apres" after the table, else the empty last line
        std::function<void(Clavier &)> geste;
    };
    const QList<Cas> cas = {
        {"Ctrl+End then Backspace on the empty last line", false,
         [](Clavier &c) {
             QTest::keyClick(c.cible(), Qt::Key_End, Qt::ControlModifier);
             QCoreApplication::processEvents();
             c.touche(Qt::Key_Backspace, 2);
         }},
        {"Delete at the end of the last cell's text", false,
         [this](Clavier &c) {
             c.placer(texte().string().indexOf(QStringLiteral("11")) + 2);
             c.touche(Qt::Key_Delete, 2);
         }},
        {"Backspace at the start of the empty paragraph after the table", true,
         [this](Clavier &c) {
             c.placer(texte().string().indexOf(QStringLiteral("apres")) - 1);
             c.touche(Qt::Key_Backspace);
         }},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        ouvrirAvecTableau(2, 2, k.apres);
        const QString avant = texte().string();
        Clavier clavier(*e);
        k.geste(clavier);
        traiterEvenements();
        EXPECT_EQ(texte().string(), avant);
        EXPECT_EQ(textesDesCases(texte(), 6), QStringLiteral("00|01|10|11"));
        const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(textesDesCases(lu.corps, 6), QStringLiteral("00|01|10|11"));
    }
}

TEST_F(TableauxTest, TheLastCellSelectedWithItsBreakAtTheEndOfTheTextIsEmptiedNotTakenAway)
{
    // A table that ends the text: its last cell selected whole, break and all, then deleted or
    // typed over. The cell stays (emptied, or holding what was typed) and the last row keeps
    // its two cells, in the file as well.
    struct Cas {
        const char *nom;
        std::function<void(Clavier &)> geste;
        const char *cases;
    };
    const QList<Cas> cas = {
        {"Backspace", [](Clavier &c) { c.touche(Qt::Key_Backspace); }, "00|01|10|"},
        {"Delete", [](Clavier &c) { c.touche(Qt::Key_Delete); }, "00|01|10|"},
        {"typed over", [](Clavier &c) { c.taper(QStringLiteral("x")); }, "00|01|10|x"},
    };
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.nom);
        ouvrirAvecTableau(2, 2, false);
        const int debut = int(texte().string().indexOf(QStringLiteral("11")));
        ASSERT_EQ(debut + 3, texte().length());
        Clavier clavier(*e);
        clavier.placer(debut);
        zone()->setSelectedRange(Range(debut, 3));
        k.geste(clavier);
        traiterEvenements();
        EXPECT_EQ(textesDesCases(texte(), 6), QString::fromUtf8(k.cases));
        EXPECT_EQ(grille().cases, 4);
        const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(textesDesCases(lu.corps, 6), QString::fromUtf8(k.cases));
        EXPECT_EQ(lu.corps.string(), texte().string());
    }
}

TEST_F(TableauxTest, ADeletionThroughAWholeTableIntoTheNextOneLeavesNoCellOfItBehind)
{
    // "avant", a 2 × 2 table, a 1 × 2 table, two empty paragraphs, "apres": a selection from
    // inside "avant" through the whole first table into the second one's first cell takes the
    // first table whole (no cell of it is left holding "ava") and keeps the second one's cells;
    // deleted at once, or struck while tracking and accepted. A file reads back the same
    // paragraphs.
    for (const bool suivi : {false, true}) {
        SCOPED_TRACE(suivi ? "struck, then accepted" : "deleted");
        // The second table goes on the empty paragraph right after the first one.
        ouvrirAvecTableau(2, 2);
        const int t1 = int(texte().string().indexOf(QStringLiteral("apres"))) - 1;
        selectionner(Range(t1, 0));
        e->insererTableau(1, 2);
        texte().replaceCharacters(Range(t1 + 1, 0), AttributedString(QStringLiteral("x1"), texte().attributes(t1 + 1)));
        texte().replaceCharacters(Range(t1, 0), AttributedString(QStringLiteral("x0"), texte().attributes(t1)));
        ASSERT_EQ(texte().string(), QStringLiteral("avant\n00\n01\n10\n11\nx0\nx1\n\n\napres"));
        ASSERT_EQ(textesDesCases(texte(), t1), QStringLiteral("x0|x1"));
        annulation.removeAllActions();
        Clavier clavier(*e);
        e->setSuiviModifications(suivi);
        clavier.placer(3);
        zone()->setSelectedRange(Range::fromBounds(3, t1 + 1));
        clavier.touche(Qt::Key_Backspace);
        if (suivi)
            e->accepterOuRefuserModifications(true, Range(), true);
        traiterEvenements();
        EXPECT_EQ(texte().string(), QStringLiteral("ava\n0\nx1\n\n\napres"));
        EXPECT_FALSE(Tableaux::blocCase(texte(), 0)) << "no cell holds what was before the tables";
        EXPECT_EQ(textesDesCases(texte(), 4), QStringLiteral("0|x1"));
        const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(lu.corps.string(), texte().string() + QLatin1Char('\n'));
        EXPECT_EQ(textesDesCases(lu.corps, 4), QStringLiteral("0|x1"));
    }
}

TEST_F(TableauxTest, TrackedDeletionsAcrossCellsKeepTheCells)
{
    // A table inserted while changes are tracked, its cells selected and deleted (the author's
    // own insertion goes at once); and the cells of another table struck, then accepted.
    e = ouvrir(documentDe(QStringLiteral("avant\n")));
    Clavier clavier(*e);
    e->setSuiviModifications(true);
    clavier.placer(6);
    e->insererTableau(2, 2);
    const Range table = Tableaux::lire(texte(), 6)->plage;
    zone()->setSelectedRange(Range(table.location, 3));
    clavier.touche(Qt::Key_Backspace);
    EXPECT_EQ(grille().cases, 4);

    ouvrirAvecTableau(2, 2);
    Clavier autre(*e);
    e->setSuiviModifications(true);
    const int debut = texte().string().indexOf(QStringLiteral("01"));
    autre.placer(debut);
    zone()->setSelectedRange(Range::fromBounds(debut, texte().string().indexOf(QStringLiteral("11"))));
    autre.touche(Qt::Key_Backspace);
    e->accepterOuRefuserModifications(true, Range(), true);
    EXPECT_EQ(grille().cases, 4);
    const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(lu.corps.string(), texte().string() + QLatin1Char('\n'));
}

TEST_F(TableauxTest, TypingOverOnesOwnTrackedRowWithTheRestOfATableKeepsTheGridWhole)
{
    // A row added while changes are tracked, then a selection from the text before the table
    // to the text after it typed over: the added row is the author's own and goes, the other
    // cells are struck and stay, and the grid keeps a row for every row of cells.
    ouvrirAvecTableau(2, 1);
    Clavier clavier(*e);
    e->setSuiviModifications(true);
    dans(QStringLiteral("00"));
    e->modifierTableau(Op::ligneDessus);
    ASSERT_EQ(grille().cases, 3);
    const int fin = texte().string().indexOf(QStringLiteral("apres")) + 2;
    zone()->setSelectedRange(Range(2, fin - 2));
    clavier.taper(QStringLiteral("x"));
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), texte().string().indexOf(QStringLiteral("00")));
    ASSERT_TRUE(lu);
    QList<int> lignes;
    for (const Tableaux::Case &c : lu->cases)
        lignes.append(c.ligne);
    std::sort(lignes.begin(), lignes.end());
    for (int j = 0; j < lignes.size(); ++j)
        EXPECT_EQ(lignes.at(j), j) << "no row without cells";
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n'));
}

TEST_F(TableauxTest, AColumnAddedToATableRightBeforeAnotherLeavesTheOtherWhole)
{
    // Two tables with no paragraph between them (a Return typed over the one that was there).
    ouvrirAvecTableau(2, 2);
    const int fin = Tableaux::lire(texte(), 6)->plage.end();
    selectionner(Range(fin, 0));
    e->insererTableau(1, 2);
    const std::optional<Tableaux::Lu> seconde = Tableaux::lire(texte(), fin);
    ASSERT_TRUE(seconde);
    ASSERT_EQ(seconde->plage.location, fin);
    dans(QStringLiteral("11"));
    e->modifierTableau(Op::colonneDroite);
    EXPECT_EQ(grille().cases, 6);
    const std::optional<Tableaux::Lu> apres = Tableaux::lire(texte(), Tableaux::lire(texte(), 6)->plage.end());
    ASSERT_TRUE(apres);
    EXPECT_EQ(apres->table, seconde->table);
    EXPECT_EQ(apres->cases.size(), 2);
}

TEST_F(TableauxTest, ATableInsertedOverAStruckWordStartsItsOwnParagraph)
{
    // With changes tracked the selection stays, struck, and the table goes after it: it starts
    // a paragraph there, every cell its own.
    e = ouvrir(documentDe(QStringLiteral("Acheter du pain\n")));
    e->setSuiviModifications(true);
    selectionner(Range(0, 7));
    e->insererTableau(2, 2);
    const int debut = texte().string().indexOf(QLatin1Char('\n')) + 1;
    EXPECT_EQ(texte().string().left(debut), QStringLiteral("Acheter\n"));
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), debut);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->cases.size(), 4);
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), texte().string());
}

TEST_F(TableauxTest, AReturnTypedOverStruckCellsGoesIntoTheCellItLandsIn)
{
    ouvrirAvecTableau(2, 2);
    Clavier clavier(*e);
    e->setSuiviModifications(true);
    const int debut = texte().string().indexOf(QStringLiteral("00"));
    clavier.placer(debut);
    zone()->setSelectedRange(Range::fromBounds(debut, texte().string().indexOf(QStringLiteral("10"))));
    clavier.touche(Qt::Key_Return);
    EXPECT_EQ(textesDesCases(texte(), debut), QStringLiteral("00|01|\n10|11"));
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n'));
}

TEST_F(TableauxTest, ANoteInsertedOverAListItemBeforeATableAndItsFirstCellKeepsTheCell)
{
    // The item loses its marker and leaves its list; the cell keeps its place.
    ouvrirAvecTableau(2, 2);
    selectionner(Range(0, 0));
    e->basculerListe(false);
    const int fin = texte().string().indexOf(QStringLiteral("00")) + 3;
    selectionner(Range(0, fin));
    e->insererNote(QStringLiteral("Une note."));
    EXPECT_EQ(grille().cases, 4);
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n'));
}

TEST_F(TableauxTest, TrackedRowAndColumnChangesShowTheTableOnceWithTheChangeMarked)
{
    namespace V = AttributsVL;
    // The tables the body holds between "avant" and "apres".
    const auto nombreDeTables = [&] {
        QSet<const TextTable *> tables;
        for (int i = 0; i < texte().length(); ++i)
            if (const auto b = Tableaux::blocCase(texte(), i))
                tables.insert(b->table().get());
        return tables.size();
    };
    const auto marquees = [&](const QString &cle) { return casesMarquees(texte(), cle); };
    const auto sansMarques = [&] {
        bool aucune = true;
        texte().enumerateAttributes(texte().fullRange(), 0, [&](const Attributes &a, Range, bool &) {
            aucune = aucune && !a.contains(V::insertion()) && !a.contains(V::suppression());
        });
        return aucune;
    };
    struct Cas {
        const char *cellule;
        Op op;
        Grille suivie;          // while marked
        QStringList inserees, supprimees;
        Grille acceptee;        // once accepted
    };
    const QList<Cas> cas{
        {"01", Op::ligneDessous, {3, 2, 6}, {"10", "11"}, {}, {3, 2, 6}},
        {"00", Op::ligneDessus, {3, 2, 6}, {"00", "01"}, {}, {3, 2, 6}},
        {"10", Op::colonneDroite, {2, 3, 6}, {"01", "11"}, {}, {2, 3, 6}},
        {"11", Op::supprimerLigne, {2, 2, 4}, {}, {"10", "11"}, {1, 2, 2}},
        {"01", Op::supprimerColonne, {2, 2, 4}, {}, {"01", "11"}, {2, 1, 2}},
    };
    for (const Cas &c : cas) {
        for (const int maniere : {0, 1, 2, 3}) {  // accept all, refuse all, accept at the caret, refuse at the caret
            SCOPED_TRACE(testing::Message() << c.cellule << " " << int(c.op) << " " << maniere);
            ouvrirAvecTableau(2, 2);
            const AttributedString avant = texte();
            e->setSuiviModifications(true);
            dans(QString::fromLatin1(c.cellule));
            e->modifierTableau(c.op);
            EXPECT_EQ(nombreDeTables(), 1) << "the table shows once";
            const Grille g = grille();
            EXPECT_EQ(g.lignes, c.suivie.lignes);
            EXPECT_EQ(g.colonnes, c.suivie.colonnes);
            EXPECT_EQ(g.cases, c.suivie.cases);
            EXPECT_EQ(marquees(V::insertion()), c.inserees);
            EXPECT_EQ(marquees(V::suppression()), c.supprimees);
            EXPECT_TRUE(texte().string().startsWith(QStringLiteral("avant\n")));
            EXPECT_TRUE(texte().string().endsWith(QStringLiteral("\napres")));
            EXPECT_EQ(annulation.undoActionName(), Tableaux::nomAction(c.op));
            if (maniere == 0) {
                // Undone and redone exactly, and reviewed as one change.
                verifierAnnulation(avant, Tableaux::nomAction(c.op));
            }
            const bool accepter = maniere % 2 == 0;
            if (maniere < 2) {
                e->accepterOuRefuserModifications(accepter, Range(), true);
            } else {
                const QString dansLaMarque = c.inserees.isEmpty() ? c.supprimees.first() : QString();
                if (!dansLaMarque.isEmpty()) {
                    dans(dansLaMarque);
                } else {
                    // An empty new cell: its own paragraph.
                    const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
                    ASSERT_TRUE(lu);
                    int i = lu->plage.location;
                    for (const Tableaux::Case &k : lu->cases) {
                        if (QStringLiteral("%1%2").arg(k.ligne).arg(k.colonne) == c.inserees.first())
                            break;
                        i += k.contenu.length();
                    }
                    selectionner(Range(i, 0));
                }
                e->accepterOuRefuserAuCurseur(accepter);
            }
            EXPECT_TRUE(sansMarques());
            EXPECT_EQ(nombreDeTables(), 1);
            const Grille fin = grille();
            const Grille attendue = accepter ? c.acceptee : Grille{2, 2, 4};
            EXPECT_EQ(fin.lignes, attendue.lignes);
            EXPECT_EQ(fin.colonnes, attendue.colonnes);
            EXPECT_EQ(fin.cases, attendue.cases);
            if (!accepter)
                EXPECT_EQ(texte().string(), avant.string()) << "refused: the table as it was";
        }
    }

    // A row added then deleted by the same author goes at once, untracked.
    ouvrirAvecTableau(2, 2);
    const QString avant = texte().string();
    e->setSuiviModifications(true);
    dans(QStringLiteral("11"));
    e->modifierTableau(Op::ligneDessous);
    selectionner(Range(texte().string().indexOf(QStringLiteral("11")) + 3, 0));
    ASSERT_TRUE(Tableaux::blocCase(texte(), zone()->selectedRange().location));
    EXPECT_EQ(Tableaux::blocCase(texte(), zone()->selectedRange().location)->startingRow(), 2);
    e->modifierTableau(Op::supprimerLigne);
    EXPECT_EQ(texte().string(), avant);
    EXPECT_TRUE(sansMarques());

    // Shading, merging and splitting change the table's form, not its text: the table stays
    // one, unmarked.
    ouvrirAvecTableau(2, 2);
    e->setSuiviModifications(true);
    dans(QStringLiteral("11"));
    e->appliquerFondCases(QColor(Qt::yellow));
    EXPECT_EQ(nombreDeTables(), 1);
    EXPECT_TRUE(sansMarques());
    EXPECT_EQ(grille().cases, 4);
    EXPECT_EQ(Tableaux::blocCase(texte(), texte().string().indexOf(QStringLiteral("11")))->backgroundColor(), QColor(Qt::yellow));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Fond des cases"));
    selectionner(Range(texte().string().indexOf(QStringLiteral("00")), 5));
    e->fusionnerCases();
    EXPECT_EQ(nombreDeTables(), 1);
    EXPECT_TRUE(sansMarques());
    EXPECT_EQ(grille().cases, 3);
    dans(QStringLiteral("00"));
    e->scinderCase();
    EXPECT_EQ(nombreDeTables(), 1);
    EXPECT_TRUE(sansMarques());
    EXPECT_EQ(grille().cases, 4);
    EXPECT_TRUE(texte().string().contains(QStringLiteral("01")));
}

TEST_F(TableauxTest, TrackedRowsAndColumnsKeepTheirMarksThroughASaveAndLibreOffice)
{
    const auto marquees = casesMarquees;
    struct Cas {
        const char *nom;
        std::function<void()> changer;
        const char *xml;  // what the table's XML holds
        QStringList inserees, supprimees;
    };
    const QList<Cas> cas{
        {"lignes",
         [&] {
             dans(QStringLiteral("01"));
             e->modifierTableau(Op::ligneDessous);
             dans(QStringLiteral("20"));
             e->modifierTableau(Op::supprimerLigne);
         },
         R"(<w:trPr><w:ins w:id="\d+" w:author="Anne Testeuse".*<w:trPr><w:del w:id="\d+" w:author="Anne Testeuse")",
         {"10", "11"},
         {"30", "31"}},
        {"colonne",
         [&] {
             dans(QStringLiteral("10"));
             e->modifierTableau(Op::colonneDroite);
         },
         R"(<w:cellIns w:id="\d+" w:author="Anne Testeuse")", {"01", "11", "21"}, {}},
        {"colonne supprimée",
         [&] {
             dans(QStringLiteral("11"));
             e->modifierTableau(Op::supprimerColonne);
         },
         R"(<w:cellDel w:id="\d+" w:author="Anne Testeuse")", {}, {"01", "11", "21"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ouvrirAvecTableau(3, 2);
        e->setSuiviModifications(true);
        c.changer();
        ASSERT_EQ(marquees(texte(), AttributsVL::insertion()), c.inserees);
        ASSERT_EQ(marquees(texte(), AttributsVL::suppression()), c.supprimees);
        const QByteArray octets = EcrivainDocx::ecrire(e->documentTexte());
        const QString xml = QString::fromUtf8(Zip::depuisOctets(octets).lire(QStringLiteral("word/document.xml")).value_or(QByteArray()));
        EXPECT_TRUE(xml.contains(QRegularExpression(QString::fromLatin1(c.xml)))) << xml.toStdString();
        const DocumentTexte relu = LecteurDocx::lireOctets(octets);
        EXPECT_EQ(marquees(relu.corps, AttributsVL::insertion()), c.inserees);
        EXPECT_EQ(marquees(relu.corps, AttributsVL::suppression()), c.supprimees);

        // LibreOffice opens it and writes it back with the table, its text and its marks.
        if (testsupport::soffice().isEmpty())
            continue;
        QTemporaryDir lo;
        const QString chemin = lo.filePath(QStringLiteral("suivi.docx"));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        f.close();
        QDir().mkpath(lo.filePath(QStringLiteral("sortie")));
        const auto r = testsupport::convertirAvecLibreOffice(lo.filePath(QStringLiteral("sortie")), {chemin},
                                                             QStringLiteral("docx:MS Word 2007 XML"), 180000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile sortie(lo.filePath(QStringLiteral("sortie/suivi.docx")));
        ASSERT_TRUE(sortie.open(QIODevice::ReadOnly));
        const DocumentTexte parLibreOffice = LecteurDocx::lireOctets(sortie.readAll());
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(parLibreOffice.corps, 6);
        ASSERT_TRUE(lu) << parLibreOffice.corps.string().toStdString();
        EXPECT_TRUE(parLibreOffice.corps.string().contains(QStringLiteral("00")));
        EXPECT_EQ(marquees(parLibreOffice.corps, AttributsVL::insertion()), c.inserees);
        EXPECT_EQ(marquees(parLibreOffice.corps, AttributsVL::suppression()), c.supprimees);
    }
}

TEST_F(TableauxTest, CellsAddedOrDeletedUnderTrackingAreTintedOnThePage)
{
    ouvrirAvecTableau(3, 3);
    e->setSuiviModifications(true);
    dans(QStringLiteral("01"));
    e->modifierTableau(Op::ligneDessous);  // a new row 1
    dans(QStringLiteral("22"));
    e->modifierTableau(Op::supprimerLigne);  // row 3 struck
    e->paginateur()->reflow();
    traiterEvenements();
    const QRectF cadre = e->feuilles()->pages().first()->sceneBoundingRect();
    QImage image;
    const auto rendre = [&] {
        image = QImage(cadre.size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter peintre(&image);
        e->feuilles()->render(&peintre, QRectF(QPointF(), image.size()), cadre);
    };
    rendre();
    if (const QByteArray dossier = qgetenv("VELMORA_CAPTURES"); !dossier.isEmpty())
        image.save(QString::fromLocal8Bit(dossier) + QStringLiteral("/cases-suivies.png"));
    // The colour at the middle of a cell's lower right part (away from its text).
    const auto couleur = [&](int ligne, int colonne) {
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
        int i = lu->plage.location;
        for (const Tableaux::Case &k : lu->cases) {
            if (k.ligne == ligne && k.colonne == colonne)
                break;
            i += k.contenu.length();
        }
        ZoneTexte *z = e->feuilles()->zoneDuCaractere(i);
        LayoutManager &lm = e->paginateur()->layoutManager();
        const QRectF r = lm.boundsRectForTextBlock(Tableaux::blocCase(texte(), i).get(), Range(i, 1), z->textContainer());
        const QPointF p = z->mapToScene(QPointF(r.left() + r.width() * 0.85, r.top() + r.height() * 0.8)) - cadre.topLeft();
        return image.pixelColor((p * 2).toPoint());
    };
    const QColor inseree = couleur(1, 1), supprimee = couleur(3, 1), intacte = couleur(2, 1);
    EXPECT_EQ(intacte, QColor(Qt::white));
    EXPECT_GT(inseree.blue(), inseree.red() + 10) << inseree.name().toStdString();
    EXPECT_LT(inseree.red(), 250);
    EXPECT_GT(supprimee.red(), supprimee.blue() + 10) << supprimee.name().toStdString();
    EXPECT_LT(supprimee.blue(), 250);
    // Accepted: no tint is left.
    e->accepterOuRefuserModifications(true, Range(), true);
    e->paginateur()->reflow();
    traiterEvenements();
    rendre();
    EXPECT_EQ(couleur(1, 1), QColor(Qt::white));
}

TEST_F(TableauxTest, AReturnAfterAStyleChosenOnAnEmptyParagraphOfACellStaysInTheCell)
{
    // The style is chosen on the empty line a Return opened in the cell; the next Return
    // opens one more line in the same cell, changes tracked or not.
    for (const bool suivi : {false, true}) {
        ouvrirAvecTableau(3, 1);
        Clavier clavier(*e);
        e->setSuiviModifications(suivi);
        clavier.placer(texte().string().indexOf(QStringLiteral("10")) + 2);
        clavier.touche(Qt::Key_Return);
        e->appliquerStyle(QStringLiteral("Normal"), Range(), true);
        clavier.touche(Qt::Key_Return);
        EXPECT_EQ(textesDesCases(texte(), 6), QStringLiteral("00|10\n\n|20")) << suivi;
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n')) << suivi;
    }
}

TEST_F(TableauxTest, TypingOverATableOfOnesOwnTrackedInsertionTakesItAwayWhole)
{
    // Under tracking, a table inserted in the middle of a paragraph, then a selection from
    // before it to after it typed over: the table goes (it was never anything but inserted)
    // and the paragraph it had split is one body paragraph again, whatever its cells held.
    struct Cas {
        bool liste;
        bool ligne;
        bool citation;
    };
    for (const Cas c : {Cas{false, false, false}, Cas{true, false, false}, Cas{true, true, false}, Cas{true, false, true}}) {
        const QString nom = QStringLiteral("liste %1 ligne %2 citation %3").arg(c.liste).arg(c.ligne).arg(c.citation);
        e = ouvrir(documentDe(QStringLiteral("Un premier paragraphe.\nAcr du pain et du lait.\nFin\n")));
        Clavier clavier(*e);
        e->setSuiviModifications(true);
        clavier.placer(texte().string().indexOf(QStringLiteral("r du")));
        e->insererTableau(1, 3);
        clavier.taper(QStringLiteral("ici"));
        if (c.ligne)
            e->modifierTableau(Op(0));
        if (c.liste)
            e->basculerListe(true);
        if (c.citation)
            e->appliquerStyle(QStringLiteral("Quote"), Range(), true);
        clavier.placer(texte().string().indexOf(QStringLiteral("Ac")) + 1);
        zone()->setSelectedRange(Range::fromBounds(zone()->selectedRange().location,
                                                   texte().string().indexOf(QStringLiteral("lait.")) + 5));
        clavier.taper(QStringLiteral("mot"));
        EXPECT_EQ(texte().string(), QStringLiteral("Un premier paragraphe.\nAcr du pain et du lait.mot\nFin\n")) << qPrintable(nom);
        EXPECT_FALSE(Tableaux::lire(texte(), texte().string().indexOf(QStringLiteral("mot"))).has_value()) << qPrintable(nom);
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), texte().string()) << qPrintable(nom);
    }
}

TEST_F(TableauxTest, WhatIsTypedOverASelectionFromACellToTheEndOfTheTextLiesInNoCell)
{
    // Under tracking, a selection from a cell to the very end of the text typed over: the
    // Return and the words typed after it go at the end of the text, outside the table.
    for (const bool propre : {false, true}) {
        e = ouvrir(documentDe(QStringLiteral("Acheter du pain\n")));
        Clavier clavier(*e);
        e->setSuiviModifications(propre);
        clavier.placer(0);
        e->insererTableau(2, 1);
        e->setSuiviModifications(true);
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 0);
        ASSERT_TRUE(lu);
        const int cellule = lu->plage.location + lu->cases.at(0).contenu.length();
        clavier.placer(cellule);
        zone()->setSelectedRange(Range::fromBounds(cellule, texte().length()));
        clavier.touche(Qt::Key_Return);
        clavier.taper(QStringLiteral("et"));
        const int et = texte().string().lastIndexOf(QStringLiteral("et"));
        EXPECT_EQ(et, texte().length() - 2) << propre;
        EXPECT_FALSE(Tableaux::lire(texte(), et).has_value()) << propre;
        EXPECT_FALSE(Tableaux::lire(texte(), et - 1).has_value()) << propre;
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n')) << propre;
    }
}

TEST_F(TableauxTest, AcceptingADeletionFromBeforeATableIntoItsCellsKeepsTheCells)
{
    // Struck from the middle of the paragraph before the table to the third cell, then the
    // deletion accepted: the paragraph keeps its start, outside the table, and the cells stay,
    // emptied, in their places.
    ouvrirAvecTableau(1, 3);
    Clavier clavier(*e);
    e->setSuiviModifications(true);
    clavier.placer(2);
    zone()->setSelectedRange(Range::fromBounds(2, texte().string().indexOf(QStringLiteral("02"))));
    clavier.taper(QStringLiteral("X"));
    e->accepterOuRefuserModifications(true, Range(), true);
    EXPECT_TRUE(texte().string().startsWith(QStringLiteral("av\n"))) << qPrintable(texte().string());
    EXPECT_EQ(textesDesCases(texte(), 3), QStringLiteral("||X02"));
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n'));
}

TEST_F(TableauxTest, RefusingAnInsertionAtATablesEdgeJoinsNoTextToItsCells)
{
    // A tracked Return whose break a table was later put after, and a table inserted under
    // tracking that untracked text was typed in: refusing everything never joins the text
    // outside the table to a cell, the grid stays whole and no mark is left.
    struct Cas {
        const char *nom;
        bool tableauSuivi;    // the table inserted under tracking, else the Return
        const char *attendu;  // the text after refusing
        int cases;
    };
    const QList<Cas> cas{
        {"Entrée suivie avant le tableau", false, "ava\nw\n\n\nnt\n", 2},
        {"tableau suivi", true, "av\n\nw\nant\n", 2},
    };
    for (const Cas &c : cas) {
        e = ouvrir(documentDe(QStringLiteral("avant\n")));
        Clavier clavier(*e);
        e->setSuiviModifications(true);
        if (c.tableauSuivi) {
            clavier.placer(2);
            e->insererTableau(1, 3);
            e->setSuiviModifications(false);
            clavier.placer(4);
        } else {
            clavier.placer(3);
            clavier.touche(Qt::Key_Return);
            e->setSuiviModifications(false);
            clavier.placer(4);
            e->insererTableau(1, 2);
        }
        clavier.taper(QStringLiteral("w"));
        e->accepterOuRefuserModifications(false, Range(), true);
        EXPECT_EQ(texte().string(), QString::fromLatin1(c.attendu)) << c.nom;
        const int w = texte().string().indexOf(u'w');
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), w);
        ASSERT_TRUE(lu) << c.nom;
        EXPECT_EQ(lu->cases.size(), c.cases) << c.nom;
        EXPECT_EQ(lu->cases.size(), lu->lignes * lu->table->numberOfColumns()) << c.nom;
        for (const int i : {0, texte().length() - 2})
            EXPECT_FALSE(Tableaux::blocCase(texte(), i)) << c.nom << " " << i;
        bool marque = false;
        for (const QString &cle : {AttributsVL::insertion(), AttributsVL::suppression()})
            texte().enumerateAttribute(cle, texte().fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
                marque = marque || v.isValid();
            });
        EXPECT_FALSE(marque) << c.nom;
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), texte().string()) << c.nom;
    }
}

TEST_F(TableauxTest, ReturnsTypedOverASelectionFromACellOutOfTheTableStayOutOfIt)
{
    // Under tracking, a selection from a cell to the middle of the paragraph after the table,
    // then two Returns: both break that paragraph, outside the table.
    ouvrirAvecTableau(2, 2);
    Clavier clavier(*e);
    e->setSuiviModifications(true);
    const int debut = texte().string().indexOf(QStringLiteral("10")) + 1;
    clavier.placer(debut);
    zone()->setSelectedRange(Range::fromBounds(debut, texte().string().indexOf(QStringLiteral("apres")) + 2));
    clavier.touche(Qt::Key_Return, 2);
    const int res = texte().string().indexOf(QStringLiteral("res"));
    EXPECT_EQ(texte().string().mid(res - 4, 7), QStringLiteral("ap\n\nres")) << qPrintable(texte().string());
    for (const int i : {res - 1, res - 2, res})
        EXPECT_FALSE(Tableaux::blocCase(texte(), i)) << i;
    EXPECT_EQ(grille().cases, 4);
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n'));
}

TEST_F(TableauxTest, ATableInsertedOverOnesOwnTrackedTextStartsItsOwnParagraph)
{
    // Under tracking, what the author typed goes for good when a table is inserted over it: the
    // table starts a paragraph where that text was, its first cell its own, never joined to the
    // paragraph before.
    struct Cas {
        const char *document;
        int caret;
        const char *tape;  // typed at the caret ('\n': Return)
        int debut, fin;    // the selection then, in the text as typed
        const char *avant; // the text before the table's first cell
    };
    const Cas cas[] = {
        {"Deux mots\nFin\n", 9, "\n", 9, 10, "Deux mots\n"},
        {"Titre\nFin\n", 3, "et \n", 3, 7, "Tit\n"},
        {"Titre\nFin\n", 3, "et \n", 4, 7, "Tite\n"},
        {"Fin\n", 0, "mot", 0, 3, ""},
    };
    for (const Cas &c : cas) {
        e = ouvrir(documentDe(QString::fromUtf8(c.document)));
        Clavier clavier(*e);
        e->setSuiviModifications(true);
        clavier.placer(c.caret);
        for (const QChar k : QString::fromUtf8(c.tape)) {
            if (k == QLatin1Char('\n'))
                clavier.touche(Qt::Key_Return);
            else
                clavier.taper(QString(k));
        }
        zone()->setSelectedRange(Range::fromBounds(c.debut, c.fin));
        e->insererTableau(2, 1);
        const QString avant = QString::fromUtf8(c.avant);
        EXPECT_EQ(texte().string().left(avant.size()), avant) << c.document << c.tape;
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), int(avant.size()));
        ASSERT_TRUE(lu) << c.document << c.tape << qPrintable(texte().string());
        EXPECT_EQ(lu->plage.location, avant.size()) << c.document << c.tape;
        EXPECT_EQ(lu->cases.size(), 2) << c.document << c.tape;
        EXPECT_EQ(zone()->selectedRange(), Range(int(avant.size()), 0)) << c.document << c.tape;
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), texte().string()) << c.document << c.tape;
    }
}

TEST_F(TableauxTest, ATableInsertedUnderTrackingOverASelectionEndingInACellIsRefused)
{
    // The struck selection stays and the table would go after it, in the cell: refused, as
    // in a cell, the text untouched.
    ouvrirAvecTableau(2, 2);
    e->setSuiviModifications(true);
    selectionner(Range::fromBounds(2, texte().string().indexOf(QStringLiteral("10"))));
    QSignalSpy refus(e.get(), &Editeur::refus);
    const AttributedString avant = texte().copy();
    e->insererTableau(2, 2);
    EXPECT_EQ(texte().copy(), avant);
    EXPECT_EQ(refus.count(), 1);
    EXPECT_EQ(grille().cases, 4);
}

TEST_F(TableauxTest, WhatIsTypedAfterANoteInsertedUnderTrackingStaysInTheCellOfItsCall)
{
    // The selection from before the table to the start of a cell stays, struck, and the call
    // goes after it, into that cell: the words and Returns typed next go on in that cell, not
    // in the paragraph the selection started in.
    ouvrirAvecTableau(2, 2);
    Clavier clavier(*e);
    e->setSuiviModifications(true);
    clavier.placer(2);
    zone()->setSelectedRange(Range::fromBounds(2, texte().string().indexOf(QStringLiteral("10"))));
    e->insererNote(QStringLiteral("Une note."));
    clavier.taper(QStringLiteral("mot"));
    clavier.touche(Qt::Key_Return, 2);
    EXPECT_EQ(textesDesCases(texte(), 6), QStringLiteral("00|01|1mot\n\n10|11"));
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n'));
}

TEST_F(TableauxTest, ANewTablesBoldFirstRowIsAHeaderRowRepeatedOnEachSheetAndSavedAsOne)
{
    // A table long enough for two sheets: its first row is marked as its header, drawn again at
    // the top of the second sheet (on screen and in the PDF), written as such and read back so.
    e = ouvrir(documentDe(QStringLiteral("avant\n")));
    selectionner(Range(6, 0));
    e->insererTableau(70, 2);
    texte().replaceCharacters(Range(6, 0), AttributedString(QStringLiteral("Intitulé"), texte().attributes(6)));
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->table->headerRowCount(), 1);

    e->paginateur()->terminer();
    Paginateur &p = *e->paginateur();
    ASSERT_GE(p.feuilles().size(), 2);
    // The first row that starts the second sheet lies below the copy of the header row.
    LayoutManager &lm = p.layoutManager();
    const int premiere = lm.characterRangeForTextContainer(lm.textContainer(1)).location;
    const std::shared_ptr<TextTableBlock> bloc = Tableaux::blocCase(texte(), premiere);
    ASSERT_TRUE(bloc);
    ASSERT_GT(bloc->startingRow(), 0);
    const double hauteurEntete = lm.boundsRectForTextBlock(Tableaux::blocCase(texte(), 6).get(), Range(6, 1)).height();
    EXPECT_NEAR(lm.boundsRectForTextBlock(bloc.get(), Range(premiere, 1), lm.textContainer(1)).top(), hauteurEntete, 0.01);
    const QByteArray pdf = Sortie::pdf(*e->feuilles());
    QTemporaryDir dossier;
    QFile f(dossier.filePath(QStringLiteral("t.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess pt;
    pt.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                                           f.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(pt.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(pt.readAllStandardOutput()).trimmed().startsWith(QStringLiteral("Intitulé")));

    // Saved: the first row only is marked; read back, it is the header row again.
    const QByteArray octets = EcrivainDocx::ecrire(e->documentTexte());
    const QString xml = QString::fromUtf8(Zip::depuisOctets(octets).lire(QStringLiteral("word/document.xml")).value_or(QByteArray()));
    EXPECT_EQ(xml.count(QStringLiteral("<w:tblHeader/>")), 1);
    EXPECT_LT(xml.indexOf(QStringLiteral("<w:tblHeader/>")), xml.indexOf(QStringLiteral("</w:tr>")));
    const DocumentTexte relu = LecteurDocx::lireOctets(octets);
    const std::optional<Tableaux::Lu> relue = Tableaux::lire(relu.corps, 6);
    ASSERT_TRUE(relue);
    EXPECT_EQ(relue->table->headerRowCount(), 1);
}

TEST_F(TableauxTest, AcceptingAStruckBreakBetweenTwoCellsKeepsBothCells)
{
    // The end of one cell and the start of the next struck under tracking, then accepted or
    // refused: each cell keeps its place and the text left in it, no paragraph lies across two
    // cells, and a file reads back the same cells.
    for (const bool accepter : {true, false}) {
        SCOPED_TRACE(accepter ? "accepted" : "refused");
        ouvrirAvecTableau(2, 2);
        Clavier clavier(*e);
        e->setSuiviModifications(true);
        const int debut = texte().string().indexOf(QStringLiteral("10")) + 1;
        clavier.placer(debut);
        zone()->setSelectedRange(Range::fromBounds(debut, texte().string().indexOf(QStringLiteral("11")) + 1));
        clavier.touche(Qt::Key_Delete);
        e->accepterOuRefuserModifications(accepter, Range(), true);
        traiterEvenements();
        EXPECT_EQ(textesDesCases(texte(), 6), accepter ? QStringLiteral("00|01|1|1") : QStringLiteral("00|01|10|11"));
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
        ASSERT_TRUE(lu);
        texte().enumerateParagraphs(lu->plage, [&](Range p, Range, bool &) {
            EXPECT_EQ(Tableaux::blocCase(texte(), p.location), Tableaux::blocCase(texte(), p.end() - 1)) << p.location;
        });
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n'));
        EXPECT_EQ(textesDesCases(relu.corps, 6), textesDesCases(texte(), 6));
    }
}

TEST_F(TableauxTest, AcceptingADeletionToTheEndOfATextEndingInACellKeepsTheRowWhole)
{
    // A table that ends the text, struck under tracking from inside a cell to the very end of
    // the text (its last break with it), then the deletion accepted: the last cell keeps its
    // break and what was left of its text; a cell struck whole from its start goes and the
    // grid gets an empty cell in its place. The row keeps its cells and a file reads back the same.
    struct Cas {
        const char *debut;  // the struck text starts after the first character of that cell's text
        const char *cases;  // the cells' texts after
    };
    for (const Cas &c : {Cas{"11", "00|01|10|1"}, Cas{"10", "00|01|1|"}}) {
        SCOPED_TRACE(c.debut);
        ouvrirAvecTableau(2, 2, false);
        Clavier clavier(*e);
        e->setSuiviModifications(true);
        const int debut = texte().string().indexOf(QString::fromLatin1(c.debut)) + 1;
        clavier.placer(debut);
        zone()->setSelectedRange(Range::fromBounds(debut, texte().length()));
        clavier.touche(Qt::Key_Delete);
        e->accepterOuRefuserModifications(true, Range(), true);
        traiterEvenements();
        EXPECT_EQ(textesDesCases(texte(), 6), QString::fromLatin1(c.cases));
        const Grille g = grille();
        EXPECT_EQ(g.cases, g.lignes * g.colonnes);
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), texte().string());
        EXPECT_EQ(textesDesCases(relu.corps, 6), textesDesCases(texte(), 6));
    }
}

TEST_F(TableauxTest, AReturnTypedOverOnesOwnTableUpToAListItemLeavesNoCellBehind)
{
    // Under tracking, a table inserted at the end of a paragraph, then a selection from that
    // paragraph to inside the text of the list item right after the table, and Return: the table,
    // never anything but inserted, goes whole, and the break kept before the item's marker is
    // the paragraph's own, not a cell's: no paragraph is left in a cell of that table.
    e = ouvrir(documentDe(QStringLiteral("Introduction\nTable des matières\n")));
    Clavier clavier(*e);
    clavier.placer(texte().string().indexOf(QStringLiteral("Table")));
    e->basculerListe(false);
    e->setSuiviModifications(true);
    clavier.placer(texte().string().indexOf(QStringLiteral("Introduction")) + 12);
    e->insererTableau(1, 3);
    // The empty paragraphs after the table go (untracked): the item follows the table's last cell.
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), texte().string().indexOf(QStringLiteral("Introduction")) + 13);
    ASSERT_TRUE(lu);
    e->setSuiviModifications(false);
    clavier.placer(lu->plage.end());
    zone()->setSelectedRange(Range::fromBounds(lu->plage.end(), texte().string().indexOf(QStringLiteral("\t•\tTable"))));
    clavier.touche(Qt::Key_Delete);
    ASSERT_TRUE(texte().string().contains(QStringLiteral("\n\t•\tTable")));
    ASSERT_TRUE(Tableaux::blocCase(texte(), texte().string().indexOf(QStringLiteral("\t•\tTable")) - 1));
    e->setSuiviModifications(true);
    const int des = texte().string().indexOf(QStringLiteral("des")) + 2;
    clavier.placer(2);
    zone()->setSelectedRange(Range::fromBounds(2, des));
    clavier.touche(Qt::Key_Return);
    traiterEvenements();
    int enCase = 0;
    for (int i = 0; i < texte().length(); ++i)
        enCase += Tableaux::blocCase(texte(), i) ? 1 : 0;
    EXPECT_EQ(enCase, 0) << qPrintable(texte().string());
    // The item keeps its marker at the start of its paragraph.
    const int table = texte().string().indexOf(QStringLiteral("Table"));
    EXPECT_EQ(texte().string().mid(table - 4, 4), QStringLiteral("\n\t•\t")) << qPrintable(texte().string());
    const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_EQ(relu.corps.string(), texte().string());
}

TEST_F(TableauxTest, ReturnOnTheEmptyLastLineAfterATableEndingTheTextMakesParagraphsAfterIt)
{
    // A table that ends the text, the caret on the empty last line after it (Ctrl+End): Return
    // there, at once or after a word typed there, tracked or not, makes paragraphs after the
    // table. The break took the last cell from the caret's attributes: at once it made one more
    // paragraph of that cell, after a word a cell of its own apart from its row.
    struct Cas {
        const char *nom;
        bool suivi;
        const char *mot;  // typed before the two Returns
    };
    for (const Cas &k : {Cas{"Return at once", false, ""}, Cas{"a word, then Return", false, "mot"},
                         Cas{"tracked", true, ""}, Cas{"a word, then Return, tracked", true, "mot"}}) {
        SCOPED_TRACE(k.nom);
        ouvrirAvecTableau(2, 2, false);
        const int fin = texte().length();
        Clavier clavier(*e);
        e->setSuiviModifications(k.suivi);
        QTest::keyClick(clavier.cible(), Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        clavier.taper(QString::fromLatin1(k.mot));
        clavier.touche(Qt::Key_Return, 2);
        clavier.taper(QStringLiteral("x"));
        traiterEvenements();
        EXPECT_EQ(texte().string().mid(fin), QString::fromLatin1(k.mot) + QStringLiteral("\n\nx"));
        EXPECT_EQ(textesDesCases(texte(), 6), QStringLiteral("00|01|10|11"));
        const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte(), 6);
        ASSERT_TRUE(lu);
        EXPECT_EQ(lu->plage, Range(6, fin - 6));
        for (int i = fin; i < texte().length(); ++i)
            EXPECT_FALSE(Tableaux::blocCase(texte(), i)) << "no cell at " << i;
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), texte().string() + QLatin1Char('\n'));
        EXPECT_EQ(textesDesCases(relu.corps, 6), QStringLiteral("00|01|10|11"));
    }
}

TEST_F(TableauxTest, ParagraphsPutInWithNoCellBetweenTwoParagraphsOfATableTakeTheCellAfterThem)
{
    // A break (or a word and a break) put at the start of a cell's paragraph with attributes
    // from outside the table, as Return does after a selection from before the table into its
    // first cell was replaced: the new paragraph lies in the cell it was put in front of. It
    // stood out of the table, which then read as two tables, the first a row short.
    struct Cas {
        const char *nom;
        const char *devant;  // the cell whose paragraph start it is put at
        const char *mis;
        const char *cases;
    };
    for (const Cas &k : {Cas{"a break at the start of a row", "10", "\n", "00|01|\n10|11"},
                         Cas{"a break between two cells of a row", "01", "\n", "00|\n01|10|11"},
                         Cas{"a word and a break", "11", "mot\n", "00|01|10|mot\n11"},
                         Cas{"two paragraphs", "01", "un\ndeux\n", "00|un\ndeux\n01|10|11"}}) {
        SCOPED_TRACE(k.nom);
        ouvrirAvecTableau(2, 2);
        const int devant = texte().string().indexOf(QString::fromLatin1(k.devant));
        zone()->setSelectedRange(Range(devant, 0));
        zone()->setTypingAttributes(corpsDeTexte());
        zone()->insertText(QString::fromLatin1(k.mis));
        traiterEvenements();
        EXPECT_EQ(textesDesCases(texte(), 6), QString::fromLatin1(k.cases));
        const Grille g = grille();
        EXPECT_EQ(std::tuple(g.lignes, g.colonnes, g.cases), std::tuple(2, 2, 4));
        EXPECT_FALSE(Tableaux::blocCase(texte(), texte().string().indexOf(QStringLiteral("apres"))));
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(textesDesCases(relu.corps, 6), QString::fromLatin1(k.cases));
        annulation.undo();
        traiterEvenements();
        EXPECT_EQ(textesDesCases(texte(), 6), QStringLiteral("00|01|10|11"));
    }
}
