// bench-tableaux: long tables, from the file to the PDF and in the app's layout.
//
// - A .docx holding one table of three columns with a header row (w:tblHeader) and N rows of
//   one line each, N = 5,000 and 20,000: `pdf-export` of each in turn (one unmeasured run each,
//   then Runs each, medians). ratio_table_rows_20k_5k_per_row divides the time per row at
//   20,000 rows by the time per row at 5,000 (goal <= 1.5: a long table lays out in time linear
//   in its rows). Memory: the peak resident size of pdf-export on 20,000 rows, per row
//   (mb_per_row_ours), and its growth from 5,000 to 20,000 rows per row added
//   (mb_per_row_growth_ours).
// - The 20,000-row table converted by LibreOffice (`soffice --headless --convert-to pdf`, a
//   private profile made warm by one untimed conversion of the 5,000-row one), once:
//   soffice_table_rows_20k_ms, its peak (mb_per_row_libreoffice) and its page count; with
//   ratio_table_rows_20k_libreoffice = ours / LibreOffice's.
// - 100,000 rows loaded in a Composition (offscreen) as a window loads it, a step of sheets per
//   turn of the event loop: the first step (table_100k_first_step_ms, the first sheet shown),
//   keystrokes in the first cell while the rest is still being laid out and once it all is
//   (each with its reflow; medians: table_100k_keystroke_loading_ms, table_100k_keystroke_ms),
//   and the layout of all the sheets left after the keystrokes (table_100k_rest_of_the_sheets_ms).
// Prints "name: value" lines.
#include "Word/lecteur/LecteurDocx.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/layout/Composition.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"
#include "bench/common/ProfilLibreOffice.h"
#include "bench/common/Programme.h"
#include "platform/layout/Fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

using Programme::Cote;
using Programme::Execution;
using Programme::executer;
using Programme::pagesPdf;

namespace {

constexpr int Runs = 3;
constexpr int Keystrokes = 20;

QByteArray cellule(const QByteArray &texte, bool gras = false)
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r>" + QByteArray(gras ? "<w:rPr><w:b/></w:rPr>" : "")
           + "<w:t>" + texte + "</w:t></w:r></w:p></w:tc>";
}

// A .docx of a title, one table of `lignes` rows under a header row, and a closing line.
bool ecrireTableau(const QString &fichier, int lignes)
{
    QByteArray corps = "<w:p><w:r><w:t>Relevé des articles</w:t></w:r></w:p>"
                       "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
                       "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                       "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                       "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                       "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                       "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                       "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                       "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr>"
                       "<w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
                       "<w:tr><w:trPr><w:tblHeader/></w:trPr>"
                       + cellule("Numéro", true) + cellule("Article", true) + cellule("Montant", true) + "</w:tr>";
    corps.reserve(corps.size() + qsizetype(lignes) * 330);
    for (int i = 1; i <= lignes; ++i) {
        const QByteArray n = QByteArray::number(i);
        corps += "<w:tr>" + cellule(n) + cellule("Article " + n) + cellule(QByteArray::number(i % 977) + ",50 €") + "</w:tr>";
    }
    corps += "</w:tbl><w:p><w:r><w:t>Fin du relevé.</w:t></w:r></w:p>";
    return DocumentGenere::ecrireCorps(fichier, corps);
}

