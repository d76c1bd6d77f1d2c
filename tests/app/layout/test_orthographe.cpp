// The spelling service: which words are checked, the French dictionary through Hunspell (accents
// and apostrophes converted properly), suggestions, ignored words, the user's word list, and a
// missing dictionary turning spelling off.

#include "PagesFixture.h"

#include "app/layout/Orthographe.h"
#include "common/DisquePlein.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Drives the spelling service through its public calls and compares whole results: word lists,
// verdicts, suggestions and the bytes of the saved list. Word splitting is static and needs no
// dictionary, while the other tests need an instance built from an .aff path, a .dic path and a
// personal list path. The tests that only query the French dictionary share one instance, which
// has no list path. Those that add or ignore words build their own, so an accepted word cannot
// change another test's verdict. Ranges come back as a location and a length, and are cut out of
// the text again before comparison.
QStringList motsDe(const QString &texte)
{
    QStringList r;
    for (const Range &m : Orthographe::mots(texte))
        r.append(texte.mid(m.location, m.length));
    return r;
}

// Built on the first call and never deleted, so the tests that share it load the dictionary once.
// The system path comes without an extension, and both file names are derived from it. Callers
// assert disponible() before relying on any verdict.
Orthographe &francais()
{
    static Orthographe *o = [] {
        const QString base = Orthographe::dictionnaireSysteme();
        return new Orthographe(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"), QString());
    }();
    return *o;
}

}  // namespace

