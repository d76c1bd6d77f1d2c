// docx-dump: reads a .docx file with the engine's reader and prints the document as
// JSON (see tools/README.md). A developer tool for tests and benchmarks.
//
//   docx-dump FILE              JSON of the DocumentTexte on stdout, exit 0
//   docx-dump --no-output FILE  reads and prints nothing (timing)
//   read error                  "<domain> <code>: <description>" on stderr, exit 2
#include "tools/docx-dump/JsonDocument.h"

#include "Word/modele/ErreurWord.h"
#include "Word/lecteur/LecteurDocx.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool sortie = true;
    QString fichier;
    const QStringList args = app.arguments().mid(1);
    for (const QString &a : args) {
        if (a == QLatin1String("--no-output"))
            sortie = false;
        else if (fichier.isEmpty() && !a.startsWith(QLatin1String("--")))
            fichier = a;
        else {
            std::fprintf(stderr, "usage: docx-dump [--no-output] FICHIER\n");
            return 64;
        }
    }
    if (fichier.isEmpty()) {
        std::fprintf(stderr, "usage: docx-dump [--no-output] FICHIER\n");
        return 64;
    }
    try {
        const DocumentTexte document = LecteurDocx::lireFichier(fichier);
        if (sortie) {
            const QByteArray json = QJsonDocument(documentEnJson(document)).toJson(QJsonDocument::Indented);
            std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        }
    } catch (const ErreurWord &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "erreur: %s\n", e.what());
        return 3;
    }
    return 0;
}
