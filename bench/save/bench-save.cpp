// bench-save: the generated 300-page .docx open in the app's document system (its editor made as
// the window makes it, offscreen, no window shown), saved and its recovery copy written, while a
// 1 ms timer on the main thread notes how long the event loop goes without turning.
//
// - main_thread_stall_max_ms: the longest gap between two turns of the main thread's event loop
//   from the moment the save is asked for until its recovery copy is written, the median over
//   the runs (main_thread_stall_worst_ms: the worst run). It includes the timer's own 1 ms. Goal
//   <= 16.
// - snapshot_ms: the part of that taken on the main thread by the document's snapshot alone
//   (Editeur::documentTexte through DocumentTexteFichier::snapshotForSaving), median.
// - save_ms: one save, from the command to the file written and reported (snapshot, .docx made
//   on the save thread, written whole, synced), median; beside LibreOffice's conversion of the
//   same file to .docx (`soffice --headless --convert-to docx`, private warm profile), the two
//   run in turn: ratio_save_libreoffice = save_ms / soffice_docx_ms, goal <= 0.1.
// Prints "name: value" lines.
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/editor/Editeur.h"
#include "app/layout/Paginateur.h"
#include "app/layout/ZoneTexte.h"
#include "app/shell/CopiesSecours.h"
#include "app/shell/DelegueDocuments.h"
#include "app/shell/DocumentTexteFichier.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Fenetres.h"
#include "bench/common/Mesure.h"
#include "bench/common/ProfilLibreOffice.h"
#include "platform/file/AtomicFile.h"
#include "platform/layout/Fonts.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr int Runs = 7;

