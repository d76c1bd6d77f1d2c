// bench-frappe: the generated 300-page .docx opened in an Editeur (offscreen, no view shown),
// and keystrokes with everything the editor does after each one, against the full open.
//
// - Full open: a fresh Editeur built on the document read once beforehand (the manuscript
//   loaded, the text counted, the caret state read), with the event-loop turns that lay it out
//   to the end. The first open is cold (full_open_cold_ms); the
//   figure is the median of the warm ones (full_open_ms).
// - Keystrokes: on one long-lived Editeur, a letter typed through the column's typing path
//   (ZoneTexte::insertText) in the middle of the first column of page 1 and of page 150 in
//   turn, 200 in all; timed until the event loop has run what the keystroke queued (the
//   reflow); the editor's follow-up (word and character counts, document edited) and the caret
//   state the selection change refreshed run within the keystroke. Each letter is taken back again outside the timing.
//   ratio_keystroke_p95_open = 95th percentile / full open, goal <= 0.02.
// - Typing at the end of the document with French typography and tracked changes on: 200
//   characters of a French sentence (colons, question marks and quotes that the typography
//   rule spaces, each typed character a tracked insertion), timed the same way.
//   ratio_keystroke_end_p95_open, same goal.
// What the editor adds is shown apart: keystroke_typing_median_ms (the keystroke up to the edit
// and the caret state, the count of the edit included: the editor counts when it hears of the
// edit), keystroke_count_median_ms (a count asked right after it, which finds nothing left),
// full_count_ms (one count of the whole text, for scale). The _paragraphs_counted lines are the
// counter's work for the last keystroke.
// Prints "name: value" lines.
#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "app/editor/ComptageTexte.h"
#include "app/editor/Editeur.h"
#include "app/editor/Reglages.h"
#include "app/layout/Manuscrit.h"
#include "app/layout/Paginateur.h"
#include "app/layout/ZoneTexte.h"
#include "bench/common/DocumentGenere.h"
#include "bench/common/Mesure.h"
#include "bench/common/PlaceSurPage.h"
#include "platform/layout/Fonts.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Keystrokes = 200;
constexpr int FullOpens = 5;

double quantile(std::vector<double> v, double q) { return Mesure::quantile(std::move(v), q); }

double mediane(std::vector<double> v) { return Mesure::quantile(std::move(v), 0.5); }

