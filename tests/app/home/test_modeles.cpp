// The template catalogue: its 24 cases and six families, their texts with and without a string
// table, documents built afresh at every call, and the hand-over of a chosen template to exactly
// one new document.
#include "Word/ecrivain/EcrivainDocx.h"
#include "app/home/modeles/Modele.h"
#include "app/home/modeles/ModeleEnAttente.h"

#include <QCoreApplication>
#include <QSet>
#include <QTranslator>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks the catalogue as plain data first, then the documents its templates build, then the
// passage of a chosen template to a new document. Translations are observed by installing a string
// table that marks its answers, so a marked text proves which context was asked. Documents are
// compared both as text and as written packages, which also covers their formatting. The pending
// template is state shared between calls, so each of those tests ends by checking that nothing is
// left in it.
QString q(const char *s) { return QString::fromUtf8(s); }

// Keeps the order of the list, so the comparisons below check the order of the templates as well
// as their presence.
QStringList identifiants(const QList<Modele> &modeles)
{
    QStringList ids;
    for (Modele m : modeles)
        ids << m.rawValue();
    return ids;
}

// A string table that answers every lookup of one context with a marked text, and remembers
// the keys it was asked for.
class TableMarquee : public QTranslator {
public:
    explicit TableMarquee(const char *contexte) : m_contexte(contexte) {}
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that this table has no answer, and the lookup goes on to other
        // tables and finally to the source text. Lookups in other contexts therefore stay unmarked
        // and are not recorded.
        if (qstrcmp(context, m_contexte) != 0)
            return QString();
        cles.insert(QString::fromUtf8(source));
        return QStringLiteral("[") + QString::fromUtf8(source) + QStringLiteral("]");
    }
    // The base class counts as empty when no file was loaded, and Qt then reports the installation
    // as failed and sends no language change event.
    bool isEmpty() const override { return false; }
    // Mutable because translate() is const in the base class and still has to record its keys.
    mutable QSet<QString> cles;

private:
    const char *m_contexte;
};

// Installs a table for the test's duration.
struct Installee {
    // The table is not owned. Tests declare it before this guard, so it is removed from the
    // application before it is destroyed, also when a failed ASSERT leaves the test early.
    explicit Installee(QTranslator *t) : table(t) { QCoreApplication::installTranslator(t); }
    ~Installee() { QCoreApplication::removeTranslator(table); }
    QTranslator *table;
};

TEST(Catalogue, ListsTheTwentyFourTemplatesInSixFamiliesInOrder)
{
    const QStringList ids = identifiants(Modele::allCases());
    EXPECT_EQ(ids, (QStringList{"lettre", "resiliation", "reclamation", "demission", "recommandee",
                                "lettrePersonnelle", "remerciement", "cv", "cvModerne", "motivation", "facture",
                                "devis", "attestation", "compteRendu", "convocation", "procesVerbal", "rapport",
                                "recette", "invitation", "affiche", "liste", "ficheBridge", "conventions",
                                "vierge"}));
    QStringList familles;
    for (Modele::Famille f : Modele::Famille::allCases())
        familles << f.rawValue();
    EXPECT_EQ(familles, (QStringList{"courrier", "travail", "reunions", "quotidien", "loisirs", "ecrire"}));

    // The families hold 7, 6, 4, 4, 2 and 1 templates, which makes the 24. A new template has to
    // be added both here and to the full list above.
    const struct {
        Modele::Famille famille;
        QStringList modeles;
    } attendus[] = {
        {Modele::Famille::courrier,
         {"lettre", "resiliation", "reclamation", "demission", "recommandee", "lettrePersonnelle", "remerciement"}},
        {Modele::Famille::travail, {"cv", "cvModerne", "motivation", "facture", "devis", "attestation"}},
        {Modele::Famille::reunions, {"compteRendu", "convocation", "procesVerbal", "rapport"}},
        {Modele::Famille::quotidien, {"recette", "invitation", "affiche", "liste"}},
        {Modele::Famille::loisirs, {"ficheBridge", "conventions"}},
        {Modele::Famille::ecrire, {"vierge"}},
    };
    for (const auto &a : attendus)
        EXPECT_EQ(identifiants(a.famille.modeles()), a.modeles) << a.famille.rawValue().toStdString();
}

