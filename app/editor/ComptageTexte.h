#pragma once
// The word and character counts of the body text, kept paragraph by paragraph so that an edit
// costs a recount of the paragraphs it touched, not of the whole text.
//
// Words are the word segments of Qt's word segmentation (QTextBoundaryFinder::Word: a segment
// that starts an item, so spaces and punctuation are not words). Characters are the
// user-perceived characters (extended grapheme clusters) of the text once every U+000A, U+000B,
// U+000C, U+000D, U+0085, U+2028 and U+2029 is taken out: line and paragraph separators, column
// and page breaks are not counted; spaces, tabs, section breaks (U+001D) and attachment
// characters are; a combining mark right after a separator joins the character before it.
// Hidden text (Attr::Hidden) is not counted: the counts are those of the text as shown, its
// hidden characters taken out.
//
//   ComptageTexte comptage(&storage);        // observes the storage's edits
//   storage.replaceCharacters(…);            // only notes which paragraphs changed
//   ComptageTexte::Comptes c = comptage.comptes();   // counts those again, then the totals
//   assert(c == ComptageTexte::compter(storage.string()));   // always equal to a full count
//
// Word boundaries always fall around line and paragraph separators, so the words of the text
// are the sum of the words of its paragraphs. The characters of a paragraph depend on what
// precedes it only through the last character before it (that character's cluster decides
// whether the paragraph's first character joins it), which each paragraph keeps.
//
// Main thread, like the storage it observes.

#include "platform/layout/TextStorageObserver.h"

#include <QString>
#include <QtGlobal>
#include <climits>
#include <vector>

class AttributedString;
class TextStorage;

class ComptageTexte : public TextStorageObserver {
public:
    struct Comptes {
        int mots = 0;
        int caracteres = 0;
        bool operator==(const Comptes &) const = default;
    };

    // The counts of a whole text in one pass.
    static Comptes compter(const QString &texte);
    // The same of an attributed text, its hidden text left out.
    static Comptes compter(const AttributedString &texte);

    // Observes storage (which must outlive this object or tell it that it goes away).
    explicit ComptageTexte(TextStorage *storage);
    ~ComptageTexte() override;
    ComptageTexte(const ComptageTexte &) = delete;
    ComptageTexte &operator=(const ComptageTexte &) = delete;

    // Counts again the paragraphs edited since the last call (and those after them whose first
    // character's joining changed), then gives the totals of the whole text.
    Comptes comptes();

    // Work counter: paragraphs whose text was segmented since construction.
    qint64 paragraphesComptes() const { return m_paragraphesComptes; }

    void observedTextStorageChanged(TextStorage *storage) override;
    void textStorageEdited(TextStorage *storage, unsigned editMask, Range editedRange, int changeInLength) override;

private:
    struct Paragraphe {
        int longueur = 0;      // UTF-16 units, terminator included
        // Of the paragraph alone (its separators and breaks left out):
        int mots = 0;
        int seuls = 0;         // characters
        char32_t premier = 0;  // first code point (0: nothing is counted in it)
        QString dernier;       // last character (cluster)
        // With what precedes it:
        QString contexte;      // the last character before it when it was counted
        int caracteres = 0;    // what it adds to the count
        QString queue;         // the last character of the text up to its end
        bool aCompter = true;
        bool masque = false;   // it held hidden text when it was counted
    };

    // Splits [debut, fin) of the storage's text into new paragraphs, all to be counted.
    std::vector<Paragraphe> decouper(int debut, int fin) const;
    // Index of the paragraph that holds position (0 <= position < text length before the edit),
    // and its start.
    int indiceDe(int position, int *debut);
    // Start of paragraph indice (0 <= indice <= count).
    int debutDe(int indice);
    void toutReprendre();
    // After an edit of attributes alone over r (a range of the text).
    void attributsModifies(Range r);
    void compterParagraphe(Paragraphe &p, int debut, const QString &contexte);

    TextStorage *m_storage = nullptr;
    std::vector<Paragraphe> m_paragraphes;
    int m_mots = 0;
    int m_caracteres = 0;
    // Paragraphs to count lie within [m_premierACompter, m_dernierACompter] (none when empty).
    int m_premierACompter = INT_MAX;
    int m_dernierACompter = -1;
    // A known paragraph start, to find paragraphs near the last edit quickly.
    int m_repereIndice = 0;
    int m_repereDebut = 0;
    qint64 m_paragraphesComptes = 0;
};
