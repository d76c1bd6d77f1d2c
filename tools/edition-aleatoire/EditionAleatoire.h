#pragma once
// Random editing sessions: a seeded sequence of what a person does to a document (typing,
// Return, Backspace, Tab, selections, styles, lists, tables, notes, comments, links, pictures,
// text boxes, tracked changes on and off, accepting and refusing them; on received documents
// with numbered headings, the table of contents and Return in a heading too), sent to an editor
// on screen through its public commands and real key events; after each sequence, the checks
// that prove the editing kept the document whole:
//   - undoing everything gives the first document back exactly (text and attributes, notes,
//     comments, objects) and redoing everything the last one;
//   - the document written to a .docx and read back has the same text, paragraph styles,
//     lists, notes and comments;
//   - the pages laid out step by step are the pages a fresh layout of the same document makes;
//   - every list marker starts its paragraph, every note call has its note, every picture
//     character carries its picture, every comment mark has its comment.
// The same seed makes the same sequence, so a fault found once is replayed with its seed.
//
//   EditionAleatoire::Options o;
//   o.graine = 1234; o.sequences = 20;
//   const EditionAleatoire::Rapport r = EditionAleatoire::executer(o);   // r.fautes empty: all well
//
// Needs a QApplication (the offscreen platform will do) and the fonts set up as the app does.

#include <QString>
#include <QStringList>
#include <functional>

namespace EditionAleatoire {

struct Options {
    quint64 graine = 1;  // sequence k runs with the seed graine + k
    int sequences = 1;
    int pas = 30;        // actions per sequence
    // Hears one line per sequence run (its seed and its outcome); may be empty.
    std::function<void(const QString &)> journal;
    // Asked before each sequence: false stops the run (a time limit, a signal).
    std::function<bool()> continuer;
    // Sessions start from received documents with numbered headings (DocumentsNumerotes, read
    // from their .docx), and their actions include the table of contents, the heading styles
    // and Return in a heading. Off, the sessions of a seed are those they always were.
    bool documentsRecus = false;
};

struct Rapport {
    int sequences = 0;   // sequences run to the end of their checks
    // One entry per faulty sequence: its seed, its actions and what went wrong.
    QStringList fautes;
};

Rapport executer(const Options &options);

// One sequence: empty when every check holds, else what went wrong (with the actions taken).
QString sequence(quint64 graine, int pas, bool documentsRecus = false);

}  // namespace EditionAleatoire