TEST(Catalogue, FindsACaseOnlyByItsExactName)
{
    for (Modele m : Modele::allCases())
        EXPECT_EQ(Modele::fromRawValue(m.rawValue()), m);
    EXPECT_EQ(Modele::fromRawValue(QStringLiteral("cvModerne")), Modele(Modele::cvModerne));
    // Wrong capitals, an empty name and a leading space must all fail, so the lookup neither trims
    // nor ignores case.
    for (const char *faux : {"CVModerne", "", "cvmoderne", " cv", "Lettre"})
        EXPECT_FALSE(Modele::fromRawValue(q(faux))) << faux;
    EXPECT_EQ(Modele::Famille::fromRawValue(QStringLiteral("loisirs")), Modele::Famille(Modele::Famille::loisirs));
    EXPECT_FALSE(Modele::Famille::fromRawValue(QStringLiteral("Loisirs")));
}

TEST(Catalogue, ShowsTheFrenchTextsWhenNoTableTranslatesThem)
{
    EXPECT_EQ(Modele(Modele::ficheBridge).titre(), q("Donne de bridge"));
    EXPECT_EQ(Modele(Modele::vierge).titre(), q("Page soignée"));
    EXPECT_EQ(Modele(Modele::resiliation).resume(),
              q("Lettre de résiliation d’un abonnement, en recommandé : références, demande de confirmation."));
    EXPECT_EQ(Modele(Modele::devis).resume(), q("Devis d’artisan : lignes, totaux, conditions, « Bon pour accord »."));
    EXPECT_EQ(Modele(Modele::recommandee).symbole(), q("envelope.badge.shield.half.filled"));
    EXPECT_EQ(Modele::Famille(Modele::Famille::travail).titre(), q("Travail et administratif"));
    EXPECT_EQ(Modele::Famille(Modele::Famille::ecrire).titre(), q("Écrire"));
    // As many distinct titles as templates means that no two templates share a title.
    QSet<QString> titres;
    for (Modele m : Modele::allCases()) {
        EXPECT_FALSE(m.resume().isEmpty());
        EXPECT_FALSE(m.symbole().isEmpty());
        titres.insert(m.titre());
    }
    EXPECT_EQ(titres.size(), Modele::Nombre);
}

// The gallery's badge says what the catalogue holds: templates written in French, and no
// other language.
TEST(Catalogue, BadgeNamesOnlyTheLanguageTheTemplatesAreWrittenIn)
{
    // The number is part of the expected text, so adding or removing a template makes this fail
    // until the badge agrees.
    EXPECT_EQ(Modele::texteBadge(), q("24 modèles · en français"));
    for (const char *langue : {"anglais", "allemand", "espagnol"})
        EXPECT_FALSE(Modele::texteBadge().contains(q(langue)));
}

TEST(Catalogue, CatalogueTextsComeFromTheDefaultTableAndTemplateTextsFromModeles)
{
    TableMarquee catalogue("Localizable");
    {
        // The inner block ends this installation before the second table is installed, so only one
        // marking table is active at a time.
        const Installee installee(&catalogue);
        EXPECT_EQ(Modele(Modele::liste).titre(), q("[Liste]"));
        EXPECT_EQ(Modele::Famille(Modele::Famille::loisirs).titre(), q("[Loisirs et jeux]"));
    }
    TableMarquee modeles("Modeles");
    const Installee installee(&modeles);
    // Texts are looked up while the document is being built, so the table must be installed before
    // contenu() is called.
    const DocumentTexte d = Modele(Modele::lettrePersonnelle).contenu();
    // Every paragraph went through the table: each one reads as its marked key.
    const QStringList paragraphes = d.corps.string().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(paragraphes.isEmpty());
    // Empty parts were dropped by the split: spacers are bare line feeds, and their empty text
    // never reaches the table.
    for (const QString &p : paragraphes)
        EXPECT_TRUE(p.startsWith(QLatin1Char('[')) && p.endsWith(QLatin1Char(']'))) << p.toStdString();
    EXPECT_TRUE(modeles.cles.contains(q("Chère Louise,")));
    EXPECT_FALSE(modeles.cles.contains(QString())) << "an empty text is never looked up";
    // Headings in capitals are looked up after the upper-casing.
    modeles.cles.clear();
    // Called only for its lookups; the document itself is dropped. The keys were cleared just
    // before, so those found now belong to this template.
    Modele(Modele::cv).contenu();
    EXPECT_TRUE(modeles.cles.contains(q("EXPÉRIENCE")));
    EXPECT_FALSE(modeles.cles.contains(q("Expérience")));
}

