/*
 * Turns a document's sheets into a PDF file or a print job and tells the user when that fails.
 * Both panels are opened without blocking, so the real work runs later in a lambda connected to
 * the panel, which first checks that the pages still exist. Export goes through enregistrer, which
 * paints into a pending file and commits it only once painting succeeded. Printing turns the
 * panel's settings into a list of sheet indexes, which Sortie::peindre then paints in that order.
 */
#include "app/layout/SortiePDF.h"

#include "app/layout/Paginateur.h"
#include "app/layout/Sortie.h"
#include "app/layout/VueFeuilles.h"
#include "app/layout/ZoneTexte.h"
#include "platform/file/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageRanges>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Free functions have no class to give a translation context, so every text here is looked up
// under the same one; without a translation the French source text is shown.
QString tr(const char *texte)
{
    return QCoreApplication::translate("Localizable", texte);
}

// The window that shows the pages (none offscreen or before the pages are shown).
QWidget *fenetre(VueFeuilles &p)
{
    if (p.zones().isEmpty())
        return nullptr;
    const QList<QGraphicsView *> vues = p.views();
    return vues.isEmpty() ? nullptr : vues.first()->window();
}

void prevenir(QWidget *parent, const QString &titre, const QString &texte)
{
    // Without a window the message goes to the log, so offscreen use is never stopped by a box.
    if (!parent) {
        qWarning("%s", qPrintable(texte));
        return;
    }
    auto *boite = new QMessageBox(QMessageBox::Warning, titre, texte, QMessageBox::Ok, parent);
    boite->setTextFormat(Qt::PlainText);  // the system's words may quote a file name
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->setWindowModality(Qt::WindowModal);
    boite->open();
}

}  // namespace

namespace SortiePDF {

QString messageEchecEcriture(const QString &detail)
{
    return tr("Le PDF n’a pas pu être enregistré : %1").arg(detail);
}

QString messageTronque()
{
    return tr("Le document dépasse 10 000 pages : le PDF s’arrête à la 10 000e page.");
}

QString messageEchecImpression()
{
    return tr("L’impression n’a pas pu être lancée.");
}

QString nomDocument(VueFeuilles &p)
{
    QWidget *w = fenetre(p);
    if (!w)
        return QStringLiteral("Document");
    QString nom = !w->windowFilePath().isEmpty() ? QFileInfo(w->windowFilePath()).fileName() : w->windowTitle();
    // Qt's window titles carry this placeholder where the unsaved-changes mark goes; it is not
    // part of the name.
    nom.remove(QStringLiteral("[*]"));
    nom = nom.trimmed();
    if (nom.isEmpty())
        return QStringLiteral("Document");
    const int point = nom.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "plan.v2.odt" gives "plan.v2". A name whose only dot comes
    // first, such as ".notes", is kept whole, since cutting it would leave nothing.
    if (point > 0)
        nom.truncate(point);
    return nom;
}

bool enregistrer(VueFeuilles &p, const QString &chemin, QString *erreur, bool *tronque)
{
    // Written beside the file as it is made, and put in its place once whole: a failure leaves
    // the file there as it was.
    AtomicFile::SaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly)) {
        if (erreur)
            *erreur = messageEchecEcriture(fichier.errorString());
        return false;
    }
    bool coupe = false;
    const bool fait = Sortie::pdf(p, fichier, &coupe);
    // Set even when painting failed, but left untouched when the file could not be opened, so a
    // caller must initialise its flag first, as exporterPDF does.
    if (tronque)
        *tronque = coupe;
    if (!fait) {
        // Read before cancelWriting, so that the message rests on what painting left and not on
        // the cancellation. A file error means that writing failed; without one, the sheets
        // themselves could not be produced.
        const bool refuse = fichier.error() != QFileDevice::NoError;
        const QString pourquoi = fichier.failure();
        fichier.cancelWriting();
        if (erreur)
            *erreur = messageEchecEcriture(refuse ? pourquoi : tr("le document n’a pas pu être mis en pages."));
        return false;
    }
    const AtomicFile::Result r = AtomicFile::commit(fichier);
    if (!r) {
        if (erreur)
            *erreur = messageEchecEcriture(r.errorString);
        return false;
    }
    return true;
}

void exporterPDF(VueFeuilles &p)
{
    QWidget *parent = fenetre(p);
    auto *panneau = new QFileDialog(parent, tr("Exporter en PDF"));
    panneau->setAttribute(Qt::WA_DeleteOnClose);
    panneau->setAcceptMode(QFileDialog::AcceptSave);
    panneau->setFileMode(QFileDialog::AnyFile);
    panneau->setNameFilter(tr("Document PDF (*.pdf)"));
    panneau->setDefaultSuffix(QStringLiteral("pdf"));
    // Where the document is (the user's documents for one never saved), as the save panel
    // offers it, not the folder the app was started from.
    const QString document = parent ? parent->windowFilePath() : QString();
    QString dossier = document.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                         : QFileInfo(document).absolutePath();
    // The document's folder may have gone since it was opened, and the documents location need not
    // exist.
    if (!QFileInfo(dossier).isDir())
        dossier = QDir::homePath();
    panneau->setDirectory(dossier);
    panneau->selectFile(nomDocument(p) + QStringLiteral(".pdf"));
    // Window modality blocks the parent's window only; with no parent the panel has to block the
    // whole application.
    panneau->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QPointer<VueFeuilles> garde(&p);
    // The panel is a child of parent and is the connection's context, so this cannot run once
    // parent is destroyed. The pages have no such tie, hence garde.
    QObject::connect(panneau, &QFileDialog::fileSelected, panneau, [garde, parent](const QString &chemin) {
        if (!garde || chemin.isEmpty())
            return;
        QString erreur;
        bool tronque = false;
        if (!enregistrer(*garde, chemin, &erreur, &tronque))
            prevenir(parent, tr("Exporter en PDF"), erreur);
        else if (tronque)
            prevenir(parent, tr("Exporter en PDF"), messageTronque());
    });
    panneau->open();
}

