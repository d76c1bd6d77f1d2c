#pragma once
// Where the stretches of an attribute with whole-number values (the comment marks) start in a
// text storage, kept up to date from its edits: they are never looked for over the whole text
// again.
//
//   ReperesAttribut marques(AttributsVL::commentaire());
//   storage.addObserver(&marques);                    // the whole text is read once
//   storage.addAttribute(AttributsVL::commentaire(), 3, Range(10, 5));  // only that stretch is read
//   marques.debuts();                                 // {{10, 3}}: in text order
//
// Given a test of whole dictionaries instead of a key, it follows the starts of the runs whose
// attributes pass it (the tracked changes), with no value.

#include "platform/layout/TextStorageObserver.h"
#include "platform/text/Attributes.h"

#include <QtGlobal>
#include <functional>
#include <vector>

class ReperesAttribut : public TextStorageObserver {
public:
    // A stretch of one value: its first character and the value.
    struct Debut {
        int position = 0;
        qint64 valeur = 0;
        bool operator==(const Debut &) const = default;
    };

    explicit ReperesAttribut(AttributeKey cle);
    explicit ReperesAttribut(std::function<bool(const Attributes &)> test);
    ~ReperesAttribut() override;
    ReperesAttribut(const ReperesAttribut &) = delete;
    ReperesAttribut &operator=(const ReperesAttribut &) = delete;

    // The start of every stretch of characters with one whole-number value of the key, in
    // text order (as an enumeration of the key over the whole text gives them); with a test,
    // of every run whose attributes pass it (as an enumeration of the attributes gives them).
    const std::vector<Debut> &debuts() const { return m_debuts; }
    bool vide() const { return m_debuts.empty(); }

    // Characters looked at so far (the whole text when it is given, then about the edited ranges).
    qint64 caracteresLus() const { return m_lus; }

    void observedTextStorageChanged(TextStorage *storage) override;
    void textStorageEdited(TextStorage *storage, unsigned editMask, Range editedRange, int changeInLength) override;

private:
    // Adds the starts of stretches that lie in [debut, fin].
    void lire(int debut, int fin);

    AttributeKey m_cle;
    std::function<bool(const Attributes &)> m_test;
    TextStorage *m_texte = nullptr;
    std::vector<Debut> m_debuts;
    qint64 m_lus = 0;
};