// Runs the event loop until the condition holds.
void jusqua(const std::function<bool()> &condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The longest gap between two turns of the event loop while it runs, in milliseconds.
class Veilleur {
public:
    Veilleur()
    {
        m_minuteur.setTimerType(Qt::PreciseTimer);
        m_minuteur.setInterval(1);
        QObject::connect(&m_minuteur, &QTimer::timeout, [this] { noter(); });
    }
    void demarrer()
    {
        m_plusLong = 0;
        m_horloge.start();
        m_dernier = 0;
        m_minuteur.start();
    }
    double arreter()
    {
        noter();
        m_minuteur.stop();
        return m_plusLong / 1e6;
    }

private:
    void noter()
    {
        const qint64 t = m_horloge.nsecsElapsed();
        m_plusLong = std::max(m_plusLong, t - m_dernier);
        m_dernier = t;
    }
    QTimer m_minuteur;
    QElapsedTimer m_horloge;
    qint64 m_dernier = 0;
    qint64 m_plusLong = 0;
};

// What a file is on disk: enough to see it written again.
struct EtatFichier {
    qint64 taille = -1;
    qint64 modifie = 0;  // ns
    quint64 inode = 0;
    bool operator==(const EtatFichier &) const = default;
};

EtatFichier etatDe(const QString &chemin)
{
    struct stat s {};
    if (::stat(QFile::encodeName(chemin).constData(), &s) != 0)
        return {};
    return {qint64(s.st_size), qint64(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec, quint64(s.st_ino)};
}

// Whether the file is a whole .zip package: its central directory's end record in its last bytes.
bool paquetComplet(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22)
        return false;
    const qint64 n = std::min<qint64>(f.size(), 65536 + 22);
    f.seek(f.size() - n);
    const QByteArray fin = f.read(n);
    const int i = fin.lastIndexOf(QByteArray("PK\x05\x06", 4));
    return i >= 0 && i + 22 <= fin.size();
}

// From now until the file has been written again and is whole: the time, in milliseconds, at
// which its final state was first seen (it must then hold for half a second), or -1.
double attendreEcriture(const QString &chemin, const EtatFichier &avant, const QElapsedTimer &t)
{
    EtatFichier vu;
    double depuis = -1;
    while (t.elapsed() < 120000) {
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const EtatFichier e = etatDe(chemin);
        if (e.taille > 0 && !(e == avant)) {
            if (!(e == vu)) {
                vu = e;
                depuis = ms;
            } else if (ms - depuis > 500 && paquetComplet(chemin) && etatDe(chemin) == vu) {
                return depuis;
            }
        }
        usleep(2000);
    }
    return -1;
}

// Each program shows its own copy of the document in a window; then, in turn, a letter is typed
// in each and Ctrl+S pressed: the time from the key to the file written whole on disk.
void enregistrerEnFenetres(const QString &source, const QString &dossier, const QString &soffice)
{
    const QString velmora = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora");
    Fenetres::Ecran ecran;
    if (!QFileInfo(velmora).isExecutable() || soffice.isEmpty() || !ecran.demarrer()) {
        std::printf("save_window_ms: unavailable (no velmora beside the bench, LibreOffice, Xvfb, openbox, xprop, "
                    "xdotool or xwd)\n");
        return;
    }
    // Both sides save from their windows: without LibreOffice's, there is nothing to compare.
    if (!Fenetres::libreOfficeAvecFenetres(soffice)) {
        std::fprintf(stderr, "bench-save: LibreOffice cannot show its window here; the windows are left out\n");
        std::printf("save_window_ms: %s\n", Fenetres::SansFenetresLibreOffice);
        return;
    }
    const QString nous = dossier + QStringLiteral("/fenetre-velmora.docx");
    const QString eux = dossier + QStringLiteral("/fenetre-libreoffice.docx");
    QFile::copy(source, nous);
    QFile::copy(source, eux);
    const QString profilLo = ProfilLibreOffice::fenetre(dossier + QStringLiteral("/profil-fenetre"), soffice);
    if (profilLo.isEmpty()) {
        std::printf("save_window_libreoffice_ms: unavailable (its profile cannot be prepared)\n");
        return;
    }

    Fenetres::Processus pNous, pEux;
    QStringList variables{ecran.variable(), QStringLiteral("QT_QPA_PLATFORM=xcb"),
                          QStringLiteral("VELMORA_SIGNALER_PREMIERE_PAGE=1")};
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        variables << QStringLiteral("%1=%2/fenetre/%1").arg(QString::fromLatin1(v), dossier);
    if (!pNous.demarrer(velmora, {nous}, variables, true) || !pNous.attendreLigne("premiere_page", 180000)) {
        std::printf("save_window_ms: unavailable (the app did not show the document)\n");
        return;
    }
    if (!pEux.demarrer(soffice,
                       {QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"), profilLo, eux},
                       {ecran.variable(), QStringLiteral("SAL_USE_VCLPLUGIN=gen")})) {
        std::printf("save_window_libreoffice_ms: unavailable\n");
        return;
    }
    // Both windows found, the document shown and done loading.
    unsigned long fNous = 0, fEux = 0;
    for (int i = 0; i < 36000 && !(fNous && fEux); ++i) {
        if (!fNous)
            fNous = Fenetres::chercherFenetre(ecran.display(), QStringLiteral("fenetre-velmora"));
        if (!fEux)
            if (unsigned long w = Fenetres::chercherFenetre(ecran.display(), QStringLiteral("fenetre-libreoffice"));
                w && Fenetres::pixelsDeTexte(Fenetres::capturer(ecran.display(), w)) >= Fenetres::SeuilTexte)
                fEux = w;
        usleep(5000);
    }
    if (!fNous || !fEux || !Fenetres::attendreRepos(pNous.pid()) || !Fenetres::attendreRepos(pEux.pid())) {
        std::printf("save_window_ms: unavailable (a window did not show its document)\n");
        return;
    }
    const auto enregistrer = [&](Fenetres::Processus &p, unsigned long fenetre, const QString &fichier) {
        // A letter typed at the caret, then the window left to settle, as a person pauses.
        if (!Fenetres::touches(ecran.display(), fenetre, {QStringLiteral("x")}) || !Fenetres::attendreRepos(p.pid()))
            return -1.0;
        const EtatFichier avant = etatDe(fichier);
        QElapsedTimer t;
        t.start();
        if (!Fenetres::touches(ecran.display(), fenetre, {QStringLiteral("ctrl+s")}))
            return -1.0;
        const double ms = attendreEcriture(fichier, avant, t);
        // The program done with the save too (its own follow-up: recovery copy, status).
        Fenetres::attendreRepos(p.pid());
        return ms;
    };
    const std::vector<double> m = Mesure::medianesAlternees(
        {[&] { return enregistrer(pNous, fNous, nous); }, [&] { return enregistrer(pEux, fEux, eux); }}, Runs);
    if (m[0] < 0) {
        std::printf("save_window_ms: unavailable (the app's Ctrl+S wrote no file)\n");
        return;
    }
    std::printf("save_window_ms: %.1f\n", m[0]);
    if (m[1] <= 0) {
        std::printf("save_window_libreoffice_ms: unavailable\n");
        return;
    }
    std::printf("save_window_libreoffice_ms: %.1f\n", m[1]);
    std::printf("ratio_save_window_libreoffice: %.3f\n", m[0] / m[1]);
    std::printf("bytes_saved_ours: %lld\n", static_cast<long long>(QFileInfo(nous).size()));
    std::printf("bytes_saved_libreoffice: %lld\n", static_cast<long long>(QFileInfo(eux).size()));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Mesure::imprimerCharge("start");
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    // Settings and data of the bench's own, away from the user's.
    for (const char *xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(xdg, QFile::encodeName(dossier.filePath(QString::fromLatin1(xdg))));
    QApplication app(argc, argv);
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    const QString source = dossier.filePath(QStringLiteral("long.docx"));
    if (!DocumentGenere::ecrireFichier(source, 30))
        return 1;
    std::printf("file_bytes: %lld\n", static_cast<long long>(QFile(source).size()));

    UserDefaults defaults(dossier.filePath(QStringLiteral("reglages.json")));
    DelegueDocuments delegue;
    DocumentController controleur(delegue, defaults);
    CopiesSecours copies(controleur, dossier.filePath(QStringLiteral("secours")));
    controleur.openDocument(source);
    jusqua([&] { return !controleur.documents().isEmpty(); });
    auto *d = static_cast<DocumentTexteFichier *>(controleur.documents().first());
    Editeur *e = d->creerEditeur();
    jusqua([&] { return !e->paginateur()->reflowPrevu(); });
    std::printf("pages: %d\n", e->nombrePages());

    const QString cible = dossier.filePath(QStringLiteral("enregistre.docx"));
    // A letter typed at the start, as before a save.
    const auto taper = [&] {
        e->zoneActive()->setSelectedRange(Range(0, 0));
        e->zoneActive()->insertText(QStringLiteral("x"));
        jusqua([&] { return d->undoManager()->groupingLevel() == 0 && !e->paginateur()->reflowPrevu(); });
        QCoreApplication::processEvents();
    };
    const auto enregistrer = [&] {
        std::optional<bool> fait;
        controleur.writeDocument(d, cible, [&](bool ok) { fait = ok; });
        jusqua([&] { return fait.has_value(); });
        return *fait;
    };

    // The stall: a save then its copy, asked for from inside the event loop.
    Veilleur veilleur;
    std::vector<double> arrets, instantanes;
    for (int i = 0; i <= Runs; ++i) {
        taper();
        {
            QElapsedTimer t;
            t.start();
            const Document::SaveData s = d->snapshotForSaving();
            instantanes.push_back(t.nsecsElapsed() / 1e6);
        }
        bool fini = false;
        veilleur.demarrer();
        QTimer::singleShot(0, [&] {
            controleur.writeDocument(d, cible, [&](bool) {
                d->updateChangeCount(Document::Change::doneWithoutUndo);
                copies.copierMaintenant();
                QObject::connect(&copies, &CopiesSecours::copieEcrite, &app, [&] { fini = true; },
                                 Qt::SingleShotConnection);
            });
        });
        jusqua([&] { return fini; });
        const double arret = veilleur.arreter();
        if (i > 0)  // the first run warms up
            arrets.push_back(arret);
    }
    std::printf("snapshot_ms: %.1f\n", Mesure::mediane(instantanes));
    // The parts of a save on the save thread, timed here one by one: the package made from the
    // snapshot, then the file written whole and synced.
    {
        std::vector<double> paquets, ecritures;
        for (int i = 0; i < Runs; ++i) {
            const Document::SaveData s = d->snapshotForSaving();
            QByteArray octets;
            paquets.push_back(Mesure::duree([&] {
                octets = s();
                return true;
            }));
            ecritures.push_back(Mesure::duree([&] { return bool(AtomicFile::write(cible, octets)); }));
        }
        std::printf("package_ms: %.1f\n", Mesure::mediane(paquets));
        std::printf("write_file_ms: %.1f\n", Mesure::mediane(ecritures));
    }
    std::printf("main_thread_stall_max_ms: %.1f\n", Mesure::mediane(arrets));
    std::printf("main_thread_stall_worst_ms: %.1f\n", *std::max_element(arrets.begin(), arrets.end()));

    // The save itself, beside LibreOffice's docx to docx.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString profil =
        soffice.isEmpty() ? QString() : ProfilLibreOffice::sansFenetre(dossier.filePath(QStringLiteral("profil")), soffice);
    const QStringList argsLo = {profil, QStringLiteral("--headless"),
                                QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                                QStringLiteral("--convert-to"), QStringLiteral("docx"), QStringLiteral("--outdir"),
                                dossier.filePath(QStringLiteral("libreoffice")), source};
    std::vector<std::function<double()>> cotes{[&] {
        taper();
        return Mesure::duree(enregistrer);
    }};
    if (!profil.isEmpty())
        cotes.push_back([&] { return Mesure::dureeProgramme(soffice, argsLo); });
    const std::vector<double> m = Mesure::medianesAlternees(cotes, Runs);
    std::printf("save_ms: %.1f\n", m[0]);
    if (profil.isEmpty() || m.size() < 2 || m[1] <= 0) {
        std::printf("soffice_docx_ms: unavailable\n");
    } else {
        std::printf("soffice_docx_ms: %.1f\n", m[1]);
        std::printf("ratio_save_libreoffice: %.3f\n", m[0] / m[1]);
    }
    Mesure::imprimerCharge("before_windows");
    enregistrerEnFenetres(source, dossier.path(), soffice);
    Mesure::imprimerCharge("end");
    return 0;
}
