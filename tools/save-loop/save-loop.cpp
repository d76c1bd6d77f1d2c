// save-loop: the app's saving, in a process of its own, until it is killed (see tools/README.md).
// A test kills it at random moments and reads back what it left on disk.
//
//   save-loop DOSSIER
//
// Opens DOSSIER/source.docx (the document A) in the app's document system with its editor, and
// saves it to DOSSIER/livre.docx; prints "pret" once that first file is complete. Then, until
// killed, it changes the text (the paragraph of DOSSIER/ajout.txt typed at the start: the
// document B; undone again: A), saves it to DOSSIER/livre.docx through the save thread and
// writes its recovery copy in DOSSIER/secours, each time printing "cycle". So whenever it dies,
// livre.docx should hold A or B complete, and so should the copy.
//
// Exit 64 on wrong arguments, 2 when the source cannot be opened, 3 when a save fails.
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/editor/Editeur.h"
#include "app/layout/ZoneTexte.h"
#include "app/shell/CopiesSecours.h"
#include "app/shell/DelegueDocuments.h"
#include "app/shell/DocumentTexteFichier.h"
#include "platform/layout/Fonts.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <optional>

namespace {

// Runs the event loop until the condition holds.
void jusqua(const std::function<bool()> &condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: save-loop DOSSIER\n");
        return 64;
    }
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    const QDir dossier(args[0]);
    QFile ajout(dossier.filePath(QStringLiteral("ajout.txt")));
    if (!ajout.open(QIODevice::ReadOnly))
        return 2;
    const QString paragraphe = QString::fromUtf8(ajout.readAll());

    UserDefaults defaults(dossier.filePath(QStringLiteral("defaults.json")));
    DelegueDocuments delegue;
    DocumentController controleur(delegue, defaults);
    CopiesSecours copies(controleur, dossier.filePath(QStringLiteral("secours")));

    bool echec = false;
    QObject::connect(&controleur, &DocumentController::openFailed, [&] { echec = true; });
    controleur.openDocument(dossier.filePath(QStringLiteral("source.docx")));
    jusqua([&] { return echec || !controleur.documents().isEmpty(); });
    if (echec)
        return 2;
    auto *d = static_cast<DocumentTexteFichier *>(controleur.documents().first());
    Editeur *e = d->creerEditeur();

    const QString livre = dossier.filePath(QStringLiteral("livre.docx"));
    const auto enregistrer = [&] {
        std::optional<bool> fait;
        controleur.writeDocument(d, livre, [&](bool ok) { fait = ok; });
        jusqua([&] { return fait.has_value(); });
        return *fait;
    };
    if (!enregistrer())
        return 3;
    std::printf("pret\n");
    std::fflush(stdout);

    for (bool ajoute = false;; ajoute = !ajoute) {
        if (!ajoute) {
            e->zoneActive()->setSelectedRange(Range(0, 0));
            e->zoneActive()->insertText(paragraphe);
        } else {
            d->undoManager()->undo();
        }
        jusqua([&] { return d->undoManager()->groupingLevel() == 0; });
        QCoreApplication::processEvents();
        d->updateChangeCount(Document::Change::doneWithoutUndo);
        if (!enregistrer())
            return 3;
        d->updateChangeCount(Document::Change::doneWithoutUndo);
        copies.copierMaintenant();
        copies.attendre();
        std::printf("cycle\n");
        std::fflush(stdout);
    }
}
