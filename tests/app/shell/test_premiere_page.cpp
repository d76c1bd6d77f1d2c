// The first paint of a document window's pages, as the benchmarks time an opening: told once,
// when the window shows the first page laid out from the start of the text with the caret in its
// first column; the rest of a long document is laid out afterwards, to its last character.
#include "app/shell/DelegueDocuments.h"
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/GuetPremierePage.h"
#include "app/shell/VueDocument.h"

#include "app/editor/Editeur.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/Composition.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "common/Fenetres.h"
#include "common/TestSupport.h"
#include "platform/layout/LayoutManager.h"
#include "platform/layout/TextStorage.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fenetres::attendre;

// Characters of the text that the zone shows.
Range plage(ZoneTexte *zone)
{
    return zone->layoutManager()->glyphRangeForTextContainer(zone->textContainer());
}

// A book of far more sheets than one step of the layout lays out, written into the folder as
// livre.docx.
DocumentTexte ecrireLivre(const QTemporaryDir &dossier)
{
    QString texte;
    for (int i = 0; i < Paginateur::PagesParEtape * 120; ++i)
        texte += QStringLiteral("Paragraphe %1 : le comité s’est réuni pour examiner les comptes de l’exercice.\n").arg(i);
    texte += QStringLiteral("Fin du livre.");
    DocumentTexte d;
    d.corps = AttributedString(texte, StyleParagraphe(StyleParagraphe::corps).attributs());
    testsupport::writeFile(dossier.filePath(QStringLiteral("livre.docx")), EcrivainDocx::ecrire(d));
    return d;
}

// What the pages of a document window hold when their scroll view is first painted.
class PremierDessin : public QObject {
public:
    bool vu = false;
    int feuilles = 0;
    int premiereEtape = 0;
    Range premiere{0, 0};
    qint64 reflows = 0;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (vu || evenement->type() != QEvent::Paint || !objet->isWidgetType())
            return false;
        VueDocument *v = VueDocument::de(static_cast<QWidget *>(objet));
        if (!v || !v->pages() || objet != v->pages()->defilement()->viewport() || !v->pages()->miseEnPlaceFaite())
            return false;
        vu = true;
        const QList<ZoneTexte *> &zones = v->editeur()->feuilles()->zones();
        feuilles = int(zones.size());
        if (!zones.isEmpty())
            premiere = plage(zones.first());
        reflows = v->editeur()->paginateur()->travail().reflows;
        premiereEtape = v->editeur()->paginateur()->pagesPremiereEtape();
        return false;
    }
};

} // namespace

TEST(GuetPremierePage, TheFirstPageIsToldOnceShownThenTheRestIsLaidOut)
{
    QTemporaryDir dossier;
    ecrireLivre(dossier);
    const QString chemin = dossier.filePath(QStringLiteral("livre.docx"));

    UserDefaults defaults(dossier.filePath(QStringLiteral("d.json")));
    DelegueDocuments delegue([](DocumentTexteFichier &doc) -> QWidget * { return new VueDocument(doc); });
    DocumentController controleur(delegue, defaults);

    struct Appel {
        VueDocument *fenetre = nullptr;
        bool miseEnPlace = false;
        Range premiere{0, 0};
        int caret = -1;
        int feuilles = 0;
        bool complet = false;
    };
    std::vector<Appel> appels;
    GuetPremierePage guet([&](VueDocument &f) {
        Appel a;
        a.fenetre = &f;
        a.miseEnPlace = f.pages()->miseEnPlaceFaite();
        const QList<ZoneTexte *> &zones = f.editeur()->feuilles()->zones();
        if (!zones.isEmpty()) {
            a.premiere = plage(zones.first());
            a.caret = zones.first()->selectedRange().location;
        }
        a.feuilles = int(zones.size());
        a.complet = f.editeur()->paginateur()->layoutManager().layoutIsComplete()
                    && !f.editeur()->paginateur()->reflowPrevu();
        appels.push_back(a);
    });
    qApp->installEventFilter(&guet);
    controleur.openDocument(chemin);
    ASSERT_TRUE(attendre([&] { return guet.signale(); }));
    ASSERT_EQ(appels.size(), 1u);
    const Appel &a = appels.front();
    ASSERT_NE(a.fenetre, nullptr);
    EXPECT_EQ(a.fenetre, guet.fenetre());
    EXPECT_TRUE(a.miseEnPlace);
    EXPECT_EQ(a.premiere.location, 0);
    EXPECT_GT(a.premiere.length, 0) << "the first page shows text";
    EXPECT_EQ(a.caret, 0);
    EXPECT_FALSE(a.complet) << "the first page shows before the whole book is laid out";

    // The rest comes in later turns, to the book's last character; nothing more is told.
    Paginateur *p = a.fenetre->editeur()->paginateur();
    ASSERT_TRUE(attendre([&] { return p->layoutManager().layoutIsComplete() && !p->reflowPrevu(); }));
    const QList<ZoneTexte *> &zones = a.fenetre->editeur()->feuilles()->zones();
    ASSERT_GT(zones.size(), 2 * Paginateur::PagesParEtape);
    const Range derniere = plage(zones.last());
    EXPECT_EQ(derniere.location + derniere.length, zones.last()->textStorage()->length());
    EXPECT_TRUE(zones.last()->textStorage()->string().contains(QStringLiteral("Fin du livre.")));
    EXPECT_EQ(appels.size(), 1u);
}

