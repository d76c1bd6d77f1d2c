#pragma once
// A .docx read in two halves, the first of which needs no fonts (no QGuiApplication yet): the
// archive opened and its main document inflated and parsed. lire() does the rest and gives what
// LecteurDocx::lireFichier gives, throwing what it throws (a failure of the first half included).
//
//   std::atomic<bool> arret{false};
//   PreparationDocx p = PreparationDocx::preparer(chemin, &arret);   // any thread, before the app
//   DocumentTexte d = PreparationDocx::lire(std::move(p));          // once QGuiApplication exists
//
// `arret`, once set, makes preparer() give up soon; lire() then reads as lireFichier does.
#include "Word/modele/DocumentTexte.h"

#include <QString>

#include <atomic>
#include <memory>

class PreparationDocx {
public:
    PreparationDocx();
    PreparationDocx(PreparationDocx &&) noexcept;
    PreparationDocx &operator=(PreparationDocx &&) noexcept;
    ~PreparationDocx();

    // Never throws ErreurWord: what opening the file threw is kept for lire().
    static PreparationDocx preparer(const QString &chemin, const std::atomic<bool> *arret = nullptr);
    // Throws ErreurWord.
    static DocumentTexte lire(PreparationDocx preparation);

    // The main document was parsed (the first half neither failed nor gave up before it).
    bool documentAnalyse() const;

private:
    struct Etat;
    std::unique_ptr<Etat> m_etat;
};
