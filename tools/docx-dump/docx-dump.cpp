// docx-dump: reads a .docx file with the engine's reader and prints the document as
// JSON (see tools/README.md). A developer tool for tests and benchmarks.
//
//   docx-dump FILE              JSON of the DocumentTexte on stdout, exit 0
//   docx-dump --no-output FILE  reads and prints nothing (timing)
//   docx-dump --simplifie FILE  reads an .odt, .rtf, .doc or plain-text file (the type from
//                               its extension) with the simplified reader instead
//   read error                  "<domain> <code>: <description>" on stderr, exit 2
#include "tools/docx-dump/JsonDocument.h"

#include "Word/import/LecteurSimplifie.h"
#include "Word/modele/ErreurWord.h"
#include "Word/lecteur/LecteurDocx.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace {

// The document the app opens from that file with the simplified reader.
DocumentTexte lireSimplifie(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw ErreurWord(f.error(), texteWord("le fichier n’a pas pu être lu"));
    if (f.size() > LecteurSimplifie::TailleMax)
        throw ErreurWord(CodeTexte::TropGrand, texteWord("fichier trop volumineux"));
    const QByteArray octets = f.readAll();
    const TypeTexteAttribue type = LecteurSimplifie::typeDeFichier(chemin);
    return LecteurSimplifie::document(lireTexteAttribue(octets, type), type);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool sortie = true;
    bool simplifie = false;
    QString fichier;
    const char *usage = "usage: docx-dump [--no-output] [--simplifie] FICHIER\n";
    const QStringList args = app.arguments().mid(1);
    for (const QString &a : args) {
        if (a == QLatin1String("--no-output"))
            sortie = false;
        else if (a == QLatin1String("--simplifie"))
            simplifie = true;
        else if (fichier.isEmpty() && !a.startsWith(QLatin1String("--")))
            fichier = a;
        else {
            std::fputs(usage, stderr);
            return 64;
        }
    }
    if (fichier.isEmpty()) {
        std::fputs(usage, stderr);
        return 64;
    }
    try {
        const DocumentTexte document = simplifie ? lireSimplifie(fichier) : LecteurDocx::lireFichier(fichier);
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