void finirEvenements()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The 100,000-row table in the app's layout, loaded step by step as a window loads it.
bool dansLaMiseEnPage(const QString &docx)
{
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());
    const DocumentTexte document = LecteurDocx::lireFichier(docx);
    Composition p;
    QElapsedTimer t;
    t.start();
    p.manuscrit.charger(document);
    QCoreApplication::processEvents();
    std::printf("table_100k_first_step_ms: %.1f\n", t.nsecsElapsed() / 1e6);
    std::printf("table_100k_first_step_sheets: %lld\n", static_cast<long long>(p.feuilles.pages().size()));
    // The first cell's text ("Numéro"), after its first letter.
    const auto frappes = [&](bool pendantChargement) {
        std::vector<double> ms;
        for (int k = 0; k < Keystrokes; ++k) {
            QElapsedTimer f;
            f.start();
            p.manuscrit.texte().replaceCharacters(Range(21, 0), QStringLiteral("e"));
            p.paginateur.reflow();
            ms.push_back(f.nsecsElapsed() / 1e6);
            p.manuscrit.texte().replaceCharacters(Range(21, 1), QString());
            if (pendantChargement)
                p.paginateur.reflow();  // (untimed: the step the event loop would run)
        }
        return Mesure::mediane(ms);
    };
    std::printf("table_100k_keystroke_loading_ms: %.2f\n", frappes(true));
    QElapsedTimer tout;
    tout.start();
    p.paginateur.terminer();
    finirEvenements();
    std::printf("table_100k_rest_of_the_sheets_ms: %.1f\n", tout.nsecsElapsed() / 1e6);
    std::printf("table_100k_sheets: %lld\n", static_cast<long long>(p.feuilles.pages().size()));
    std::printf("table_100k_keystroke_ms: %.2f\n", frappes(false));
    std::printf("table_100k_rss_mb: %.1f\n", Mesure::residentMb());
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    const QString d = dossier.path();
    const QString petit = d + QStringLiteral("/t5k.docx"), grand = d + QStringLiteral("/t20k.docx"),
                  enorme = d + QStringLiteral("/t100k.docx");
    if (!ecrireTableau(petit, 5000) || !ecrireTableau(grand, 20000) || !ecrireTableau(enorme, 100000))
        return 1;
    std::printf("file_bytes_20k: %lld\n", static_cast<long long>(QFile(grand).size()));
    std::printf("file_bytes_100k: %lld\n", static_cast<long long>(QFile(enorme).size()));
    malloc_trim(0);
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }

    const QString exportPdf = QCoreApplication::applicationDirPath() + QStringLiteral("/pdf-export");
    Cote nousPetit{exportPdf, {petit, d + QStringLiteral("/nous5k.pdf")}, {}, 0};
    Cote nousGrand{exportPdf, {grand, d + QStringLiteral("/nous20k.pdf")}, {}, 0};
    if (!nousPetit.lancer() || !nousGrand.lancer()) {
        std::fprintf(stderr, "bench-tableaux: pdf-export missing or failing\n");
        return 1;
    }
    nousPetit.ms.clear();
    nousGrand.ms.clear();
    for (int i = 0; i < Runs; ++i)
        if (!nousPetit.lancer() || !nousGrand.lancer()) {
            std::fprintf(stderr, "bench-tableaux: pdf-export failed\n");
            return 1;
        }
    const double petitMs = Mesure::mediane(nousPetit.ms), grandMs = Mesure::mediane(nousGrand.ms);
    std::printf("pages_5k_ours: %d\n", pagesPdf(d + QStringLiteral("/nous5k.pdf")));
    std::printf("pages_20k_ours: %d\n", pagesPdf(d + QStringLiteral("/nous20k.pdf")));
    std::printf("table_rows_5k_pdf_ms: %.1f\n", petitMs);
    std::printf("table_rows_20k_pdf_ms: %.1f\n", grandMs);
    std::printf("ratio_table_rows_20k_5k_per_row: %.3f\n", (grandMs / 20000) / (petitMs / 5000));
    std::printf("peak_rss_mb_5k_ours: %.1f\n", nousPetit.picMb);
    std::printf("peak_rss_mb_20k_ours: %.1f\n", nousGrand.picMb);
    std::printf("mb_per_row_ours: %.4f\n", nousGrand.picMb / 20000);
    std::printf("mb_per_row_growth_ours: %.4f\n", (nousGrand.picMb - nousPetit.picMb) / 15000);

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("soffice_table_rows_20k_ms: unavailable\n");
    } else {
        const QString profil = ProfilLibreOffice::sansFenetre(d + QStringLiteral("/profil"), soffice);
        const QString sortie = d + QStringLiteral("/libreoffice");
        const QStringList args = {profil, QStringLiteral("--headless"),
                                  QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), sortie};
        const Execution chauffe = profil.isEmpty() ? Execution{} : executer(soffice, args + QStringList{petit});
        const Execution eux = chauffe.ok ? executer(soffice, args + QStringList{grand}) : Execution{};
        if (eux.ok) {
            std::printf("pages_20k_libreoffice: %d\n", pagesPdf(sortie + QStringLiteral("/t20k.pdf")));
            std::printf("soffice_table_rows_20k_ms: %.1f\n", eux.ms);
            std::printf("peak_rss_mb_20k_libreoffice: %.1f\n", eux.maxRssMb);
            std::printf("mb_per_row_libreoffice: %.4f\n", eux.maxRssMb / 20000);
            std::printf("ratio_table_rows_20k_libreoffice: %.3f\n", grandMs / eux.ms);
        } else {
            std::printf("soffice_table_rows_20k_ms: failed\n");
        }
    }
    return dansLaMiseEnPage(enorme) ? 0 : 1;
}
