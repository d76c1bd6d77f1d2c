// Editing that keeps the user's text: the gestures that used to lose or garble words (a
// Backspace before a table, typing after a note call or a list marker, refusing tracked changes
// around a list, a picture at the start of a heading, a block cut from tracked text, the notes
// sheet, the table of contents), each checked on the smallest document that showed it.

#include "EditeurFixture.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/Revision.h"
#include "app/editor/MarquesDocument.h"
#include "app/editor/Tableaux.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/Listes.h"
#include "app/layout/Paginateur.h"
#include "platform/layout/LayoutManager.h"
#include "platform/text/TextList.h"

#include <QFile>

namespace {

// A list paragraph of texte, its marker written and flagged as the list command writes it.
AttributedString itemDeListe(const QString &texte, const Attributes &base = corpsDeTexte())
{
    ParagraphStyle p = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    p.textLists = {std::make_shared<TextList>(TextList::MarkerDisc)};
    p.headIndent = 36;
    p.tabStops = {TextTab(TextAlignment::Left, 18), TextTab(TextAlignment::Left, 36)};
    const Attributes a = base.with(Attr::ParagraphStyle, p);
    MutableAttributedString m(QStringLiteral("\t\u2022\t"), a.with(AttributsVL::marqueListe(), true));
    m.append(texte, a);
    return m.copy();
}

// Whether some character of plage carries the key.
bool porte(const AttributedString &t, const QString &cle, Range plage)
{
    bool trouve = false;
    t.enumerateAttribute(cle, plage, 0, [&](const AttributeValue &v, Range, bool &fin) {
        if (v.isValid())
            trouve = fin = true;
    });
    return trouve;
}

}  // namespace

TEST_F(EditeurTest, BackspaceAtTheStartOfATableKeepsTheParagraphAboveOutOfTheTable)
{
    // Backspace in the first cell used to pull "avant" into it; the next table command rebuilt
    // the table without it (and a one-cell table crashed).
    const QList<std::pair<int, int>> tailles{{1, 1}, {2, 2}};
    const QList<std::optional<Tableaux::Operation>> operations{
        Tableaux::Operation::ligneDessous, Tableaux::Operation::colonneDroite, Tableaux::Operation::supprimerLigne,
        std::nullopt /* "Fond des cases" */};
    for (const auto &[l, c] : tailles) {
        for (const std::optional<Tableaux::Operation> &op : operations) {
            SCOPED_TRACE(QStringLiteral("%1 x %2, operation %3").arg(l).arg(c).arg(op ? int(*op) : -1).toStdString());
            auto e = ouvrir(documentDe(QStringLiteral("avant\n")));
            TextStorage &t = e->manuscrit()->texte();
            e->zoneActive()->setSelectedRange(Range(6, 0));
            e->insererTableau(l, c);
            Clavier clavier(*e);
            clavier.placer(6);
            clavier.taper(QStringLiteral("x"));
            clavier.placer(6);
            clavier.touche(Qt::Key_Backspace);
            traiterEvenements();
            EXPECT_TRUE(t.string().startsWith(QStringLiteral("avant\nx"))) << t.string();
            EXPECT_FALSE(Tableaux::blocCase(t, 0)) << "the paragraph above stays out of the table";
            clavier.placer(7);
            e->actualiserEtat();
            if (op)
                e->modifierTableau(*op);
            else
                e->appliquerFondCases(QColor(Qt::yellow));
            traiterEvenements();
            EXPECT_TRUE(t.string().startsWith(QStringLiteral("avant\n"))) << t.string();
        }
    }
}

