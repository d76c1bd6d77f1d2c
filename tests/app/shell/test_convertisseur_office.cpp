// The conversion client: what it sends, and that every failure gives nothing, in
// time, leaving no service process behind.
#include "app/shell/ConvertisseurOffice.h"

#include "common/DocumentsSource.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

namespace {

QString kestrane() { return QStringLiteral(VELMORA_BIN_DIR "/kestrane"); }

QString script(const QString &dossier, const QString &nom, const QString &corps)
{
    QDir().mkpath(dossier);
    const QString chemin = dossier + QLatin1Char('/') + nom;
    testsupport::writeFile(chemin, ("#!/bin/sh\n" + corps + "\n").toUtf8());
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return chemin;
}

bool vivant(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype fin = stat.lastIndexOf(')');
    return fin < 0 || stat.size() < fin + 3 || stat.at(fin + 2) != 'Z';
}

// Whether a process that was killed is gone within a generous limit (on a busy machine the
// kill takes effect a while after it was sent). A process nobody killed makes this false.
bool fini(qint64 pid)
{
    QDeadlineTimer limite(60000);
    while (vivant(pid)) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Sets an environment variable for the life of the object.
struct Variable {
    QByteArray nom, avant;
    bool existait;
    Variable(const char *n, const QByteArray &valeur) : nom(n), avant(qgetenv(n)), existait(qEnvironmentVariableIsSet(n))
    {
        qputenv(n, valeur);
    }
    ~Variable()
    {
        if (existait)
            qputenv(nom.constData(), avant);
        else
            qunsetenv(nom.constData());
    }
};

ConvertisseurOffice::Options options(const QString &service, int delaiMs = 60000)
{
    ConvertisseurOffice::Options o;
    o.service = service;
    o.delai = std::chrono::milliseconds(delaiMs);
    return o;
}

TEST(ConvertisseurOffice, ServiceAbsentRienAussitot)
{
    // Every call below has a day's delay: a client that waited for a service that cannot
    // start would hold the test until its limit instead of giving nothing at once.
    constexpr int unJour = 24 * 3600 * 1000;
    QTemporaryDir racine;
    EXPECT_FALSE(ConvertisseurOffice::enWord("x", QStringLiteral("doc"),
                                             options(racine.path() + QStringLiteral("/rien/kestrane"), unJour)));
    // A name that is not a path is never looked up through PATH.
    const QString marque = racine.path() + QStringLiteral("/lance");
    script(racine.path() + QStringLiteral("/chemin"), QStringLiteral("kestrane"),
           QStringLiteral("touch '%1'").arg(marque));
    const QByteArray path = qgetenv("PATH");
    {
        Variable p("PATH", (racine.path() + QStringLiteral("/chemin:")).toUtf8() + path);
        EXPECT_FALSE(ConvertisseurOffice::enWord("x", QStringLiteral("doc"), options(QStringLiteral("kestrane"), unJour)));
        // The default place is beside the test executable, where there is none.
        EXPECT_EQ(ConvertisseurOffice::cheminService(), QCoreApplication::applicationDirPath() + QStringLiteral("/kestrane"));
        EXPECT_FALSE(QFileInfo::exists(ConvertisseurOffice::cheminService()));
        EXPECT_FALSE(ConvertisseurOffice::enWord("x", QStringLiteral("doc")));
    }
    // A file that cannot be run.
    const QString texte = racine.path() + QStringLiteral("/texte");
    testsupport::writeFile(texte, "pas un programme");
    EXPECT_FALSE(ConvertisseurOffice::enWord("x", QStringLiteral("doc"), options(texte, unJour)));
    EXPECT_FALSE(QFileInfo::exists(marque));
}

TEST(ConvertisseurOffice, DemandeEnvoyeeEtReponseLue)
{
    struct Cas {
        const char *extension;
        QByteArray octets;
    };
    const Cas cas[] = {
        {"pages", QByteArray("contenu pages\0binaire", 21)},
        {"rtf", QByteArray("{\\rtf1 bonjour}")},
        {"doc", QByteArray()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.extension);
        QTemporaryDir racine;
        const QString requete = racine.path() + QStringLiteral("/requete");
        // Keeps the whole request, then answers "abc".
        const QString service = script(racine.path(), QStringLiteral("kestrane"),
                                       QStringLiteral("cat > '%1'\nprintf 'KSTR\\001\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\003abc'")
                                           .arg(requete));
        const auto docx = ConvertisseurOffice::enWord(c.octets, QString::fromUtf8(c.extension), options(service));
        ASSERT_TRUE(docx.has_value());
        EXPECT_EQ(*docx, QByteArray("abc"));

        const QByteArray nom = QByteArray("document.") + c.extension;
        QByteArray attendu("KSTR\x01\x01\x00\x00", 8);
        for (quint32 v : {quint32(nom.size()), quint32(c.octets.size())})
            for (int s = 24; s >= 0; s -= 8)
                attendu.append(char((v >> s) & 0xff));
        attendu += nom + c.octets;
        EXPECT_EQ(testsupport::readFile(requete), attendu);
    }
}

TEST(ConvertisseurOffice, DepuisDesFilsDeLectureALaFois)
{
    // The import calls the client on the thread that reads the file; two imports at
    // once each have their own connection (one after the other when the machine's memory
    // allows a single conversion at a time).
    QTemporaryDir racine;
    const QString service = script(racine.path(), QStringLiteral("kestrane"),
                                   QStringLiteral("cat > /dev/null\nsleep 0.3\n"
                                                  "printf 'KSTR\\001\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\002ok'"));
    std::optional<QByteArray> resultats[2];
    std::thread fils[2];
    for (int i = 0; i < 2; ++i)
        fils[i] = std::thread([&, i] {
            resultats[i] = ConvertisseurOffice::enWord("x", QStringLiteral("rtf"), options(service));
        });
    for (std::thread &f : fils)
        f.join();
    for (const auto &r : resultats)
        EXPECT_EQ(r, std::optional<QByteArray>(QByteArray("ok")));
}

TEST(ConvertisseurOffice, ReponsesSansDocxDonnentRien)
{
    struct Cas {
        const char *nom;
        const char *reponse; // printf text of the service's answer
    };
    const Cas cas[] = {
        {"erreur", "KSTR\\001\\003\\000\\000\\000\\000\\000\\005\\000\\000\\000\\000echec"},
        {"rien du tout", ""},
        {"entete tronque", "KSTR\\001\\002\\000"},
        {"donnees tronquees", "KSTR\\001\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\011abc"},
        {"magie", "XSTR\\001\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\003abc"},
        {"version", "KSTR\\002\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\003abc"},
        {"docx vide", "KSTR\\001\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000"},
        {"trop grand", "KSTR\\001\\002\\000\\000\\000\\000\\000\\000\\377\\377\\377\\377abc"},
        {"demande renvoyee", "KSTR\\001\\001\\000\\000\\000\\000\\000\\000\\000\\000\\000\\003abc"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir racine;
        const QString service = script(racine.path(), QStringLiteral("kestrane"),
                                       QStringLiteral("cat > /dev/null\nprintf '%1'").arg(QString::fromUtf8(c.reponse)));
        EXPECT_FALSE(ConvertisseurOffice::enWord("x", QStringLiteral("odt"), options(service)).has_value());
    }
}

TEST(ConvertisseurOffice, ErreurDuVraiService)
{
    QTemporaryDir racine;
    Variable lo("KESTRANE_ESSAI_LIBREOFFICE", (racine.path() + QStringLiteral("/sans-libreoffice")).toUtf8());
    EXPECT_FALSE(ConvertisseurOffice::enWord("{\\rtf1 x}", QStringLiteral("rtf"), options(kestrane())).has_value());
}

// The processes started, directly or not, while `marque` was set as the marking variable
// (the children of the test inherit its environment, and theirs too).
constexpr const char *VariableMarque = "VELMORA_ESSAI_MARQUE";
QList<qint64> processusMarques(const QByteArray &marque)
{
    const QByteArray cherche = QByteArray(VariableMarque) + '=' + marque;
    QList<qint64> r;
    for (const QString &nom : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool nombre = false;
        const qint64 pid = nom.toLongLong(&nombre);
        if (!nombre || pid == QCoreApplication::applicationPid())
            continue;
        const QList<QByteArray> variables = testsupport::readFile(QStringLiteral("/proc/%1/environ").arg(nom)).split('\0');
        if (variables.contains(cherche) && vivant(pid))
            r << pid;
    }
    return r;
}

TEST(ConvertisseurOffice, SilenceRienApresLeDelai)
{
    struct Cas {
        const char *nom;
        const char *corps;
    };
    const Cas cas[] = {
        {"ne lit rien", "echo $$ > '%1'\nexec sleep 100000"},
        {"lit puis se tait", "echo $$ > '%1'\ncat > /dev/null\nexec sleep 100000"},
        {"ignore SIGTERM", "trap '' TERM\necho $$ > '%1'\nwhile :; do sleep 1; done"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir racine;
        const QString pid = racine.path() + QStringLiteral("/pid");
        const QString service = script(racine.path(), QStringLiteral("kestrane"),
                                       QString::fromUtf8(c.corps).arg(pid));
        const Variable marque(VariableMarque, racine.path().toUtf8());
        // None of these services ever ends by itself: that the call returns nothing and
        // nothing it started is left shows that the client gave up after its delay and
        // stopped it. A service that had not even reached its silence when the delay ran out
        // (a busy machine) proves less: the case is run again with a longer delay.
        bool silencieux = false;
        for (int delaiMs = 3000; !silencieux && delaiMs <= 48000; delaiMs *= 4) {
            QFile::remove(pid);
            EXPECT_FALSE(ConvertisseurOffice::enWord("x", QStringLiteral("doc"), options(service, delaiMs)).has_value());
            silencieux = testsupport::readFile(pid).trimmed().toLongLong() > 0;
            for (const qint64 p : processusMarques(racine.path().toUtf8()))
                EXPECT_TRUE(fini(p)) << "a process of the silent service is still running";
        }
        EXPECT_TRUE(silencieux) << "the service never started within the longest delay";
    }
}

TEST(ConvertisseurOffice, ConversionsALaFoisAttendentLeurTour)
{
    // Five imports at once: no more services run at once than the machine's memory allows,
    // the others wait their turn, and one cancelled while it waits leaves the line without
    // its service ever starting.
    const int n = ConvertisseurOffice::conversionsSimultanees();
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 2);
    QTemporaryDir racine;
    const QString enCours = racine.path() + QStringLiteral("/encours");
    const QString journal = racine.path() + QStringLiteral("/journal");
    const QString feu = racine.path() + QStringLiteral("/feu");
    QDir().mkpath(enCours);
    // Notes how many services run beside it, waits for the test's go, then answers "ok".
    const QString service = script(racine.path(), QStringLiteral("kestrane"),
                                   QStringLiteral("cat > /dev/null\ntouch '%1/'$$\nls '%1' | wc -l >> '%2'\n"
                                                  "while [ ! -e '%3' ]; do sleep 0.05; done\nrm '%1/'$$\n"
                                                  "printf 'KSTR\\001\\002\\000\\000\\000\\000\\000\\000\\000\\000\\000\\002ok'")
                                       .arg(enCours, journal, feu));
    constexpr int unJour = 24 * 3600 * 1000;
    constexpr int Appels = 4;
    std::optional<QByteArray> resultats[Appels];
    std::vector<std::thread> fils;
    for (int i = 0; i < Appels; ++i)
        fils.emplace_back([&, i] { resultats[i] = ConvertisseurOffice::enWord("x", QStringLiteral("rtf"), options(service, unJour)); });
    const auto attendre = [](const auto &condition) {
        QDeadlineTimer limite(60000);
        while (!condition() && !limite.hasExpired())
            QThread::msleep(5);
        return condition();
    };
    EXPECT_TRUE(attendre([&] { return QDir(enCours).entryList(QDir::Files).size() >= n; }));
    EXPECT_TRUE(attendre([&] { return ConvertisseurOffice::enAttente() == Appels - n; }));

    std::atomic_bool annulation{false};
    std::optional<QByteArray> annule = QByteArray("pas encore");
    std::thread fil([&] {
        ConvertisseurOffice::Options o = options(service, unJour);
        o.annulation = &annulation;
        annule = ConvertisseurOffice::enWord("x", QStringLiteral("rtf"), o);
    });
    EXPECT_TRUE(attendre([&] { return ConvertisseurOffice::enAttente() == Appels - n + 1; }));
    annulation = true;
    fil.join();
    EXPECT_FALSE(annule.has_value());
    EXPECT_EQ(ConvertisseurOffice::enAttente(), Appels - n);

    testsupport::writeFile(feu, "");
    for (std::thread &f : fils)
        f.join();
    for (const auto &r : resultats)
        EXPECT_EQ(r, std::optional<QByteArray>(QByteArray("ok")));
    const QList<QByteArray> lignes = testsupport::readFile(journal).trimmed().split('\n');
    EXPECT_EQ(lignes.size(), Appels) << "the cancelled call started its service";
    int plus = 0;
    for (const QByteArray &l : lignes)
        plus = qMax(plus, l.trimmed().toInt());
    EXPECT_EQ(plus, n) << testsupport::readFile(journal).toStdString();
    EXPECT_EQ(ConvertisseurOffice::enAttente(), 0);
}

TEST(ConvertisseurOffice, AnnuleeElleArreteLeServiceEtSaConversion)
{
    // Two services that would never answer: a silent one, and the real one running a
    // LibreOffice that never ends. Cancelling gives nothing and leaves no process behind.
    QTemporaryDir racine;
    const QString pid = racine.path() + QStringLiteral("/pid");
    const QString silencieux = script(racine.path() + QStringLiteral("/s"), QStringLiteral("kestrane"),
                                      QStringLiteral("echo $$ > '%1'\ncat > /dev/null\nexec sleep 100000").arg(pid));
    script(racine.path() + QStringLiteral("/lo"), QStringLiteral("soffice"),
           QStringLiteral("echo $$ > '%1'\nexec sleep 100000").arg(pid));
    Variable lo("KESTRANE_ESSAI_LIBREOFFICE", (racine.path() + QStringLiteral("/lo")).toUtf8());
    constexpr int unJour = 24 * 3600 * 1000;

    for (const QString &service : {silencieux, kestrane()}) {
        SCOPED_TRACE(service.toStdString());
        QFile::remove(pid);
        std::atomic_bool annulation{false};
        ConvertisseurOffice::Options o = options(service, unJour);
        o.annulation = &annulation;
        std::atomic_bool fini_{false};
        std::optional<QByteArray> resultat = QByteArray("pas encore");
        std::thread fil([&] {
            resultat = ConvertisseurOffice::enWord("{\\rtf1 x}", QStringLiteral("rtf"), o);
            fini_ = true;
        });
        QDeadlineTimer limite(60000);
        while (testsupport::readFile(pid).trimmed().isEmpty() && !limite.hasExpired())
            QThread::msleep(5);
        const qint64 p = testsupport::readFile(pid).trimmed().toLongLong();
        EXPECT_GT(p, 0) << "the conversion did not start";
        EXPECT_FALSE(fini_);
        annulation = true;
        fil.join();
        EXPECT_FALSE(resultat.has_value());
        EXPECT_TRUE(fini(p)) << "the conversion is still running";
    }
}

TEST(ConvertisseurOffice, ConversionParLeVraiService)
{
    for (const char *extension : {"doc", "odt", "pages", "rtf"}) {
        SCOPED_TRACE(extension);
        QTemporaryDir racine;
        const QString journal = racine.path() + QStringLiteral("/journal");
        // A fake LibreOffice: notes the input's name (the last argument) and writes a
        // small .docx into the folder after --outdir.
        script(racine.path() + QStringLiteral("/lo"), QStringLiteral("soffice"),
               QStringLiteral("for a in \"$@\"; do [ \"$p\" = --outdir ] && SORTIE=\"$a\"; p=\"$a\"; ENTREE=\"$a\"; done\n"
                              "basename \"$ENTREE\" >> '%1'\n"
                              "python3 -c \"import zipfile,sys; zipfile.ZipFile(sys.argv[1],'w').writestr('word/document.xml','<w:document/>')\" "
                              "\"$SORTIE/document.docx\"")
                   .arg(journal));
        Variable lo("KESTRANE_ESSAI_LIBREOFFICE", (racine.path() + QStringLiteral("/lo")).toUtf8());
        const auto docx = ConvertisseurOffice::enWord(testsupport::documentSource(extension, "contenu"),
                                                      QString::fromUtf8(extension), options(kestrane()));
        ASSERT_TRUE(docx.has_value());
        EXPECT_TRUE(docx->startsWith("PK"));
        EXPECT_TRUE(docx->contains("word/document.xml"));
        EXPECT_EQ(testsupport::readFile(journal).trimmed(), QByteArray("document.") + extension);

        // Bytes that are not such a document give nothing, and LibreOffice never starts:
        // the import then reads the file itself, or tells the user it cannot.
        QFile::remove(journal);
        EXPECT_FALSE(ConvertisseurOffice::enWord("contenu", QString::fromUtf8(extension), options(kestrane())));
        EXPECT_FALSE(ConvertisseurOffice::enWord({}, QString::fromUtf8(extension), options(kestrane())));
        EXPECT_FALSE(QFileInfo::exists(journal));
    }
}

} // namespace
