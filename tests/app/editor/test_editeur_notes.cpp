// Generated content: page break, date, table of contents, footnotes, the header with its
// page-number footer and fields in a header or footer edited in place. Each command is checked
// for its exact result and undo name, undone and redone exactly, and saved and read back where
// it reaches the file.

#include "EditeurFixture.h"

#include "../../Word/FixturesDocx.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "app/editor/Tableaux.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextContainer.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePage.h"
#include "app/layout/ZoneMarge.h"
#include "platform/text/TextAttachment.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

namespace {

// A footnote call as the editor and the reader make it: the number, raised.
AttributedString appel(int n)
{
    return AttributedString(QString::number(n),
                            corpsDeTexte().with(Attr::BaselineOffset, 4.0).with(AttributsVL::appelNote(), n));
}

// "mot1¹ mot2² …": n words each followed by its note's call, the notes in their stored form.
DocumentTexte documentAvecNotes(int n)
{
    MutableAttributedString corps;
    DocumentTexte d;
    for (int i = 1; i <= n; ++i) {
        corps.append(texteDe(QStringLiteral("mot%1").arg(i)));
        corps.append(appel(i));
        corps.append(texteDe(QStringLiteral(" ")));
        d.notes.insert(i, Editeur::texteNote(i, AttributedString(QStringLiteral("Note %1").arg(i))));
    }
    corps.append(texteDe(QStringLiteral("fin\n")));
    d.corps = corps.copy();
    return d;
}

QMap<int, QString> textesNotes(Editeur &e)
{
    QMap<int, QString> m;
    for (auto it = e.manuscrit()->notes().cbegin(); it != e.manuscrit()->notes().cend(); ++it)
        m.insert(it.key(), it.value().string());
    return m;
}

// The numbers of the calls in text order, with their text.
QList<QPair<int, QString>> appels(const AttributedString &t)
{
    QList<QPair<int, QString>> liste;
    t.enumerateAttribute(AttributsVL::appelNote(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
        if (v.isInt())
            liste.append({int(v.toInt()), t.string().mid(r.location, r.length)});
    });
    return liste;
}

DocumentTexte relu(const Editeur &e) { return LecteurDocx::lireOctets(EcrivainDocx::ecrire(e.documentTexte())); }

AttributedString titre(const QString &s, StyleParagraphe::Cas cas = StyleParagraphe::titre1)
{
    return AttributedString(s, StyleParagraphe(cas).attributs());
}

// A report's start: an empty paragraph for its table of contents, "Introduction" (first level)
// with a sentence, then a second-level heading.
MutableAttributedString debutRapport(const QString &phrase, const QString &section)
{
    MutableAttributedString corps;
    corps.append(texteDe(QStringLiteral("\n")));
    corps.append(titre(QStringLiteral("Introduction\n")));
    corps.append(texteDe(phrase + QLatin1Char('\n')));
    corps.append(titre(section + QLatin1Char('\n'), StyleParagraphe::titre2));
    return corps;
}

// A first-level heading "Premier" and a paragraph "abcd".
DocumentTexte titreEtParagraphe()
{
    MutableAttributedString corps;
    corps.append(titre(QStringLiteral("Premier\n")));
    corps.append(AttributedString(QStringLiteral("abcd\n"), corpsDeTexte()));
    return documentDe(corps.copy());
}

// The last command is one undo step: undone, the text and the notes are as before it; redone, as
// it made them. Returns the notes as the command made them.
QMap<int, AttributedString> annuleEtRetablitAvecNotes(UndoManager &um, Editeur &e, const AttributedString &avant,
                                                      const QMap<int, AttributedString> &notesAvant)
{
    TextStorage &t = e.manuscrit()->texte();
    const AttributedString apres = t.copy();
    const QMap<int, AttributedString> notesApres = e.manuscrit()->notes();
    EXPECT_EQ(um.undoCount(), 1);
    um.undo();
    EXPECT_EQ(t.copy(), avant);
    EXPECT_EQ(e.manuscrit()->notes(), notesAvant);
    um.redo();
    EXPECT_EQ(t.copy(), apres);
    EXPECT_EQ(e.manuscrit()->notes(), notesApres);
    return notesApres;
}

}  // namespace

