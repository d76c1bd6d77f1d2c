#pragma once
// How a list of recent documents names each file's place: its folder's name, or as many of the
// last folders of its path as tell it apart from another listed file of the same name.
//
//   CheminsRecents::dossiers({"/home/a/Notes/Plan.docx", "/home/a/Archives/Notes/Plan.docx"})
//       -> {"a/Notes", "Archives/Notes"}
//   CheminsRecents::libelle(chemin, liste)   // "Plan.docx — Archives/Notes", or "Plan.docx" alone
//
// A path under the user's home folder that needs all its folders is shown from "~".

#include <QString>
#include <QStringList>

namespace CheminsRecents {

// For each path, in order, the folder part to show.
QStringList dossiers(const QStringList &chemins);
// The menu label of chemin among liste: the file's name, followed by its folder part when
// another file of liste has the same name.
QString libelle(const QString &chemin, const QStringList &liste);

} // namespace CheminsRecents
