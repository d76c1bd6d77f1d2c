// bench-pdf: `pdf-export` of the generated 300-page .docx beside `soffice --headless
// --convert-to pdf` of the same file, each side also converting a one-line document in the
// same run (a conversion that is nearly all start-up), and ours again with every sheet on one
// PDF writer (`pdf-export --un-ecrivain`: what the parts put together save).
//
// The generated document names its fonts through a theme part (Calibri, Cambria), which both
// sides replace by the same metric-compatible faces: both lay it out alike (their page counts
// are printed, and their difference in percent). LibreOffice runs on a private profile in a
// temporary folder, made by one untimed conversion first, so that both sides are timed warm.
// The five conversions (ours long, ours long on one writer, LibreOffice long, LibreOffice one
// line, ours one line) alternate, run after run; times are medians.
//
// - ratio_pdf_libreoffice: our export / LibreOffice's conversion.
// - ratio_pdf_libreoffice_without_startup: our export (start-up included) / LibreOffice's
//   conversion less its one-line conversion (its own start-up and shut-down). Goal: <= 0.1.
//   ratio_pdf_libreoffice_without_startup_one_writer: the same with our export on one writer.
// - A document of 100 chapters (about 1,200 pages), converted once by each side afterwards:
//   ratio_export_ms_per_page_big_long compares our time per page there with ours on the long
//   one (an export stays linear in the page count: near 1).
// - Memory: each process's peak resident size (the child's own maximum, from wait4; the
//   largest over the runs). mb_per_page_ours and mb_per_page_libreoffice divide the peak on the
//   big document by the side's page count there (goal: ours <= LibreOffice's); the _growth_
//   figures divide the growth of the peak from the long document to the big one by the pages
//   added (what each page costs, whatever the process holds from its start); the growth is
//   the figure to compare (goal: ours <= LibreOffice's), both sides holding a fixed amount
//   from their start that the per-page peak would hide.
// - The read alone (`bench-read --first-read`: the package read into the document, nothing laid
//   out) on both documents, its peak the largest over three runs: peak_rss_mb_read,
//   peak_rss_mb_big_read, and mb_per_page_growth_read over the same pages as ours (goal: <=
//   LibreOffice's whole conversion, ratio_mb_per_page_growth_read_libreoffice).
// - Shapes: documents of plain text, of headings and tables, of pictures and of footnotes
//   (DocumentGenere::Forme), of 36 and 108 chapters (about 400 and 1,200 pages), exported once
//   each by both sides: mb_per_page_growth_<shape>_ours and _libreoffice, the peak's growth over
//   the pages added, and ratio_mb_per_page_growth_libreoffice_<shape> (goal: <= 1).
//   `--sans-formes` leaves them out, `--formes-seules` runs them alone.
// Prints "name: value" lines.
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"
#include "bench/common/ProfilLibreOffice.h"
#include "bench/common/Programme.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

using Programme::Cote;
using Programme::Execution;
using Programme::executer;
using Programme::pagesPdf;

