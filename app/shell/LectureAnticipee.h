#pragma once
// The .docx files named when the app starts are read while it sets itself up, and the document's
// own read takes the result (prendre) instead of reading the file again, as long as the file is
// the same (same stamp) as when the early read began. A result nobody takes is dropped when the
// app ends.
//
// The part of a read that needs no fonts (the archive opened, its main document inflated and
// parsed) can begin before the QApplication is made, each file on a thread of its own
// (commencer), which waits there for lancer() to finish the read (the fonts can then be
// registered) on the same thread, or for arreter() to stop it. lancer() reads the other files
// it names whole on Qt's global thread pool. A start that hands its files to the Velmora that
// runs stops what it began (arreter), as the app does when it ends.
//
// A .doc, .odt, .pages or .rtf file named is sent to the conversion service at once by lancer(),
// on a thread of its own: the service and its LibreOffice start while the app sets itself up,
// and the document's read takes the converted bytes (prendreConversion) instead of converting
// the file again, as long as the file is the same and holds the same bytes. A conversion nobody
// takes is abandoned (its service ended) when the app ends.
//
//   LectureAnticipee::commencer(fichiers);                     // main(), before QApplication
//   QApplication app(argc, argv);
//   …
//   LectureAnticipee::lancer(fichiers);                        // main(), once QApplication exists
//   …
//   if (auto d = LectureAnticipee::prendre(chemin)) …          // any thread; waits for the read
//   if (auto c = LectureAnticipee::prendreConversion(chemin, octets, annulation)) … // the same
//   …
//   LectureAnticipee::arreter();                               // main(), on the way out
//
// prendre, prendreConversion: any thread. commencer, lancer, arreter: the main thread.

#include "Word/modele/DocumentTexte.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace LectureAnticipee {

// At most this many files are begun before the app is made (the others wait for lancer()).
constexpr int MaxCommencees = 2;

// Begins the first half of the read of each of the first MaxCommencees .docx files of the list
// (others are left to lancer()). Needs no QApplication; called from the thread that makes it.
void commencer(const QStringList &fichiers);

// Starts the early read of each .docx file of the list, finishing the reads commencer() began
// for them (those begun for files this list does not name are stopped), and the conversion of
// each file of a type the service converts (doc, odt, pages, rtf, as the extension says); other
// files are left to their usual read. Needs the QGuiApplication (the reader registers the app's
// fonts; the service lies beside the app's executable, or is `service`).
void lancer(const QStringList &fichiers, const QString &service = {});

// Stops the reads commencer() began that lancer() did not take up and the conversions nobody
// took, and waits for every thread commencer() and lancer() started (those lancer() took up end
// with their read).
void arreter();

// The document of that file's early read, once it is done, when one was started and the file
// has not changed since it began; throws what the read threw (ErreurWord). Nothing otherwise
// (no early read of that file, already taken, or the file changed): the caller reads it itself.
// Each early read is taken once.
std::optional<DocumentTexte> prendre(const QString &chemin);

// The early conversion of that file, once it is done, when one was started, the file has not
// changed since and `octets` are the bytes it sent: the service's answer (the .docx bytes, or
// nothing when the conversion failed). Nothing otherwise (no early conversion of that file,
// already taken, the file changed, or `annulation` turned true while it waited, which abandons
// it): the caller converts the file itself. Each early conversion is taken once.
std::optional<std::optional<QByteArray>> prendreConversion(const QString &chemin, const QByteArray &octets,
                                                           const std::atomic_bool &annulation);

} // namespace LectureAnticipee
