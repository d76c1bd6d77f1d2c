// docx-roundtrip: reads a .docx file with the engine's reader and writes it again
// with the engine's writer (see tools/README.md). A developer tool for tests and
// benchmarks.
//
//   docx-roundtrip IN OUT     exit 0
//   read error                "<domain> <code>: <description>" on stderr, exit 2
//   write error               one line on stderr, exit 3 (OUT is left as it was)
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/lecteur/LecteurDocx.h"

#include <QCoreApplication>

#include <cstdio>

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

    try {
        EcrivainDocx::ecrireFichier(document, args[1]);
    } catch (const ErreurWord &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "erreur: %s\n", e.what());
        return 3;
    }
    return 0;
}
