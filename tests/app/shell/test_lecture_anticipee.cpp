// The .docx files named when the app starts are read while it sets itself up: the document then
// opened from that file holds what the file holds when it is opened (a file written again since
// the early read began is read again), a file that is no package gives the reason it gives
// without the early read, and an early read is taken once.
#include "app/shell/DelegueDocuments.h"
#include "app/shell/DocumentTexteFichier.h"
#include "app/shell/LectureAnticipee.h"

#include "app/editor/StyleParagraphe.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "common/DocumentsSource.h"
#include "common/Fenetres.h"
#include "common/TestSupport.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/UserDefaults.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>

namespace {

using fenetres::attendre;

QByteArray paquet(const QString &texte)
{
    DocumentTexte d;
    d.corps = AttributedString(texte + QLatin1Char('\n'), StyleParagraphe(StyleParagraphe::corps).attributs());
    return EcrivainDocx::ecrire(d);
}

// Opens the file through the document system, as the app does; the opened document's body, or
// the reason given when it did not open.
struct Ouverture {
    QString corps;
    QString raison;
};

Ouverture ouvrir(const QString &chemin)
{
    QTemporaryDir dossier;
    UserDefaults defaults(dossier.filePath(QStringLiteral("d.json")));
    DelegueDocuments delegue;
    DocumentController controleur(delegue, defaults);
    Ouverture o;
    QObject::connect(&controleur, &DocumentController::openFailed,
                     [&](const QString &, const QString &raison) { o.raison = raison; });
    controleur.openDocument(chemin);
    const bool fini = attendre([&] { return !controleur.documents().isEmpty() || !o.raison.isEmpty(); });
    EXPECT_TRUE(fini);
    if (!controleur.documents().isEmpty())
        o.corps = static_cast<DocumentTexteFichier *>(controleur.documents().first())->contenuInitial().corps.string();
    // The alert of a failed open goes with the controller.
    return o;
}

} // namespace

TEST(LectureAnticipee, TheOpenedDocumentHoldsWhatTheFileHoldsWhenItIsOpened)
{
    struct Cas {
        const char *nom;
        QByteArray avant;      // the file when the app starts
        QByteArray apres;      // written again before the document opens (empty: left alone)
        QString corps;         // the opened document's body
        QString raison;        // or the reason it did not open
    };
    const Cas cas[] = {
        {"left alone", paquet(QStringLiteral("Lettre du matin")), {}, QStringLiteral("Lettre du matin\n"), {}},
        {"written again since", paquet(QStringLiteral("Première version")),
         paquet(QStringLiteral("Seconde version, plus longue")), QStringLiteral("Seconde version, plus longue\n"), {}},
        {"plain text named .docx", QByteArray("Bonjour, je suis du texte."), {}, {},
         QStringLiteral("Ce fichier contient du texte brut, pas un document Word.")},
    };
    // The read begun once the app is made, or its first half begun before and finished then; the
    // file written again before the app is made, or once it is.
    enum Debut { ApresApplication, AvantApplication, AvantApplicationEcritAvantLancer };
    for (const Debut debut : {ApresApplication, AvantApplication, AvantApplicationEcritAvantLancer}) {
        for (const Cas &c : cas) {
            SCOPED_TRACE(c.nom);
            SCOPED_TRACE(int(debut));
            QTemporaryDir dossier;
            const QString chemin = dossier.filePath(QStringLiteral("lettre.docx"));
            testsupport::writeFile(chemin, c.avant);
            if (debut != ApresApplication)
                LectureAnticipee::commencer({chemin});
            if (debut == AvantApplicationEcritAvantLancer && !c.apres.isEmpty())
                testsupport::writeFile(chemin, c.apres);
            LectureAnticipee::lancer({chemin});
            if (debut != AvantApplicationEcritAvantLancer && !c.apres.isEmpty())
                testsupport::writeFile(chemin, c.apres);
            const Ouverture o = ouvrir(chemin);
            EXPECT_EQ(o.corps, c.corps);
            EXPECT_EQ(o.raison, c.raison);
            // Taken by the open (or dropped): a later open reads the file again.
            EXPECT_FALSE(LectureAnticipee::prendre(chemin).has_value());
            LectureAnticipee::arreter();
        }
    }
}

