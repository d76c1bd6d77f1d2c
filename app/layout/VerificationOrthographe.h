#pragma once
// Continuous spell checking of the page columns of one layout manager (one per TextViewGroup,
// owned by the group). Misspelt words get the layout manager's temporary attribute
// Attr::SpellingState, drawn as a red wavy line on screen and never in a PDF or a print.
//
// Only what is seen and what changed is checked: every edit of the text storage marks the words
// it touched "to check" (those next to it too: a word split or joined). The update pass that
// follows the edits (apresEdition, from the manuscript's pass) checks the part of them that the
// columns on screen show, so a keystroke checks the word it is in, never its whole paragraph or
// the whole text. Text loaded or scrolled into view is checked when it first shows: when a column is
// painted on screen, a check queued on the event loop covers what it shows. The word being typed
// at the caret is left unmarked until the caret leaves it.
//
//   auto *v = VerificationOrthographe::pour(zone->group());
//   v->vueDessinee(zone);          // what ZoneTexte::paint does on screen
//   v->apresEdition();             // what the update pass does after edits and caret moves
//   v->fauteA(index);              // the misspelt word at a character, if any

#include "app/layout/Orthographe.h"
#include "platform/layout/TextStorageObserver.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>
#include <vector>

class TextStorage;
class TextView;
class TextViewGroup;

class VerificationOrthographe : public QObject, public TextStorageObserver {
    Q_OBJECT
public:
    // The checker of group's views, made on first call.
    static VerificationOrthographe *pour(TextViewGroup *group);
    // The checker of group's views when one was made, else null.
    static VerificationOrthographe *existante(TextViewGroup *group);
    ~VerificationOrthographe() override;

    // The spelling service (by default the process's French one); not owned, must outlive the
    // checker. Everything is checked again with the new one.
    Orthographe &orthographe() const;
    void setOrthographe(Orthographe *orthographe);

    // A view of the group was painted on screen: what it shows is checked soon where needed.
    void vueDessinee(TextView *vue);
    // Checks now what the views painted since the last pass show (the queued pass runs this).
    void verifier();
    // After edits or a caret move (the update pass): checks now what is left to check of the
    // edited paragraphs, and the word left at the caret, where the columns painted on screen
    // and still in sight show them; nothing when neither the text nor the caret moved.
    void apresEdition();
    // The view's text is checked no more (its checking turned off) until it is painted again.
    void oublierVue(TextView *vue);
    bool verificationPrevue() const { return m_prevu; }
    // Forgets every check (after a word was ignored or added): each view is checked again as it
    // is painted.
    void toutRevoir();
    // Removes the marks over range and checks it again when it is painted (a view whose checking
    // was turned off clears its marks this way).
    void effacer(Range range, bool revoir);
    // The misspelt word that holds (or ends at) a character.
    std::optional<Range> fauteA(int index) const;

    // Work done (tests): passes run and characters checked.
    qint64 passes() const { return m_passes; }
    qint64 caracteresVerifies() const { return m_caracteres; }
    // Characters still waiting to be checked.
    int enAttente() const;

    void observedTextStorageChanged(TextStorage *storage) override;
    void textStorageEdited(TextStorage *storage, unsigned editMask, Range editedRange, int changeInLength) override;

private:
    explicit VerificationOrthographe(TextViewGroup *group);
    void planifier();
    void ajouterARevoir(Range r);
    void retirerARevoir(Range r);
    bool aRevoirDans(Range r) const;
    Range etendreAuxMots(Range r) const;
    void verifierPlage(Range r, int caret, QList<Range> &reportes);

    QPointer<TextViewGroup> m_groupe;
    TextStorage *m_texte = nullptr;
    mutable Orthographe *m_orthographe = nullptr;
    std::vector<Range> m_aRevoir;          // sorted, disjoint
    QList<QPointer<TextView>> m_dessinees; // painted since the last pass
    QList<QPointer<TextView>> m_montrees;  // painted on screen (checked after edits)
    bool m_prevu = false;
    bool m_modifie = false;                // an edit since the last pass
    QList<Range> m_reportes;               // words left for the caret by the last pass
    Range m_selectionPassee{Range::NotFound, 0};
    qint64 m_passes = 0;
    qint64 m_caracteres = 0;
};
