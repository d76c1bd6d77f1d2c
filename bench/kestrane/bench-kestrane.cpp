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
// conversion of a user pays). Prints `name: value` lines, times in milliseconds.
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"
#include "service/trame/Trame.h"

#include <QCoreApplication>
#include <QDir>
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
    return 0;
}