namespace {

constexpr int Runs = 5;

// A .docx of one short line in the default style.
bool ecrireUneLigne(const QString &fichier)
{
    return DocumentGenere::ecrireCorps(fichier, "<w:p><w:r><w:t>Une ligne.</w:t></w:r></w:p>");
}

// A child started by posix_spawn shares this process's memory until it runs its program, and its
// peak resident size starts from this process's peak: the memory a document's generation used goes
// back to the system and this process's peak is brought down to what it holds.
void remettrePic()
{
    malloc_trim(0);
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The peak of each side's export on a document of each shape, at about 400 and 1,200 pages; what
// a page adds to each peak (the growth over the pages added), and ours against LibreOffice's.
void formes(const QString &d, const QString &exportPdf, const QString &soffice, const QStringList &argsLo,
            const QString &sortieLo)
{
    struct Forme {
        const char *nom;
        DocumentGenere::Forme forme;
    };
    const Forme formes[] = {{"text", DocumentGenere::Forme::Texte},
                            {"headings_tables", DocumentGenere::Forme::TitresTableaux},
                            {"pictures", DocumentGenere::Forme::Images},
                            {"notes", DocumentGenere::Forme::Notes}};
    for (const Forme &f : formes) {
        struct Cote {
            double pic[2] = {0, 0};
            int pages[2] = {0, 0};
        } nous, eux;
        bool ok = true;
        for (int taille = 0; taille < 2 && ok; ++taille) {
            const QString nom = QStringLiteral("%1-%2").arg(QString::fromLatin1(f.nom), taille ? QStringLiteral("grand")
                                                                                             : QStringLiteral("long"));
            const QString docx = d + QLatin1Char('/') + nom + QStringLiteral(".docx");
            if (!DocumentGenere::ecrireFichier(docx, taille ? 108 : 36, 6, 12, f.forme))
                return;
            remettrePic();
            const QString pdf = d + QLatin1Char('/') + nom + QStringLiteral(".pdf");
            const Execution e = executer(exportPdf, {docx, pdf});
            ok = e.ok;
            nous.pic[taille] = e.maxRssMb;
            nous.pages[taille] = pagesPdf(pdf);
            if (!soffice.isEmpty()) {
                const Execution l = executer(soffice, argsLo + QStringList{docx});
                eux.pic[taille] = l.ok ? l.maxRssMb : 0;
                eux.pages[taille] = l.ok ? pagesPdf(sortieLo + QLatin1Char('/') + nom + QStringLiteral(".pdf")) : 0;
            }
        }
        if (!ok || nous.pages[1] <= nous.pages[0]) {
            std::printf("mb_per_page_growth_%s_ours: failed\n", f.nom);
            continue;
        }
        const double croissanceNous = (nous.pic[1] - nous.pic[0]) / (nous.pages[1] - nous.pages[0]);
        std::printf("pages_%s_ours: %d\npages_%s_big_ours: %d\n", f.nom, nous.pages[0], f.nom, nous.pages[1]);
        std::printf("peak_rss_mb_%s_ours: %.1f\npeak_rss_mb_%s_big_ours: %.1f\n", f.nom, nous.pic[0], f.nom, nous.pic[1]);
        std::printf("mb_per_page_growth_%s_ours: %.4f\n", f.nom, croissanceNous);
        if (soffice.isEmpty() || eux.pages[1] <= eux.pages[0] || eux.pic[0] <= 0 || eux.pic[1] <= 0)
            continue;
        const double croissanceEux = (eux.pic[1] - eux.pic[0]) / (eux.pages[1] - eux.pages[0]);
        std::printf("pages_%s_libreoffice: %d\npages_%s_big_libreoffice: %d\n", f.nom, eux.pages[0], f.nom, eux.pages[1]);
        std::printf("peak_rss_mb_%s_libreoffice: %.1f\npeak_rss_mb_%s_big_libreoffice: %.1f\n", f.nom, eux.pic[0], f.nom,
                    eux.pic[1]);
        std::printf("mb_per_page_growth_%s_libreoffice: %.4f\n", f.nom, croissanceEux);
        if (croissanceEux > 0)
            std::printf("ratio_mb_per_page_growth_libreoffice_%s: %.3f\n", f.nom, croissanceNous / croissanceEux);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    const QString d = dossier.path();
    const QString exportPdf = QCoreApplication::applicationDirPath() + QStringLiteral("/pdf-export");
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString profil = soffice.isEmpty() ? QString() : ProfilLibreOffice::sansFenetre(d + QStringLiteral("/profil"), soffice);
    const QString sortieLo = d + QStringLiteral("/libreoffice");
    const QStringList argsLo = {profil, QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                QStringLiteral("--outdir"), sortieLo};
    if (app.arguments().contains(QStringLiteral("--formes-seules"))) {
        // LibreOffice's profile made by one untimed conversion first, as below.
        const QString ligne = d + QStringLiteral("/ligne.docx");
        const bool libreOffice = !profil.isEmpty() && ecrireUneLigne(ligne) && executer(soffice, argsLo + QStringList{ligne}).ok;
        formes(d, exportPdf, libreOffice ? soffice : QString(), argsLo, sortieLo);
        return 0;
    }
    const QString docx = d + QStringLiteral("/long.docx");
    const QString grand = d + QStringLiteral("/grand.docx");
    const QString ligne = d + QStringLiteral("/ligne.docx");
    if (!DocumentGenere::ecrireFichier(docx) || !DocumentGenere::ecrireFichier(grand, 100) || !ecrireUneLigne(ligne))
        return 1;
    remettrePic();
    std::printf("bench_rss_mb: %.1f\n", Mesure::residentMb());
    std::printf("file_bytes: %lld\n", static_cast<long long>(QFile(docx).size()));

    const QString notrePdf = d + QStringLiteral("/nous.pdf");
    Cote nous{exportPdf, {docx, notrePdf}, {}, 0};
    Cote nousUnEcrivain{exportPdf, {QStringLiteral("--un-ecrivain"), docx, d + QStringLiteral("/nous-un.pdf")}, {}, 0};
    Cote nousLigne{exportPdf, {ligne, d + QStringLiteral("/nous-ligne.pdf")}, {}, 0};
    const Execution premier = executer(exportPdf, {docx, notrePdf});
    if (!premier.ok || !nousLigne.lancer() || !nousUnEcrivain.lancer()) {
        std::fprintf(stderr, "bench-pdf: pdf-export missing or failing\n");
        return 1;
    }
    nousLigne.ms.clear();
    nousUnEcrivain.ms.clear();
    std::printf("pdf_export_cold_ms: %.1f\n", premier.ms);
    const int pagesNous = pagesPdf(notrePdf);
    std::printf("pages_ours: %d\n", pagesNous);

    Cote eux{soffice, argsLo + QStringList{docx}, {}, 0};
    Cote euxLigne{soffice, argsLo + QStringList{ligne}, {}, 0};
    // The first conversions make the profile and warm both sides; they are not timed.
    const bool libreOffice = !profil.isEmpty() && eux.lancer() && euxLigne.lancer();
    eux.ms.clear();
    euxLigne.ms.clear();
    int pagesEux = 0;
    if (libreOffice) {
        pagesEux = pagesPdf(sortieLo + QStringLiteral("/long.pdf"));
        std::printf("pages_libreoffice: %d\n", pagesEux);
        if (pagesEux > 0)
            std::printf("pages_difference_percent: %.1f\n", 100.0 * (pagesNous - pagesEux) / pagesEux);
    } else {
        std::printf("soffice_ms: unavailable\n");
    }

    for (int i = 0; i < Runs; ++i) {
        if (!nous.lancer() || !nousUnEcrivain.lancer() || !nousLigne.lancer()) {
            std::fprintf(stderr, "bench-pdf: pdf-export failed\n");
            return 1;
        }
        if (libreOffice && (!eux.lancer() || !euxLigne.lancer())) {
            std::fprintf(stderr, "bench-pdf: soffice failed\n");
            return 1;
        }
    }
    const double n = nous.mediane();
    std::printf("pdf_export_ms: %.1f\n", n);
    const double un = nousUnEcrivain.mediane();
    std::printf("pdf_export_one_writer_ms: %.1f\n", un);
    std::printf("pdf_export_one_line_ms: %.1f\n", nousLigne.mediane());
    const double picNous = std::max(nous.picMb, premier.maxRssMb);
    std::printf("peak_rss_mb_ours: %.1f\n", picNous);
    std::printf("peak_rss_mb_ours_one_line: %.1f\n", nousLigne.picMb);
    double l = 0, demarrage = 0;
    if (libreOffice) {
        l = eux.mediane();
        demarrage = euxLigne.mediane();
        std::printf("soffice_pdf_ms: %.1f\n", l);
        std::printf("soffice_one_line_ms: %.1f\n", demarrage);
        std::printf("soffice_pdf_without_startup_ms: %.1f\n", l - demarrage);
        std::printf("peak_rss_mb_libreoffice: %.1f\n", eux.picMb);
        std::printf("peak_rss_mb_libreoffice_one_line: %.1f\n", euxLigne.picMb);
        if (l > 0)
            std::printf("ratio_pdf_libreoffice: %.3f\n", n / l);
        if (l - demarrage > 0) {
            std::printf("ratio_pdf_libreoffice_without_startup: %.3f\n", n / (l - demarrage));
            std::printf("ratio_pdf_libreoffice_without_startup_one_writer: %.3f\n", un / (l - demarrage));
        }
    }

    // The big document, once each: time per page and memory per page.
    const QString notreGrandPdf = d + QStringLiteral("/nous-grand.pdf");
    const Execution grandNous = executer(exportPdf, {grand, notreGrandPdf});
    const int pagesGrandNous = pagesPdf(notreGrandPdf);
    if (!grandNous.ok || pagesGrandNous <= pagesNous || pagesNous <= 0) {
        std::fprintf(stderr, "bench-pdf: pdf-export failed on the big document\n");
        return 1;
    }
    std::printf("pages_big_ours: %d\n", pagesGrandNous);
    std::printf("pdf_export_big_ms: %.1f\n", grandNous.ms);
    std::printf("ratio_export_ms_per_page_big_long: %.3f\n", (grandNous.ms / pagesGrandNous) / (n / pagesNous));
    std::printf("peak_rss_mb_big_ours: %.1f\n", grandNous.maxRssMb);
    std::printf("mb_per_page_ours: %.3f\n", grandNous.maxRssMb / pagesGrandNous);
    const double croissanceNous = (grandNous.maxRssMb - picNous) / (pagesGrandNous - pagesNous);
    std::printf("mb_per_page_growth_ours: %.3f\n", croissanceNous);

    const QString lecture = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-read");
    const auto picLecture = [&](const QString &fichier) {
        double pic = -1;
        for (int i = 0; i < 3; ++i) {
            const Execution e = executer(lecture, {QStringLiteral("--first-read"), fichier});
            if (!e.ok)
                return -1.0;
            pic = std::max(pic, e.maxRssMb);
        }
        return pic;
    };
    const double lectureLong = picLecture(docx);
    const double lectureGrand = picLecture(grand);
    double croissanceLecture = -1;
    if (lectureLong > 0 && lectureGrand > 0) {
        std::printf("peak_rss_mb_read: %.1f\n", lectureLong);
        std::printf("peak_rss_mb_big_read: %.1f\n", lectureGrand);
        croissanceLecture = (lectureGrand - lectureLong) / (pagesGrandNous - pagesNous);
        std::printf("mb_per_page_growth_read: %.3f\n", croissanceLecture);
    } else {
        std::printf("peak_rss_mb_read: failed\n");
    }
    const bool avecFormes = !app.arguments().contains(QStringLiteral("--sans-formes"));
    if (!libreOffice) {
        if (avecFormes)
            formes(d, exportPdf, QString(), argsLo, sortieLo);
        return 0;
    }
    const Execution grandEux = executer(soffice, argsLo + QStringList{grand});
    const int pagesGrandEux = pagesPdf(sortieLo + QStringLiteral("/grand.pdf"));
    if (!grandEux.ok || pagesGrandEux <= pagesEux || pagesEux <= 0) {
        std::fprintf(stderr, "bench-pdf: soffice failed on the big document\n");
        return 1;
    }
    std::printf("pages_big_libreoffice: %d\n", pagesGrandEux);
    std::printf("soffice_pdf_big_ms: %.1f\n", grandEux.ms);
    std::printf("peak_rss_mb_big_libreoffice: %.1f\n", grandEux.maxRssMb);
    std::printf("mb_per_page_libreoffice: %.3f\n", grandEux.maxRssMb / pagesGrandEux);
    const double croissanceEux = (grandEux.maxRssMb - eux.picMb) / (pagesGrandEux - pagesEux);
    std::printf("mb_per_page_growth_libreoffice: %.3f\n", croissanceEux);
    if (croissanceEux > 0)
        std::printf("ratio_mb_per_page_growth_libreoffice: %.3f\n", croissanceNous / croissanceEux);
    if (croissanceEux > 0 && croissanceLecture >= 0)
        std::printf("ratio_mb_per_page_growth_read_libreoffice: %.3f\n", croissanceLecture / croissanceEux);
    if (grandEux.ms - demarrage > 0)
        std::printf("ratio_pdf_big_libreoffice_without_startup: %.3f\n", grandNous.ms / (grandEux.ms - demarrage));
    std::fflush(stdout);
    if (avecFormes)
        formes(d, exportPdf, soffice, argsLo, sortieLo);
    return 0;
}