QList<int> feuillesImprimees(int feuilles, const QList<std::pair<int, int>> &plages, bool dernierePremiere, int copies,
                             bool assemblees, bool copiesParImprimante)
{
    QList<int> une;
    if (plages.isEmpty()) {
        for (int i = 0; i < feuilles; ++i)
            une.append(i);
    } else {
        // Bounds are cut to the document: with 5 sheets, ranges 2-3 and 5-9 give indexes 1, 2, 4.
        // A reversed range gives nothing, and a sheet in two ranges goes out twice.
        for (const auto &[de, a] : plages)
            for (int n = std::max(de, 1); n <= std::min(a, feuilles); ++n)
                une.append(n - 1);
    }
    // Reversed before the copies are made, so that each collated copy runs last to first: 4, 2, 1
    // in the same example.
    if (dernierePremiere)
        std::reverse(une.begin(), une.end());
    // A count below 1 still prints once.
    const int n = copiesParImprimante ? 1 : std::clamp(copies, 1, 999);
    if (n == 1)
        return une;
    // Two copies of 4, 2, 1 give 4, 2, 1, 4, 2, 1 when collated, and 4, 4, 2, 2, 1, 1 otherwise.
    QList<int> toutes;
    if (assemblees) {
        for (int c = 0; c < n; ++c)
            toutes += une;
    } else {
        for (int f : std::as_const(une))
            for (int c = 0; c < n; ++c)
                toutes.append(f);
    }
    return toutes;
}

QList<int> feuillesImprimees(const QPrinter &imprimante, int feuilles)
{
    QList<std::pair<int, int>> plages;
    // With any other choice plages stays empty, which the overload above takes as the whole
    // document.
    if (imprimante.printRange() == QPrinter::PageRange) {
        for (const QPageRanges::Range &r : imprimante.pageRanges().toRangeList())
            plages.append({r.from, r.to});
        // A range outside the document prints nothing rather than everything.
        if (plages.isEmpty())
            plages.append({imprimante.fromPage(), imprimante.toPage()});
    }
    // When the printer makes the copies itself the list holds a single pass; repeating sheets here
    // too would multiply the copies.
    return feuillesImprimees(feuilles, plages, imprimante.pageOrder() == QPrinter::LastPageFirst,
                             imprimante.copyCount(), imprimante.collateCopies(), imprimante.supportsMultipleCopies());
}

void imprimer(VueFeuilles &p)
{
    QWidget *parent = fenetre(p);
    // The panel counts the document's sheets: what is still to be laid out is laid out first.
    p.paginateur().terminer();
    auto imprimante = std::make_shared<QPrinter>(QPrinter::HighResolution);
    imprimante->setDocName(nomDocument(p));
    imprimante->setFullPage(true);
    const QSizeF taille = p.manuscrit().format().taille;
    // QPageSize is given upright and the orientation turns it: a sheet of 842 by 595 points
    // becomes 595 by 842 in landscape. A square sheet counts as portrait.
    const QSizeF portrait(std::min(taille.width(), taille.height()), std::max(taille.width(), taille.height()));
    imprimante->setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                          taille.height() < taille.width() ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
    auto *panneau = new QPrintDialog(imprimante.get(), parent);
    panneau->setObjectName(QStringLiteral("panneauImpression"));
    panneau->setAttribute(Qt::WA_DeleteOnClose);
    // Page numbers in the range fields are the document's sheets.
    panneau->setMinMax(1, std::max(1, int(p.pages().size())));
    panneau->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QPointer<VueFeuilles> garde(&p);
    // The dialog does not own the printer it was given; the shared pointer held by this lambda
    // keeps it alive after imprimer returns.
    QObject::connect(panneau, &QDialog::accepted, panneau, [garde, parent, imprimante] {
        if (!garde)
            return;
        // Events have run since the panel opened, so layout is completed again before the sheets
        // are counted.
        garde->paginateur().terminer();
        const QList<int> feuilles = feuillesImprimees(*imprimante, int(garde->pages().size()));
        if (feuilles.isEmpty())
            return;  // a range without any of the document's sheets
        const Sortie::Resultat s = Sortie::peindre(*garde, *imprimante, feuilles);
        if (s.pages == 0)
            prevenir(parent, tr("Imprimer"), messageEchecImpression());
        else if (s.tronque)
            prevenir(parent, tr("Imprimer"), messageTronque());
    });
    panneau->open();
}

}  // namespace SortiePDF