TEST(Orthographe, WordsToCheckLeaveOutNumbersCapitalsAndAddresses)
{
    struct Cas {
        QString texte;
        QStringList mots;
    };
    // An inner apostrophe or hyphen keeps a word whole, whereas quotes around it are dropped:
    // 'cité' gives cité. One digit rules out the whole token, so B12x leaves no "B" or "x" behind.
    // Capitals after an elision count too: l'ONU disappears entirely, while "La" stays. The
    // 200-letter run is skipped without losing the word after it.
    const QList<Cas> cas{
        {QStringLiteral("Bonjour le monde."), {QStringLiteral("Bonjour"), QStringLiteral("le"), QStringLiteral("monde")}},
        {QStringLiteral("l'homme et aujourd’hui"), {QStringLiteral("l'homme"), QStringLiteral("et"), QStringLiteral("aujourd’hui")}},
        {QStringLiteral("peut-être -- « oui »"), {QStringLiteral("peut-être"), QStringLiteral("oui")}},
        {QStringLiteral("'cité' (voir)"), {QStringLiteral("cité"), QStringLiteral("voir")}},
        {QStringLiteral("le 3e jour, A4 et B12x"), {QStringLiteral("le"), QStringLiteral("jour"), QStringLiteral("et")}},
        {QStringLiteral("La SNCF et l'ONU"), {QStringLiteral("La"), QStringLiteral("et")}},
        {QStringLiteral("à voir https://exemple.fr/pagee et www.sitte.fr"), {QStringLiteral("à"), QStringLiteral("voir"), QStringLiteral("et")}},
        {QStringLiteral("écrire à nom.prenom@domaine.fr demain"), {QStringLiteral("écrire"), QStringLiteral("à"), QStringLiteral("demain")}},
        {QStringLiteral("mailto:x@y.fr fin"), {QStringLiteral("fin")}},
        {QStringLiteral("tab\tet\u00a0insécable\nligne"), {QStringLiteral("tab"), QStringLiteral("et"), QStringLiteral("insécable"), QStringLiteral("ligne")}},
        {QString(200, QLatin1Char('a')) + QStringLiteral(" court"), {QStringLiteral("court")}},
        {QString(), {}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(motsDe(c.texte), c.mots) << c.texte;
}

TEST(Orthographe, FrenchWordsAreJudgedByTheDictionary)
{
    // This must come before francais(): the shared instance is built once per process, and an
    // empty base would leave it with the paths ".aff" and ".dic" for good.
    ASSERT_FALSE(Orthographe::dictionnaireSysteme().isEmpty()) << "hunspell-fr is installed by scripts/setup";
    Orthographe &o = francais();
    ASSERT_TRUE(o.disponible());
    struct Cas {
        QString mot;
        bool correct;
    };
    // Some pairs differ by a single accent or apostrophe form, so a lossy conversion on the way to
    // Hunspell would show: élève is right and éleve wrong, and l'homme passes with either
    // apostrophe.
    const QList<Cas> cas{
        {QStringLiteral("bonjour"), true},      {QStringLiteral("Bonjour"), true},
        {QStringLiteral("élève"), true},        {QStringLiteral("éleve"), false},
        {QStringLiteral("Noël"), true},         {QStringLiteral("cœur"), true},
        {QStringLiteral("l'homme"), true},      {QStringLiteral("l’homme"), true},
        {QStringLiteral("aujourd’hui"), true},  {QStringLiteral("peut-être"), true},
        {QStringLiteral("bonjoure"), false},    {QStringLiteral("maisonn"), false},
        {QStringLiteral("mondde"), false},
        // Not checked at all.
        {QStringLiteral("ZZZQX"), true},        {QStringLiteral("abc123"), true},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(o.estCorrect(c.mot), c.correct) << c.mot;
    const QString phrase = QStringLiteral("Une phrase corecte, écrite sans fôte.");
    QStringList fautes;
    // Locations count UTF-16 units of the phrase, not UTF-8 bytes: "corecte" is at 11 with length
    // 7 and "fôte" at 32 with length 4. In bytes, the é of "écrite" would already shift the second
    // one to 33.
    for (const Range &r : o.fautes(phrase))
        fautes.append(phrase.mid(r.location, r.length));
    EXPECT_EQ(fautes, (QStringList{QStringLiteral("corecte"), QStringLiteral("fôte")}));
}

TEST(Orthographe, SuggestionsComeBackWithTheirAccentsAndApostrophes)
{
    Orthographe &o = francais();
    ASSERT_TRUE(o.disponible());
    EXPECT_TRUE(o.suggestions(QStringLiteral("bonjoure")).contains(QStringLiteral("bonjour")));
    EXPECT_TRUE(o.suggestions(QStringLiteral("elève")).contains(QStringLiteral("élève")));
    // The typographic apostrophe of the question must return in the answer; a suggestion spelled
    // with the straight one would not match.
    const QStringList typo = o.suggestions(QStringLiteral("l’hommme"));
    ASSERT_FALSE(typo.isEmpty());
    EXPECT_TRUE(typo.contains(QStringLiteral("l’homme"))) << typo.join(QLatin1Char('|'));
    // The second argument is an upper bound on the number of suggestions, not a promised count.
    EXPECT_LE(o.suggestions(QStringLiteral("maisonn"), 3).size(), 3);
    EXPECT_TRUE(o.suggestions(QString(300, QLatin1Char('x'))).isEmpty());
}

TEST(Orthographe, IgnoredAndAddedWordsAreAcceptedAndTheListIsKept)
{
    QTemporaryDir dossier;
    const QString base = Orthographe::dictionnaireSysteme();
    // The test does not create the "sous" folder, so the first addition has to succeed although
    // the list's folder is absent.
    const QString liste = dossier.path() + QStringLiteral("/sous/dictionnaire-personnel.txt");
    {
        Orthographe o(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"), liste);
        ASSERT_TRUE(o.disponible());
        // Both words must be unknown at first, otherwise their later acceptance would prove
        // nothing about ignorer() or ajouterAuDictionnaire().
        EXPECT_FALSE(o.estCorrect(QStringLiteral("Velmoraé")));
        EXPECT_FALSE(o.estCorrect(QStringLiteral("brouillonnage")));
        o.ignorer(QStringLiteral("brouillonnage"));
        EXPECT_TRUE(o.estCorrect(QStringLiteral("brouillonnage")));
        EXPECT_TRUE(o.ajouterAuDictionnaire(QStringLiteral("Velmoraé")));
        EXPECT_TRUE(o.estCorrect(QStringLiteral("Velmoraé")));
        EXPECT_TRUE(o.ajouterAuDictionnaire(QStringLiteral("Velmoraé")));  // once in the list
    }
    QFile f(liste);
    // The first instance is already destroyed here, so what is read is what it left on disk:
    // UTF-8, one word per line with a final newline, no duplicate and no ignored word.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Velmoraé\n"));
    // A new session: the added word is still accepted, the ignored one no longer.
    Orthographe o(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"), liste);
    EXPECT_TRUE(o.estCorrect(QStringLiteral("Velmoraé")));
    EXPECT_FALSE(o.estCorrect(QStringLiteral("brouillonnage")));
}

TEST(Orthographe, WithoutADictionarySpellingIsOff)
{
    QTemporaryDir dossier;
    struct Cas {
        QString aff, dic;
    };
    // An existing but empty .aff lets the last case cover a pair in which only the .dic is absent.
    QFile vide(dossier.path() + QStringLiteral("/vide.aff"));
    ASSERT_TRUE(vide.open(QIODevice::WriteOnly));
    vide.close();
    const QList<Cas> cas{
        {QString(), QString()},
        {dossier.path() + QStringLiteral("/absent.aff"), dossier.path() + QStringLiteral("/absent.dic")},
        {dossier.path() + QStringLiteral("/vide.aff"), dossier.path() + QStringLiteral("/absent.dic")},
    };
    for (const Cas &c : cas) {
        Orthographe o(c.aff, c.dic, dossier.path() + QStringLiteral("/liste.txt"));
        EXPECT_FALSE(o.disponible()) << c.aff;
        // With no dictionary every answer is the harmless one: a misspelled word is accepted,
        // nothing is flagged or suggested, and the count of checked words is still 0 after these
        // calls.
        EXPECT_TRUE(o.estCorrect(QStringLiteral("mondde")));
        EXPECT_TRUE(o.fautes(QStringLiteral("Un mondde sans dictionnaire")).isEmpty());
        EXPECT_TRUE(o.suggestions(QStringLiteral("mondde")).isEmpty());
        EXPECT_EQ(o.motsVerifies(), 0);
    }
}

TEST(Orthographe, ADictionaryInALegacyEncodingIsConverted)
{
    struct Cas {
        QByteArray encodage;
        QString mot;       // in the dictionary
        QString faute;     // one letter off
    };
    // ISO8859-1 has no œ, so its case uses é; ISO8859-15 does have it and can store cœur in one
    // byte per letter.
    const QList<Cas> cas{
        {"ISO8859-1", QStringLiteral("élève"), QStringLiteral("éleve")},
        {"ISO8859-15", QStringLiteral("cœur"), QStringLiteral("cœurr")},
        {"UTF-8", QStringLiteral("cœur"), QStringLiteral("cœurr")},
    };
    for (const Cas &c : cas) {
        QTemporaryDir dossier;
        QStringEncoder e(c.encodage.constData());
        ASSERT_TRUE(e.isValid()) << c.encodage.constData();
        QFile aff(dossier.path() + QStringLiteral("/t.aff"));
        ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
        // SET tells Hunspell how to decode both files, so the TRY letters and the words must be
        // encoded to match. TRY lists the letters Hunspell may substitute or insert when it looks
        // for suggestions.
        aff.write("SET " + c.encodage + "\nTRY " + QByteArray(e.encode(QStringLiteral("esiaéèœurlvc"))) + "\n");
        aff.close();
        QFile dic(dossier.path() + QStringLiteral("/t.dic"));
        ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
        // A .dic file opens with its approximate word count, here 2, followed by one word per
        // line. Closing the file flushes it before Orthographe reads it.
        dic.write("2\n" + QByteArray(e.encode(c.mot)) + "\nmaison\n");
        dic.close();
        Orthographe o(aff.fileName(), dic.fileName(), QString());
        ASSERT_TRUE(o.disponible()) << c.encodage.constData();
        EXPECT_TRUE(o.estCorrect(c.mot)) << c.encodage.constData();
        EXPECT_TRUE(o.estCorrect(QStringLiteral("maison")));
        EXPECT_FALSE(o.estCorrect(c.faute)) << c.encodage.constData();
        // The dictionary holds only two words, so the whole list can be compared: the one close
        // word, converted back from the file's encoding.
        EXPECT_EQ(o.suggestions(c.faute), QStringList{c.mot}) << c.encodage.constData();
        // A word that the dictionary's encoding cannot hold is not judged.
        EXPECT_EQ(o.estCorrect(QStringLiteral("Ωmega")), c.encodage == "UTF-8" ? false : true) << c.encodage.constData();
    }
}

TEST(Orthographe, OnAFullDiskTheListStaysAsItWasAndTheAdditionSaysSo)
{
    DisquePlein disque;
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString base = Orthographe::dictionnaireSysteme();
    const QString liste = disque.chemin(QStringLiteral("dictionnaire-personnel.txt"));
    Orthographe o(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"), liste);
    ASSERT_TRUE(o.disponible());
    // The first addition goes through while there is still room, which gives the list a known
    // content to compare with after the failure.
    ASSERT_TRUE(o.ajouterAuDictionnaire(QStringLiteral("Velmoraé")));
    disque.remplir();
    EXPECT_FALSE(o.ajouterAuDictionnaire(QStringLiteral("Brouillonnage")));
    EXPECT_TRUE(o.estCorrect(QStringLiteral("Brouillonnage"))) << "accepted for the session all the same";
    QFile f(liste);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The failed addition must neither truncate the earlier list nor leave part of the new word in
    // it.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Velmoraé\n"));
}
