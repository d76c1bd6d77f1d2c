// bench-kestrane: a conversion through the conversion service beside LibreOffice's own, on short
// and long documents of the three formats the app converts.
//
// The documents: two generated .docx (bench/common/DocumentGenere.h, with headings, lists, a
// table, a picture and footnotes a chapter): a short one of two chapters (about twenty pages) and
// a long one of 33 chapters (about 400 pages), each turned by LibreOffice into an .rtf, a .doc and
// an .odt. Each of the six is converted to .docx by
//   - ours: a `kestrane` process sent one framed request, as the app sends it (its caches
//     folder, where it keeps its LibreOffice profile, private to this run);
//   - LibreOffice's own: `soffice --headless --convert-to docx FILE` on a private profile prepared
//     as the service prepares its own (bench/common/ProfilLibreOffice.h) and warm.
// The twelve conversions take turns after one unmeasured run each; medians of `--fois N` runs (5 by
// default). Before them, ours is timed once on its new profile (what the first conversion of a
// user pays).
//
// Where a long conversion's time goes, by LibreOffice's own runs in turns: its start and end (a
// one-line .rtf to .docx), the import (each long document to plain text, whose export needs no
// layout), the layout and the .docx export (the .docx conversion less the plain-text one); then
// the app's read of the .docx the service gave (`bench-read --first-read`, the process start left
// out).
//
// Then what a person waits for, in windows on a private X server with openbox
// (bench/common/Fenetres.h): `velmora FILE` until its window has painted the converted
// document's first page (VELMORA_SIGNALER_PREMIERE_PAGE, as bench-open), and `soffice FILE`
// (its windowed build, on a private warm profile) until its window shows the first page's text,
// the six documents, both programs, in turn. A LibreOffice that cannot show its window (the
// headless build) is said so and left out. `--sans-fenetres` leaves the windows out, `--courts`
// the long documents.
// Prints `name: value` lines, times in milliseconds, and the machine's load as it starts and ends.
#include "bench/common/DocumentGenere.h"
#include "bench/common/Fenetres.h"
#include "bench/common/Mesure.h"
#include "bench/common/ProfilLibreOffice.h"
#include "service/trame/Trame.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

// The .docx an answer carries, or nothing when it is not one whole answer carrying one.
QByteArray docxDe(const QByteArray &reponse)
{
    if (reponse.size() < Trame::TailleEntete)
        return {};
    const auto e = Trame::decoderEntete(QByteArrayView(reponse.constData(), Trame::TailleEntete));
    if (!e || e->genre != Trame::Genre::Reponse || e->tailleDonnees <= 0 || reponse.size() != e->tailleTrame())
        return {};
    return reponse.mid(Trame::TailleEntete + e->tailleTexte, e->tailleDonnees);
}

// One document converted: its format, its size, its file.
struct Document {
    QString format;   // "rtf", "doc", "odt"
    bool longue = false;
    QString fichier;
    QByteArray octets;
    // The suffix of its figures: "rtf", "doc_long", …
    QString nom() const { return longue ? format + QStringLiteral("_long") : format; }
};