TEST_F(EditeurTest, BreakAndDateAreOneNamedStepUndoneAndRedoneExactly)
{
    const QLocale avant;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QDate jour = QDate::currentDate();
    struct Cas {
        const char *nom;
        std::function<void(Editeur &)> commande;
        QStringList attendus;  // the inserted text (either of two dates across midnight)
    };
    const QList<Cas> cas{
        {"Saut de page", [](Editeur &e) { e.insererSautDePage(); }, {QStringLiteral("\f\n")}},
        {"Date du jour", [](Editeur &e) { e.insererDate(); },
         {QLocale().toString(jour, QStringLiteral("d MMMM yyyy")),
          QLocale().toString(jour.addDays(1), QStringLiteral("d MMMM yyyy"))}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto e = ouvrir(documentDe(QStringLiteral("Avant après\n")));
        TextStorage &t = e->manuscrit()->texte();
        const AttributedString initial = t.copy();
        e->zoneActive()->setSelectedRange(Range(6, 0));
        c.commande(*e);
        const QString insere = t.string().mid(6, t.length() - initial.length());
        EXPECT_TRUE(c.attendus.contains(insere)) << insere;
        EXPECT_EQ(t.string(), QStringLiteral("Avant ") + insere + QStringLiteral("après\n"));
        EXPECT_EQ(e->zoneActive()->selectedRange(), Range(6 + insere.size(), 0));
        // With the typing attributes: body text.
        EXPECT_EQ(t.attribute(AttributsVL::styleParagraphe(), 6).toString(), QStringLiteral("Normal"));
        const AttributedString apres = t.copy();
        EXPECT_EQ(annulation.undoActionName(), QString::fromUtf8(c.nom));
        annulation.undo();
        EXPECT_EQ(t.copy(), initial);
        annulation.redo();
        EXPECT_EQ(t.copy(), apres);
        // Saved and read back.
        EXPECT_EQ(relu(*e).corps.string(), apres.string());
    }
    // A page break starts a new sheet; at the start of a paragraph it is a paragraph of its own
    // on the sheet before.
    auto e = ouvrir(documentDe(QStringLiteral("Un\nDeux\n")));
    e->zoneActive()->setSelectedRange(Range(3, 0));
    e->insererSautDePage();
    e->paginateur()->reflow();
    EXPECT_EQ(e->manuscrit()->texte().string(), QStringLiteral("Un\n\f\nDeux\n"));
    EXPECT_EQ(e->feuilles()->pages().size(), 2);
    EXPECT_EQ(e->paginateur()->feuilleDuCaractere(4), 0);
    EXPECT_EQ(e->paginateur()->feuilleDuCaractere(5), 1);
    QLocale::setDefault(avant);
}

TEST_F(EditeurTest, TheDateIsTheLocalesLongDateWithoutItsWeekday)
{
    const QLocale avant;
    const QDate jour = QDate::currentDate();
    const QList<std::tuple<QLocale, QString>> cas{
        {QLocale(QLocale::French, QLocale::France), QStringLiteral("d MMMM yyyy")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("MMMM d, yyyy")},
    };
    for (const auto &[locale, format] : cas) {
        QLocale::setDefault(locale);
        auto e = ouvrir(documentDe(QString()));
        e->insererDate();
        const QString s = e->manuscrit()->texte().string();
        EXPECT_TRUE(s == locale.toString(jour, format) || s == locale.toString(jour.addDays(1), format)) << s;
    }
    QLocale::setDefault(avant);
}

TEST_F(EditeurTest, ARefusedChangeInsertsNothingAndRegistersNothing)
{
    DocumentTexte d = documentDe(QStringLiteral("Texte\n"));
    Editeur e(d, *reglages, *defaults);
    e.manuscrit()->setAnnulation(&annulation);
    // A zone that refuses every change.
    e.zoneActive()->setEditable(false);
    const AttributedString avant = e.manuscrit()->texte().copy();
    e.insererSautDePage();
    e.insererDate();
    e.insererNote(QStringLiteral("Note"));
    e.insererTableDesMatieres();
    EXPECT_EQ(e.manuscrit()->texte().copy(), avant);
    EXPECT_TRUE(e.manuscrit()->notes().isEmpty());
    EXPECT_FALSE(annulation.canUndo());
}

// ---- table of contents ---------------------------------------------------------------------------

TEST_F(EditeurTest, TableOfContentsListsTheHeadingsWithTheirPages)
{
    MutableAttributedString corps;
    corps.append(titre(QStringLiteral("Introduction\n")));
    corps.append(texteDe(QStringLiteral("Du texte.\n")));
    corps.append(titre(QStringLiteral("   \n")));  // blank: not listed
    corps.append(titre(QStringLiteral("  Méthode  \n"), StyleParagraphe::titre2));
    corps.append(texteDe(QStringLiteral("Suite.\f\n")));
    corps.append(titre(QStringLiteral("Détail\n"), StyleParagraphe::titre3));
    corps.append(titre(QStringLiteral("Citation\n"), StyleParagraphe::citation));
    auto e = ouvrir(documentDe(corps.copy()));
    e->paginateur()->reflow();
    const QList<Editeur::Titre> attendus{{QStringLiteral("Introduction"), 1, 1},
                                         {QStringLiteral("Méthode"), 2, 1},
                                         {QStringLiteral("Détail"), 3, 2}};
    EXPECT_EQ(e->titres(), attendus);

    const AttributedString table = e->construireTableDesMatieres();
    EXPECT_EQ(table.string(), QStringLiteral("Table des matières\nIntroduction\t1\nMéthode\t1\nDétail\t2\n"));
    // Every character carries the flag; the title looks like a Heading1 paragraph, in the
    // table-of-contents heading style (no table lists it).
    table.enumerateAttribute(AttributsEditeur::tableDesMatieres(), table.fullRange(), 0,
                             [](const AttributeValue &v, Range, bool &) { EXPECT_EQ(v, AttributeValue(true)); });
    EXPECT_EQ(table.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("TOCHeading"));
    EXPECT_EQ(table.attributes(0).without(AttributsEditeur::tableDesMatieres()).without(AttributsVL::styleParagraphe()),
              titre(QStringLiteral("T")).attributes(0).without(AttributsVL::styleParagraphe()));
    // Heading lines: indent by level, a right tab at the text width, level 1 bold 12.
    const double largeur = 595.3 - 72 - 72;
    struct Ligne {
        int index;
        double retrait, apres;
        bool gras;
    };
    for (const Ligne &l : {Ligne{19, 0, 4, true}, Ligne{34, 18, 2, false}, Ligne{44, 36, 2, false}}) {
        const Attributes a = table.attributes(l.index);
        const ParagraphStyle &p = a.value(Attr::ParagraphStyle).paragraphStyle();
        EXPECT_DOUBLE_EQ(p.headIndent, l.retrait);
        EXPECT_DOUBLE_EQ(p.firstLineHeadIndent, l.retrait);
        EXPECT_DOUBLE_EQ(p.paragraphSpacing, l.apres);
        EXPECT_DOUBLE_EQ(p.lineHeightMultiple, 1.15);
        EXPECT_DOUBLE_EQ(p.defaultTabInterval, 35.4);
        ASSERT_EQ(p.tabStops.size(), 1);
        EXPECT_EQ(p.tabStops[0].alignment, TextAlignment::Right);
        EXPECT_NEAR(p.tabStops[0].location, largeur, 1e-9);
        EXPECT_EQ(a.value(Attr::Font).font().bold, l.gras);
        if (l.gras)
            EXPECT_DOUBLE_EQ(a.value(Attr::Font).font().pointSize, 12);
    }

    // Without headings: the title and the notice in grey.
    auto vide = ouvrir(documentDe(QStringLiteral("Rien que du texte.\n")));
    const AttributedString sans = vide->construireTableDesMatieres();
    EXPECT_EQ(sans.string(), QStringLiteral("Table des matières\nAucun titre pour l'instant : utilisez les styles "
                                            "Titre 1, 2 ou 3.\n"));
    EXPECT_EQ(sans.attribute(Attr::ForegroundColor, 20).toColor(), encreGrise());
}

TEST_F(EditeurTest, TableOfContentsIsInsertedThenUpdatedWhereverTheCaretIs)
{
    MutableAttributedString corps;
    corps.append(texteDe(QStringLiteral("\n")));
    corps.append(titre(QStringLiteral("Premier\n")));
    corps.append(texteDe(QStringLiteral("Texte.\n")));
    auto e = ouvrir(documentDe(corps.copy()));
    TextStorage &t = e->manuscrit()->texte();
    const AttributedString initial = t.copy();

    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    const QString table1 = QStringLiteral("Table des matières\nPremier\t1\n");
    EXPECT_EQ(t.string(), table1 + QStringLiteral("\nPremier\nTexte.\n"));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Table des matières"));
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(table1.size(), 0));
    // The title of the table is never listed.
    EXPECT_EQ(e->titres().size(), 1);
    traiterEvenements();

    // A new heading (put in as no step: the manuscript records every change of its text), then
    // an update from the end of the text: the table is replaced in place.
    annulation.disableUndoRegistration();
    t.replaceCharacters(Range(t.length(), 0), titre(QStringLiteral("Second\n")));
    annulation.enableUndoRegistration();
    const AttributedString avantMaj = t.copy();
    e->zoneActive()->setSelectedRange(Range(t.length(), 0));
    e->insererTableDesMatieres();
    const QString table2 = QStringLiteral("Table des matières\nPremier\t1\nSecond\t1\n");
    EXPECT_EQ(t.string(), table2 + QStringLiteral("\nPremier\nTexte.\nSecond\n"));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Mettre à jour la table des matières"));
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(0, 0));
    const AttributedString apresMaj = t.copy();

    annulation.undo();
    EXPECT_EQ(t.copy(), avantMaj);
    annulation.redo();
    EXPECT_EQ(t.copy(), apresMaj);
    annulation.undo();
    annulation.undo();
    EXPECT_EQ(t.string(), initial.string() + QStringLiteral("Second\n"));

    // Saved and read back: the lines of the table are there.
    annulation.redo();
    annulation.redo();
    EXPECT_TRUE(relu(*e).corps.string().startsWith(table2));
}

TEST_F(EditeurTest, TableOfContentsStandsInParagraphsOfItsOwnOutsideAnyTable)
{
    // Inserted in the middle of a paragraph, the table of contents splits it: the text before
    // and after the caret keep their paragraphs. Inserted in a table's cell, it goes right after
    // the table, whose cells stay as they were. Tracked or not (then accepted), the file reads
    // back the same paragraphs.
    const QString table = QStringLiteral("Table des matières\nPremier\t1\n");
    struct Cas {
        const char *nom;
        bool dansUneCase;
        bool suivi;
    };
    for (const Cas &k : {Cas{"mid-paragraph", false, false}, Cas{"mid-paragraph, tracked then accepted", false, true},
                         Cas{"in a cell", true, false}, Cas{"in a cell, tracked then accepted", true, true}}) {
        SCOPED_TRACE(k.nom);
        auto e = ouvrir(titreEtParagraphe());
        TextStorage &t = e->manuscrit()->texte();
        QString attendu;
        if (k.dansUneCase) {
            // A 1 × 3 table before "abcd", "x" in its middle cell, the caret after it.
            const int c = int(t.string().indexOf(QStringLiteral("abcd")));
            e->zoneActive()->setSelectedRange(Range(c, 0));
            e->insererTableau(1, 3);
            t.replaceCharacters(Range(c + 1, 0), texteDe(QStringLiteral("x"), t.attributes(c + 1)));
            ASSERT_TRUE(Tableaux::blocCase(t, c + 1));
            const int apres = Tableaux::lire(t, c + 1)->plage.end();
            attendu = t.string().left(apres) + table + t.string().mid(apres);
            e->zoneActive()->setSelectedRange(Range(c + 2, 0));
        } else {
            attendu = QStringLiteral("Premier\nab\n") + table + QStringLiteral("cd\n");
            e->zoneActive()->setSelectedRange(Range(t.string().indexOf(QStringLiteral("cd")), 0));
        }
        const std::optional<Tableaux::Lu> avant = Tableaux::lire(t, t.string().indexOf(u'x'));
        e->setSuiviModifications(k.suivi);
        e->insererTableDesMatieres();
        if (k.suivi)
            e->accepterOuRefuserModifications(true, Range(), true);
        traiterEvenements();
        EXPECT_EQ(t.string(), attendu);
        if (avant) {
            const std::optional<Tableaux::Lu> apres = Tableaux::lire(t, t.string().indexOf(u'x'));
            ASSERT_TRUE(apres);
            EXPECT_EQ(apres->cases.size(), avant->cases.size());
            EXPECT_FALSE(Tableaux::blocCase(t, t.string().indexOf(QStringLiteral("Table des"))));
        }
        EXPECT_EQ(relu(*e).corps.string(), t.string());
    }
}