TEST(GuetPremierePage, OnlyTheSheetsOfTheFirstStepArePaintedFirstAndTypingMeanwhileIsKept)
{
    // A window painted once before the rest of a long book is laid out: its first paint shows
    // the first sheets of a short first step (the next steps wait for that paint); what is
    // typed on the first page while the rest comes is kept, and the book ends with the sheets
    // a layout at once gives it.
    QTemporaryDir dossier;
    ecrireLivre(dossier);
    // The book as the window reads it.
    const DocumentTexte livre = LecteurDocx::lireFichier(dossier.filePath(QStringLiteral("livre.docx")));
    UserDefaults defaults(dossier.filePath(QStringLiteral("d.json")));
    DelegueDocuments delegue([](DocumentTexteFichier &doc) -> QWidget * { return new VueDocument(doc); });
    DocumentController controleur(delegue, defaults);
    PremierDessin dessin;
    qApp->installEventFilter(&dessin);
    controleur.openDocument(dossier.filePath(QStringLiteral("livre.docx")));
    ASSERT_TRUE(attendre([&] { return dessin.vu; }));
    qApp->removeEventFilter(&dessin);
    EXPECT_GE(dessin.feuilles, 2) << "the sheets the window shows, and one more";
    EXPECT_EQ(dessin.feuilles, 1 + dessin.premiereEtape);
    EXPECT_LE(dessin.premiereEtape, 4) << "a window of the usual size shows one or two sheets";
    EXPECT_EQ(dessin.reflows, 1) << "one step of the layout before the first paint";
    EXPECT_EQ(dessin.premiere.location, 0);
    EXPECT_GT(dessin.premiere.length, 0);

    ASSERT_EQ(controleur.documents().size(), 1);
    auto *fenetre = qobject_cast<VueDocument *>(controleur.documents().first()->window());
    ASSERT_NE(fenetre, nullptr);
    Editeur *e = fenetre->editeur();
    Paginateur *p = e->paginateur();
    ASSERT_FALSE(p->layoutManager().layoutIsComplete() && !p->reflowPrevu()) << "the rest is still to lay out";
    const QString tape = QStringLiteral("Avant-propos. ");
    fenetres::taper(fenetre->pages()->defilement(), tape);
    ASSERT_TRUE(attendre([&] { return p->layoutManager().layoutIsComplete() && !p->reflowPrevu() && !p->enEtapes(); }));

    const TextStorage &texte = *e->feuilles()->zones().first()->textStorage();
    EXPECT_TRUE(texte.string().startsWith(tape + QStringLiteral("Paragraphe 0 :")));
    EXPECT_EQ(texte.length(), livre.corps.length() + tape.length());
    const QList<ZoneTexte *> &zones = e->feuilles()->zones();
    const Range derniere = plage(zones.last());
    EXPECT_EQ(derniere.location + derniere.length, texte.length());

    // The same book with the same text typed, laid out at once: as many sheets.
    MutableAttributedString corps(livre.corps);
    corps.replaceCharacters(Range(0, 0), AttributedString(tape, StyleParagraphe(StyleParagraphe::corps).attributs()));
    DocumentTexte attendu = livre;
    attendu.corps = corps.copy();
    Composition entier;
    entier.charger(attendu);
    EXPECT_EQ(zones.size(), entier.feuilles.zones().size());
    EXPECT_EQ(e->feuilles()->pages().size(), entier.feuilles.pages().size());
}
