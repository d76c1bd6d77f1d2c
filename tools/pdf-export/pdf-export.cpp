// pdf-export [--un-ecrivain] IN.docx OUT.pdf
//
// Reads IN with the .docx reader, loads it into an offscreen Composition, lays it out and writes
// OUT exactly as the app's PDF export builds it (one PDF page per sheet, real text, fonts
// embedded). OUT is replaced atomically: on any failure it is left as it was. --un-ecrivain
// writes every sheet with one PDF writer instead of parts put together (for comparison).
//
//   exit 0    written
//   exit 2    read error: "<domain> <code>: <description>" on stderr
//   exit 3    write error: one line on stderr
//   exit 64   wrong arguments

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/Composition.h"
#include "app/layout/Sortie.h"
#include "platform/file/AtomicFile.h"
#include "platform/layout/Fonts.h"

#include <QApplication>
#include <QSaveFile>
#include <cstdio>
#include <cstdlib>

namespace {
void dire(const QString &s) { std::fprintf(stderr, "%s\n", s.toUtf8().constData()); }
}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool unEcrivain = !args.isEmpty() && args[0] == QLatin1String("--un-ecrivain");
    if (unEcrivain)
        args.removeFirst();
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) || args[1].startsWith(QLatin1String("--"))) {
        dire(QStringLiteral("usage: pdf-export [--un-ecrivain] ENTREE.docx SORTIE.pdf"));
        return 64;
    }
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    DocumentTexte document;
    try {
        document = LecteurDocx::lireFichier(args[0]);
    } catch (const ErreurWord &e) {
        dire(QString::fromUtf8(e.what()));
        return 2;
    } catch (const std::exception &e) {
        dire(QStringLiteral("erreur: %1").arg(QString::fromUtf8(e.what())));
        return 2;
    }

    Composition composition;
    composition.charger(document);
    // Written beside OUT as it is made, and put in its place once whole.
    AtomicFile::SaveFile fichier(args[1]);
    if (!fichier.open(QIODevice::WriteOnly)) {
        dire(QStringLiteral("Écriture impossible de %1 : %2").arg(args[1], fichier.errorString()));
        return 3;
    }
    bool tronque = false;
    if (!Sortie::pdf(composition.feuilles, fichier, &tronque, unEcrivain ? 1 : 0)) {
        const bool refuse = fichier.error() != QFileDevice::NoError;
        const QString pourquoi = fichier.failure();
        fichier.cancelWriting();
        if (refuse)
            dire(QStringLiteral("Écriture impossible de %1 : %2").arg(args[1], pourquoi));
        else
            dire(QStringLiteral("Le PDF n’a pas pu être construit."));
        return 3;
    }
    if (tronque)
        dire(QStringLiteral("Le document dépasse %1 pages : le PDF s’arrête à la dernière.")
                 .arg(Paginateur::PagesMax + 1));
    const AtomicFile::Result ecrit = AtomicFile::commit(fichier);
    if (!ecrit) {
        dire(QStringLiteral("Écriture impossible de %1 : %2").arg(args[1], ecrit.errorString));
        return 3;
    }
    // The file is written: the process ends without taking the laid-out document apart (a
    // long one's pages take tens of milliseconds to free; the system takes the memory back at
    // once).
    std::fflush(stderr);
    std::_Exit(0);
}

