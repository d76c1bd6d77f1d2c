// The settings model: values on a first start, write-through to the user defaults, change
// signals only on actual changes, ready-made shortcut sets and unreadable stored values.
#include "app/editor/Reglages.h"
#include "platform/ui/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises Reglages on top of UserDefaults: which value wins at construction, what each setter
// writes and when a signal is sent. In the fixture's tests the store is a file in a temporary
// folder, and languages and name come in through env(), so results don't depend on the machine. A
// value goes from a setter through the defaults object to the file, where stocke() reads it back
// with a second UserDefaults. The later tests without the fixture use the shared instance and the
// process environment instead.
class ReglagesTest : public ::testing::Test {
protected:
    // Has to stay declared before defaults: the initialiser of defaults calls fichier(), which
    // needs the folder. Destruction runs the other way round, so the defaults object goes before
    // the folder is removed.
    QTemporaryDir dossier;
    QString fichier() const { return dossier.filePath(QStringLiteral("reglages.json")); }
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(fichier());

    // The default language is English, so French typography starts off unless a test passes other
    // languages.
    static Reglages::Environnement env(QStringList langues = {QStringLiteral("en-US")},
                                       QString nom = QStringLiteral("Anne Testeuse"))
    {
        return {std::move(langues), std::move(nom)};
    }
    // What another process would read from the same file.
    QVariant stocke(const QString &cle) const { return UserDefaults(fichier()).object(cle); }
    QString texteFichier() const
    {
        QFile f(fichier());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

// All rows share one defaults object. That works only because constructing Reglages stores
// nothing; otherwise the true of the first row would still be there for the third.
TEST_F(ReglagesTest, FirstStartTakesTheSystemValuesAndWritesNothing)
{
    struct Cas {
        QStringList langues;
        bool typographie;
    };
    // Only the first language counts and its case matters: "en-FR" before "fr-FR" gives false, and
    // so does "FR-fr". A bare "fr" is enough, and an empty list gives false.
    const Cas cas[] = {
        {{QStringLiteral("fr-CA"), QStringLiteral("en-US")}, true},
        {{QStringLiteral("fr")}, true},
        {{QStringLiteral("en-FR"), QStringLiteral("fr-FR")}, false},
        {{QStringLiteral("FR-fr")}, false},
        {{}, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.langues.join(u',').toStdString());
        Reglages r(*defaults, env(c.langues, QStringLiteral("Jeanne Martin")));
        EXPECT_EQ(r.typographieFrancaise(), c.typographie);
        EXPECT_TRUE(r.raccourcis().isEmpty());
        EXPECT_EQ(r.auteur(), QStringLiteral("Jeanne Martin"));
        EXPECT_EQ(r.disposition(), DispositionInterface::colonne);
        // This setting is read by a static function straight from the defaults; a missing key
        // means that the ruler is visible.
        EXPECT_TRUE(Reglages::lireRegleVisible(*defaults));
    }
    for (const QString &cle : {ClesReglages::regleVisible, ClesReglages::typographieFrancaise, ClesReglages::raccourcis,
                               ClesReglages::auteur, ClesReglages::disposition})
        EXPECT_FALSE(defaults->contains(cle)) << cle.toStdString();
}

TEST_F(ReglagesTest, SettingsSurviveANewReglagesOnTheSameDefaults)
{
    const QList<Raccourci> liste{Raccourci(QStringLiteral("!p"), QStringLiteral("♠"), QStringLiteral("1C1C1C")),
                                 Raccourci(QStringLiteral("->"), QStringLiteral("→"), std::nullopt, true)};
    {
        // The inner block ends this Reglages before defaults.reset() destroys the object it was
        // built on.
        Reglages r(*defaults, env());
        r.setTypographieFrancaise(true);
        r.setRaccourcis(liste);
        r.setAuteur(QStringLiteral("Élise Dupré"));
        r.setDisposition(DispositionInterface::classique);
        Reglages::ecrireRegleVisible(*defaults, false);
    }
    defaults.reset();  // as after a restart: a new object on the same file

    UserDefaults relues(fichier());
    // The language and the name differ from what was stored, so falling back to the environment
    // would give false and "Autre Nom" and fail the checks below.
    Reglages r(relues, env({QStringLiteral("en-US")}, QStringLiteral("Autre Nom")));
    EXPECT_TRUE(r.typographieFrancaise());
    // Equality covers the ids too, so they must come back from the file unchanged.
    EXPECT_EQ(r.raccourcis(), liste);
    EXPECT_EQ(r.auteur(), QStringLiteral("Élise Dupré"));
    EXPECT_EQ(r.disposition(), DispositionInterface::classique);
    EXPECT_FALSE(Reglages::lireRegleVisible(relues));

    // Stored kinds: a Boolean, data, strings.
    EXPECT_EQ(relues.object(ClesReglages::typographieFrancaise).metaType().id(), QMetaType::Bool);
    // The kind has to survive the file: a list stored as text counts as unreadable, even when the
    // text is valid JSON.
    EXPECT_EQ(relues.object(ClesReglages::raccourcis).metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(relues.object(ClesReglages::disposition), QVariant(QStringLiteral("classique")));
    EXPECT_EQ(relues.object(ClesReglages::regleVisible), QVariant(false));
}

TEST_F(ReglagesTest, SignalsFireOncePerActualChangeAndEveryAssignmentWrites)
{
    Reglages r(*defaults, env());
    // The spies are attached after construction, so they count only what the assignments below
    // send.
    QSignalSpy typo(&r, &Reglages::typographieFrancaiseChanged);
    QSignalSpy raccourcis(&r, &Reglages::raccourcisChanged);
    QSignalSpy auteur(&r, &Reglages::auteurChanged);
    QSignalSpy disposition(&r, &Reglages::dispositionChanged);

    // The current values again: nobody is told, but each is written.
    r.setTypographieFrancaise(false);
    r.setRaccourcis({});
    r.setAuteur(QStringLiteral("Anne Testeuse"));
    r.setDisposition(DispositionInterface::colonne);
    EXPECT_EQ(typo.count() + raccourcis.count() + auteur.count() + disposition.count(), 0);
    // None of these keys was in the file before, so finding them proves the write. A separate
    // UserDefaults reads them at once, so a setter may not put its write off until later.
    EXPECT_EQ(stocke(ClesReglages::typographieFrancaise), QVariant(false));
    EXPECT_EQ(stocke(ClesReglages::raccourcis), QVariant(QByteArray("[]")));
    EXPECT_EQ(stocke(ClesReglages::auteur), QVariant(QStringLiteral("Anne Testeuse")));
    EXPECT_EQ(stocke(ClesReglages::disposition), QVariant(QStringLiteral("colonne")));

    // New values, each assigned twice: one signal each, with the new value.
    const QList<Raccourci> liste{Raccourci(QStringLiteral("=>"), QStringLiteral("⇒"))};
    // The first pass changes each value and sends its signal; the second assigns the same values
    // and must stay silent.
    for (int fois = 0; fois < 2; ++fois) {
        r.setTypographieFrancaise(true);
        r.setRaccourcis(liste);
        r.setAuteur(QStringLiteral("Bruno"));
        r.setDisposition(DispositionInterface::classique);
    }
    // ASSERT because the next line takes the first emission from the spy, which must exist. The
    // same holds for the three counts below.
    ASSERT_EQ(typo.count(), 1);
    EXPECT_EQ(typo[0][0].toBool(), true);
    ASSERT_EQ(raccourcis.count(), 1);
    EXPECT_EQ(raccourcis[0][0].value<QList<Raccourci>>(), liste);
    ASSERT_EQ(auteur.count(), 1);
    EXPECT_EQ(auteur[0][0].toString(), QStringLiteral("Bruno"));
    ASSERT_EQ(disposition.count(), 1);
    EXPECT_EQ(disposition[0][0].value<DispositionInterface>(), DispositionInterface::classique);

    // The properties are reachable by name, as a view binds to them.
    EXPECT_EQ(r.property("auteur").toString(), QStringLiteral("Bruno"));
    // QObject::setProperty returns true only for a declared property that could be set; a misspelt
    // name would create a dynamic property and return false. Going back to false is a real change,
    // hence the second signal.
    EXPECT_TRUE(r.setProperty("typographieFrancaise", false));
    EXPECT_EQ(typo.count(), 2);
    EXPECT_EQ(stocke(ClesReglages::typographieFrancaise), QVariant(false));

    // An in-place change always notifies and writes, even when it changes nothing.
    r.modifierRaccourcis([](QList<Raccourci> &) {});
    // No comparison is made after the function has run, so the count goes from 1 to 2 for an empty
    // edit. A caller that wants silence when nothing changes has to use setRaccourcis.
    EXPECT_EQ(raccourcis.count(), 2);
    r.modifierRaccourcis([](QList<Raccourci> &l) { l.first().gras = true; });
    EXPECT_EQ(raccourcis.count(), 3);
    const auto relue = Raccourci::depuisJson(stocke(ClesReglages::raccourcis).toByteArray());
    ASSERT_TRUE(relue.has_value());
    ASSERT_EQ(relue->size(), 1);
    EXPECT_TRUE(relue->first().gras);
}

TEST_F(ReglagesTest, StoredValuesOfAnotherKindCountAsAbsent)
{
    defaults->setString(ClesReglages::typographieFrancaise, QStringLiteral("true"));
    defaults->setObject(ClesReglages::auteur, 42);
    defaults->setString(ClesReglages::regleVisible, QStringLiteral("false"));
    struct Cas {
        QVariant disposition;
        DispositionInterface attendue;
    };
    // The raw value must match to the letter; a capital, a leading space, another kind or an
    // invalid QVariant ends in colonne without an error.
    const Cas cas[] = {
        {QStringLiteral("classique"), DispositionInterface::classique},
        {QStringLiteral("colonne"), DispositionInterface::colonne},
        {QStringLiteral("Classique"), DispositionInterface::colonne},
        {QStringLiteral(" classique"), DispositionInterface::colonne},
        {QVariant(true), DispositionInterface::colonne},
        {QVariant(), DispositionInterface::colonne},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.disposition.toString().toStdString());
        defaults->setObject(ClesReglages::disposition, c.disposition);
        Reglages r(*defaults, env({QStringLiteral("fr-FR")}, QStringLiteral("Nom Complet")));
        EXPECT_TRUE(r.typographieFrancaise());  // the language rule, not the string
        EXPECT_EQ(r.auteur(), QStringLiteral("Nom Complet"));
        EXPECT_EQ(r.disposition(), c.attendue);
    }
    {
        // Numbers and strings are treated differently: 0 is taken as false although French comes
        // first here, whereas a string gives way to the language rule.
        defaults->setObject(ClesReglages::typographieFrancaise, 0);
        Reglages r(*defaults, env({QStringLiteral("fr-FR")}));
        EXPECT_FALSE(r.typographieFrancaise());  // a number that converts to a Boolean
    }

    // A string under "regleVisible" shows the ruler; the next write stores a Boolean.
    EXPECT_TRUE(Reglages::lireRegleVisible(*defaults));
    Reglages::ecrireRegleVisible(*defaults, true);
    // Writing replaces the string "false" by a real Boolean, so from then on the stored value
    // itself decides.
    EXPECT_EQ(stocke(ClesReglages::regleVisible).metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(Reglages::lireRegleVisible(*defaults));
}

// An unreadable list is empty in memory but stays in the store, so that merely opening the
// settings or changing others does not destroy it. Only a change to the list itself overwrites it.
TEST_F(ReglagesTest, UnreadableStoredShortcutsLeaveTheDefaultsUntilTheListChanges)
{
    const QByteArray sansGras =
        "[{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\"declencheur\":\"a\",\"remplacement\":\"b\"}]";
    // The third row is complete except for "gras". The fourth gives its length of 3 because it
    // contains a zero byte, which would otherwise end the data early.
    const QVariant cas[] = {
        QVariant(QByteArray("ceci n'est pas du JSON")),
        QVariant(QByteArray("{\"declencheur\":\"a\"}")),
        QVariant(sansGras),
        QVariant(QByteArray("\xff\xfe\x00", 3)),
        QVariant(QStringLiteral("[]")),  // text, not data
        QVariant(12),
    };
    for (const QVariant &v : cas) {
        SCOPED_TRACE(v.toString().toStdString());
        // Each row needs this afresh, since the previous one ended by writing a readable list over
        // its value.
        defaults->setObject(ClesReglages::raccourcis, v);
        Reglages r(*defaults, env());
        EXPECT_TRUE(r.raccourcis().isEmpty());
        EXPECT_FALSE(r.lotInstalle(LotRaccourcis::fleches));

        // Other settings change; the stored list stays as it was.
        r.setAuteur(QStringLiteral("Quelqu'un"));
        // The new value is the opposite of the current one because the choice stored by one row is
        // still there in the next; a fixed value would not be a change each time.
        r.setTypographieFrancaise(!r.typographieFrancaise());
        // A setter must write its own key only. Saving the whole model would replace v with the
        // empty list held in memory.
        EXPECT_EQ(stocke(ClesReglages::raccourcis), v);

        // The user changes the list: it is written over.
        r.ajouterLot(LotRaccourcis::fleches);
        const auto relue = Raccourci::depuisJson(stocke(ClesReglages::raccourcis).toByteArray());
        ASSERT_TRUE(relue.has_value());
        EXPECT_EQ(*relue, r.raccourcis());
        // Three arrows are added to an empty list; nothing is salvaged from the unreadable value.
        EXPECT_EQ(relue->size(), 3);
    }
}

TEST_F(ReglagesTest, AddingAReadyMadeSetKeepsExistingTriggers)
{
    Reglages r(*defaults, env());
    for (LotRaccourcis lot : LotsRaccourcis::tous())
        EXPECT_FALSE(r.lotInstalle(lot));

    // Uses a trigger that the card set also has, with another replacement, to force a clash.
    const Raccourci p(QStringLiteral("!p"), QStringLiteral("P"));
    r.setRaccourcis({p});
    // Attached after setRaccourcis, so that the count covers only the calls to ajouterLot.
    QSignalSpy spy(&r, &Reglages::raccourcisChanged);
    r.ajouterLot(LotRaccourcis::cartes);
    // Three shortcuts are added, but as one change with one signal.
    EXPECT_EQ(spy.count(), 1);

    QStringList declencheurs;
    for (const Raccourci &x : r.raccourcis())
        declencheurs << x.declencheur;
    // Existing entries come first, then the missing ones in the order of the set. The clash is
    // decided by the trigger alone, so "!p" appears once.
    EXPECT_EQ(declencheurs, (QStringList{"!p", "!c", "!k", "!t"}));
    EXPECT_EQ(r.raccourcis().first(), p);  // unchanged, replacement "P" kept
    EXPECT_EQ(r.raccourcis()[1].couleur, std::optional<QString>(QStringLiteral("D62828")));
    // The set counts as installed although "!p" still gives "P": the triggers have to be present,
    // not the replacements of the set.
    EXPECT_TRUE(r.lotInstalle(LotRaccourcis::cartes));
    EXPECT_FALSE(r.lotInstalle(LotRaccourcis::maths));

    // A second time: nothing added, but observers are told and the list is written.
    const QList<Raccourci> avant = r.raccourcis();
    // With the key removed, finding the list again below proves that the second call wrote it,
    // even though it added nothing.
    defaults->remove(ClesReglages::raccourcis);
    r.ajouterLot(LotRaccourcis::cartes);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(r.raccourcis(), avant);
    EXPECT_EQ(Raccourci::depuisJson(stocke(ClesReglages::raccourcis).toByteArray()), std::optional(avant));
}

TEST_F(ReglagesTest, DispositionRawValues)
{
    // The order is checked as well as the contents: colonne comes first.
    EXPECT_EQ(DispositionsInterface::tous(),
              (QList<DispositionInterface>{DispositionInterface::colonne, DispositionInterface::classique}));
    const std::pair<const char *, std::optional<DispositionInterface>> cas[] = {
        {"colonne", DispositionInterface::colonne},
        {"classique", DispositionInterface::classique},
        {"Colonne", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[texte, attendu] : cas) {
        SCOPED_TRACE(texte);
        EXPECT_EQ(DispositionsInterface::depuisValeurBrute(QString::fromLatin1(texte)), attendu);
        if (attendu)
            EXPECT_EQ(DispositionsInterface::valeurBrute(*attendu), QString::fromLatin1(texte));
    }
}

TEST(ReglagesPartages, OneInstanceOnTheStandardDefaults)
{
    Reglages &a = Reglages::partages();
    // The addresses are compared, so every caller must get the same object and not an equal copy.
    EXPECT_EQ(&a, &Reglages::partages());
    // The standard defaults live in the user's configuration folder (a private folder here).
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(UserDefaults::standard().fileName().startsWith(config)) << UserDefaults::standard().fileName().toStdString();
    EXPECT_TRUE(UserDefaults::standard().fileName().contains(QStringLiteral("nerolith")));

    // Appending to the current name makes the new value differ from whatever the store held
    // before.
    const QString nouveau = a.auteur() + QStringLiteral(" bis");
    a.setAuteur(nouveau);
    EXPECT_EQ(UserDefaults::standard().object(ClesReglages::auteur).toString(), nouveau);
    // A UserDefaults built without a path must read the same store as standard(), and the setter
    // must already have written to it.
    UserDefaults autre;
    EXPECT_EQ(autre.object(ClesReglages::auteur).toString(), nouveau);
}

TEST(ReglagesEnvironnement, TheSystemGivesAnAuthorNameAndTheInterfacesFrenchWhateverTheLocale)
{
    EXPECT_FALSE(Reglages::Environnement::systeme().nomComplet.isEmpty());
    // Whatever the system's locale (the tests run in the C locale), the French interface gets
    // French typography by default; a choice stored by the user wins.
    const Reglages::Environnement e = Reglages::Environnement::systeme();
    ASSERT_FALSE(e.languesPreferees.isEmpty());
    EXPECT_TRUE(Reglages::typographieParDefaut(e.languesPreferees));
    QTemporaryDir dossier;
    UserDefaults defaults(dossier.filePath(QStringLiteral("d.json")));
    // Each temporary Reglages reads the defaults anew, so the one built after setBool sees the
    // stored false, which beats the language rule.
    EXPECT_TRUE(Reglages(defaults, e).typographieFrancaise());
    defaults.setBool(ClesReglages::typographieFrancaise, false);
    EXPECT_FALSE(Reglages(defaults, e).typographieFrancaise());
}

// The desktop's wish for less motion (here KDE's animation speed, then GTK's setting, in this
// user's configuration folder) is the default; the user's choice in Réglages, once stored, wins.
TEST(ReglagesEnvironnement, TheDesktopsWishForLessMotionIsTheDefaultTheUsersChoiceWins)
{
    struct Cas {
        const char *fichier;
        QByteArray texte;
        bool reduites;
    };
    // Without a file the answer is false. A KDE factor of 0 asks for less motion and a factor of 1
    // does not; for GTK it is the value false that asks for it.
    const Cas cas[] = {
        {nullptr, {}, false},
        {"kdeglobals", "[KDE]\nAnimationDurationFactor=0\n", true},
        {"kdeglobals", "[KDE]\nAnimationDurationFactor=1\n", false},
        {"gtk-3.0/settings.ini", "[Settings]\ngtk-enable-animations=false\n", true},
    };
    const QByteArray avant = qgetenv("XDG_CONFIG_HOME"), dirs = qgetenv("XDG_CONFIG_DIRS");
    for (const Cas &c : cas) {
        // Fresh folders for each row, so that no file of an earlier row is found. The empty
        // systeme folder keeps the machine's own configuration out of the result.
        QTemporaryDir config, systeme;
        if (c.fichier) {
            const QString chemin = config.filePath(QString::fromUtf8(c.fichier));
            // The GTK file sits in a subfolder, which has to exist before the file can be opened
            // for writing.
            QDir().mkpath(QFileInfo(chemin).absolutePath());
            // f lives only inside this block: its destructor closes the file and flushes the text
            // before systeme() reads it.
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.texte);
        }
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", systeme.path().toUtf8());
        const Reglages::Environnement e = Reglages::Environnement::systeme();
        // Restored as soon as e is filled, since the checks below use only e. The ASSERT above
        // comes before the variables are changed, so leaving the test there does not leave them
        // altered.
        qputenv("XDG_CONFIG_HOME", avant);
        qputenv("XDG_CONFIG_DIRS", dirs);
        EXPECT_EQ(e.animationsReduites, c.reduites) << (c.fichier ? c.fichier : "rien");

        QTemporaryDir dossier;
        UserDefaults defaults(dossier.filePath(QStringLiteral("d.json")));
        EXPECT_EQ(Reglages(defaults, e).reduireAnimations(), c.reduites);
        // Stores the opposite of the desktop's wish, so the user's choice is shown to win both
        // ways: false over a wish for less motion and true where there is none.
        defaults.setBool(ClesReglages::reduireAnimations, !c.reduites);
        EXPECT_EQ(Reglages(defaults, e).reduireAnimations(), !c.reduites);
    }
}