TEST(LectureAnticipee, AReadBegunBeforeTheAppIsKeptOnlyForTheFilesTheAppOpens)
{
    QTemporaryDir dossier;
    const auto document = [&](const char *nom, const QString &texte) {
        const QString chemin = dossier.filePath(QString::fromLatin1(nom));
        testsupport::writeFile(chemin, paquet(texte));
        return chemin;
    };
    const QString lettre = document("lettre.docx", QStringLiteral("Lettre"));
    const QString rapport = document("rapport.docx", QStringLiteral("Rapport"));
    const QString annexe = document("annexe.docx", QStringLiteral("Annexe"));

    // A start that hands its files over: what it began is stopped and never taken.
    LectureAnticipee::commencer({lettre});
    LectureAnticipee::arreter();
    LectureAnticipee::lancer({});
    EXPECT_FALSE(LectureAnticipee::prendre(lettre).has_value());

    // Begun for the first files named only; the app opens the rapport and the annexe alone (an
    // argument taken for a file before the app was made may be the app's own).
    LectureAnticipee::commencer({lettre, rapport, annexe});
    LectureAnticipee::lancer({rapport, annexe});
    EXPECT_FALSE(LectureAnticipee::prendre(lettre).has_value());
    for (const auto &[chemin, texte] : {std::pair{rapport, QStringLiteral("Rapport\n")}, std::pair{annexe, QStringLiteral("Annexe\n")}}) {
        const std::optional<DocumentTexte> lu = LectureAnticipee::prendre(chemin);
        ASSERT_TRUE(lu.has_value());
        EXPECT_EQ(lu->corps.string(), texte);
    }
    LectureAnticipee::arreter();
}

TEST(LectureAnticipee, TheProgramReadsItsFileBeforeItMakesItsAppAndShowsItsFirstPage)
{
    QTemporaryDir dossier;
    const QString lettre = dossier.filePath(QStringLiteral("lettre.docx"));
    testsupport::writeFile(lettre, paquet(QStringLiteral("Lettre du matin")));
    QProcess velmora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A runtime folder of its own: no Velmora started elsewhere takes this start over.
    const QString runtime = dossier.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (const char *xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.insert(QString::fromLatin1(xdg), dossier.filePath(QString::fromLatin1(xdg)));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_SIGNALER_PREMIERE_PAGE"), QStringLiteral("1"));
    velmora.setProcessEnvironment(env);
    velmora.start(QStringLiteral(VELMORA_BIN_DIR "/velmora"), {lettre});
    ASSERT_TRUE(velmora.waitForStarted(60000));
    QByteArray sortie;
    const bool montree = attendre([&] {
        sortie += velmora.readAllStandardOutput();
        return sortie.contains("premiere_page") || velmora.state() == QProcess::NotRunning;
    }, 120000);
    velmora.terminate();
    velmora.waitForFinished(60000);
    if (velmora.state() != QProcess::NotRunning) {
        velmora.kill();
        velmora.waitForFinished(60000);
    }
    EXPECT_TRUE(montree);
    EXPECT_TRUE(sortie.contains("premiere_page")) << sortie.toStdString();
    // The reads' threads never take Qt's main thread from the one that makes the app.
    EXPECT_FALSE(velmora.readAllStandardError().contains("main() thread"));
}

TEST(LectureAnticipee, AnEarlyReadIsTakenOnceAndOnlyForTheFileItRead)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("rapport.docx"));
    const QString autre = dossier.filePath(QStringLiteral("autre.docx"));
    const QString texte = dossier.filePath(QStringLiteral("notes.txt"));
    testsupport::writeFile(chemin, paquet(QStringLiteral("Rapport annuel")));
    testsupport::writeFile(autre, paquet(QStringLiteral("Autre")));
    testsupport::writeFile(texte, QByteArray("notes"));
    // The same file named twice, under another spelling of its path, is read early once.
    LectureAnticipee::lancer({chemin, dossier.path() + QStringLiteral("/./rapport.docx"), texte});

    EXPECT_FALSE(LectureAnticipee::prendre(autre).has_value());
    EXPECT_FALSE(LectureAnticipee::prendre(texte).has_value()) << "only .docx files are read early";
    const std::optional<DocumentTexte> lu = LectureAnticipee::prendre(dossier.path() + QStringLiteral("/./rapport.docx"));
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(lu->corps.string(), QStringLiteral("Rapport annuel\n"));
    EXPECT_FALSE(LectureAnticipee::prendre(chemin).has_value());
}

