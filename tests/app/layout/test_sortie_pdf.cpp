// PDF output of the sheets: pages and text in the file, the marks of tracked changes, comments
// and links drawn in their colours, the text and the layout left as they were, and the sheet
// limit; parts painted one after another and joined into one file, their font subsets tagged;
// JPEG pictures passed into the file as they are stored.

#include "PagesFixture.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/Revision.h"
#include "app/layout/CouleursMarques.h"
#include "app/layout/Sortie.h"
#include "app/layout/SortieJonction.h"
#include "app/layout/SortiePDF.h"
#include "common/DisquePlein.h"
#include "common/TestSupport.h"
#include "platform/layout/LayoutManager.h"
#include "platform/text/ImageDecoding.h"
#include "platform/text/TextAttachment.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QTest>

#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString outil(const QString &programme, const QStringList &args)
{
    QProcess p;
    p.start(programme, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct FichierPDF {
    QTemporaryDir dossier;
    QString chemin;
    explicit FichierPDF(const QByteArray &octets) : chemin(dossier.filePath(QStringLiteral("sortie.pdf")))
    {
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(octets);
    }
    QString texte() const { return outil(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")}); }
    // The first page as a picture, one pixel per point.
    QImage premierePage() const
    {
        const QString racine = dossier.filePath(QStringLiteral("page"));
        outil(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("1"), QStringLiteral("-singlefile"), chemin, racine});
        return QImage(racine + QStringLiteral(".png"));
    }
    // Page n (from 1) as a picture at 50 dpi.
    QImage page(int n) const
    {
        const QString racine = dossier.filePath(QStringLiteral("p%1").arg(n));
        outil(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                           QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                           QString::number(n), QStringLiteral("-singlefile"), chemin, racine});
        return QImage(racine + QStringLiteral(".png"));
    }
    QString info() const { return outil(QStringLiteral("pdfinfo"), {chemin}); }
    int pages() const
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The first page's size (PDF page sizes are whole points).
    QSizeF taille() const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info());
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
};

// A body with a deletion, an insertion holding a link, a plain link, an open and a resolved
// comment, then that many paragraphs of plain text.
DocumentTexte documentMarque(int paragraphesEnPlus = 0)
{
    DocumentTexte d;
    auto rev = std::make_shared<Revision>(QStringLiteral("Anne"), QDateTime());
    MutableAttributedString t(QStringLiteral("Début "), corpsTexte());
    t.append(QStringLiteral("supprimé "), corpsTexte().with(AttributsVL::suppression(), AttributeValue(rev)));
    t.append(QStringLiteral("ajouté "), corpsTexte().with(AttributsVL::insertion(), AttributeValue(rev)));
    t.append(QStringLiteral("lienAjouté "), corpsTexte()
                                                 .with(AttributsVL::insertion(), AttributeValue(rev))
                                                 .with(Attr::Link, QStringLiteral("https://exemple.fr")));
    t.append(QStringLiteral("lien "), corpsTexte().with(Attr::Link, QStringLiteral("https://exemple.fr")));
    t.append(QStringLiteral("ouvert "), corpsTexte().with(AttributsVL::commentaire(), 1));
    t.append(QStringLiteral("résolu "), corpsTexte().with(AttributsVL::commentaire(), 2));
    t.append(QStringLiteral("orphelin"), corpsTexte().with(AttributsVL::commentaire(), 3));
    t.append(QStringLiteral("\n"), corpsTexte());
    if (paragraphesEnPlus > 0)
        t.append(paragraphes(paragraphesEnPlus), corpsTexte());
    d.corps = t.copy();
    d.commentaires.insert(1, Commentaire(1, QStringLiteral("Anne"), QStringLiteral("A"), QDateTime(), QStringLiteral("?"), false));
    d.commentaires.insert(2, Commentaire(2, QStringLiteral("Anne"), QStringLiteral("A"), QDateTime(), QStringLiteral("ok"), true));
    return d;
}

}  // namespace

TEST(SortiePDF, OnePdfPagePerSheetWithRealText)
{
    Composition p;
    p.charger(documentDe(paragraphes(60)));
    ASSERT_GE(p.feuilles.pages().size(), 3);
    const QByteArray pdf = Sortie::pdf(p.feuilles);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    FichierPDF f(pdf);
    EXPECT_EQ(f.pages(), p.feuilles.pages().size());
    EXPECT_NEAR(f.taille().width(), 595.3, 1);
    EXPECT_NEAR(f.taille().height(), 841.9, 1);
    const QString texte = f.texte();
    EXPECT_TRUE(texte.contains(QStringLiteral("Paragraphe 0"))) << texte.left(300);
    EXPECT_TRUE(texte.contains(QStringLiteral("Paragraphe 59")));
}

TEST(SortiePDF, LandscapeSheetsGiveLandscapePages)
{
    Composition p;
    DocumentTexte d = documentDe(paragraphes(2));
    d.format.taille = QSizeF(595.3, 419.5);  // A5 landscape
    p.charger(d);
    FichierPDF f(Sortie::pdf(p.feuilles));
    EXPECT_NEAR(f.taille().width(), 595.3, 1);
    EXPECT_NEAR(f.taille().height(), 419.5, 1);
}