void imprimer(const QString &nom, double valeur, const char *format = "%.1f")
{
    std::printf("%s: ", qPrintable(nom));
    std::printf(format, valeur);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int fois = 5;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--fois")); i >= 0 && i + 1 < args.size())
        fois = std::max(1, args.at(i + 1).toInt());
    const bool longs = !args.contains(QStringLiteral("--courts"));
    Mesure::imprimerCharge("start");

    QTemporaryDir dossier;
    const QString d = dossier.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), d + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), d + QStringLiteral("/caches"));
    env.remove(QStringLiteral("KESTRANE_ESSAI_LIBREOFFICE"));
    env.remove(QStringLiteral("KESTRANE_ESSAI_DELAI_MS"));
    QDir().mkpath(d + QStringLiteral("/tmp"));

    const QString profil = ProfilLibreOffice::sansFenetre(d + QStringLiteral("/profil-libreoffice"), soffice());
    if (profil.isEmpty()) {
        std::fprintf(stderr, "bench-kestrane: LibreOffice-mini/soffice missing\n");
        return 1;
    }
    const auto libreOffice = [&](const QString &vers, const QString &sortie, const QString &fichier) {
        return QStringList{profil, QStringLiteral("--headless"), QStringLiteral("--convert-to"), vers,
                           QStringLiteral("--outdir"), sortie, fichier};
    };

    // The documents, made by LibreOffice from the generated .docx on its own profile, which these
    // conversions make warm.
    std::vector<Document> documents;
    for (const bool longue : {false, true}) {
        if (longue && !longs)
            continue;
        const QString base = longue ? QStringLiteral("livre") : QStringLiteral("court");
        const QString source = d + QLatin1Char('/') + base + QStringLiteral(".docx");
        if (!(longue ? DocumentGenere::ecrireFichier(source, 33) : DocumentGenere::ecrireFichier(source, 2, 6, 12))) {
            std::fprintf(stderr, "bench-kestrane: the generated document cannot be written\n");
            return 1;
        }
        for (const char *f : {"rtf", "doc", "odt"}) {
            Document doc{QString::fromLatin1(f), longue, d + QLatin1Char('/') + base + QLatin1Char('.') + QString::fromLatin1(f), {}};
            const QString filtre = doc.format == QLatin1String("doc") ? QStringLiteral("doc:MS Word 97") : doc.format;
            QFile fichier(doc.fichier);
            if (!lancer(soffice(), libreOffice(filtre, d, source), {}, nullptr, env)
                || !fichier.open(QIODevice::ReadOnly) || (doc.octets = fichier.readAll()).isEmpty()) {
                std::fprintf(stderr, "bench-kestrane: LibreOffice made no %s\n", qPrintable(doc.fichier));
                return 1;
            }
            imprimer(QStringLiteral("document_%1_kb").arg(doc.nom()), double(doc.octets.size()) / 1024.0);
            documents.push_back(std::move(doc));
        }
    }

    // Ours: one request to a kestrane process, until its answer has come; the .docx kept.
    std::vector<QByteArray> convertis(documents.size());
    const auto nous = [&](size_t i) {
        return [&, i] {
            const Document &doc = documents[i];
            const QByteArray demande =
                Trame{Trame::Genre::Demande, "document." + doc.format.toLatin1(), doc.octets}.encoder();
            return Mesure::duree([&] {
                QByteArray reponse;
                if (!lancer(kestrane(), {}, demande, &reponse, env))
                    return false;
                convertis[i] = docxDe(reponse);
                return !convertis[i].isEmpty();
            });
        };
    };
    // LibreOffice's own, as a person runs it, to .docx or to another format.
    const auto eux = [&](size_t i, const QString &vers) {
        return [&, i, vers] {
            const QString ici = d + QStringLiteral("/sortie-") + documents[i].nom();
            const QString sortie = ici + QLatin1Char('/') + QFileInfo(documents[i].fichier).completeBaseName()
                                   + QLatin1Char('.') + vers.section(QLatin1Char(':'), 0, 0);
            QFile::remove(sortie);
            return Mesure::duree([&] {
                return lancer(soffice(), libreOffice(vers, ici, documents[i].fichier), {}, nullptr, env)
                       && QFileInfo(sortie).size() > 0;
            });
        };
    };

    // The first conversion of a user: the service makes its profile.
    const double premiere = nous(0)();
    imprimer(QStringLiteral("kestrane_first_conversion_rtf_ms"), premiere);

    // Where a long conversion's time goes, by LibreOffice's own runs taking turns with the
    // conversions above, so that a change in the machine's load falls on every figure alike: its
    // start and end (a one-line .rtf to .docx), the import (each long document to plain text,
    // whose export needs no layout).
    const size_t nombre = documents.size();
    std::vector<size_t> longues;
    if (longs) {
        const QString ligne = d + QStringLiteral("/ligne.rtf");
        QFile f(ligne);
        if (!f.open(QIODevice::WriteOnly) || f.write("{\\rtf1\\ansi Une ligne.\\par}") <= 0)
            return 1;
        documents.push_back(Document{QStringLiteral("rtf"), false, ligne, {}});
        for (size_t i = 0; i < nombre; ++i)
            if (documents[i].longue)
                longues.push_back(i);
    }
    std::vector<std::function<double()>> cotes;
    for (size_t i = 0; i < nombre; ++i) {
        cotes.push_back(nous(i));
        cotes.push_back(eux(i, QStringLiteral("docx")));
    }
    if (longs) {
        cotes.push_back(eux(nombre, QStringLiteral("docx")));
        for (const size_t i : longues)
            cotes.push_back(eux(i, QStringLiteral("txt:Text (encoded):UTF8")));
    }
    const std::vector<double> t = Mesure::medianesAlternees(cotes, fois);
    if (premiere < 0 || std::any_of(t.begin(), t.begin() + std::ptrdiff_t(2 * nombre), [](double v) { return v < 0; })) {
        std::fprintf(stderr, "bench-kestrane: a conversion failed\n");
        return 1;
    }
    double pire = 0;
    for (size_t i = 0; i < nombre; ++i) {
        const QString n = documents[i].nom();
        imprimer(QStringLiteral("kestrane_%1_docx_ms").arg(n), t[2 * i]);
        imprimer(QStringLiteral("soffice_%1_docx_ms").arg(n), t[2 * i + 1]);
        imprimer(QStringLiteral("ratio_conversion_libreoffice_%1").arg(n), t[2 * i] / t[2 * i + 1], "%.2f");
        pire = std::max(pire, t[2 * i] / t[2 * i + 1]);
    }
    imprimer(QStringLiteral("ratio_conversion_libreoffice"), pire, "%.2f");
    imprimer(QStringLiteral("ratio_first_conversion_libreoffice"), premiere / t[1], "%.2f");

    // The layout and the export: the .docx conversion less the plain-text one; then the app's read
    // of what the service gave.
    if (longs) {
        const double debutFin = t[2 * nombre];
        if (debutFin >= 0)
            imprimer(QStringLiteral("soffice_start_and_end_ms"), debutFin);
        const QString lecture = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-read");
        for (size_t k = 0; k < longues.size(); ++k) {
            const size_t i = longues[k];
            const QString n = documents[i].nom();
            const double texte = t[2 * nombre + 1 + k];
            if (texte < 0 || debutFin < 0) {
                std::printf("soffice_%s_import_ms: unavailable\n", qPrintable(n));
            } else {
                imprimer(QStringLiteral("soffice_%1_import_ms").arg(n), texte - debutFin);
                imprimer(QStringLiteral("soffice_%1_layout_and_export_ms").arg(n), t[2 * i + 1] - texte);
            }
            const QString docx = d + QStringLiteral("/converti-") + n + QStringLiteral(".docx");
            QFile f(docx);
            if (!f.open(QIODevice::WriteOnly) || f.write(convertis[i]) != convertis[i].size())
                continue;
            f.close();
            std::vector<double> lectures;
            for (int r = 0; r < fois; ++r) {
                QProcess q;
                q.setStandardErrorFile(QProcess::nullDevice());
                q.start(lecture, {QStringLiteral("--first-read"), docx});
                if (!q.waitForFinished(600000) || q.exitCode() != 0)
                    break;
                const QByteArray s = q.readAllStandardOutput().trimmed();
                if (s.startsWith("first_read_ms: "))
                    lectures.push_back(s.mid(15).toDouble());
            }
            if (!lectures.empty())
                imprimer(QStringLiteral("read_%1_ms").arg(n), Mesure::mediane(lectures));
        }
        documents.pop_back();
    }
    if (args.contains(QStringLiteral("--sans-fenetres"))) {
        Mesure::imprimerCharge("end");
        return 0;
    }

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
    const QString profilFenetre =
        fenetresLo ? ProfilLibreOffice::fenetre(d + QStringLiteral("/profil-fenetre"), soffice()) : QString();
    const bool lo = !profilFenetre.isEmpty();
    const QString reglages = d + QStringLiteral("/reglages");
    // Ours: the app opens the file, its service converts it, its window paints the first page.
    const auto nousEnFenetre = [&](size_t i) {
        return [&, i] {
            const Document &doc = documents[i];
            QStringList variables{ecran.variable(), QStringLiteral("QT_QPA_PLATFORM=xcb"),
                                  QStringLiteral("VELMORA_SIGNALER_PREMIERE_PAGE=1"),
                                  QStringLiteral("TMPDIR=") + d + QStringLiteral("/tmp")};
            for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                variables << QStringLiteral("%1=%2/%1").arg(QString::fromLatin1(v), reglages);
            Fenetres::Processus p;
            QElapsedTimer t;
            t.start();
            if (!p.demarrer(velmora, {doc.fichier}, variables, true) || !p.attendreLigne("premiere_page", 180000))
                return -1.0;
            const double ms = double(t.nsecsElapsed()) / 1e6;
            // The line says the page is on the screen: it holds text (else the first capture that does).
            int captures = 0;
            const double vu = Fenetres::attendreTexte(ecran.display(), p, t, QFileInfo(doc.fichier).completeBaseName(),
                                                      60000, 180000, nullptr, &captures);
            return vu < 0 ? -1.0 : captures <= 1 ? ms : vu;
        };
    };
    const auto euxEnFenetre = [&](size_t i) {
        return [&, i] {
            const Document &doc = documents[i];
            Fenetres::Processus p;
            QElapsedTimer t;
            t.start();
            if (!p.demarrer(soffice(), {QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"), profilFenetre, doc.fichier},
                            {ecran.variable(), QStringLiteral("SAL_USE_VCLPLUGIN=gen")}))
                return -1.0;
            return Fenetres::attendreTexte(ecran.display(), p, t, QFileInfo(doc.fichier).completeBaseName());
        };
    };
    std::vector<std::function<double()>> fenetres;
    for (size_t i = 0; i < documents.size(); ++i) {
        fenetres.push_back(nousEnFenetre(i));
        if (lo)
            fenetres.push_back(euxEnFenetre(i));
    }
    const std::vector<double> w = Mesure::medianesAlternees(fenetres, fois);
    const size_t pas = lo ? 2 : 1;
    double pireFenetre = 0;
    for (size_t i = 0; i < documents.size(); ++i) {
        const QString n = documents[i].nom();
        const double nousMs = w[pas * i];
        if (nousMs < 0)
            std::printf("first_page_window_%s_ms: unavailable (the app did not show the document)\n", qPrintable(n));
        else
            imprimer(QStringLiteral("first_page_window_%1_ms").arg(n), nousMs);
        if (!fenetresLo) {
            std::printf("first_page_window_libreoffice_%s_ms: %s\n", qPrintable(n), Fenetres::SansFenetresLibreOffice);
            continue;
        }
        const double euxMs = lo ? w[pas * i + 1] : -1;
        if (euxMs <= 0) {
            std::printf("first_page_window_libreoffice_%s_ms: unavailable (no window of LibreOffice showed the document)\n",
                        qPrintable(n));
            continue;
        }
        imprimer(QStringLiteral("first_page_window_libreoffice_%1_ms").arg(n), euxMs);
        if (nousMs > 0) {
            imprimer(QStringLiteral("ratio_first_page_window_libreoffice_%1").arg(n), nousMs / euxMs, "%.2f");
            pireFenetre = std::max(pireFenetre, nousMs / euxMs);
        }
        imprimer(QStringLiteral("ratio_conversion_libreoffice_window_%1").arg(n), t[2 * i] / euxMs, "%.2f");
    }
    if (pireFenetre > 0)
        imprimer(QStringLiteral("ratio_first_page_window_libreoffice"), pireFenetre, "%.2f");
    Mesure::imprimerCharge("end");
    return 0;
}
