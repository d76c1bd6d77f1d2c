#pragma once
// The .docx files named when the app starts are read while it sets itself up: each read runs on
// Qt's global thread pool from lancer() on, and the document's own read takes its result
// (prendre) instead of reading the file again, as long as the file is the same (same stamp) as
// when the early read began. A result nobody takes is dropped when the app ends.
//
//   LectureAnticipee::lancer(fichiers);                        // main(), once QApplication exists
//   …
//   if (auto d = LectureAnticipee::prendre(chemin)) …          // any thread; waits for the read
//
// Any thread.

#include "Word/modele/DocumentTexte.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace LectureAnticipee {

// Starts the early read of each .docx file of the list (others are left to their usual read).
// Needs the QGuiApplication (the reader registers the app's fonts).
void lancer(const QStringList &fichiers);

// The document of that file's early read, once it is done, when one was started and the file
// has not changed since it began; throws what the read threw (ErreurWord). Nothing otherwise
// (no early read of that file, already taken, or the file changed): the caller reads it itself.
// Each early read is taken once.
std::optional<DocumentTexte> prendre(const QString &chemin);

} // namespace LectureAnticipee