TEST_F(EditeurTest, ATableOfContentsUpdatedInATableCellStaysInThatCell)
{
    // Entries of a table of contents left in a table's cell without their title (what edits
    // can leave of a table), alone or after entries before the table: the update goes where
    // the old entries stood (tracked: after them, struck), and entries put in a cell are
    // paragraphs of that cell. Every row keeps its cells, and the file reads back the same
    // paragraphs. The paragraph before the table, kept as the title, may have been typed at
    // its start (its first letter not part of the table): it is kept once, whole.
    struct Cas {
        const char *nom;
        bool avantLaTable;
        bool suivi;
        bool premiereLettreHorsTable = false;
    };
    for (const Cas &k : {Cas{"in a cell", false, false}, Cas{"in a cell, tracked then accepted", false, true},
                         Cas{"before the table and in a cell", true, false},
                         Cas{"before the table and in a cell, tracked then accepted", true, true},
                         Cas{"a title typed at its start, and in a cell", true, false, true},
                         Cas{"a title typed at its start, and in a cell, tracked then accepted", true, true, true}}) {
        SCOPED_TRACE(k.nom);
        auto e = ouvrir(titreEtParagraphe());
        TextStorage &t = e->manuscrit()->texte();
        const int c = int(t.string().indexOf(QStringLiteral("abcd")));
        e->zoneActive()->setSelectedRange(Range(c + 4, 0));
        e->insererTableau(2, 2);
        // The first cell holds an old entry, the last one a "z".
        const int k0 = int(t.string().indexOf(u'\n', c)) + 1;
        ASSERT_TRUE(Tableaux::blocCase(t, k0));
        t.replaceCharacters(Range(k0 + 3, 0), texteDe(QStringLiteral("z"), t.attributes(k0 + 3)));
        t.replaceCharacters(Range(k0, 0), texteDe(QStringLiteral("Ancien\t3"), t.attributes(k0).with(AttributsVL::tableDesMatieres(), true)));
        if (k.avantLaTable)
            t.addAttribute(AttributsVL::tableDesMatieres(), true, k.premiereLettreHorsTable ? Range(c + 1, 3) : Range(c, 4));
        const std::optional<Tableaux::Lu> avant = Tableaux::lire(t, int(t.string().indexOf(u'z')));
        ASSERT_TRUE(avant);
        ASSERT_EQ(avant->cases.size(), 4);
        e->zoneActive()->setSelectedRange(Range(k0 + 2, 0));
        e->setSuiviModifications(k.suivi);
        e->insererTableDesMatieres();
        if (k.suivi) {
            // The struck entries and the new ones: every row whole before the acceptance too.
            const std::optional<Tableaux::Lu> suivie = Tableaux::lire(t, int(t.string().indexOf(u'z')));
            ASSERT_TRUE(suivie);
            EXPECT_EQ(suivie->plage.location, avant->plage.location);
            EXPECT_EQ(suivie->cases.size(), avant->cases.size());
            e->accepterOuRefuserModifications(true, Range(), true);
        }
        traiterEvenements();
        EXPECT_FALSE(t.string().contains(QStringLiteral("Ancien")));
        EXPECT_EQ(t.string().count(QStringLiteral("abcd")), 1);
        EXPECT_FALSE(t.string().contains(QStringLiteral("aabcd")));
        const int entree = int(t.string().indexOf(QStringLiteral("Premier\t")));
        ASSERT_GE(entree, 0);
        const std::optional<Tableaux::Lu> apres = Tableaux::lire(t, int(t.string().indexOf(u'z')));
        ASSERT_TRUE(apres);
        EXPECT_EQ(apres->cases.size(), avant->cases.size());
        EXPECT_EQ(apres->lignes, avant->lignes);
        // In the table, the entry lies in its first cell.
        if (entree >= apres->plage.location)
            EXPECT_EQ(Tableaux::blocCase(t, entree), Tableaux::blocCase(t, apres->plage.location));
        EXPECT_EQ(relu(*e).corps.string(), t.string());
    }
}

TEST_F(EditeurTest, TableOfContentsShowsThePageAHeadingIsPushedTo)
{
    // Short lines until the second sheet, to find the last line of the first.
    QString lignes;
    for (int i = 0; i < 120; ++i)
        lignes += QStringLiteral("Ligne %1\n").arg(i);
    int premiereDeLaSuivante = 0;
    {
        auto essai = ouvrir(documentDe(lignes));
        essai->paginateur()->reflow();
        while (essai->paginateur()->feuilleDuCaractere(lignes.indexOf(QStringLiteral("Ligne %1\n").arg(premiereDeLaSuivante))) == 0)
            ++premiereDeLaSuivante;
    }
    // A heading just at the bottom of the first sheet: the inserted table pushes it over.
    MutableAttributedString corps;
    corps.append(texteDe(QStringLiteral("\n")));
    for (int i = 0; i < premiereDeLaSuivante - 3; ++i)
        corps.append(texteDe(QStringLiteral("Ligne %1\n").arg(i)));
    corps.append(titre(QStringLiteral("Conclusion\n")));
    auto e = ouvrir(documentDe(corps.copy()));
    e->paginateur()->reflow();
    ASSERT_EQ(e->titres(), (QList<Editeur::Titre>{{QStringLiteral("Conclusion"), 1, 1}}));

    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    TextStorage &t = e->manuscrit()->texte();
    EXPECT_TRUE(t.string().startsWith(QStringLiteral("Table des matières\nConclusion\t2\n"))) << t.string();
    e->paginateur()->reflow();
    EXPECT_EQ(e->titres(), (QList<Editeur::Titre>{{QStringLiteral("Conclusion"), 1, 2}}));
    // One undo takes the table and its correction away together.
    annulation.undo();
    EXPECT_EQ(t.copy(), corps.copy());
}

TEST_F(EditeurTest, UpdatingOneOfTwoTablesKeepsTheTextBetweenThem)
{
    auto e = ouvrir(documentDe(QStringLiteral("\n")));
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    traiterEvenements();
    const AttributedString copie = t.attributedSubstring(Range(0, t.length() - 1));
    // Text and a heading after the table, then a pasted copy of the table at the end (as no
    // step: the manuscript records every change of its text).
    annulation.disableUndoRegistration();
    t.replaceCharacters(Range(t.length(), 0), texteDe(QStringLiteral("Entre les deux.\n")));
    t.replaceCharacters(Range(t.length(), 0), titre(QStringLiteral("Chapitre\n")));
    t.replaceCharacters(Range(t.length(), 0), copie);
    annulation.enableUndoRegistration();
    ASSERT_EQ(e->tablesDesMatieres().size(), 2);

    struct Cas {
        const char *quoi;
        int curseur;          // where the caret is: in the first table or in the second
        bool premiereAJour;   // which one is rebuilt
    };
    for (const Cas &c : {Cas{"caret in the first", 3, true}, Cas{"caret in the second", -3, false}}) {
        SCOPED_TRACE(c.quoi);
        const AttributedString avant = t.copy();
        e->zoneActive()->setSelectedRange(Range(c.curseur >= 0 ? c.curseur : t.length() + c.curseur, 0));
        e->insererTableDesMatieres();
        EXPECT_TRUE(t.string().contains(QStringLiteral("Entre les deux.\nChapitre\n")));
        const QList<Range> tables = e->tablesDesMatieres();
        ASSERT_EQ(tables.size(), 2);
        const QString premiere = t.string().mid(tables[0].location, tables[0].length);
        const QString seconde = t.string().mid(tables[1].location, tables[1].length);
        const QString aJour = QStringLiteral("Table des matières\nChapitre\t1\n");
        EXPECT_EQ(premiere == aJour, c.premiereAJour) << premiere;
        EXPECT_EQ(seconde == aJour, !c.premiereAJour) << seconde;
        annulation.undo();
        EXPECT_EQ(t.copy(), avant);
        traiterEvenements();
    }
}

