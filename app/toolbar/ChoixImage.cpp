#include "app/toolbar/ChoixImage.h"

#include "app/editor/Editeur.h"

#include <QCoreApplication>
#include <QImageReader>

namespace ChoixImage {

void ouvrir(QPointer<QFileDialog> &d, QWidget *barre, Editeur *editeur, bool flottante)
{
    if (visible(d))
        return;
    if (!d) {
        d = new QFileDialog(barre->window());
        d->setObjectName(flottante ? QStringLiteral("choixImageFlottante") : QStringLiteral("choixImage"));
        d->setFileMode(QFileDialog::ExistingFile);
        d->setAcceptMode(QFileDialog::AcceptOpen);
        QStringList types;
        for (const QByteArray &t : QImageReader::supportedMimeTypes())
            types.append(QString::fromLatin1(t));
        d->setMimeTypeFilters(types);
        d->setWindowTitle(flottante ? QCoreApplication::translate("Barre", "Image")
                                    : QCoreApplication::translate("Barre", "Image dans le texte"));
        QPointer<Editeur> e(editeur);
        // A picked file goes to the editor; a cancelled picker does nothing.
        QObject::connect(d, &QFileDialog::fileSelected, barre, [e, flottante](const QString &chemin) {
            if (!e || chemin.isEmpty())
                return;
            if (flottante)
                e->insererImageFlottante(QUrl::fromLocalFile(chemin));
            else
                e->insererImageDansLeTexte(QUrl::fromLocalFile(chemin));
        });
    }
    d->open();
}

} // namespace ChoixImage