// A .doc, .odt, .pages or .rtf file named when the app starts goes to the conversion service at
// once: the document opened from it holds what that conversion gave while the file is left alone;
// a file written again since is not taken from it (converted again: here, with no service beside
// the tests, read by the simplified reader); an early conversion is taken once, and one nobody
// takes is abandoned, its service and LibreOffice ended, when the app ends.
TEST(LectureAnticipee, AFileToConvertGoesToTheServiceAsTheAppStarts)
{
    QTemporaryDir dossier;
    // The real service with a fake LibreOffice that counts its runs and gives a prepared .docx,
    // or (attente) keeps running until it is ended.
    const QString docx = dossier.filePath(QStringLiteral("converti.docx"));
    testsupport::writeFile(docx, paquet(QStringLiteral("Converti par le service")));
    const QString runs = dossier.filePath(QStringLiteral("runs"));
    const QString pid = dossier.filePath(QStringLiteral("pid"));
    const QString attente = dossier.filePath(QStringLiteral("attente"));
    const QString lo = dossier.filePath(QStringLiteral("lo"));
    QDir().mkpath(lo);
    testsupport::writeFile(lo + QStringLiteral("/soffice"), QStringLiteral(R"SH(#!/bin/sh
echo $$ > '%1'
echo run >> '%2'
[ -e '%3' ] && exec sleep 600
PRECEDENT=
for a in "$@"; do [ "$PRECEDENT" = --outdir ] && SORTIE="$a"; PRECEDENT="$a"; done
cp '%4' "$SORTIE/document.docx"
)SH").arg(pid, runs, attente, docx).toUtf8());
    QFile::setPermissions(lo + QStringLiteral("/soffice"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The service started by the app finds its LibreOffice and its caches through this
    // process's environment, as it was before once the test ends.
    struct Variable {
        const char *nom;
        std::optional<QByteArray> avant;
        Variable(const char *n, const QByteArray &valeur)
            : nom(n), avant(qEnvironmentVariableIsSet(n) ? std::optional(qgetenv(n)) : std::nullopt)
        {
            qputenv(n, valeur);
        }
        ~Variable() { avant ? (void)qputenv(nom, *avant) : (void)qunsetenv(nom); }
    };
    const Variable libreOfficeFaux("KESTRANE_ESSAI_LIBREOFFICE", QFile::encodeName(lo));
    const Variable caches("XDG_CACHE_HOME", QFile::encodeName(dossier.filePath(QStringLiteral("caches"))));
    const QString service = QStringLiteral(VELMORA_BIN_DIR "/kestrane");
    const auto lancees = [&] { return testsupport::readFile(runs).count("run"); };

    struct Cas {
        const char *nom;
        QByteArray apres;  // the file written again after the app started (empty: left alone)
        QString corps;     // the opened document's body
    };
    const Cas cas[] = {
        {"left alone", {}, QStringLiteral("Converti par le service\n")},
        {"written again since", "{\\rtf1\\ansi Seconde version\\par}", QStringLiteral("Seconde version\n")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QFile::remove(runs);
        const QString chemin = dossier.filePath(QStringLiteral("lettre.rtf"));
        testsupport::writeFile(chemin, "{\\rtf1\\ansi Premi\\'e8re version du fichier\\par}");
        LectureAnticipee::lancer({chemin}, service);
        // The service runs before anything asks for the document.
        EXPECT_TRUE(attendre([&] { return lancees() == 1; }, 120000));
        if (!c.apres.isEmpty())
            testsupport::writeFile(chemin, c.apres);
        const Ouverture o = ouvrir(chemin);
        EXPECT_EQ(o.corps, c.corps);
        EXPECT_EQ(lancees(), 1);
        std::atomic_bool non{false};
        EXPECT_FALSE(LectureAnticipee::prendreConversion(chemin, testsupport::readFile(chemin), non).has_value());
        LectureAnticipee::arreter();
    }

    // Nobody takes it: the app's end abandons it, and its LibreOffice goes.
    testsupport::writeFile(attente, "");
    QFile::remove(runs);
    const QString rapport = dossier.filePath(QStringLiteral("rapport.odt"));
    testsupport::writeFile(rapport, testsupport::documentSource("odt", "Rapport"));
    LectureAnticipee::lancer({rapport}, service);
    ASSERT_TRUE(attendre([&] { return lancees() == 1 && !testsupport::readFile(pid).trimmed().isEmpty(); }, 120000));
    const qint64 libreOffice = testsupport::readFile(pid).trimmed().toLongLong();
    LectureAnticipee::arreter();
    const auto vivant = [&] {
        const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(libreOffice));
        const qsizetype fin = stat.lastIndexOf(')');
        return ::kill(pid_t(libreOffice), 0) == 0 && fin >= 0 && stat.size() > fin + 2 && stat.at(fin + 2) != 'Z';
    };
    EXPECT_TRUE(attendre([&] { return !vivant(); }, 60000)) << "LibreOffice still runs";
}
