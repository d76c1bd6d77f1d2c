// bench-kestrane: a conversion through the conversion service beside LibreOffice's own.
//
// The documents: a generated .docx (bench/common/DocumentGenere.h: two chapters, about twenty
// pages with headings, lists, a table, a picture and footnotes a chapter) that LibreOffice
// turns into an .rtf and a .doc. Each is then converted to .docx by
//   - ours: a `kestrane` process sent one framed request, as the app sends it (its caches
//     folder, where it keeps its LibreOffice profile, private to this run);
//   - LibreOffice's own: `soffice --headless --convert-to docx FILE` on its own private
//     profile, made warm by the conversions that made the documents.
// The four conversions take turns after one unmeasured run each; medians of `--fois N` runs
// (5 by default). Before them, ours is timed once on its new profile (what the first
// conversion of a user pays).
//
// Then what a person waits for, in windows on a private X server with openbox
// (bench/common/Fenetres.h): `velmora FILE` until its window has painted the converted
// document's first page (VELMORA_SIGNALER_PREMIERE_PAGE, as bench-open), and `soffice FILE`
// (its windowed build, on a private warm profile) until its window shows the first page's text,
// for the .rtf and the .doc in turn. A LibreOffice that cannot show its window (the headless
// build) is said so and left out. `--sans-fenetres` leaves the windows out.
// Prints `name: value` lines, times in milliseconds.
#include "bench/common/DocumentGenere.h"
#include "bench/common/Fenetres.h"
#include "bench/common/Mesure.h"
#include "service/trame/Trame.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

QString soffice() { return QCoreApplication::applicationDirPath() + QStringLiteral("/LibreOffice-mini/soffice"); }
QString kestrane() { return QCoreApplication::applicationDirPath() + QStringLiteral("/kestrane"); }

// Runs a program with that input to its end; its standard output in `sortie`.
bool lancer(const QString &programme, const QStringList &arguments, const QByteArray &entree, QByteArray *sortie,
            const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!sortie)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.start(programme, arguments);
    if (!p.waitForStarted(60000))
        return false;
    p.write(entree);
    p.closeWriteChannel();
    if (!p.waitForFinished(900000))
        return false;
    if (sortie)
        *sortie = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// True when `reponse` is one whole answer carrying a .docx.