TEST(Tableaux, AParagraphHalfInACellIsReadWholeAndNeverDropped)
{
    // A cell paragraph whose first characters lie outside the table (as a merge across the
    // table's edge leaves it, or a file may hold it): its text is kept by every operation.
    MutableAttributedString m(QStringLiteral("debut "), corpsDeTexte());
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(1);
    auto bloc = std::make_shared<TextTableBlock>(table, 0, 1, 0, 1);
    ParagraphStyle p = StyleParagraphe(StyleParagraphe::corps).paragraphe();
    p.textBlocks = {bloc};
    m.append(QStringLiteral("case\n"), corpsDeTexte().with(Attr::ParagraphStyle, p));
    const AttributedString texte = m.copy();
    const std::optional<Tableaux::Lu> lu = Tableaux::lire(texte, 8);
    ASSERT_TRUE(lu);
    ASSERT_EQ(lu->cases.size(), 1);
    EXPECT_EQ(lu->cases.first().contenu.string(), QStringLiteral("debut case\n"));
    for (const Tableaux::Operation op : {Tableaux::Operation::ligneDessous, Tableaux::Operation::colonneGauche,
                                         Tableaux::Operation::ligneDessus}) {
        const std::optional<Tableaux::Remplacement> r = Tableaux::appliquer(texte, 8, op, 400);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->texte.string().contains(QStringLiteral("debut case"))) << r->texte.string();
    }
}

TEST_F(EditeurTest, TextTypedAfterANoteCallOrAListMarkerIsPlainText)
{
    // Typed after the call, " (voir)" took the call's mark and became the number at the next
    // renumbering; typed after a marker, it became part of the marker.
    {
        SCOPED_TRACE("after a note call");
        auto e = ouvrir(documentDe(QStringLiteral("Premier point.\n")));
        TextStorage &t = e->manuscrit()->texte();
        Clavier clavier(*e);
        clavier.placer(13);
        e->insererNote(QStringLiteral("Une note."));
        traiterEvenements();
        ASSERT_EQ(t.string(), QStringLiteral("Premier point1.\n"));
        // Away and back: the caret's typing attributes are read again from the text.
        clavier.touche(Qt::Key_Right);
        clavier.touche(Qt::Key_Left);
        clavier.taper(QStringLiteral(" (voir)"));
        traiterEvenements();
        ASSERT_EQ(t.string(), QStringLiteral("Premier point1 (voir).\n"));
        EXPECT_FALSE(porte(t, AttributsVL::appelNote(), Range(14, 7)));
        EXPECT_FALSE(porte(t, Attr::BaselineOffset, Range(14, 7)));
        EXPECT_EQ(t.attribute(Attr::Font, 15), t.attribute(Attr::Font, 0));
        e->renumeroterNotes();
        EXPECT_EQ(t.string(), QStringLiteral("Premier point1 (voir).\n"));
    }
    {
        SCOPED_TRACE("after a list marker");
        auto e = ouvrir(documentDe(itemDeListe(QStringLiteral("\n"))));
        TextStorage &t = e->manuscrit()->texte();
        Clavier clavier(*e);
        clavier.placer(3);
        clavier.taper(QStringLiteral("Pain"));
        traiterEvenements();
        ASSERT_EQ(t.string(), QStringLiteral("\t\u2022\tPain\n"));
        EXPECT_FALSE(porte(t, AttributsVL::marqueListe(), Range(3, 4)));
        EXPECT_EQ(longueurMarque(t, Range(0, t.length())), 3);
    }
}