// Runs what the event loop has queued until no reflow is pending.
void finirEvenements(Paginateur &p)
{
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (p.reflowPrevu());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct Frappe {
    double total = 0;     // the keystroke and everything after it
    double saisie = 0;    // the keystroke itself: typing behaviours, edit, caret state
    double comptage = 0;  // the editor's count of the edit (otherwise run by its follow-up)
};

// One keystroke through the column, timed with what follows it.
Frappe frappe(Editeur &e, ZoneTexte *z, const QString &caractere)
{
    Frappe f;
    QElapsedTimer t;
    t.start();
    z->insertText(caractere);
    f.saisie = t.nsecsElapsed() / 1e6;
    e.compterMots();
    f.comptage = t.nsecsElapsed() / 1e6 - f.saisie;
    finirEvenements(*e.paginateur());
    f.total = t.nsecsElapsed() / 1e6;
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Polices::enregistrer();
    Fonts::setResolver([](const FontDescriptor &d) { return Polices::resoudre(d); });
    Fonts::setFallbackSymbolFamilies(Symboles::famillesDeSecours());

    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    // Settings of the bench's own, away from the user's.
    UserDefaults defaults(dossier.filePath(QStringLiteral("reglages.json")));
    Reglages::Environnement environnement;
    environnement.languesPreferees = {QStringLiteral("fr-FR")};
    environnement.nomComplet = QStringLiteral("Banc d'essai");
    Reglages reglages(defaults, environnement);
    reglages.setTypographieFrancaise(false);

    const QString chemin = dossier.filePath(QStringLiteral("long.docx"));
    if (!DocumentGenere::ecrireFichier(chemin, 30))
        return 1;
    DocumentTexte document;
    try {
        document = LecteurDocx::lireFichier(chemin);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-frappe: %s\n", e.what());
        return 1;
    }

    // Full opens, each a fresh Editeur.
    std::vector<double> ouvertures;
    int pages = 0;
    for (int i = 0; i <= FullOpens; ++i) {
        QElapsedTimer t;
        t.start();
        auto e = std::make_unique<Editeur>(document, reglages, defaults);
        finirEvenements(*e->paginateur());
        const double ms = t.nsecsElapsed() / 1e6;
        pages = e->nombrePages();
        if (i == 0)
            std::printf("full_open_cold_ms: %.1f\n", ms);
        else
            ouvertures.push_back(ms);
    }
    const double ouverture = mediane(ouvertures);
    std::printf("pages: %d\n", pages);
    std::printf("full_open_ms: %.1f\n", ouverture);
    // For scale: one count of the whole text in one pass, as the editor would do after every
    // edit without its per-paragraph counts.
    {
        QElapsedTimer t;
        t.start();
        const ComptageTexte::Comptes c = ComptageTexte::compter(document.corps.string());
        std::printf("full_count_ms: %.1f\n", t.nsecsElapsed() / 1e6);
        std::printf("words: %d\n", c.mots);
    }

    UndoManager annulation;
    Editeur e(document, reglages, defaults);
    Paginateur &p = *e.paginateur();
    e.manuscrit()->setAnnulation(&annulation);
    finirEvenements(p);
    ZoneTexte *z = e.zoneActive();
    const int places[2] = {PlaceSurPage::milieu(p, 0), PlaceSurPage::milieu(p, std::min(149, int(p.feuilles().size()) - 1))};
    if (!z || places[0] < 0 || places[1] < 0) {
        std::fprintf(stderr, "bench-frappe: no place to type\n");
        return 1;
    }
    const int motsAvant = e.mots();

    // Keystrokes on page 1 and page 150 in turn.
    std::vector<double> toutes, premiere, milieu, saisies, comptages;
    qint64 travail = 0;
    for (int k = 0; k < Keystrokes; ++k) {
        z->setSelectedRange(Range(places[k % 2], 0));
        QCoreApplication::processEvents();
        const qint64 avant = e.comptage().paragraphesComptes();
        const Frappe f = frappe(e, z, QStringLiteral("e"));
        travail = e.comptage().paragraphesComptes() - avant;
        toutes.push_back(f.total);
        saisies.push_back(f.saisie);
        comptages.push_back(f.comptage);
        (k % 2 ? milieu : premiere).push_back(f.total);
        z->deleteBackward();
        finirEvenements(p);
        if (k % 20 == 19)
            annulation.removeAllActions();
    }
    if (e.mots() != motsAvant || int(p.feuilles().size()) != pages) {
        std::fprintf(stderr, "bench-frappe: the keystrokes did not leave the document as it was\n");
        return 1;
    }
    const double p95 = quantile(toutes, 0.95);
    std::printf("keystroke_page1_median_ms: %.3f\n", mediane(premiere));
    std::printf("keystroke_page1_p95_ms: %.3f\n", quantile(premiere, 0.95));
    std::printf("keystroke_page150_median_ms: %.3f\n", mediane(milieu));
    std::printf("keystroke_page150_p95_ms: %.3f\n", quantile(milieu, 0.95));
    std::printf("keystroke_p95_ms: %.3f\n", p95);
    std::printf("keystroke_typing_median_ms: %.3f\n", mediane(saisies));
    std::printf("keystroke_count_median_ms: %.3f\n", mediane(comptages));
    std::printf("keystroke_paragraphs_counted: %lld\n", static_cast<long long>(travail));
    if (ouverture > 0)
        std::printf("ratio_keystroke_p95_open: %.4f\n", p95 / ouverture);

    // Typing at the end, French typography and tracked changes on.
    reglages.setTypographieFrancaise(true);
    e.setSuiviModifications(true);
    const QString phrase = QStringLiteral("Il a dit : « Viendrez-vous demain ? » Oui ; c'est noté ! ");
    z->setSelectedRange(Range(e.manuscrit()->texte().length(), 0));
    QCoreApplication::processEvents();
    std::vector<double> fin, saisiesFin;
    for (int k = 0; k < Keystrokes; ++k) {
        const qint64 avant = e.comptage().paragraphesComptes();
        const Frappe f = frappe(e, z, QString(phrase.at(k % phrase.size())));
        fin.push_back(f.total);
        saisiesFin.push_back(f.saisie);
        travail = e.comptage().paragraphesComptes() - avant;
        if (k % 20 == 19)
            annulation.removeAllActions();
    }
    const double p95Fin = quantile(fin, 0.95);
    std::printf("keystroke_end_tracked_median_ms: %.3f\n", mediane(fin));
    std::printf("keystroke_end_tracked_p95_ms: %.3f\n", p95Fin);
    std::printf("keystroke_end_typing_median_ms: %.3f\n", mediane(saisiesFin));
    std::printf("keystroke_end_paragraphs_counted: %lld\n", static_cast<long long>(travail));
    const int dernier = e.manuscrit()->texte().length() - 1;
    if (dernier < 0 || !e.manuscrit()->texte().attributes(dernier).contains(AttributsVL::insertion())) {
        std::fprintf(stderr, "bench-frappe: the text typed at the end is not a tracked insertion\n");
        return 1;
    }
    if (ouverture > 0)
        std::printf("ratio_keystroke_end_p95_open: %.4f\n", p95Fin / ouverture);
    return 0;
}