TEST(SortiePDF, EachRunGetsTheColoursOfItsMarks)
{
    auto rev = std::make_shared<Revision>(QStringLiteral("Anne"), QDateTime());
    const Attributes lien = corpsTexte().with(Attr::Link, QStringLiteral("https://exemple.fr"));
    struct Cas { const char *nom; Attributes run; QColor avant; QColor fond; bool souligne; bool barre; };
    const QColor aucun;
    const Cas cas[] = {
        {"plain", corpsTexte(), aucun, aucun, false, false},
        {"deleted", corpsTexte().with(AttributsVL::suppression(), AttributeValue(rev)), CouleursMarques::suppression(), aucun, false, true},
        {"inserted", corpsTexte().with(AttributsVL::insertion(), AttributeValue(rev)), CouleursMarques::insertion(), aucun, true, false},
        {"inserted link", lien.with(AttributsVL::insertion(), AttributeValue(rev)), CouleursMarques::insertion(), aucun, true, false},
        {"link", lien, CouleursMarques::lien(), aucun, true, false},
        // Comments are marked on screen only.
        {"comment", corpsTexte().with(AttributsVL::commentaire(), 1), aucun, aucun, false, false},
        {"commented link", lien.with(AttributsVL::commentaire(), 1), CouleursMarques::lien(), aucun, true, false},
    };
    for (const Cas &c : cas) {
        const Attributes a = Sortie::marques(c.run);
        EXPECT_EQ(a.value(Attr::ForegroundColor).toColor(), c.avant) << c.nom;
        EXPECT_EQ(a.value(Attr::BackgroundColor).toColor(), c.fond) << c.nom;
        EXPECT_EQ(a.contains(Attr::UnderlineStyle), c.souligne) << c.nom;
        EXPECT_EQ(a.contains(Attr::StrikethroughStyle), c.barre) << c.nom;
    }
}

TEST(SortiePDF, ThePdfDrawsTheMarksInTheirColours)
{
    Composition p;
    p.charger(documentMarque());
    FichierPDF f(Sortie::pdf(p.feuilles));
    const QImage page = f.premierePage();
    ASSERT_FALSE(page.isNull());
    for (const QColor &c : {CouleursMarques::suppression(), CouleursMarques::insertion(), CouleursMarques::lien()})
        EXPECT_GT(pixelsDeCouleur(page, c, 40), 3) << c.name().toStdString();
    // The open comments' text is printed as it is, without the screen's highlight.
    EXPECT_EQ(pixelsDeCouleur(page, CouleursMarques::commentaire(), 6), 0);
}

TEST(SortiePDF, OutputChangesNothingAndLaysNothingOutAgain)
{
    Composition p;
    p.charger(documentMarque());
    traiterEvenements();
    const AttributedString avant = p.manuscrit.texte().copy();
    const qint64 notifications = p.manuscrit.notifications();
    p.manuscrit.annulation()->removeAllActions();
    p.paginateur.remettreTravail();
    p.paginateur.layoutManager().resetStatistics();
    ASSERT_FALSE(Sortie::pdf(p.feuilles).isEmpty());
    traiterEvenements();
    EXPECT_EQ(p.manuscrit.notifications(), notifications);
    EXPECT_FALSE(p.manuscrit.annulation()->canUndo());
    EXPECT_EQ(p.paginateur.travail().reflows, 0);
    EXPECT_EQ(p.paginateur.layoutManager().statistics().paragraphsBroken, 0);
    const AttributedString apres = p.manuscrit.texte().copy();
    ASSERT_EQ(apres.runCount(), avant.runCount());
    for (int i = 0; i < avant.runCount(); ++i) {
        EXPECT_EQ(apres.runRange(i), avant.runRange(i)) << i;
        EXPECT_EQ(apres.runAttributes(i), avant.runAttributes(i)) << i;
    }
    EXPECT_EQ(apres, avant);
}

TEST(SortiePDF, LayoutStillPendingIsFinishedOnceBeforeTheOutput)
{
    Composition p;
    p.charger(documentDe(paragraphes(3)));
    p.manuscrit.texte().replaceCharacters(Range(0, 0), paragraphes(40));
    ASSERT_TRUE(p.paginateur.reflowPrevu());
    int reflows = 0;
    QObject::connect(&p.paginateur, &Paginateur::apresReflow, [&] { ++reflows; });
    FichierPDF f(Sortie::pdf(p.feuilles));
    EXPECT_EQ(reflows, 1);
    EXPECT_GE(f.pages(), 2);
    EXPECT_EQ(f.pages(), p.feuilles.pages().size());
}

TEST(SortiePDF, TextBeyondTheLastSheetIsReportedAsCut)
{
    Composition p;
    QString t;
    for (int i = 0; i < Paginateur::PagesMax + 3; ++i)
        t += QStringLiteral("p%1").arg(i) + QChar(0x000C) + QLatin1Char('\n');
    p.charger(documentDe(t));
    EXPECT_EQ(p.feuilles.pages().size(), Paginateur::PagesMax + 1);
    EXPECT_TRUE(p.paginateur.texteTronque());
    p.charger(documentDe(QStringLiteral("court\n")));
    EXPECT_EQ(p.feuilles.pages().size(), 1);
    EXPECT_FALSE(p.paginateur.texteTronque());
}

TEST(SortiePDF, DocumentNameComesFromTheWindowWithoutExtension)
{
    Composition p;
    p.charger(documentDe(QStringLiteral("texte\n")));
    EXPECT_EQ(SortiePDF::nomDocument(p.feuilles), QStringLiteral("Document"));
    QWidget fenetre;
    auto *vue = new QGraphicsView(&p.feuilles, &fenetre);
    Q_UNUSED(vue);
    fenetre.setWindowFilePath(QStringLiteral("/tmp/Compte rendu.docx"));
    EXPECT_EQ(SortiePDF::nomDocument(p.feuilles), QStringLiteral("Compte rendu"));
    fenetre.setWindowFilePath(QString());
    fenetre.setWindowTitle(QStringLiteral("Lettre.v2.docx[*]"));
    EXPECT_EQ(SortiePDF::nomDocument(p.feuilles), QStringLiteral("Lettre.v2"));
}