// ---- footnotes -------------------------------------------------------------------------------------

TEST_F(EditeurTest, TheFirstNoteIsNumberOneWithItsStoredText)
{
    auto e = ouvrir(documentDe(QStringLiteral("Un mot\n")));
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();
    const Attributes frappe = corpsDeTexte().with(Attr::Font, calibri(20));
    z->setSelectedRange(Range(6, 0));
    z->setTypingAttributes(frappe);
    e->insererNote(QStringLiteral("  1984 est un roman\t"));
    EXPECT_EQ(t.string(), QStringLiteral("Un mot1\n"));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Note de bas de page"));
    // The call: 0.65 of the typing size, raised by 0.33 of it.
    const Attributes a = t.attributes(6);
    EXPECT_EQ(a.value(AttributsVL::appelNote()), AttributeValue(1));
    EXPECT_DOUBLE_EQ(a.value(Attr::Font).font().pointSize, 13);
    EXPECT_DOUBLE_EQ(a.value(Attr::BaselineOffset).toDouble(), 6.6);
    // Typing goes on in the normal size, after the call.
    EXPECT_EQ(z->typingAttributes(), frappe);
    EXPECT_EQ(z->selectedRange(), Range(7, 0));
    // The note: its raised number, a space, its own text (leading digits kept), a line break.
    const AttributedString note = e->manuscrit()->notes().value(1);
    EXPECT_EQ(note.string(), QStringLiteral("1 1984 est un roman\n"));
    EXPECT_DOUBLE_EQ(note.attributes(0).value(Attr::BaselineOffset).toDouble(), 3.3);
    EXPECT_DOUBLE_EQ(note.attributes(0).value(Attr::Font).font().pointSize, 6.5);
    EXPECT_DOUBLE_EQ(note.attributes(2).value(Attr::Font).font().pointSize, 10);
    EXPECT_EQ(note.attributes(2).value(Attr::ForegroundColor).toColor(), encreParDefaut());
    EXPECT_EQ(e->listeNotes(), (QList<QPair<int, QString>>{{1, QStringLiteral("1984 est un roman")}}));
    // Renumbering again leaves it as it is.
    e->renumeroterNotes();
    EXPECT_EQ(e->manuscrit()->notes().value(1).string(), QStringLiteral("1 1984 est un roman\n"));

    // Saved and read back: call and note.
    const DocumentTexte d = relu(*e);
    EXPECT_EQ(appels(d.corps), (QList<QPair<int, QString>>{{1, QStringLiteral("1")}}));
    ASSERT_TRUE(d.notes.contains(1));
    EXPECT_EQ(d.notes.value(1).string().trimmed(), QStringLiteral("1 1984 est un roman"));
    // The read note's number is its mark, its own digits are its text.
    EXPECT_EQ(Editeur(d, *reglages, *defaults).listeNotes(), (QList<QPair<int, QString>>{{1, QStringLiteral("1984 est un roman")}}));

    annulation.undo();
    EXPECT_EQ(t.string(), QStringLiteral("Un mot\n"));
    EXPECT_TRUE(e->manuscrit()->notes().isEmpty());

    // An empty text inserts nothing; a text of spaces is a note.
    e->insererNote(QString());
    EXPECT_EQ(t.string(), QStringLiteral("Un mot\n"));
    e->insererNote(QStringLiteral("  "));
    EXPECT_EQ(e->manuscrit()->notes().size(), 1);
}

TEST_F(EditeurTest, InsertingANoteRenumbersTheOthersAndOneUndoRestoresEverything)
{
    struct Cas {
        const char *quoi;
        int notes;       // notes already there
        int position;    // where the new call goes
        int numero;      // its number after the renumbering
    };
    for (const Cas &c : {Cas{"before two notes", 2, 0, 1}, Cas{"between", 2, 10, 2},
                         Cas{"before nine: 9 becomes 10", 9, 0, 1}, Cas{"after nine", 9, -4, 10}}) {
        SCOPED_TRACE(c.quoi);
        auto e = ouvrir(documentAvecNotes(c.notes));
        TextStorage &t = e->manuscrit()->texte();
        const AttributedString avant = t.copy();
        const QMap<int, AttributedString> notesAvant = e->manuscrit()->notes();
        e->zoneActive()->setSelectedRange(Range(c.position >= 0 ? c.position : t.length() + c.position, 0));
        e->insererNote(QStringLiteral("Nouvelle"));

        const QList<QPair<int, QString>> liste = appels(t);
        ASSERT_EQ(liste.size(), c.notes + 1);
        for (int i = 0; i < liste.size(); ++i) {
            EXPECT_EQ(liste[i].first, i + 1);
            EXPECT_EQ(liste[i].second, QString::number(i + 1));
        }
        const QMap<int, QString> notes = textesNotes(*e);
        ASSERT_EQ(notes.size(), c.notes + 1);
        for (int n = 1; n <= c.notes + 1; ++n) {
            const int ancien = n < c.numero ? n : n - 1;
            EXPECT_EQ(notes.value(n), n == c.numero ? QStringLiteral("%1 Nouvelle\n").arg(n)
                                                    : QStringLiteral("%1 Note %2\n").arg(n).arg(ancien));
        }
        // The caret is after the new call.
        const int fin = e->zoneActive()->selectedRange().location;
        EXPECT_EQ(t.attribute(AttributsVL::appelNote(), fin - 1), AttributeValue(c.numero));

        annuleEtRetablitAvecNotes(annulation, *e, avant, notesAvant);

        const DocumentTexte d = relu(*e);
        EXPECT_EQ(appels(d.corps).size(), c.notes + 1);
        EXPECT_EQ(d.notes.value(c.numero).string().trimmed(), QStringLiteral("%1 Nouvelle").arg(c.numero));
        annulation.removeAllActions();
    }
}

TEST_F(EditeurTest, ANoteWithItsOwnMarkTakesNoNumber)
{
    // "mot1¹ mot* mot2² fin": the note called by "*" (a key below zero) between two numbered ones.
    // A new note before them all: the numbered ones become 2 and 3, the "*" note keeps its mark
    // and its text; deleting the first call gives them back 1 and 2.
    MutableAttributedString corps;
    DocumentTexte d;
    corps.append(texteDe(QStringLiteral("mot")));
    corps.append(appel(1));
    corps.append(texteDe(QStringLiteral(" mot")));
    corps.append(AttributedString(QStringLiteral("*"), corpsDeTexte().with(Attr::BaselineOffset, 4.0).with(AttributsVL::appelNote(), -1)));
    corps.append(texteDe(QStringLiteral(" mot")));
    corps.append(appel(2));
    corps.append(texteDe(QStringLiteral(" fin\n")));
    d.corps = corps.copy();
    d.notes.insert(1, Editeur::texteNote(1, AttributedString(QStringLiteral("Note 1"))));
    d.notes.insert(-1, AttributedString(QStringLiteral("* Propre\n"), corpsDeTexte()));
    d.notes.insert(2, Editeur::texteNote(2, AttributedString(QStringLiteral("Note 2"))));
    auto e = ouvrir(d);
    TextStorage &t = e->manuscrit()->texte();
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererNote(QStringLiteral("Nouvelle"));
    EXPECT_EQ(t.string(), QStringLiteral("1mot2 mot* mot3 fin\n"));
    EXPECT_EQ(appels(t), (QList<QPair<int, QString>>{{1, QStringLiteral("1")}, {2, QStringLiteral("2")},
                                                     {-1, QStringLiteral("*")}, {3, QStringLiteral("3")}}));
    EXPECT_EQ(textesNotes(*e), (QMap<int, QString>{{-1, QStringLiteral("* Propre\n")},
                                                   {1, QStringLiteral("1 Nouvelle\n")},
                                                   {2, QStringLiteral("2 Note 1\n")},
                                                   {3, QStringLiteral("3 Note 2\n")}}));
    // The caret after the new call.
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(1, 0));

    // Saved and read back: the same calls and notes.
    const DocumentTexte lu = relu(*e);
    EXPECT_EQ(appels(lu.corps), appels(t));
    EXPECT_EQ(lu.notes.value(-1).string(), QStringLiteral("* Propre\n"));

    {
        Clavier clavier(*e);
        clavier.placer(1);
        clavier.touche(Qt::Key_Backspace);
    }
    EXPECT_EQ(appels(t), (QList<QPair<int, QString>>{{1, QStringLiteral("1")}, {-1, QStringLiteral("*")},
                                                     {2, QStringLiteral("2")}}));
    EXPECT_EQ(textesNotes(*e), (QMap<int, QString>{{-1, QStringLiteral("* Propre\n")},
                                                   {1, QStringLiteral("1 Note 1\n")},
                                                   {2, QStringLiteral("2 Note 2\n")}}));
}

