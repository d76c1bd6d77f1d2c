#pragma once
// The spelling service: Hunspell with the French dictionary, the user's own word list and the
// words ignored for the session. No widget; the page columns' continuous checking
// (VerificationOrthographe) and their context menu use it.
//
//   Orthographe &o = Orthographe::partagee();       // system dictionary, found at run time
//   if (o.disponible())
//       for (Range r : o.fautes(texte)) …;             // misspelt words of a text
//   o.suggestions(QStringLiteral("bonjoure"));       // "bonjour", …
//   o.ajouterAuDictionnaire(QStringLiteral("Velmora"));   // kept in the user's word list
//
// Without a dictionary (none installed, unreadable, an encoding Qt cannot convert) the service is
// simply off: every word is correct and there are no suggestions.
//
// Words that are not checked: words holding a digit, words all in capitals, and every word of a
// web or mail address ("https://…", "www.…", "nom@domaine.fr").

#include "platform/text/Range.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

class Orthographe {
public:
    // Words longer than this (UTF-16 units) are not checked.
    static constexpr int LongueurMotMax = 80;

    // A dictionary from its two files and a user word list (one word a line, UTF-8; it need not
    // exist yet). Empty paths: no dictionary.
    Orthographe(const QString &fichierAff, const QString &fichierDic, const QString &listePersonnelle);
    ~Orthographe();
    Orthographe(const Orthographe &) = delete;
    Orthographe &operator=(const Orthographe &) = delete;

    // The process's service: the French system dictionary (fr_FR, then fr) and the word list
    // "dictionnaire-personnel.txt" in the application data folder. Made on first use.
    static Orthographe &partagee();
    // Base path (without ".aff"/".dic") of the French system dictionary; empty when none.
    static QString dictionnaireSysteme();

    bool disponible() const { return m_hunspell != nullptr; }
    QString listePersonnelle() const { return m_listePersonnelle; }

    // True when word is correct, ignored, in the user's list, or not to be checked.
    bool estCorrect(const QString &mot);
    // Corrections for a misspelt word, best first (at most max).
    QStringList suggestions(const QString &mot, int max = 8);
    // Ignores the word for the rest of the session.
    void ignorer(const QString &mot);
    // Adds the word to the user's list (written at once) and accepts it from now on. False when
    // the list could not be written (the word is still accepted for the session).
    bool ajouterAuDictionnaire(const QString &mot);

    // The words of text (ranges relative to text) that are to be checked, in order.
    static QList<Range> mots(const QString &texte);
    // Whether a word is checked at all (no digit, not all capitals, at least one letter).
    static bool aVerifier(const QString &mot);
    // The misspelt words of text, in order (ranges relative to text).
    QList<Range> fautes(const QString &texte);

    // Work done (tests): words looked up in the dictionary since the service was made.
    qint64 motsVerifies() const { return m_motsVerifies; }

private:
    std::string encoder(const QString &mot, bool *ok) const;
    QString decoder(const std::string &octets) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_listePersonnelle;
    QSet<QString> m_ignores;
    QStringList m_ajoutes;
    bool m_utf8 = true;
    QByteArray m_encodage;
    qint64 m_motsVerifies = 0;
};