TEST(SortiePDF, FailedWriteIsReportedAndLeavesTheOldFile)
{
    Composition p;
    p.charger(documentDe(paragraphes(2)));
    QTemporaryDir dossier;
    // A path whose parent is a file cannot be written.
    const QString fichier = dossier.filePath(QStringLiteral("fichier"));
    QFile(fichier).open(QIODevice::WriteOnly);
    QString erreur;
    EXPECT_FALSE(SortiePDF::enregistrer(p.feuilles, fichier + QStringLiteral("/sortie.pdf"), &erreur));
    EXPECT_TRUE(erreur.startsWith(QStringLiteral("Le PDF n’a pas pu être enregistré"))) << erreur;
    // A good write replaces an old file whole.
    const QString cible = dossier.filePath(QStringLiteral("ancien.pdf"));
    {
        QFile f(cible);
        f.open(QIODevice::WriteOnly);
        f.write("ancien contenu");
    }
    EXPECT_TRUE(SortiePDF::enregistrer(p.feuilles, cible, &erreur));
    QFile f(cible);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2) << "no temporary file left behind";
}

TEST(SortiePDF, SavePanelProposesTheDocumentNameAndWritesTheChosenFile)
{
    Composition p;
    p.charger(documentDe(paragraphes(2)));
    QWidget fenetre;
    fenetre.resize(800, 600);
    new QGraphicsView(&p.feuilles, &fenetre);
    fenetre.setWindowFilePath(QStringLiteral("/tmp/Rapport.docx"));
    fenetre.show();
    SortiePDF::exporterPDF(p.feuilles);
    QFileDialog *panneau = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panneau = fenetre.findChild<QFileDialog *>()) != nullptr; }, 10000));
    EXPECT_EQ(panneau->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panneau->selectedFiles().value(0).section(QLatin1Char('/'), -1), QStringLiteral("Rapport.pdf"));
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("Rapport.pdf"));
    panneau->selectFile(chemin);
    QMetaObject::invokeMethod(panneau, "accept");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(chemin).size() > 0; }, 10000));
}

// The panel opens where the document is, whatever folder the app was started from; a document
// never saved is offered the user's documents.
TEST(SortiePDF, SavePanelOpensInTheDocumentsFolder)
{
    QTemporaryDir ici, rangement;
    const QString courant = QDir::currentPath();
    QDir::setCurrent(ici.path());
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir())
        documents = QDir::homePath();
    struct Cas {
        QString fichier;  // the window's document (empty: never saved)
        QString dossier;  // where the panel opens
        QString nom;
    };
    const Cas cas[] = {
        {rangement.filePath(QStringLiteral("Rapport annuel.docx")), rangement.path(), QStringLiteral("Rapport annuel.pdf")},
        {QString(), documents, QStringLiteral("Sans titre.pdf")},
    };
    for (const Cas &c : cas) {
        Composition p;
        p.charger(documentDe(paragraphes(2)));
        QWidget fenetre;
        fenetre.resize(800, 600);
        new QGraphicsView(&p.feuilles, &fenetre);
        fenetre.setWindowFilePath(c.fichier);
        fenetre.setWindowTitle(QStringLiteral("Sans titre"));
        fenetre.show();
        SortiePDF::exporterPDF(p.feuilles);
        QFileDialog *panneau = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (panneau = fenetre.findChild<QFileDialog *>()) != nullptr; }, 10000));
        EXPECT_EQ(QFileInfo(panneau->directory().absolutePath()).canonicalFilePath(), QFileInfo(c.dossier).canonicalFilePath());
        EXPECT_EQ(QFileInfo(QFileInfo(panneau->selectedFiles().value(0)).absolutePath()).canonicalFilePath(),
                  QFileInfo(c.dossier).canonicalFilePath());
        EXPECT_EQ(QFileInfo(panneau->selectedFiles().value(0)).fileName(), c.nom);
        panneau->reject();
    }
    QDir::setCurrent(courant);
}

TEST(SortiePDF, ThePrintedSheetsFollowTheRangeTheOrderAndTheCopies)
{
    using P = QList<std::pair<int, int>>;
    struct Cas {
        const char *nom;
        P plages;
        bool inverse;
        int copies;
        bool assemblees;
        bool parImprimante;
        QList<int> attendu;
    };
    for (const Cas &c : {
             Cas{"all", {}, false, 1, false, false, {0, 1, 2, 3}},
             Cas{"pages 2 à 3", {{2, 3}}, false, 1, false, false, {1, 2}},
             Cas{"two ranges", {{1, 1}, {3, 4}}, false, 1, false, false, {0, 2, 3}},
             Cas{"beyond the end", {{3, 9}}, false, 1, false, false, {2, 3}},
             Cas{"wholly beyond the end", {{7, 9}}, false, 1, false, false, {}},
             Cas{"last first", {{2, 3}}, true, 1, false, false, {2, 1}},
             Cas{"two copies collated", {{2, 3}}, false, 2, true, false, {1, 2, 1, 2}},
             Cas{"two copies uncollated", {{2, 3}}, false, 2, false, false, {1, 1, 2, 2}},
             Cas{"copies made by the printer", {{2, 3}}, false, 3, true, true, {1, 2}},
         }) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(SortiePDF::feuillesImprimees(4, c.plages, c.inverse, c.copies, c.assemblees, c.parImprimante), c.attendu);
    }
}

