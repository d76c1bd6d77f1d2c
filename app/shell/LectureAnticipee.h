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
//   LectureAnticipee::commencer(fichiers);                     // main(), before QApplication
//   QApplication app(argc, argv);
//   …
//   LectureAnticipee::lancer(fichiers);                        // main(), once QApplication exists
//   …
//   if (auto d = LectureAnticipee::prendre(chemin)) …          // any thread; waits for the read
//   …
//   LectureAnticipee::arreter();                               // main(), on the way out
//
// prendre: any thread. commencer, lancer, arreter: the main thread.

#include "Word/modele/DocumentTexte.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace LectureAnticipee {

// At most this many files are begun before the app is made (the others wait for lancer()).
constexpr int MaxCommencees = 2;

// Begins the first half of the read of each of the first MaxCommencees .docx files of the list
// (others are left to lancer()). Needs no QApplication; called from the thread that makes it.
void commencer(const QStringList &fichiers);

// Starts the early read of each .docx file of the list (others are left to their usual read),
// finishing the reads commencer() began for them; those begun for files this list does not
// name are stopped. Needs the QGuiApplication (the reader registers the app's fonts).
void lancer(const QStringList &fichiers);

// Stops the reads commencer() began that lancer() did not take up, and waits for every thread
// commencer() started (those lancer() took up end with their read).
void arreter();

// The document of that file's early read, once it is done, when one was started and the file
// has not changed since it began; throws what the read threw (ErreurWord). Nothing otherwise
// (no early read of that file, already taken, or the file changed): the caller reads it itself.
// Each early read is taken once.
std::optional<DocumentTexte> prendre(const QString &chemin);

} // namespace LectureAnticipee
