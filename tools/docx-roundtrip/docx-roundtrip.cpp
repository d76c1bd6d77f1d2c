// docx-roundtrip: reads a .docx file with the engine's reader and writes it again
// with the engine's writer (see tools/README.md). A developer tool for tests and
// benchmarks.
//
//   docx-roundtrip IN OUT     exit 0
//   read error                "<domain> <code>: <description>" on stderr, exit 2
//   write error               one line on stderr, exit 3 (OUT is left as it was)
#include "Word/EcrivainDocx.h"
#include "Word/ErreurWord.h"
#include "Word/LecteurDocx.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

int erreurEcriture(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return 3;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) || args[1].startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: docx-roundtrip ENTREE SORTIE\n");
        return 64;
    }

    DocumentTexte document;
    try {
        document = LecteurDocx::lireFichier(args[0]);
    } catch (const ErreurWord &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "erreur: %s\n", e.what());
        return 2;
    }

    QByteArray octets;
    try {
        octets = EcrivainDocx::ecrire(document);
    } catch (const std::exception &e) {
        return erreurEcriture(QString::fromUtf8(e.what()));
    }

    QSaveFile sortie(args[1]);
    if (!sortie.open(QIODevice::WriteOnly))
        return erreurEcriture(QStringLiteral("Fichier: %1: %2").arg(args[1], sortie.errorString()));
    if (sortie.write(octets) != octets.size())
        return erreurEcriture(QStringLiteral("Fichier: %1: %2").arg(args[1], sortie.errorString()));
    if (!sortie.commit())
        return erreurEcriture(QStringLiteral("Fichier: %1: %2").arg(args[1], sortie.errorString()));
    return 0;
}