TEST(SortiePDF, ThePrintPanelsPagesTwoToThreePrintTwoSheets)
{
    // Four sheets, each saying which it is; the print panel sends them to a PDF file.
    QString texte;
    for (int i = 1; i <= 4; ++i)
        texte += (i > 1 ? QString(QChar(0x0C)) : QString()) + QStringLiteral("Feuille%1\n").arg(i);
    Composition p;
    p.charger(documentDe(texte));
    ASSERT_EQ(p.feuilles.pages().size(), 4);
    QTemporaryDir dossier;
    struct Cas {
        const char *nom;
        int de, a, copies;
        bool assemblees;
        QStringList ordre;
    };
    for (const Cas &c : {Cas{"pages 2 à 3", 2, 3, 1, true, {"Feuille2", "Feuille3"}},
                         Cas{"two copies, not collated", 2, 3, 2, false, {"Feuille2", "Feuille2", "Feuille3", "Feuille3"}}}) {
        SCOPED_TRACE(c.nom);
        SortiePDF::imprimer(p.feuilles);
        QPrintDialog *panneau = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
                    panneau = d;
            return panneau != nullptr;
        }, 20000));
        // Print to a file, as the panel offers without a printer.
        const QString chemin = dossier.filePath(QString::fromLatin1(c.nom).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".pdf"));
        auto *imprimantes = panneau->findChild<QComboBox *>(QStringLiteral("printers"));
        ASSERT_TRUE(imprimantes);
        for (int i = 0; i < imprimantes->count(); ++i)
            if (imprimantes->itemText(i).contains(QStringLiteral("PDF")))
                imprimantes->setCurrentIndex(i);
        auto *fichier = panneau->findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_TRUE(fichier);
        fichier->setText(chemin);
        auto *plage = panneau->findChild<QRadioButton *>(QStringLiteral("printRange"));
        auto *de = panneau->findChild<QSpinBox *>(QStringLiteral("from"));
        auto *a = panneau->findChild<QSpinBox *>(QStringLiteral("to"));
        auto *copies = panneau->findChild<QSpinBox *>(QStringLiteral("copies"));
        auto *assembler = panneau->findChild<QCheckBox *>(QStringLiteral("collate"));
        ASSERT_TRUE(plage && de && a && copies && assembler);
        EXPECT_EQ(de->maximum(), 4) << "the range fields count the document's sheets";
        plage->setChecked(true);
        de->setValue(c.de);
        a->setValue(c.a);
        copies->setValue(c.copies);
        assembler->setChecked(c.assemblees);
        panneau->accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(chemin).size() > 0; }, 20000));
        FichierPDF f(testsupport::readFile(chemin));
        EXPECT_EQ(f.pages(), c.ordre.size());
        QStringList lues;
        for (const QString &ligne : f.texte().split(QLatin1Char('\n')))
            if (ligne.trimmed().startsWith(QStringLiteral("Feuille")))
                lues.append(ligne.trimmed());
        EXPECT_EQ(lues, c.ordre);
    }
}

TEST(SortiePDF, OnAFullDiskTheWriteFailsAndThePreviousPdfStays)
{
    DisquePlein disque(4 * 1024 * 1024);
    if (!disque.pret())
        GTEST_SKIP() << disque.raison().toStdString();
    const QString cible = disque.chemin(QStringLiteral("document.pdf"));
    // No byte left, or the disk filling up in the middle of a longer PDF: the message gives the
    // system's reason either way.
    const QString plein = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const auto &[n, reste] : {std::pair{1, 0}, std::pair{40, 0}, std::pair{400, 24 * 1024}}) {
        SCOPED_TRACE(n);
        Composition p;
        p.charger(documentDe(paragraphes(n)));
        QString erreur;
        ASSERT_TRUE(SortiePDF::enregistrer(p.feuilles, cible, &erreur)) << erreur.toStdString();
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray avant = f.readAll();
        f.close();
        ASSERT_GT(avant.size(), reste);
        disque.remplir(reste);
        EXPECT_FALSE(SortiePDF::enregistrer(p.feuilles, cible, &erreur));
        EXPECT_TRUE(erreur.startsWith(QStringLiteral("Le PDF n’a pas pu être enregistré"))) << erreur.toStdString();
        EXPECT_TRUE(erreur.contains(plein)) << erreur.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), avant);
        f.close();
        disque.liberer();
    }
}

namespace {

// A PDF as QPdfWriter writes it: one page per piece of HTML, drawn through a QTextDocument (an
// <a href> gives a link annotation), with this title.
QByteArray pdfQt(const QStringList &pages, const QString &titre = QString())
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter ecrivain(&tampon);
        ecrivain.setResolution(72);
        ecrivain.setTitle(titre);
        QPainter p(&ecrivain);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0)
                ecrivain.newPage();
            QTextDocument document;
            document.setHtml(pages[i]);
            document.drawContents(&p);
        }
    }
    return tampon.data();
}