TEST_F(EditeurTest, RefusingTrackedChangesNeverLeavesAListMarkerInsideASentence)
{
    // "Acheter du pain", a tracked paragraph break, then a list item: refusing the break joins
    // the two paragraphs, and the marker goes with the break.
    const auto v = Revision::creer(QStringLiteral("Anne Testeuse"), QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
    for (const bool accepter : {false, true}) {
        SCOPED_TRACE(accepter ? "accepting" : "refusing");
        MutableAttributedString m(QStringLiteral("Acheter du pain"), corpsDeTexte());
        m.append(QStringLiteral("\n"), corpsDeTexte().with(AttributsVL::insertion(), v));
        m.append(itemDeListe(QStringLiteral(" et du lait\n")));
        auto e = ouvrir(documentDe(m.copy()));
        TextStorage &t = e->manuscrit()->texte();
        e->zoneActive()->setSelectedRange(Range(0, 0));
        const AttributedString avant = t.copy();
        e->accepterOuRefuserModifications(accepter, t.fullRange(), true);
        if (accepter) {
            EXPECT_EQ(t.string(), QStringLiteral("Acheter du pain\n\t\u2022\t et du lait\n"));
            continue;
        }
        EXPECT_EQ(t.string(), QStringLiteral("Acheter du pain et du lait\n"));
        EXPECT_FALSE(porte(t, AttributsVL::marqueListe(), t.fullRange()));
        annulation.undo();
        EXPECT_EQ(t.copy(), avant);
    }
}

TEST_F(EditeurTest, ReviewingChangesFromInsideAListMarkerTakesTheWholeMarker)
{
    // A list item inserted with tracking on; the changes reviewed from the marker's last
    // character on. Accepted, the marker stays whole at the start of its item. Refused, it goes
    // whole, as the item's start does, and what stays of the item is a plain paragraph, in the
    // file too (its tail alone went: the item kept its list with "\t•" as its marker, and the
    // file gave it back its bullet).
    struct Cas {
        bool accepter;
        QString attendu;
    };
    for (const Cas &c : {Cas{true, QStringLiteral("Avant\n\t\u2022\tdu pain\n")}, Cas{false, QStringLiteral("Avant\npain\n")}}) {
        SCOPED_TRACE(c.accepter ? "accepted" : "refused");
        const auto v = Revision::creer(QStringLiteral("Anne Testeuse"), QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
        MutableAttributedString m(QStringLiteral("Avant\n"), corpsDeTexte());
        MutableAttributedString item(itemDeListe(QStringLiteral("du pain\n")));
        item.addAttribute(AttributsVL::insertion(), v, item.fullRange());
        m.append(item);
        auto e = ouvrir(documentDe(m.copy()));
        TextStorage &t = e->manuscrit()->texte();
        e->zoneActive()->setSelectedRange(Range(0, 0));
        e->accepterOuRefuserModifications(c.accepter, Range(8, 4), false);
        EXPECT_EQ(t.string(), c.attendu);
        if (c.accepter)
            EXPECT_TRUE(porte(t, AttributsVL::marqueListe(), Range(8, 1)));
        else
            EXPECT_EQ(niveauListe(t, 6), 0);
        const DocumentTexte relu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(relu.corps.string(), t.string());
    }
}

TEST_F(EditeurTest, AHeadingThatStartsWithAPictureKeepsItsStyleInTheFileAndTheContents)
{
    QTemporaryDir images;
    const QString chemin = images.filePath(QStringLiteral("point.png"));
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(12, 12));
    }
    auto e = ouvrir(documentDe(QStringLiteral("Introduction\nTexte.\n")));
    e->appliquerStyle(QStringLiteral("Heading1"), Range(0, 13), false);
    e->zoneActive()->setSelectedRange(Range(0, 0));
    e->actualiserEtat();
    e->insererImageDansLeTexte(QUrl::fromLocalFile(chemin));
    const TextStorage &t = e->manuscrit()->texte();
    ASSERT_TRUE(t.attribute(Attr::Attachment, 0).isAttachment());
    EXPECT_EQ(t.attribute(AttributsVL::styleParagraphe(), 0).toString(), QStringLiteral("Heading1"));

    const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
    EXPECT_TRUE(lu.corps.attribute(Attr::Attachment, 0).isAttachment());
    EXPECT_EQ(lu.corps.attribute(AttributsVL::styleParagraphe(), 1).toString(), QStringLiteral("Heading1"));

    const QList<Editeur::Titre> titres = e->titres();
    ASSERT_EQ(titres.size(), 1);
    EXPECT_EQ(titres.first().texte, QStringLiteral("Introduction"));
}

