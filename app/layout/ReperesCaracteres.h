#pragma once
// The places of a few characters in a text storage (section and page breaks), kept up to date
// from its edits: a question about them never searches the whole text again.
//
//   ReperesCaracteres sauts({0x000C, 0x001D});
//   storage.addObserver(&sauts);                  // the whole text is read once
//   storage.replaceCharacters(Range(0, 0), texte); // only the edited characters are read
//   sauts.positions(0x000C);                       // sorted indices of the page breaks

#include "platform/layout/TextStorageObserver.h"

#include <QtGlobal>
#include <vector>

class ReperesCaracteres : public TextStorageObserver {
public:
    explicit ReperesCaracteres(std::vector<char16_t> caracteres);
    ~ReperesCaracteres() override;
    ReperesCaracteres(const ReperesCaracteres &) = delete;
    ReperesCaracteres &operator=(const ReperesCaracteres &) = delete;

    // The indices of c in the text, in order (none for a character not followed).
    const std::vector<int> &positions(char16_t c) const;
    bool contient(char16_t c) const { return !positions(c).empty(); }

    // Characters read so far (the whole text when it is given, then the edited ranges).
    qint64 caracteresLus() const { return m_lus; }

    void observedTextStorageChanged(TextStorage *storage) override;
    void textStorageEdited(TextStorage *storage, unsigned editMask, Range editedRange, int changeInLength) override;

private:
    void lire(int debut, int fin);

    TextStorage *m_texte = nullptr;
    std::vector<char16_t> m_caracteres;
    std::vector<std::vector<int>> m_positions;  // one sorted list per followed character
    qint64 m_lus = 0;
};