// A one-page PDF laid out as QPdfWriter lays one out (objects, a cross-reference table, a
// trailer with the catalog and the information), its page's content stream uncompressed and
// holding words the joining must not take for PDF syntax: "endobj", "1 0 R", an escaped
// parenthesis. Its length is given in the stream's dictionary or as an object of its own.
QByteArray pdfMain(bool longueurDirecte)
{
    const QByteArray contenu = "BT /F1 12 Tf 20 100 Td (endobj 1 0 R \\) endstream) Tj ET\n";
    const QByteArray longueur = QByteArray::number(contenu.size());
    const QList<QByteArray> objets = {
        "<<\n/Title (Main \\(1 0 R\\) endobj)\n>>\n",
        "<<\n/Type /Catalog\n/Pages 3 0 R\n>>\n",
        "<<\n/Type /Pages\n/Kids [4 0 R]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 3 0 R\n/MediaBox [0 0 300 200]\n/Contents 5 0 R\n/Resources << /Font << /F1 7 0 R >> >>\n>>\n",
        "<<\n/Length " + (longueurDirecte ? longueur : QByteArray("6 0 R")) + "\n>>\nstream\n" + contenu + "endstream\n",
        longueur + "\n",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < objets.size(); ++i) {
        positions.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objets[i] + "endobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype p : positions)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(objets.size() + 1) + "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n"
           + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// What poppler reads in a PDF, and what it complains of.
struct Lecture {
    QStringList pages;  // the text of each page
    QString titre;
    QString liens;      // pdfinfo -url
    QString plaintes;   // anything written on stderr
};

Lecture lire(const QByteArray &pdf)
{
    FichierPDF f(pdf);
    Lecture l;
    const auto texte = testsupport::run(QStringLiteral("pdftotext"), {f.chemin, QStringLiteral("-")});
    l.pages = QString::fromUtf8(texte.out).split(QChar(0x0C));
    if (!l.pages.isEmpty() && l.pages.last().trimmed().isEmpty())
        l.pages.removeLast();
    for (QString &p : l.pages)
        p = p.simplified();
    const auto info = testsupport::run(QStringLiteral("pdfinfo"), {f.chemin});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Title:\\s+([^\\n]*)")).match(QString::fromUtf8(info.out));
    l.titre = m.captured(1).trimmed();
    const auto liens = testsupport::run(QStringLiteral("pdfinfo"), {QStringLiteral("-url"), f.chemin});
    l.liens = QString::fromUtf8(liens.out);
    l.plaintes = QString::fromUtf8(texte.err + info.err + liens.err);
    return l;
}

}  // namespace

TEST(JonctionPDF, ThePagesOfEveryPartInOrderWithTheirLinksAndTheFirstPartsTitle)
{
    if (!testsupport::haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    const QByteArray un = pdfQt({QStringLiteral("<p>Page un</p>"),
                                 QStringLiteral("<p>Page deux <a href=\"https://exemple.fr/a\">lien A</a></p>")},
                                QStringLiteral("Titre (1 0 R) \\ endobj"));
    const QByteArray seule = pdfQt({QStringLiteral("<p>Page trois</p>")}, QStringLiteral("Autre titre"));
    const QByteArray deux = pdfQt({QStringLiteral("<p>Page quatre <a href=\"https://exemple.fr/b\">lien B</a></p>"),
                                   QStringLiteral("<p>Page cinq</p>")});
    const QByteArray joint = JonctionPDF::joindre({un, seule, deux});
    ASSERT_TRUE(joint.startsWith("%PDF-1.4"));
    const Lecture l = lire(joint);
    EXPECT_EQ(l.plaintes, QString());
    EXPECT_EQ(l.pages, (QStringList{QStringLiteral("Page un"), QStringLiteral("Page deux lien A"),
                                    QStringLiteral("Page trois"), QStringLiteral("Page quatre lien B"),
                                    QStringLiteral("Page cinq")}));
    EXPECT_EQ(l.titre, QStringLiteral("Titre (1 0 R) \\ endobj"));
    // Each link on the page it was on.
    const QStringList liens = l.liens.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(liens.size(), 2) << l.liens.toStdString();
    EXPECT_EQ(liens[0].simplified(), QStringLiteral("2 Annotation https://exemple.fr/a"));
    EXPECT_EQ(liens[1].simplified(), QStringLiteral("4 Annotation https://exemple.fr/b"));
}

TEST(JonctionPDF, StringsAndStreamBytesAreCopiedAsTheyAre)
{
    if (!testsupport::haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    const Lecture seule = lire(pdfMain(true));
    ASSERT_EQ(seule.pages, QStringList{QStringLiteral("endobj 1 0 R ) endstream")});
    const Lecture l = lire(JonctionPDF::joindre({pdfMain(false), pdfQt({QStringLiteral("<p>Milieu</p>")}), pdfMain(true)}));
    EXPECT_EQ(l.plaintes, QString());
    EXPECT_EQ(l.pages, (QStringList{seule.pages[0], QStringLiteral("Milieu"), seule.pages[0]}));
    EXPECT_EQ(l.titre, QStringLiteral("Main (1 0 R) endobj"));
}

TEST(JonctionPDF, WhatIsNotSuchAFileIsNotJoined)
{
    const QByteArray bon = pdfQt({QStringLiteral("<p>Une page</p>")});
    // One part is written anew (its fonts tagged) and reads as it was.
    const QByteArray seule = JonctionPDF::joindre({bon});
    ASSERT_TRUE(seule.startsWith("%PDF-1.4"));
    if (testsupport::haveProgram(QStringLiteral("pdftotext")))
        EXPECT_EQ(lire(seule).pages, lire(bon).pages);
    EXPECT_TRUE(JonctionPDF::joindre({}).isEmpty());
    QByteArray courte = pdfMain(true);
    courte.replace("/Length 5", "/Length 9");  // the stream would end past its "endstream"
    for (const QByteArray &mauvaise :
         {QByteArray("pas un PDF"), bon.left(bon.size() / 2), courte, QByteArray(bon).replace("xref", "xraf")}) {
        EXPECT_TRUE(JonctionPDF::joindre({bon, mauvaise}).isEmpty()) << mauvaise.left(40).constData();
        QBuffer tampon;
        tampon.open(QIODevice::WriteOnly);
        EXPECT_FALSE(JonctionPDF::joindre({bon, mauvaise}, tampon)) << mauvaise.left(40).constData();
    }
}

namespace {

// Takes the bytes written to it until it has taken limite of them, then refuses every write.
class AppareilLimite : public QIODevice {
public:
    explicit AppareilLimite(qint64 limite) : m_limite(limite) { open(QIODevice::WriteOnly); }
    qint64 ecrits = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 n) override
    {
        if (ecrits + n > m_limite)
            return -1;
        ecrits += n;
        return n;
    }

private:
    qint64 m_limite;
};

} // namespace

// Joined to a device, the file is written there an object at a time, from where the device
// stands (the offsets of its table count from there), and is the file joindre gives; a device
// that refuses a write part way stops the joining, which says so.
TEST(JonctionPDF, JoinedToADeviceTheFileIsWrittenThereAsItIsMade)
{
    const QByteArray un = pdfQt({QStringLiteral("<p>Page un</p>")}, QStringLiteral("Titre"));
    const QByteArray deux = pdfQt({QStringLiteral("<p>Page deux</p>"), QStringLiteral("<p>Page trois</p>")});
    const QByteArray attendu = JonctionPDF::joindre({un, deux});
    ASSERT_TRUE(attendu.startsWith("%PDF-1.4"));
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    tampon.write("avant");
    ASSERT_TRUE(JonctionPDF::joindre({un, deux}, tampon));
    EXPECT_EQ(tampon.buffer().mid(5), attendu);
    if (testsupport::haveProgram(QStringLiteral("pdftotext")))
        EXPECT_EQ(lire(tampon.buffer().mid(5)).pages,
                  (QStringList{QStringLiteral("Page un"), QStringLiteral("Page deux"), QStringLiteral("Page trois")}));
    for (const qint64 limite : {qint64(0), qint64(10), attendu.size() / 2, attendu.size() - 1}) {
        AppareilLimite refus(limite);
        EXPECT_FALSE(JonctionPDF::joindre({un, deux}, refus)) << limite;
        EXPECT_LE(refus.ecrits, limite);
    }
    AppareilLimite assez(attendu.size());
    EXPECT_TRUE(JonctionPDF::joindre({un, deux}, assez));
    EXPECT_EQ(assez.ecrits, attendu.size());
}

// A document exported to a file is written into it as it is made, in parts, and reads as the
// same document exported to bytes; a device that refuses its writes part way fails the export.
TEST(SortiePDF, AnExportWrittenToADeviceAsItIsMadeReadsAsTheWholeFile)
{
    if (!testsupport::haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    const DocumentTexte d = documentMarque(120);
    Composition p;
    p.charger(d);
    ASSERT_GE(p.feuilles.pages().size(), 5);
    const QByteArray octets = Sortie::pdf(p.feuilles, nullptr, 3);
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    QSaveFile fichier(dossier.filePath(QStringLiteral("sortie.pdf")));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    ASSERT_TRUE(Sortie::pdf(p.feuilles, fichier, nullptr, 3));
    ASSERT_TRUE(fichier.commit());
    const Lecture a = lire(octets), b = lire(testsupport::readFile(dossier.filePath(QStringLiteral("sortie.pdf"))));
    EXPECT_EQ(b.plaintes, QString());
    EXPECT_EQ(b.pages.size(), p.feuilles.pages().size());
    EXPECT_EQ(b.pages, a.pages);
    for (const int parties : {1, 3}) {
        AppareilLimite refus(octets.size() / 2);
        EXPECT_FALSE(Sortie::pdf(p.feuilles, refus, nullptr, parties)) << parties;
    }
}

TEST(SortiePDF, PartsPaintedOneAfterAnotherReadAsTheWholeOnOneWriter)
{
    if (!testsupport::haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    // Marked runs, then long text with a text box and a shape on sheets of the later parts.
    DocumentTexte d = documentMarque(120);
    const int n = d.corps.length();
    d.objets = {ObjetFlottant(QUuid::createUuid(), n * 3 / 4, QRectF(60, 80, 200, 60), ObjetFlottant::Habillage::autour,
                              ObjetFlottant::ContenuTexte{AttributedString(QStringLiteral("Boîte flottante"), corpsTexte()),
                                                          QColor(Qt::white), QColor(Qt::black)}),
                ObjetFlottant(QUuid::createUuid(), n / 2, QRectF(60, 300, 120, 60), ObjetFlottant::Habillage::devant,
                              ObjetFlottant::ContenuForme{ObjetFlottant::Forme::rectangle, QColor(Qt::cyan),
                                                          QColor(Qt::darkBlue), 2})};
    Composition p;
    p.charger(d);
    const QByteArray un = Sortie::pdf(p.feuilles, nullptr, 1);
    const QByteArray trois = Sortie::pdf(p.feuilles, nullptr, 3);
    ASSERT_GE(p.feuilles.pages().size(), 5);
    const Lecture a = lire(un), b = lire(trois);
    EXPECT_EQ(b.plaintes, QString());
    EXPECT_EQ(b.pages.size(), p.feuilles.pages().size());
    EXPECT_EQ(b.pages, a.pages);
    EXPECT_TRUE(b.pages.join(QLatin1Char(' ')).contains(QStringLiteral("Boîte flottante")));
    // The same pictures of the pages.
    FichierPDF fa(un), fb(trois);
    for (int page = 1; page <= p.feuilles.pages().size(); ++page) {
        const QImage images[2] = {fa.page(page), fb.page(page)};
        ASSERT_FALSE(images[0].isNull());
        EXPECT_EQ(images[0], images[1]) << page;
    }
}

// Laid out keeping its glyphs (as the command-line export lays a document out), a document
// written in parts lets go of what each part's lines kept once the part is written: in the
// end only the last part's lines keep theirs. The file is the same as from a layout that
// keeps nothing, and the same again when the lines let go are drawn from their shaped text.
TEST(SortiePDF, APartWrittenLetsGoOfTheGlyphsItsLinesKept)
{
    if (!testsupport::haveProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm missing";
    const DocumentTexte d = documentMarque(150);
    Composition gardee;
    Sortie::garderGlyphes(gardee.paginateur);
    gardee.charger(d);
    const int feuilles = int(gardee.feuilles.pages().size());
    ASSERT_GE(feuilles, 6);
    LayoutManager &layout = gardee.paginateur.layoutManager();
    const LayoutManager::KeptGlyphs avant = layout.keptGlyphs();
    ASSERT_GT(avant.lines, 40 * feuilles);
    const QByteArray trois = Sortie::pdf(gardee.feuilles, nullptr, 3);
    EXPECT_TRUE(layout.keepsGlyphsForDrawing());
    const LayoutManager::KeptGlyphs apres = layout.keptGlyphs();
    EXPECT_GT(apres.lines, 0);
    EXPECT_LT(apres.lines, avant.lines / 2);
    const QByteArray encore = Sortie::pdf(gardee.feuilles, nullptr, 3);

    Composition simple;
    simple.charger(d);
    const QByteArray un = Sortie::pdf(simple.feuilles, nullptr, 1);
    EXPECT_FALSE(simple.paginateur.layoutManager().keepsGlyphsForDrawing());
    EXPECT_EQ(simple.paginateur.layoutManager().keptGlyphs().lines, 0);
    FichierPDF fa(un), fb(trois), fc(encore);
    ASSERT_EQ(fb.pages(), feuilles);
    ASSERT_EQ(fc.pages(), feuilles);
    for (int page = 1; page <= feuilles; ++page) {
        const QImage reference = fa.page(page);
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(fb.page(page), reference) << page;
        EXPECT_EQ(fc.page(page), reference) << page;
    }
}

namespace {

// The embedded fonts pdffonts lists: (name, subset) of each.
QList<std::pair<QString, bool>> polices(const FichierPDF &f)
{
    const auto r = testsupport::run(QStringLiteral("pdffonts"), {f.chemin});
    QList<std::pair<QString, bool>> liste;
    const QStringList lignes = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &ligne : lignes.mid(2)) {
        const QStringList champs = ligne.simplified().split(QLatin1Char(' '));
        // name type [encoding…] emb sub uni object ID: emb, sub and uni are the 6th to 4th last.
        if (champs.size() >= 7 && champs[champs.size() - 5] == QStringLiteral("yes"))
            liste.append({champs[0], champs[champs.size() - 4] == QStringLiteral("yes")});
    }
    return liste;
}

// What qpdf --check says of a PDF that is not plainly clean (empty: clean).
QString plaintesQpdf(const FichierPDF &f)
{
    const auto r = testsupport::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), f.chemin});
    return r.exitCode == 0 && !r.out.contains("WARNING") ? QString() : QString::fromUtf8(r.out + r.err);
}

// A JPEG file of a picture of two colours side by side, w × h pixels.
QByteArray jpeg(QColor gauche, QColor droite, int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(gauche);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image.setPixelColor(x, y, droite);
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "JPEG", 80);
    return tampon.data();
}

int occurrences(const QByteArray &dans, const QByteArray &quoi)
{
    int n = 0;
    for (qsizetype i = dans.indexOf(quoi); i >= 0; i = dans.indexOf(quoi, i + 1))
        ++n;
    return n;
}

// Every page of both files as pictures at 50 dpi; the largest difference of a colour channel
// between them.
int ecartDesPages(const FichierPDF &a, const FichierPDF &b, int pages)
{
    int ecart = 0;
    for (int page = 1; page <= pages; ++page) {
        const QImage images[2] = {a.page(page).convertToFormat(QImage::Format_RGB32),
                                  b.page(page).convertToFormat(QImage::Format_RGB32)};
        if (images[0].isNull() || images[0].size() != images[1].size())
            return 256;
        for (int y = 0; y < images[0].height(); ++y)
            for (int x = 0; x < images[0].width(); ++x) {
                const QRgb p = images[0].pixel(x, y), q = images[1].pixel(x, y);
                ecart = std::max({ecart, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
    }
    return ecart;
}

// A PDF of every sheet painted by one writer that draws every picture itself.
QByteArray pdfUnEcrivain(VueFeuilles &feuilles)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter ecrivain(&tampon);
        ecrivain.setResolution(72);
        Sortie::peindre(feuilles, ecrivain);
    }
    return tampon.data();
}

}  // namespace

TEST(SortiePDF, EachEmbeddedFontSubsetHasATagOfItsOwn)
{
    if (!testsupport::haveProgram(QStringLiteral("pdffonts")) || !testsupport::haveProgram(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdffonts or qpdf missing";
    // Bold, italic and plain text on every sheet: each part embeds subsets of the same fonts.
    MutableAttributedString t;
    for (int i = 0; i < 60; ++i) {
        t.append(QStringLiteral("Titre %1 ").arg(i),
                 Attributes{{Attr::Font, FontDescriptor(QStringLiteral("Liberation Serif"), 12, true)}});
        t.append(paragraphes(1, 120 + i), corpsTexte());
    }
    Composition p;
    p.charger(documentDe(t.copy()));
    ASSERT_GE(p.feuilles.pages().size(), 6);
    for (const int parties : {1, 3}) {
        SCOPED_TRACE(parties);
        const QByteArray pdf = Sortie::pdf(p.feuilles, nullptr, parties);
        const FichierPDF f(pdf);
        EXPECT_EQ(plaintesQpdf(f), QString());
        const auto liste = polices(f);
        ASSERT_GE(liste.size(), 2 * parties);
        QSet<QString> noms;
        for (const auto &[nom, sousEnsemble] : liste) {
            EXPECT_TRUE(sousEnsemble) << nom;
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+$")).match(nom).hasMatch()) << nom;
            EXPECT_FALSE(noms.contains(nom)) << nom;
            noms.insert(nom);
        }
        EXPECT_EQ(lire(pdf).plaintes, QString());
    }
}

TEST(SortiePDF, JpegPicturesShownWholeGoIntoThePdfAsTheyAreStored)
{
    if (!testsupport::haveProgram(QStringLiteral("pdftoppm")) || !testsupport::haveProgram(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdftoppm or qpdf missing";
    const QByteArray enLigne = jpeg(QColor(200, 30, 40), QColor(20, 60, 210));
    const QByteArray flottante = jpeg(QColor(30, 160, 60), QColor(240, 200, 20), 80, 40);
    const QByteArray recadree = jpeg(QColor(120, 20, 160), QColor(250, 120, 0), 60, 60);
    QImage gris(40, 40, QImage::Format_Grayscale8);
    gris.fill(90);
    QByteArray jpegGris;
    {
        QBuffer tampon(&jpegGris);
        tampon.open(QIODevice::WriteOnly);
        gris.save(&tampon, "JPEG", 80);
    }
    // The inline picture twice on the first sheet and again on a later one, a grey one, a
    // floating picture shown whole and one cropped.
    MutableAttributedString t;
    const auto image = [&](const QByteArray &octets, QSizeF taille) {
        t.append(QString(AttachmentCharacter),
                 Attributes{{Attr::Attachment, TextAttachment::create(octets, QStringLiteral("public.jpeg"), taille)}});
    };
    t.append(QStringLiteral("Avant "), corpsTexte());
    image(enLigne, QSizeF(96, 72));
    image(enLigne, QSizeF(48, 36));
    image(jpegGris, QSizeF(40, 40));
    t.append(QStringLiteral("\n") + paragraphes(30), corpsTexte());
    image(enLigne, QSizeF(64, 48));
    t.append(QStringLiteral("\n"), corpsTexte());
    DocumentTexte d = documentDe(t.copy());
    d.objets = {ObjetFlottant(QUuid::createUuid(), 0, QRectF(300, 120, 160, 80), ObjetFlottant::Habillage::devant,
                              ObjetFlottant::ContenuImage{flottante, {}}),
                ObjetFlottant(QUuid::createUuid(), 0, QRectF(300, 260, 90, 90), ObjetFlottant::Habillage::devant,
                              ObjetFlottant::ContenuImage{recadree, EdgeInsets(0.1, 0.2, 0.1, 0.2)})};
    Composition p;
    p.charger(d);
    ASSERT_GE(p.feuilles.pages().size(), 2);
    const FichierPDF dessinees(pdfUnEcrivain(p.feuilles));
    for (const int parties : {1, 2}) {
        SCOPED_TRACE(parties);
        const QByteArray pdf = Sortie::pdf(p.feuilles, nullptr, parties);
        // Each file once in each part that shows it; the cropped one drawn by the writer.
        EXPECT_EQ(occurrences(pdf, enLigne), parties);
        EXPECT_EQ(occurrences(pdf, flottante), 1);
        EXPECT_EQ(occurrences(pdf, jpegGris), 1);
        EXPECT_EQ(occurrences(pdf, recadree), 0);
        const FichierPDF f(pdf);
        EXPECT_EQ(plaintesQpdf(f), QString());
        EXPECT_EQ(lire(pdf).plaintes, QString());
        // The pages look as the pictures drawn by the writer (which encodes them again: a
        // few levels apart at most), nothing misplaced or missing.
        EXPECT_LE(ecartDesPages(dessinees, f, int(p.feuilles.pages().size())), 40);
    }
}

TEST(SortiePDF, ALongExportLetsGoOfThePicturesItDecodedPartAfterPart)
{
    // A different picture on each of many sheets; the first one is decoded before, as a sheet
    // in view would have it.
    const auto png = [](int i) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(20 + 4 * i, 200 - 3 * i, 90));
        QBuffer tampon;
        tampon.open(QIODevice::WriteOnly);
        image.save(&tampon, "PNG");
        return tampon.data();
    };
    MutableAttributedString t;
    QList<TextAttachmentPtr> images;
    for (int i = 0; i < 24; ++i) {
        images.append(TextAttachment::create(png(i), QStringLiteral("public.png"), QSizeF(40, 30)));
        t.append(QString(AttachmentCharacter), Attributes{{Attr::Attachment, images.last()}});
        t.append(QStringLiteral("\n") + paragraphes(6), corpsTexte());
    }
    Composition p;
    p.charger(documentDe(t.copy()));
    ASSERT_GE(p.feuilles.pages().size(), 6);
    const QImage vue = images.first()->image();
    ASSERT_FALSE(vue.isNull());
    for (const int parties : {1, 3}) {
        SCOPED_TRACE(parties);
        ASSERT_FALSE(Sortie::pdf(p.feuilles, nullptr, parties).isEmpty());
        // Every picture but the one in view is decoded again when asked for (and let go again
        // here, for the next round).
        const TextAttachment::ForgetScope oubli;
        const quint64 avant = ImageDecoding::decodeCount();
        for (const TextAttachmentPtr &image : images)
            EXPECT_FALSE(image->image().isNull());
        EXPECT_EQ(ImageDecoding::decodeCount() - avant, quint64(images.size() - 1));
    }
    EXPECT_EQ(images.first()->image().constBits(), vue.constBits());
}
