#include "app/toolbar/ChoixImage.h"

#include "app/editor/Editeur.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/UserDefaults.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

namespace {

QString texte(const char *francais)
{
    return QCoreApplication::translate("Barre", francais);
}

// The formats offered, in this order, each with the name Qt's readers give it and its patterns.
struct Format {
    const char *lecteur;
    const char *nom;
    const char *motifs;
};
constexpr Format formats[] = {{"png", "PNG", "*.png"},          {"jpeg", "JPEG", "*.jpg *.jpeg"},
                              {"gif", "GIF", "*.gif"},          {"bmp", "BMP", "*.bmp"},
                              {"tiff", "TIFF", "*.tif *.tiff"}, {"webp", "WebP", "*.webp"}};

// Where the picker opens: the folder of the last picture picked, else the folder of the
// window's document once it has a file; empty (Qt's choice) for neither.
QString dossierDepart(QWidget *fenetre)
{
    const QString dernier = UserDefaults::standard().object(ChoixImage::CleDossier).toString();
    if (!dernier.isEmpty() && QFileInfo(dernier).isDir())
        return dernier;
    if (DocumentController *c = DocumentController::shared())
        for (Document *d : c->documents())
            if (d->window() == fenetre && !d->filePath().isEmpty())
                return QFileInfo(d->filePath()).absolutePath();
    return QString();
}

// Hides the completion lists of the dialog's fields: closing the dialog while one shows would
// leave it over the page.
void fermerCompletions(QFileDialog *d)
{
    for (QCompleter *c : d->findChildren<QCompleter *>())
        if (c->popup())
            c->popup()->hide();
}

} // namespace

namespace ChoixImage {

QStringList filtres()
{
    const QList<QByteArray> lisibles = QImageReader::supportedImageFormats();
    QStringList tous, seuls;
    for (const Format &f : formats) {
        if (!lisibles.contains(QByteArray(f.lecteur)))
            continue;
        tous << QString::fromLatin1(f.motifs);
        seuls << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(f.nom), QString::fromLatin1(f.motifs));
    }
    return QStringList{texte("Toutes les images (%1)").arg(tous.join(QLatin1Char(' ')))} + seuls;
}

void ouvrir(QPointer<QFileDialog> &d, QWidget *barre, Editeur *editeur, bool flottante)
{
    if (visible(d))
        return;
    if (!d) {
        d = new QFileDialog(barre->window());
        d->setObjectName(flottante ? QStringLiteral("choixImageFlottante") : QStringLiteral("choixImage"));
        // Qt's own dialog: its texts come from Qt's French translations.
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->setFileMode(QFileDialog::ExistingFile);
        d->setAcceptMode(QFileDialog::AcceptOpen);
        const QStringList f = filtres();
        d->setNameFilters(f);
        d->selectNameFilter(f.constFirst());
        d->setWindowTitle(flottante ? texte("Image") : texte("Image dans le texte"));
        QPointer<Editeur> e(editeur);
        QFileDialog *dialogue = d;
        QObject::connect(d, &QDialog::finished, d, [dialogue] { fermerCompletions(dialogue); });
        // A picked file goes to the editor; a cancelled picker does nothing.
        QObject::connect(d, &QFileDialog::fileSelected, barre, [e, flottante](const QString &chemin) {
            if (chemin.isEmpty())
                return;
            UserDefaults::standard().setString(ChoixImage::CleDossier, QFileInfo(chemin).absolutePath());
            if (!e)
                return;
            if (flottante)
                e->insererImageFlottante(QUrl::fromLocalFile(chemin));
            else
                e->insererImageDansLeTexte(QUrl::fromLocalFile(chemin));
        });
    }
    if (const QString dossier = dossierDepart(barre->window()); !dossier.isEmpty())
        d->setDirectory(dossier);
    d->open();
}

} // namespace ChoixImage
