#pragma once
// The file picker of an image to insert, shared by the bars: one image file, window-modal; a
// chosen file goes to the editor (an image in the text, or a floating image), a cancelled or
// failed pick does nothing.
//
// It is Qt's own dialog, so that it speaks French whatever the desktop's language, and it opens
// on "Toutes les images", the formats this machine reads among PNG, JPEG, GIF, BMP, TIFF and
// WebP, each also offered alone. It opens in the folder of the last picture picked (kept in the
// user defaults), else in the folder of the window's document. The completion list under its
// file name field never outlives the dialog.
//
//   QPointer<QFileDialog> m_choix;            // kept by the bar, made on first use
//   ChoixImage::ouvrir(m_choix, this, editeur, flottante);
//
// Main thread.

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

class Editeur;

namespace ChoixImage {
// The user default that keeps the folder of the last picture picked.
inline const QString CleDossier = QStringLiteral("dossierImages");
// Opens the picker held in choix (made the first time, in barre's window), unless it is shown.
void ouvrir(QPointer<QFileDialog> &choix, QWidget *barre, Editeur *editeur, bool flottante);
// The picker while it is shown; null otherwise.
inline QFileDialog *visible(const QPointer<QFileDialog> &choix)
{
    return choix && choix->isVisible() ? choix.data() : nullptr;
}
// The filters the picker offers, the first chosen: "Toutes les images (*.png *.jpg …)", then one
// per format this machine reads ("PNG (*.png)", "JPEG (*.jpg *.jpeg)"…).
QStringList filtres();
} // namespace ChoixImage