TEST_F(EditeurTest, TheContentsTakeTheHeadingsWordsOnly)
{
    // Note calls, pictures and struck-out words are no part of a heading's title.
    const auto v = Revision::creer(QStringLiteral("Anne Testeuse"), QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
    const Attributes titre = StyleParagraphe(StyleParagraphe::titre1).attributs();
    MutableAttributedString m(QStringLiteral("Introduction"), titre);
    m.append(QStringLiteral("1"), titre.with(AttributsVL::appelNote(), 1).with(Attr::BaselineOffset, 4.0));
    m.append(QStringLiteral(" générale"), titre);
    m.append(QStringLiteral(" ancienne"), titre.with(AttributsVL::suppression(), v));
    m.append(QStringLiteral("\n"), titre);
    m.append(QString(QChar(AttachmentCharacter)),
             titre.with(Attr::Attachment, TextAttachment::create(png(8, 8), QStringLiteral("public.png"), QSizeF(8, 8))));
    m.append(QStringLiteral(" Méthode\nTexte.\n"), titre);
    m.addAttributes(corpsDeTexte(), Range(m.length() - 7, 7));
    DocumentTexte d = documentDe(m.copy());
    d.notes.insert(1, Editeur::texteNote(1, AttributedString(QStringLiteral("Une note."))));
    auto e = ouvrir(d);
    QStringList textes;
    for (const Editeur::Titre &t : e->titres())
        textes.append(t.texte);
    EXPECT_EQ(textes, QStringList({QStringLiteral("Introduction générale"), QStringLiteral("Méthode")}));
}

TEST(MarquesDocument, ABlockNeverBringsBackDeletedText)
{
    const auto v = Revision::creer(QStringLiteral("Anne Testeuse"), QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
    MutableAttributedString m(QStringLiteral("Garder "), corpsDeTexte());
    m.append(QStringLiteral("ces mots supprimés "), corpsDeTexte().with(AttributsVL::suppression(), v));
    m.append(QStringLiteral("et ceux-ci ajoutés"), corpsDeTexte().with(AttributsVL::insertion(), v));
    m.append(QStringLiteral(".\n"), corpsDeTexte());
    const AttributedString propre = sansMarquesDuDocument(m.copy());
    EXPECT_EQ(propre.string(), QStringLiteral("Garder et ceux-ci ajoutés.\n"));
    EXPECT_FALSE(porte(propre, AttributsVL::insertion(), propre.fullRange()));
    EXPECT_FALSE(porte(propre, AttributsVL::suppression(), propre.fullRange()));
}

TEST_F(EditeurTest, SavingABlockFromTrackedTextKeepsOnlyTheLiveWords)
{
    const auto v = Revision::creer(QStringLiteral("Anne Testeuse"), QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
    MutableAttributedString m(QStringLiteral("Un "), corpsDeTexte());
    m.append(QStringLiteral("vieux "), corpsDeTexte().with(AttributsVL::suppression(), v));
    m.append(QStringLiteral("paragraphe.\n"), corpsDeTexte());
    auto e = ouvrir(documentDe(m.copy()));
    std::optional<AttributedString> enregistre;
    Editeur::installerDepotBlocs([&](const QString &, const AttributedString &contenu) { enregistre = contenu; });
    e->zoneActive()->setSelectedRange(Range(0, 10));
    e->enregistrerBloc(QStringLiteral("Essai"));
    Editeur::installerDepotBlocs({});
    ASSERT_TRUE(enregistre);
    EXPECT_EQ(enregistre->string(), QStringLiteral("Un paragraphe.\n"));
}

TEST_F(EditeurTest, NotesKeepTheirFormattingThroughTheNotesSheetAndRenumbering)
{
    // Saving the notes sheet or inserting a note rebuilt every note as plain text: an imported
    // note's italics and link went.
    MutableAttributedString note(QStringLiteral("1"), corpsDeTexte().with(Attr::BaselineOffset, 3.3));
    note.append(QStringLiteral(" Voir "), corpsDeTexte());
    note.append(QStringLiteral("le site"), corpsDeTexte()
                                               .with(Attr::Font, calibri(10, false, true))
                                               .with(Attr::Link, QUrl(QStringLiteral("https://exemple.fr"))));
    note.append(QStringLiteral(".\n"), corpsDeTexte());
    MutableAttributedString corps(QStringLiteral("Premier"), corpsDeTexte());
    corps.append(QStringLiteral("1"), corpsDeTexte().with(AttributsVL::appelNote(), 1).with(Attr::BaselineOffset, 4.0));
    corps.append(QStringLiteral(" et second.\n"), corpsDeTexte());
    DocumentTexte d = documentDe(corps.copy());
    d.notes.insert(1, note.copy());
    auto e = ouvrir(d);
    const AttributedString importee = e->manuscrit()->notes().value(1);
    auto lien = [](const AttributedString &n) {
        const int i = int(n.string().indexOf(QStringLiteral("le site")));
        return i < 0 ? AttributeValue() : n.attribute(Attr::Link, i);
    };
    ASSERT_TRUE(lien(importee).isValid());

    // The sheet saved with this note untouched and a second note's text changed.
    e->zoneActive()->setSelectedRange(Range(e->manuscrit()->texte().length() - 2, 0));
    e->insererNote(QStringLiteral("Deuxième."));
    ASSERT_EQ(e->manuscrit()->notes().size(), 2);
    EXPECT_EQ(e->manuscrit()->notes().value(1), importee) << "a renumbering keeps an unmoved note as it is";
    QMap<int, QString> textes;
    for (const auto &[numero, texte] : e->listeNotes())
        textes.insert(numero, texte);
    textes[2] = QStringLiteral("Deuxième, revue.");
    e->appliquerNotes(textes);
    EXPECT_EQ(e->manuscrit()->notes().value(1), importee);
    EXPECT_EQ(e->listeNotes().at(1).second, QStringLiteral("Deuxième, revue."));

    // A note that moves keeps its formatting under its new number.
    e->zoneActive()->setSelectedRange(Range(2, 0));
    e->insererNote(QStringLiteral("Avant tout."));
    const AttributedString deplacee = e->manuscrit()->notes().value(2);
    EXPECT_TRUE(deplacee.string().startsWith(QStringLiteral("2 Voir le site"))) << deplacee.string();
    EXPECT_TRUE(lien(deplacee).isValid());
}

TEST_F(EditeurTest, ALinkShowsAsALinkOnThePages)
{
    // In the file and the PDF a link is blue and underlined; on the pages it looked like text.
    auto e = ouvrir(documentDe(QStringLiteral("Voir le site.\n")));
    e->zoneActive()->setSelectedRange(Range(8, 4));
    e->appliquerLien(QString(), QStringLiteral("https://exemple.fr"));
    traiterEvenements();
    ASSERT_TRUE(e->manuscrit()->texte().attribute(Attr::Link, 9).isValid());
    const LayoutManager &lm = e->paginateur()->layoutManager();
    const Attributes lien = lm.temporaryAttributes(9);
    EXPECT_EQ(lien.value(Attr::ForegroundColor).toColor(), CouleursMarques::lien());
    EXPECT_EQ(lien.value(Attr::UnderlineStyle).toInt(), int(Underline::Single));
    EXPECT_TRUE(lm.temporaryAttributes(2).isEmpty()) << "the words around it stay as they are";
}

TEST_F(EditeurTest, ACommentIsAboutWordsAndSurvivesASave)
{
    // On an empty paragraph the comment marked its paragraph break alone, which no file holds:
    // it was gone after a save. Paragraph breaks at a passage's ends are left out.
    struct Cas {
        const char *nom;
        Range selection;
        QString marque;  // the commented characters, empty for no comment
    };
    const Cas cas[] = {
        {"the caret in an empty last paragraph", Range(14, 0), QString()},
        {"a selection ending with a paragraph break", Range(7, 7), QStringLiteral("texte.")},
        {"a word at the caret", Range(1, 0), QStringLiteral("Un")},
        {"a space", Range(2, 1), QString()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto e = ouvrir(documentDe(QStringLiteral("Un mot texte.\n\n")));
        e->zoneActive()->setSelectedRange(c.selection);
        e->ajouterCommentaire(QStringLiteral("Avis"));
        const TextStorage &t = e->manuscrit()->texte();
        QString marque;
        t.enumerateAttribute(AttributsVL::commentaire(), t.fullRange(), 0, [&](const AttributeValue &v, Range r, bool &) {
            if (v.isValid())
                marque += t.substring(r);
        });
        EXPECT_EQ(marque, c.marque);
        EXPECT_EQ(e->manuscrit()->commentaires().size(), c.marque.isEmpty() ? 0 : 1);
        const DocumentTexte lu = LecteurDocx::lireOctets(EcrivainDocx::ecrire(e->documentTexte()));
        EXPECT_EQ(lu.commentaires.size(), e->manuscrit()->commentaires().size());
    }
}