TEST_F(EditeurTest, ANoteOrATableOfContentsThatTakesTheLastSheetAwayLeavesTheCaretAfterIt)
{
    // The caret's column is on the last sheet, the selection from the first sheet to the end
    // gives way to the command's text: the layout that follows takes the last sheet away, and
    // with it the column's view the command started from.
    struct Cas {
        const char *nom;
        std::function<void(Editeur &)> commande;
        std::function<int(const TextStorage &, int)> caret;  // where the caret ends, from the selection's start
    };
    const QList<Cas> cas = {
        {"a note", [](Editeur &e) { e.insererNote(QStringLiteral("Voir ailleurs.")); },
         [](const TextStorage &, int debut) { return debut + 1; }},
        {"a table of contents", [](Editeur &e) { e.insererTableDesMatieres(); },
         [](const TextStorage &t, int) { return t.length(); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto e = ouvrir(documentDe(paragraphesDeTexte(16)));
        Fenetre fenetre(*e);
        TextStorage &t = e->manuscrit()->texte();
        ASSERT_GE(e->feuilles()->pages().size(), 2);
        QPointer<ZoneTexte> derniere = e->feuilles()->zoneDuCaractere(t.length() - 1);
        ASSERT_TRUE(derniere);
        ASSERT_NE(derniere, e->feuilles()->zoneDuCaractere(0));
        derniere->makeFirstResponder();
        const int debut = int(t.string().indexOf(QLatin1Char('\n'))) + 1;
        derniere->setSelectedRange(Range(debut, t.length() - debut));
        ASSERT_EQ(e->zoneActive(), derniere.data());
        c.commande(*e);
        traiterEvenements();
        EXPECT_FALSE(derniere) << "the last sheet went with its column";
        EXPECT_EQ(e->feuilles()->pages().size(), 1);
        ASSERT_NE(e->zoneActive(), nullptr);
        EXPECT_EQ(e->zoneActive()->selectedRange(), Range(c.caret(t, debut), 0));
    }
}

TEST_F(EditeurTest, NotesBesideAWrappedTextBoxSettleAsAFreshLayoutSettlesThem)
{
    // A text box the text wraps around near the top of the first sheet, paragraphs with a call
    // each down the sheets, some notes long: a call near a sheet's foot whose note pushes it
    // onto the next sheet leaves that sheet's columns at a height found by searching. A note
    // inserted on the second sheet numbers every note again: each sheet settles as a fresh
    // layout of the same document settles it (what the search saw before the box's wrap was
    // applied is not what it sees after). Paragraphs of several lengths put the calls at
    // several places.
    auto colonnes = [](Paginateur &p) {
        p.terminer();
        LayoutManager &lm = p.layoutManager();
        QStringList l;
        for (const std::shared_ptr<TextContainer> &c : lm.textContainers()) {
            const Range r = lm.glyphRangeForTextContainer(c.get());
            l.append(QStringLiteral("%1+%2 h%3").arg(r.location).arg(r.length).arg(c->size().height(), 0, 'f', 1));
        }
        return l.join(QStringLiteral(" | "));
    };
    for (int mots = 10; mots <= 40; mots += 2) {
        SCOPED_TRACE(mots);
        MutableAttributedString corps;
        DocumentTexte d;
        for (int i = 1; i <= 16; ++i) {
            QString s = QStringLiteral("Paragraphe %1").arg(i);
            for (int k = 0; k < mots; ++k)
                s += QStringLiteral(" mot%1").arg(k % 7);
            corps.append(texteDe(s));
            corps.append(appel(i));
            corps.append(texteDe(QStringLiteral("\n")));
            QString note = QStringLiteral("Note %1").arg(i);
            for (int k = 0; k < (i % 3 == 0 ? 40 : 4); ++k)
                note += QStringLiteral(" remarque");
            d.notes.insert(i, Editeur::texteNote(i, AttributedString(note)));
        }
        d.corps = corps.copy();
        ObjetFlottant::ContenuTexte boite;
        boite.texte = texteDe(QStringLiteral("Votre texte\n"));
        d.objets.append(ObjetFlottant(QUuid::createUuid(), 0, QRectF(197.65, 110, 200, 90), ObjetFlottant::Habillage::autour, boite));
        auto e = ouvrir(d);
        TextStorage &t = e->manuscrit()->texte();
        ASSERT_GE(e->paginateur()->feuilles().size(), 2);
        const int deuxieme = e->paginateur()->layoutManager().glyphRangeForTextContainer(
                                                                  e->paginateur()->layoutManager().textContainer(1))
                                 .location;
        e->zoneActive()->setSelectedRange(Range(std::min(deuxieme + 12, t.length() - 1), 0));
        e->insererNote(QStringLiteral("Nouvelle."));
        traiterEvenements();
        Editeur frais(e->documentTexte(), *reglages, *defaults);
        EXPECT_EQ(colonnes(*e->paginateur()), colonnes(*frais.paginateur()));
    }
}

TEST_F(EditeurTest, APastedCallBecomesASecondNoteWithACopyOfItsText)
{
    auto e = ouvrir(documentAvecNotes(1));
    TextStorage &t = e->manuscrit()->texte();
    t.replaceCharacters(Range(t.length() - 1, 0), appel(1));
    traiterEvenements();
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->insererNote(QStringLiteral("Tête"));
    EXPECT_EQ(textesNotes(*e), (QMap<int, QString>{{1, QStringLiteral("1 Tête\n")},
                                                   {2, QStringLiteral("2 Note 1\n")},
                                                   {3, QStringLiteral("3 Note 1\n")}}));
}

TEST_F(EditeurTest, TheFootnoteSheetChangesAndDeletesNotesAsOneRedoableStep)
{
    auto e = ouvrir(documentAvecNotes(3));
    TextStorage &t = e->manuscrit()->texte();
    EXPECT_EQ(e->listeNotes(), (QList<QPair<int, QString>>{{1, QStringLiteral("Note 1")},
                                                          {2, QStringLiteral("Note 2")},
                                                          {3, QStringLiteral("Note 3")}}));
    const AttributedString avant = t.copy();
    const QMap<int, AttributedString> notesAvant = e->manuscrit()->notes();

    // The first emptied (spaces and tabs), the third changed; its digits are its own words.
    e->appliquerNotes({{1, QStringLiteral(" \t ")}, {2, QStringLiteral("Note 2")}, {3, QStringLiteral("12 Lorem")}});
    EXPECT_EQ(t.string(), QStringLiteral("mot1 mot21 mot32 fin\n"));
    EXPECT_EQ(textesNotes(*e), (QMap<int, QString>{{1, QStringLiteral("1 Note 2\n")},
                                                   {2, QStringLiteral("2 12 Lorem\n")}}));
    EXPECT_EQ(annulation.undoActionName(), QStringLiteral("Supprimer la note"));
    EXPECT_EQ(e->zoneActive()->selectedRange(), Range(4, 0));
    const QMap<int, AttributedString> notesApres = annuleEtRetablitAvecNotes(annulation, *e, avant, notesAvant);

    const DocumentTexte d = relu(*e);
    EXPECT_EQ(d.notes.value(2).string().trimmed(), QStringLiteral("2 12 Lorem"));
    traiterEvenements();

    // Only text changes: undone and redone too.
    e->appliquerNotes({{1, QStringLiteral("Autre")}});
    EXPECT_EQ(textesNotes(*e).value(1), QStringLiteral("1 Autre\n"));
    annulation.undo();
    EXPECT_EQ(e->manuscrit()->notes(), notesApres);
    annulation.redo();
    EXPECT_EQ(textesNotes(*e).value(1), QStringLiteral("1 Autre\n"));
}

TEST_F(EditeurTest, TheFootnoteSheetKeepsAReceivedNotesFormatting)
{
    // Two notes as another program writes them: the mark, a tab, words in Times with a bold name;
    // the second in italics.
    const QString times = QStringLiteral(R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/>)");
    auto run = [&](const QString &proprietes, const QString &mots) {
        return QStringLiteral(R"(<w:r><w:rPr>%1%2<w:sz w:val="20"/></w:rPr><w:t xml:space="preserve">%3</w:t></w:r>)")
            .arg(times, proprietes, mots);
    };
    const QString marque = QStringLiteral(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteRef/></w:r><w:r><w:tab/></w:r>)");
    const QString notes = QStringLiteral(R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)")
        + QStringLiteral(R"(<w:footnote w:id="1"><w:p>)") + marque + run(QString(), QStringLiteral("Voir "))
        + run(QStringLiteral("<w:b/>"), QStringLiteral("Dupont")) + run(QString(), QStringLiteral(", p. 3."))
        + QStringLiteral(R"(</w:p></w:footnote><w:footnote w:id="2"><w:p>)") + marque
        + run(QStringLiteral("<w:i/>"), QStringLiteral("Autre note.")) + QStringLiteral("</w:p></w:footnote>");
    auto appel = [](int id) {
        return QStringLiteral(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="%1"/></w:r>)").arg(id);
    };
    const DocumentTexte recu = fixtures::lire(
        QStringLiteral(R"(<w:p><w:r><w:t>Texte</w:t></w:r>)") + appel(1) + QStringLiteral(R"(<w:r><w:t xml:space="preserve"> suite</w:t></w:r>)")
            + appel(2) + QStringLiteral("</w:p>"),
        {{QStringLiteral("word/footnotes.xml"), fixtures::partie("footnotes", notes)}});
    ASSERT_EQ(recu.notes.size(), 2);
    auto e = ouvrir(recu);
    const AttributedString avant1 = e->manuscrit()->notes().value(1);
    const AttributedString avant2 = e->manuscrit()->notes().value(2);
    ASSERT_TRUE(avant1.string().startsWith(QStringLiteral("1\tVoir Dupont, p. 3."))) << avant1.string();
    EXPECT_EQ(e->listeNotes(), (QList<QPair<int, QString>>{{1, QStringLiteral("Voir Dupont, p. 3.")},
                                                          {2, QStringLiteral("Autre note.")}}));

    // A name typed after the bold one, the other note left as it is.
    e->appliquerNotes({{1, QStringLiteral("Voir Dupont et Durand, p. 3.")}, {2, QStringLiteral("Autre note.")}});
    const AttributedString apres1 = e->manuscrit()->notes().value(1);
    EXPECT_EQ(e->manuscrit()->notes().value(2), avant2) << "an untouched note stays exactly as it was";
    EXPECT_EQ(apres1.string(), QString(avant1.string()).insert(avant1.string().indexOf(QStringLiteral(", p.")), QStringLiteral(" et Durand")))
        << "no space after the number, nothing else changed";
    auto police = [](const AttributedString &note, const QString &mot) {
        return note.attribute(Attr::Font, note.string().indexOf(mot)).font();
    };
    // The runs keep their fonts; what was typed takes the formatting it was typed after.
    for (const AttributedString &note : {apres1, relu(*e).notes.value(1)}) {
        EXPECT_TRUE(note.string().startsWith(QStringLiteral("1\tVoir Dupont et Durand, p. 3."))) << note.string();
        EXPECT_EQ(police(note, QStringLiteral("Voir")).family, QStringLiteral("Times New Roman"));
        EXPECT_FALSE(police(note, QStringLiteral("Voir")).bold);
        EXPECT_DOUBLE_EQ(police(note, QStringLiteral("Voir")).pointSize, 10);
        EXPECT_TRUE(police(note, QStringLiteral("Dupont")).bold);
        EXPECT_TRUE(police(note, QStringLiteral("Durand")).bold);
        EXPECT_FALSE(police(note, QStringLiteral(", p. 3")).bold);
        EXPECT_EQ(police(note, QStringLiteral(", p. 3")).family, QStringLiteral("Times New Roman"));
    }
    EXPECT_TRUE(police(relu(*e).notes.value(2), QStringLiteral("Autre")).italic);

    // Words taken away and typed at the start: the first word's formatting, the rest kept.
    e->appliquerNotes({{1, QStringLiteral("Lire Voir Dupont, p. 3.")}, {2, QStringLiteral("Autre note.")}});
    const AttributedString ensuite = e->manuscrit()->notes().value(1);
    EXPECT_TRUE(ensuite.string().startsWith(QStringLiteral("1\tLire Voir Dupont, p. 3."))) << ensuite.string();
    EXPECT_EQ(police(ensuite, QStringLiteral("Lire")).family, QStringLiteral("Times New Roman"));
    EXPECT_TRUE(police(ensuite, QStringLiteral("Dupont")).bold);
    EXPECT_DOUBLE_EQ(ensuite.attributes(0).value(Attr::BaselineOffset).toDouble(),
                     avant1.attributes(0).value(Attr::BaselineOffset).toDouble());
    annulation.undo();
    EXPECT_EQ(e->manuscrit()->notes().value(1), apres1);
}

TEST_F(EditeurTest, DeletingACallRenumbersTheLaterNotesAtOnceAndOneUndoBringsThemBack)
{
    // "mot1¹ mot2² mot3³ fin": the first call at 4. The later notes kept their numbers (2, 3)
    // once the first call was gone.
    struct Cas {
        const char *nom;
        Range selection;
        QString frappe;  // typed first (then taken back by the keys)
        QList<Qt::Key> touches;
        QString attendu;
    };
    const QList<Cas> cas{
        {"Backspace after the call", Range(5, 0), {}, {Qt::Key_Backspace}, QStringLiteral("mot1 mot21 mot32 fin\n")},
        {"Delete before the call", Range(4, 0), {}, {Qt::Key_Delete}, QStringLiteral("mot1 mot21 mot32 fin\n")},
        {"a selection holding it", Range(4, 2), {}, {Qt::Key_Backspace}, QStringLiteral("mot1mot21 mot32 fin\n")},
        {"typed, taken back, then the call", Range(5, 0), QStringLiteral("x"),
         {Qt::Key_Backspace, Qt::Key_Backspace}, QStringLiteral("mot1 mot21 mot32 fin\n")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto e = ouvrir(documentAvecNotes(3));
        TextStorage &t = e->manuscrit()->texte();
        const AttributedString avant = t.copy();
        const QMap<int, AttributedString> notesAvant = e->manuscrit()->notes();
        {
            Clavier clavier(*e);
            clavier.placer(c.selection.location);
            e->zoneActive()->setSelectedRange(c.selection);
            clavier.taper(c.frappe);
            for (Qt::Key k : c.touches)
                clavier.touche(k);
            EXPECT_EQ(t.string(), c.attendu);
            EXPECT_EQ(appels(t), (QList<QPair<int, QString>>{{1, QStringLiteral("1")}, {2, QStringLiteral("2")}}));
            EXPECT_EQ(textesNotes(*e), (QMap<int, QString>{{1, QStringLiteral("1 Note 2\n")},
                                                           {2, QStringLiteral("2 Note 3\n")}}));
            // The notes area of the page shows them under their new numbers.
            EXPECT_TRUE(fenetres::attendre([&] {
                const auto &notes = e->paginateur()->feuilles().value(0).notes;
                return notes && notes->string() == QStringLiteral("1 Note 2\n2 Note 3\n");
            }));
            const AttributedString apres = t.copy();
            const QMap<int, AttributedString> notesApres = e->manuscrit()->notes();
            // One step gives back the call, its note and the numbers.
            annulation.undo();
            EXPECT_EQ(t.copy(), avant);
            EXPECT_EQ(e->manuscrit()->notes(), notesAvant);
            EXPECT_FALSE(annulation.canUndo());
            EXPECT_TRUE(fenetres::attendre([&] {
                const auto &notes = e->paginateur()->feuilles().value(0).notes;
                return notes && notes->string() == QStringLiteral("1 Note 1\n2 Note 2\n3 Note 3\n");
            }));
            annulation.redo();
            EXPECT_EQ(t.copy(), apres);
            EXPECT_EQ(e->manuscrit()->notes(), notesApres);
        }
        annulation.removeAllActions();
    }
}

TEST_F(EditeurTest, ACallCutAndPastedElsewhereTakesItsNoteAlong)
{
    // Cut, the call keeps its note for the paste; pasted, the calls are numbered again in their
    // new order with their own notes.
    auto e = ouvrir(documentAvecNotes(3));
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();
    z->setSelectedRange(Range(4, 1));
    z->cut();
    EXPECT_EQ(t.string(), QStringLiteral("mot1 mot22 mot33 fin\n"));
    EXPECT_EQ(e->manuscrit()->notes().size(), 3);
    z->setSelectedRange(Range(t.length() - 1, 0));
    z->paste();
    EXPECT_EQ(t.string(), QStringLiteral("mot1 mot21 mot32 fin3\n"));
    EXPECT_EQ(appels(t), (QList<QPair<int, QString>>{{1, QStringLiteral("1")}, {2, QStringLiteral("2")}, {3, QStringLiteral("3")}}));
    EXPECT_EQ(textesNotes(*e), (QMap<int, QString>{{1, QStringLiteral("1 Note 2\n")},
                                                   {2, QStringLiteral("2 Note 3\n")},
                                                   {3, QStringLiteral("3 Note 1\n")}}));
}

TEST_F(EditeurTest, DeletingANoteWhileTrackingChangesKeepsItsText)
{
    auto e = ouvrir(documentAvecNotes(2));
    e->setSuiviModifications(true);
    TextStorage &t = e->manuscrit()->texte();
    e->appliquerNotes({{1, QString()}});
    // The call stays, struck; its note keeps its text until the deletion is accepted.
    EXPECT_EQ(t.string(), QStringLiteral("mot11 mot22 fin\n"));
    EXPECT_TRUE(t.attribute(AttributsVL::suppression(), 4).isValid());
    EXPECT_EQ(textesNotes(*e), (QMap<int, QString>{{1, QStringLiteral("1 Note 1\n")},
                                                   {2, QStringLiteral("2 Note 2\n")}}));
    EXPECT_EQ(e->listeNotes().size(), 2);
    // Saved and read back: the struck call still refers to its note.
    const DocumentTexte d = relu(*e);
    EXPECT_EQ(d.notes.size(), 2);
    EXPECT_EQ(d.notes.value(1).string().trimmed(), QStringLiteral("1 Note 1"));
}

// ---- header and footer ---------------------------------------------------------------------------

TEST_F(EditeurTest, HeaderAndFooterNumbering)
{
    EXPECT_EQ(Editeur::pieds(), (QList<Editeur::Pied>{Editeur::Pied::aucun, Editeur::Pied::numero,
                                                      Editeur::Pied::numeroSurTotal}));
    for (Editeur::Pied p : Editeur::pieds())
        EXPECT_EQ(Editeur::piedDeValeur(Editeur::valeurPied(p)), p);
    EXPECT_FALSE(Editeur::piedDeValeur(QStringLiteral("Numero")).has_value());
    EXPECT_EQ(Editeur::nomPied(Editeur::Pied::aucun), QStringLiteral("Rien"));
    EXPECT_EQ(Editeur::nomPied(Editeur::Pied::numero), QStringLiteral("Numéro de page"));
    EXPECT_EQ(Editeur::nomPied(Editeur::Pied::numeroSurTotal), QStringLiteral("« Page 2 sur 5 »"));

    struct Cas {
        Editeur::Pied pied;
        std::optional<QString> texte;
        QStringList champs;
    };
    const QList<Cas> cas{
        {Editeur::Pied::aucun, std::nullopt, {}},
        {Editeur::Pied::numero, QStringLiteral("1"), {QStringLiteral("PAGE")}},
        {Editeur::Pied::numeroSurTotal, QStringLiteral("Page 1 sur 1"), {QStringLiteral("PAGE"), QStringLiteral("NUMPAGES")}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(Editeur::valeurPied(c.pied).toStdString());
        // A header of several formatted runs and a footer with text around its field before.
        DocumentTexte d = documentDe(QStringLiteral("Corps\n"));
        MutableAttributedString entete(QStringLiteral("Rapport "), corpsDeTexte().with(Attr::Font, calibri(14, true)));
        entete.append(QStringLiteral("annuel"), corpsDeTexte());
        d.entete = entete.copy();
        MutableAttributedString pied(QStringLiteral("Feuille "), corpsDeTexte());
        pied.append(AttributedString(QStringLiteral("1"), corpsDeTexte().with(AttributsVL::champ(), QStringLiteral("PAGE"))));
        d.pied = pied.copy();
        auto e = ouvrir(d);
        QSignalSpy modifie(e.get(), &Editeur::documentModifie);
        e->appliquerEntetePied(QStringLiteral("Rapport annuel"), c.pied);
        EXPECT_EQ(modifie.count(), 1);
        EXPECT_EQ(annulation.undoCount(), 1);
        EXPECT_EQ(annulation.undoActionName(), QStringLiteral("En-tête et pied de page"));

        const auto &h = e->manuscrit()->entete();
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->string(), QStringLiteral("Rapport annuel"));
        EXPECT_EQ(h->runCount(), 1);
        const Attributes a = h->attributes(0);
        EXPECT_EQ(a.value(Attr::Font).font(), Polices::police(QStringLiteral("Calibri"), 9, false, false));
        EXPECT_EQ(a.value(Attr::ForegroundColor).toColor(), encreGrise());
        EXPECT_EQ(a.value(Attr::ParagraphStyle).paragraphStyle().alignment, TextAlignment::Center);

        const auto &f = e->manuscrit()->pied();
        EXPECT_EQ(f.has_value(), c.texte.has_value());
        if (f) {
            EXPECT_EQ(f->string(), *c.texte);
            QStringList champs;
            f->enumerateAttribute(AttributsVL::champ(), f->fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
                if (v.isString())
                    champs.append(v.toString());
                });
            EXPECT_EQ(champs, c.champs);
            EXPECT_EQ(f->attributes(0).value(Attr::ForegroundColor).toColor(), encreGrise());
        }
        EXPECT_EQ(e->lirePied(), c.pied);

        // Saved and read back: the same header and numbering.
        Editeur relecture(relu(*e), *reglages, *defaults);
        EXPECT_EQ(relecture.lirePied(), c.pied);
        EXPECT_EQ(relecture.manuscrit()->entete()->string().trimmed(), QStringLiteral("Rapport annuel"));
    }

    // An empty header text: no header.
    auto e = ouvrir(documentDe(QStringLiteral("Corps\n")));
    e->appliquerEntetePied(QString(), Editeur::Pied::numero);
    EXPECT_FALSE(e->manuscrit()->entete().has_value());
}

TEST_F(EditeurTest, AReportMadeWithTheCommandsOpensAgainWithoutRemarks)
{
    // A report written here: headings, a table of contents, a footnote, a comment, a picture in
    // the text and a floating one, a header and a "Page N sur M" footer.
    MutableAttributedString corps = debutRapport(QStringLiteral("Le travail est décrit ici."), QStringLiteral("Détail"));
    corps.append(texteDe(QStringLiteral("Fin du rapport.\n")));
    auto e = ouvrir(documentDe(corps.copy()));
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();
    ASSERT_TRUE(z);

    z->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    z->setSelectedRange(Range(int(t.string().indexOf(QStringLiteral("ici"))) + 3, 0));
    e->insererNote(QStringLiteral("Une précision."));
    z->setSelectedRange(Range(int(t.string().indexOf(QStringLiteral("travail"))), 7));
    e->ajouterCommentaire(QStringLiteral("À revoir"));
    QTemporaryDir images;
    QFile fichier(images.filePath(QStringLiteral("logo.png")));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(png(40, 30));
    fichier.close();
    z->setSelectedRange(Range(int(t.string().indexOf(QStringLiteral("Fin"))), 0));
    e->insererImageDansLeTexte(QUrl::fromLocalFile(fichier.fileName()));
    e->insererImageFlottante(QUrl::fromLocalFile(fichier.fileName()));
    e->appliquerEntetePied(QStringLiteral("Rapport annuel"), Editeur::Pied::numeroSurTotal);
    ASSERT_EQ(e->manuscrit()->notes().size(), 1);
    ASSERT_EQ(e->manuscrit()->commentaires().size(), 1);
    ASSERT_TRUE(t.string().contains(QChar(AttachmentCharacter)));

    // Saved and read again: all of it is there, and nothing is said to be left as it came.
    const DocumentTexte lu = relu(*e);
    EXPECT_TRUE(lu.remarques.isEmpty()) << lu.remarques.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lu.corps.string().startsWith(QStringLiteral("Table des matières\nIntroduction\t1\nDétail\t1\n")))
        << lu.corps.string().toStdString();
    EXPECT_EQ(lu.notes.size(), 1);
    EXPECT_EQ(lu.commentaires.size(), 1);
    Editeur relecture(lu, *reglages, *defaults);
    EXPECT_EQ(relecture.lirePied(), Editeur::Pied::numeroSurTotal);
}

TEST_F(EditeurTest, TheFooterNumberingIsReadFromItsFieldsOnly)
{
    const Attributes a = corpsDeTexte();
    auto champ = [&](const char *c) {
        return AttributedString(QStringLiteral("1"), a.with(AttributsVL::champ(), QString::fromLatin1(c)));
    };
    auto suite = [](std::initializer_list<AttributedString> parts) {
        MutableAttributedString m;
        for (const AttributedString &p : parts)
            m.append(p);
        return m.copy();
    };
    const QList<std::pair<std::optional<AttributedString>, Editeur::Pied>> cas{
        {std::nullopt, Editeur::Pied::aucun},
        {AttributedString(QStringLiteral("Confidentiel"), a), Editeur::Pied::aucun},
        {champ("PAGE"), Editeur::Pied::numero},
        {suite({AttributedString(QStringLiteral("p. "), a), champ("PAGE")}), Editeur::Pied::numero},
        {champ("NUMPAGES"), Editeur::Pied::numeroSurTotal},
        {suite({champ("PAGE"), AttributedString(QStringLiteral("/"), a), champ("NUMPAGES")}), Editeur::Pied::numeroSurTotal},
    };
    for (const auto &[pied, attendu] : cas) {
        DocumentTexte d = documentDe(QStringLiteral("Corps\n"));
        d.pied = pied;
        auto e = ouvrir(d);
        EXPECT_EQ(e->lirePied(), attendu) << (pied ? pied->string().toStdString() : "none");
    }
}

TEST_F(EditeurTest, FieldsGoIntoTheOpenHeaderOrFooterEditorOnly)
{
    auto e = ouvrir(documentDe(QStringLiteral("Corps\n")));
    e->insererChamp(false);  // nothing open: nothing happens
    EXPECT_FALSE(e->manuscrit()->pied().has_value());
    e->editerMarge(0, true);
    ASSERT_NE(e->margeEnCours(), nullptr);
    e->insererChamp(false);
    e->insererChamp(true);
    ASSERT_TRUE(e->manuscrit()->pied().has_value());
    EXPECT_EQ(e->manuscrit()->pied()->string(), QStringLiteral("11"));
    EXPECT_EQ(e->lirePied(), Editeur::Pied::numeroSurTotal);
}

TEST_F(EditeurTest, APageWithItsTableNotesAndNumberedFooterIsDrawn)
{
    MutableAttributedString corps = debutRapport(QStringLiteral("Un roman célèbre et une date."), QStringLiteral("Méthode"));
    corps.append(texteDe(paragraphesDeTexte(3, 30)));
    corps.append(texteDe(QStringLiteral("Suite.\f\n")));
    corps.append(titre(QStringLiteral("Annexe\n")));
    auto e = ouvrir(documentDe(corps.copy()));
    TextStorage &t = e->manuscrit()->texte();
    ZoneTexte *z = e->zoneActive();
    e->appliquerEntetePied(QStringLiteral("Rapport annuel"), Editeur::Pied::numeroSurTotal);
    const int phrase = t.string().indexOf(QStringLiteral("célèbre"));
    z->setSelectedRange(Range(phrase + 7, 0));
    e->insererNote(QStringLiteral("1984 est un roman"));
    traiterEvenements();
    z->setSelectedRange(Range(t.string().indexOf(QStringLiteral(" date")) + 5, 0));
    e->insererNote(QStringLiteral("Une seconde note."));
    traiterEvenements();
    z->setSelectedRange(Range(0, 0));
    e->insererTableDesMatieres();
    e->paginateur()->reflow();
    ASSERT_EQ(e->feuilles()->pages().size(), 2);
    EXPECT_TRUE(t.string().startsWith(QStringLiteral("Table des matières\nIntroduction\t1\nMéthode\t1\nAnnexe\t2\n")));

    // The first sheet, drawn as on screen: the footer band holds the drawn numbering.
    QGraphicsItem *feuille = e->feuilles()->pages().first();
    const QRectF cadre = feuille->sceneBoundingRect();
    QImage image(cadre.size().toSize() * 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing);
        e->feuilles()->render(&peintre, QRectF(QPointF(0, 0), image.size()), cadre);
    }
    auto encre = [&](double haut, double bas) {  // dark pixels between two heights, points
        int n = 0;
        for (int y = int(haut * 2); y < int(bas * 2) && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 160;
        return n;
    };
    const double h = cadre.height();
    EXPECT_GT(encre(h - 50, h - 20), 0);  // "Page 1 sur 2"
    EXPECT_GT(encre(20, 50), 0);          // the header
    const QString dossier = qEnvironmentVariable("VELMORA_CAPTURES");
    if (!dossier.isEmpty()) {
        QDir().mkpath(dossier);
        image.save(dossier + QStringLiteral("/page-table-notes-pied.png"));
        EcrivainDocx::ecrireFichier(e->documentTexte(), dossier + QStringLiteral("/page-table-notes-pied.docx"));
    }
}

TEST_F(EditeurTest, WhileTrackingChangesGeneratedTextKeepsItsMarks)
{
    // A footnote over a selected word: the word is struck, the call inserted after it keeps its
    // number, and one undo takes both back.
    {
        auto e = ouvrir(documentDe(QStringLiteral("Un mot ici\n")));
        e->setSuiviModifications(true);
        TextStorage &t = e->manuscrit()->texte();
        const AttributedString avant = t.copy();
        e->zoneActive()->setSelectedRange(Range(3, 3));
        e->insererNote(QStringLiteral("Note"));
        EXPECT_EQ(t.string(), QStringLiteral("Un mot1 ici\n"));
        EXPECT_TRUE(t.attribute(AttributsVL::suppression(), 3).isValid());
        EXPECT_EQ(t.attribute(AttributsVL::appelNote(), 6), AttributeValue(1));
        EXPECT_TRUE(t.attribute(AttributsVL::insertion(), 6).isValid());
        EXPECT_EQ(textesNotes(*e), (QMap<int, QString>{{1, QStringLiteral("1 Note\n")}}));
        annulation.undo();
        EXPECT_EQ(t.copy(), avant);
        EXPECT_TRUE(e->manuscrit()->notes().isEmpty());
    }
    // Updating a table: the old one stays struck, the new one is found and updated next time,
    // and nothing outside the tables changes.
    {
        MutableAttributedString corps;
        corps.append(texteDe(QStringLiteral("\n")));
        corps.append(titre(QStringLiteral("Premier\n")));
        auto e = ouvrir(documentDe(corps.copy()));
        TextStorage &t = e->manuscrit()->texte();
        e->zoneActive()->setSelectedRange(Range(0, 0));
        e->insererTableDesMatieres();
        traiterEvenements();
        e->setSuiviModifications(true);
        t.replaceCharacters(Range(t.length(), 0), titre(QStringLiteral("Second\n")));
        for (int fois = 0; fois < 2; ++fois) {
            SCOPED_TRACE(fois);
            e->zoneActive()->setSelectedRange(Range(2, 0));
            e->insererTableDesMatieres();
            traiterEvenements();
            const QList<Range> tables = e->tablesDesMatieres();
            ASSERT_EQ(tables.size(), 2);
            // The first, struck; the second, live and up to date.
            EXPECT_TRUE(t.attribute(AttributsVL::suppression(), tables[0].location).isValid());
            EXPECT_EQ(t.string().mid(tables[1].location, tables[1].length),
                      QStringLiteral("Table des matières\nPremier\t1\nSecond\t1\n"));
            EXPECT_FALSE(t.attribute(AttributsVL::suppression(), tables[1].location).isValid());
            EXPECT_TRUE(t.attribute(AttributsVL::insertion(), tables[1].location).isValid());
            EXPECT_TRUE(t.string().endsWith(QStringLiteral("\n\nPremier\nSecond\n")));
        }
    }
}