bool reponseDocx(const QByteArray &reponse)
{
    if (reponse.size() < Trame::TailleEntete)
        return false;
    const auto e = Trame::decoderEntete(QByteArrayView(reponse.constData(), Trame::TailleEntete));
    return e && e->genre == Trame::Genre::Reponse && e->tailleDonnees > 0 && reponse.size() == e->tailleTrame();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int fois = 5;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--fois")); i >= 0 && i + 1 < args.size())
        fois = std::max(1, args.at(i + 1).toInt());

    QTemporaryDir dossier;
    const QString d = dossier.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), d + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), d + QStringLiteral("/caches"));
    env.remove(QStringLiteral("KESTRANE_ESSAI_LIBREOFFICE"));
    env.remove(QStringLiteral("KESTRANE_ESSAI_DELAI_MS"));
    QDir().mkpath(d + QStringLiteral("/tmp"));

    // The documents, made by LibreOffice from the generated .docx on its own profile, which
    // these conversions make warm.
    const QString source = d + QStringLiteral("/document.docx");
    if (!DocumentGenere::ecrireFichier(source, 2, 6, 12)) {
        std::fprintf(stderr, "bench-kestrane: the generated document cannot be written\n");
        return 1;
    }
    const QString profilLibreOffice =
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(d + QStringLiteral("/profil-libreoffice/")).toString();
    const auto libreOffice = [&](const QString &vers, const QString &sortie, const QString &fichier) {
        return QStringList{profilLibreOffice, QStringLiteral("--headless"), QStringLiteral("--convert-to"), vers,
                           QStringLiteral("--outdir"), sortie, fichier};
    };
    struct Format {
        const char *nom;
        QString filtre;
        QByteArray octets;
    };
    Format formats[] = {{"rtf", QStringLiteral("rtf"), {}}, {"doc", QStringLiteral("doc:MS Word 97"), {}}};
    for (Format &f : formats) {
        if (!lancer(soffice(), libreOffice(f.filtre, d, source), {}, nullptr, env)) {
            std::fprintf(stderr, "bench-kestrane: LibreOffice-mini/soffice missing or failing\n");
            return 1;
        }
        QFile fichier(d + QStringLiteral("/document.") + QString::fromLatin1(f.nom));
        if (!fichier.open(QIODevice::ReadOnly) || (f.octets = fichier.readAll()).isEmpty()) {
            std::fprintf(stderr, "bench-kestrane: LibreOffice made no .%s\n", f.nom);
            return 1;
        }
        std::printf("document_%s_kb: %.1f\n", f.nom, double(f.octets.size()) / 1024.0);
    }

    // Ours: one request to a kestrane process, until its answer has come.
    const auto nous = [&](const Format &format) {
        return [&, f = &format] {
            const QByteArray demande =
                Trame{Trame::Genre::Demande, QByteArray("document.") + f->nom, f->octets}.encoder();
            return Mesure::duree([&] {
                QByteArray reponse;
                return lancer(kestrane(), {}, demande, &reponse, env) && reponseDocx(reponse);
            });
        };
    };
    // LibreOffice's own, as a person runs it.
    int sortie = 0;
    const auto eux = [&](const Format &format) {
        return [&, f = &format] {
            const QString fichier = d + QStringLiteral("/document.") + QString::fromLatin1(f->nom);
            const QString ici = d + QStringLiteral("/sortie%1").arg(++sortie);
            return Mesure::duree([&] {
                return lancer(soffice(), libreOffice(QStringLiteral("docx"), ici, fichier), {}, nullptr, env)
                       && QFileInfo(ici + QStringLiteral("/document.docx")).size() > 0;
            });
        };
    };

    // The first conversion of a user: the service makes its profile.
    const double premiere = nous(formats[0])();
    std::printf("kestrane_first_conversion_rtf_ms: %.1f\n", premiere);

    const std::vector<double> t = Mesure::medianesAlternees({nous(formats[0]), eux(formats[0]), nous(formats[1]),
                                                             eux(formats[1])},
                                                            fois);
    if (premiere < 0 || std::any_of(t.begin(), t.end(), [](double v) { return v < 0; })) {
        std::fprintf(stderr, "bench-kestrane: a conversion failed\n");
        return 1;
    }
    const double rtf = t[0] / t[1], doc = t[2] / t[3];
    std::printf("kestrane_rtf_docx_ms: %.1f\n", t[0]);
    std::printf("soffice_rtf_docx_ms: %.1f\n", t[1]);
    std::printf("kestrane_doc_docx_ms: %.1f\n", t[2]);
    std::printf("soffice_doc_docx_ms: %.1f\n", t[3]);
    std::printf("ratio_conversion_libreoffice_rtf: %.2f\n", rtf);
    std::printf("ratio_conversion_libreoffice_doc: %.2f\n", doc);
    std::printf("ratio_conversion_libreoffice: %.2f\n", std::max(rtf, doc));
    std::printf("ratio_first_conversion_libreoffice: %.2f\n", premiere / t[1]);
    if (args.contains(QStringLiteral("--sans-fenetres")))
        return 0;

    // In windows: what a person waits for from the launch to the first page shown.
    const QString velmora = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora");
    Fenetres::Ecran ecran;
    if (!QFileInfo(velmora).isExecutable() || !ecran.demarrer()) {
        std::printf("first_page_window_rtf_ms: unavailable (no velmora beside the bench, or no Xvfb, openbox, xprop, xdotool or xwd)\n");
        return 0;
    }
    const bool fenetresLo = Fenetres::libreOfficeAvecFenetres(soffice());
    if (!fenetresLo)
        std::fprintf(stderr, "bench-kestrane: LibreOffice cannot show its window here; its side is left out\n");
    const QString profilFenetre = d + QStringLiteral("/profil-fenetre");
    const bool lo = fenetresLo && Fenetres::preparerProfilLibreOffice(profilFenetre);
    const QString reglages = d + QStringLiteral("/reglages");
    // Ours: the app opens the file, its service converts it, its window paints the first page.
    const auto nousEnFenetre = [&](const Format &format) {
        return [&, f = &format] {
            const QString fichier = d + QStringLiteral("/document.") + QString::fromLatin1(f->nom);
            QStringList variables{ecran.variable(), QStringLiteral("QT_QPA_PLATFORM=xcb"),
                                  QStringLiteral("VELMORA_SIGNALER_PREMIERE_PAGE=1"),
                                  QStringLiteral("TMPDIR=") + d + QStringLiteral("/tmp")};
            for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                variables << QStringLiteral("%1=%2/%1").arg(QString::fromLatin1(v), reglages);
            Fenetres::Processus p;
            QElapsedTimer t;
            t.start();
            if (!p.demarrer(velmora, {fichier}, variables, true) || !p.attendreLigne("premiere_page", 180000))
                return -1.0;
            const double ms = double(t.nsecsElapsed()) / 1e6;
            // The line says the page is on the screen: it holds text (else the first capture that does).
            int captures = 0;
            const double vu = Fenetres::attendreTexte(ecran.display(), p, t, QStringLiteral("document"), 60000, 180000,
                                                      nullptr, &captures);
            return vu < 0 ? -1.0 : captures <= 1 ? ms : vu;
        };
    };
    const auto euxEnFenetre = [&](const Format &format) {
        return [&, f = &format] {
            const QString fichier = d + QStringLiteral("/document.") + QString::fromLatin1(f->nom);
            Fenetres::Processus p;
            QElapsedTimer t;
            t.start();
            if (!p.demarrer(soffice(),
                            {QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                             QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profilFenetre).toString(),
                             fichier},
                            {ecran.variable(), QStringLiteral("SAL_USE_VCLPLUGIN=gen")}))
                return -1.0;
            return Fenetres::attendreTexte(ecran.display(), p, t, QStringLiteral("document"));
        };
    };
    std::vector<std::function<double()>> cotes{nousEnFenetre(formats[0]), nousEnFenetre(formats[1])};
    if (lo) {
        cotes.push_back(euxEnFenetre(formats[0]));
        cotes.push_back(euxEnFenetre(formats[1]));
    }
    const std::vector<double> w = Mesure::medianesAlternees(cotes, fois);
    const char *noms[] = {"rtf", "doc"};
    for (int i = 0; i < 2; ++i) {
        if (w[size_t(i)] < 0)
            std::printf("first_page_window_%s_ms: unavailable (the app did not show the document)\n", noms[i]);
        else
            std::printf("first_page_window_%s_ms: %.1f\n", noms[i], w[size_t(i)]);
    }
    for (int i = 0; i < 2; ++i) {
        if (!fenetresLo) {
            std::printf("first_page_window_libreoffice_%s_ms: %s\n", noms[i], Fenetres::SansFenetresLibreOffice);
            continue;
        }
        const double eux = lo ? w[size_t(2 + i)] : -1;
        if (eux <= 0) {
            std::printf("first_page_window_libreoffice_%s_ms: unavailable (no window of LibreOffice showed the document)\n",
                        noms[i]);
            continue;
        }
        std::printf("first_page_window_libreoffice_%s_ms: %.1f\n", noms[i], eux);
        if (w[size_t(i)] > 0)
            std::printf("ratio_first_page_window_libreoffice_%s: %.2f\n", noms[i], w[size_t(i)] / eux);
        std::printf("ratio_conversion_libreoffice_window_%s: %.2f\n", noms[i], t[size_t(2 * i)] / eux);
    }
    return 0;
}