// Two calls build two documents that write the same package, and changing one leaves the other.
TEST(Catalogue, BuildsEqualIndependentDocumentsAtEveryCall)
{
    // One fixed moment is given to both writes, so that a difference between the packages can only
    // come from the documents.
    const QDateTime moment(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC);
    for (Modele m : Modele::allCases()) {
        DocumentTexte a = m.contenu();
        const DocumentTexte b = m.contenu();
        EXPECT_EQ(a.corps.string(), b.corps.string()) << m.rawValue().toStdString();
        // Comparing the whole packages also catches differences in fonts, styles and page set-up
        // that the plain strings would not show.
        EXPECT_EQ(EcrivainDocx::ecrire(a, moment), EcrivainDocx::ecrire(b, moment)) << m.rawValue().toStdString();
        const QString avant = b.corps.string();
        MutableAttributedString corps(a.corps);
        // An empty range at 0 replaces nothing, so this inserts at the start. It works on a
        // mutable text made from the first document's body, which is then put back.
        corps.replaceCharacters(Range(0, 0), QStringLiteral("changé "));
        a.corps = corps.copy();
        a.format.marges.top = 1;
        EXPECT_EQ(b.corps.string(), avant);
        EXPECT_NE(b.format.marges.top, 1);
    }
}

TEST(ModeleEnAttente, APendingTemplateGoesToExactlyOneNewDocument)
{
    std::optional<DocumentTexte> cree;
    // The action stands in for the code that makes a document. It must have run by the time
    // ouvrir() returns, because cree is read on the next line.
    ModeleEnAttente::ouvrir(Modele::facture, [&] { cree = ModeleEnAttente::contenuNouveauDocument(); });
    ASSERT_TRUE(cree);
    EXPECT_TRUE(cree->corps.string().contains(QStringLiteral("FACTURE")));
    EXPECT_FALSE(ModeleEnAttente::actuel());
    // The next new document is blank.
    EXPECT_EQ(ModeleEnAttente::contenuNouveauDocument(), DocumentTexte::vide());
}

TEST(ModeleEnAttente, NothingIsLeftPendingWhenTheNewDocumentIsNotMade)
{
    // The action made no document.
    ModeleEnAttente::ouvrir(Modele::recette, [] {});
    EXPECT_FALSE(ModeleEnAttente::actuel());
    EXPECT_EQ(ModeleEnAttente::contenuNouveauDocument(), DocumentTexte::vide());

    // The new document failed while it was being made, before or after taking the template.
    for (bool prend : {false, true}) {
        // In the first round the template is still pending when the exception is thrown, in the
        // second it has already been taken. Both times the exception must reach the caller and the
        // pending state must be cleared on the way out.
        EXPECT_THROW(ModeleEnAttente::ouvrir(Modele::cv,
                                             [&] {
                                                 if (prend)
                                                     ModeleEnAttente::prendre();
                                                 throw std::runtime_error("ouverture manquée");
                                             }),
                     std::runtime_error);
        EXPECT_FALSE(ModeleEnAttente::actuel());
        EXPECT_EQ(ModeleEnAttente::contenuNouveauDocument(), DocumentTexte::vide());
    }

    // While it runs, the action sees the template it was asked for.
    std::optional<Modele> vu;
    // The action only looks at the pending template, so ouvrir() has to clear it afterwards.
    ModeleEnAttente::ouvrir(Modele::liste, [&] { vu = ModeleEnAttente::actuel(); });
    EXPECT_EQ(vu, Modele(Modele::liste));
    EXPECT_FALSE(ModeleEnAttente::actuel());
}

} // namespace
