// The first paint of a document window's pages, as the benchmarks time an opening: told once,
// when the window shows the first page laid out from the start of the text with the caret in its
// first column; the rest of a long document is laid out afterwards, to its last character.
#include "app/shell/DelegueDocuments.h"
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/GuetPremierePage.h"
#include "app/shell/VueDocument.h"

#include "app/editor/Editeur.h"
#include "app/editor/StyleParagraphe.h"
#include "app/layout/Paginateur.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/VuePages.h"
#include "app/layout/ZoneTexte.h"
#include "Word/ecrivain/EcrivainDocx.h"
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

} // namespace

TEST(GuetPremierePage, TheFirstPageIsToldOnceShownThenTheRestIsLaidOut)
{
    QTemporaryDir dossier;
    // Far more sheets than one step of the layout lays out.
    QString texte;
    for (int i = 0; i < Paginateur::PagesParEtape * 120; ++i)
        texte += QStringLiteral("Paragraphe %1 : le comité s’est réuni pour examiner les comptes de l’exercice.\n").arg(i);
    texte += QStringLiteral("Fin du livre.");
    DocumentTexte d;
    d.corps = AttributedString(texte, StyleParagraphe(StyleParagraphe::corps).attributs());
    const QString chemin = dossier.filePath(QStringLiteral("livre.docx"));
    testsupport::writeFile(chemin, EcrivainDocx::ecrire(d));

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
