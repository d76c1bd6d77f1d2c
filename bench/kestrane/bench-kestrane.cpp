// bench-kestrane: one .odt to .docx conversion through kestrane (a fresh LibreOffice
// profile for every run), beside LibreOffice run directly on one warm profile that is
// kept from run to run. Prints `name: value` lines; times are medians of 3 runs.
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
#include <vector>

namespace {

QString soffice() { return QCoreApplication::applicationDirPath() + QStringLiteral("/LibreOffice-mini/soffice"); }

bool lancer(const QString &programme, const QStringList &arguments, const QByteArray &entree, QByteArray *sortie,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programme, arguments);
    if (!p.waitForStarted(10000))
        return false;
    p.write(entree);
    p.closeWriteChannel();
    if (!p.waitForFinished(300000))
        return false;
    if (sortie)
        *sortie = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray demande(const QByteArray &nom, const QByteArray &octets)
{
    return Trame{Trame::Genre::Demande, nom, octets}.encoder();
}

// True when `reponse` is one whole answer carrying a .docx.
bool reponseDocx(const QByteArray &reponse)
{
    if (reponse.size() < Trame::TailleEntete)
        return false;
    const auto e = Trame::decoderEntete(QByteArrayView(reponse.constData(), Trame::TailleEntete));
    return e && e->genre == Trame::Genre::Reponse && reponse.size() == e->tailleTrame();
}

double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dossier;
    const QString d = dossier.path();

    // A small document made by LibreOffice itself.
    QFile texte(d + QStringLiteral("/phrase.txt"));
    texte.open(QIODevice::WriteOnly);
    for (int i = 0; i < 200; ++i)
        texte.write("Le renard brun saute par-dessus la barriere du jardin, encore et encore.\n");
    texte.close();
    const QString profilChaud = QUrl::fromLocalFile(d + QStringLiteral("/profil-chaud/")).toString();
    const QStringList base = {QStringLiteral("-env:UserInstallation=") + profilChaud, QStringLiteral("--headless"),
                              QStringLiteral("--norestore"), QStringLiteral("--nolockcheck")};
    if (!lancer(soffice(), base + QStringList{QStringLiteral("--convert-to"), QStringLiteral("odt"),
                                              QStringLiteral("--outdir"), d, d + QStringLiteral("/phrase.txt")},
                {}, nullptr)) {
        std::fprintf(stderr, "bench-kestrane: LibreOffice-mini/soffice missing or failing\n");
        return 1;
    }
    QFile odt(d + QStringLiteral("/phrase.odt"));
    odt.open(QIODevice::ReadOnly);
    const QByteArray octets = odt.readAll();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(d + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), d + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), d + QStringLiteral("/caches"));

    std::vector<double> service, direct;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        QByteArray reponse;
        const bool ok = lancer(QCoreApplication::applicationDirPath() + QStringLiteral("/kestrane"), {},
                               demande("document.odt", octets), &reponse, env);
        if (!ok || !reponseDocx(reponse)) {
            std::fprintf(stderr, "bench-kestrane: the conversion failed\n");
            return 1;
        }
        service.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        const QString sortie = d + QStringLiteral("/direct%1").arg(i);
        lancer(soffice(), base + QStringList{QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                                             QStringLiteral("--outdir"), sortie, d + QStringLiteral("/phrase.odt")},
               {}, nullptr);
        direct.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double s = mediane(service), w = mediane(direct);
    std::printf("kestrane_odt_docx_ms: %.1f\n", s);
    std::printf("soffice_profil_chaud_odt_docx_ms: %.1f\n", w);
    std::printf("ratio_kestrane_vs_soffice_profil_chaud: %.2f\n", w > 0 ? s / w : 0.0);
    return 0;
}
