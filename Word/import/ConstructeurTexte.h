#pragma once
// Builds the attributed text of the simplified readers paragraph by paragraph: runs of text
// with their character attributes, then the paragraph's end, which gives every run of the
// paragraph its paragraph style.
//
//   ConstructeurTexte t;
//   t.ajouter(QStringLiteral("Bonjour"), attributs);
//   t.finParagraphe(style, attributs);     // "Bonjour\n", paragraphStyle = style over it all
//   AttributedString texte = t.resultat();
//
// Text handed to ajouter() comes from a file: C0 control characters other than the tab and
// the separators U+0085 and U+2029 are dropped, so a file cannot forge paragraph ends or page,
// column and section breaks; those come only from the calls below. A lone UTF-16 surrogate
// left in the text becomes U+FFFD. Once the text reaches its greatest length, further text
// is dropped (tronque() says so).
#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class ConstructeurTexte {
public:
    // Greatest length of the text, in UTF-16 code units.
    static constexpr qsizetype LongueurMax = qsizetype(64) * 1024 * 1024;

    explicit ConstructeurTexte(qsizetype longueurMax = LongueurMax) : m_longueurMax(longueurMax) {}

    // Text inside the current paragraph, with its character attributes.
    void ajouter(const QString &texte, const Attributes &attributs);
    // A line break inside the paragraph (U+2028), a page break (U+000C).
    void sautDeLigne(const Attributes &attributs) { brut(QString(QChar(0x2028)), attributs); }
    void sautDePage(const Attributes &attributs) { brut(QString(QChar(0x000C)), attributs); }
    // Ends the paragraph with a line feed carrying `marque`; every character of the
    // paragraph, its end included, takes `style` (none: no paragraph style).
    void finParagraphe(const std::optional<ParagraphStyle> &style, const Attributes &marque);
    // Ends the last paragraph when it holds text, without a line feed.
    void finTexte(const std::optional<ParagraphStyle> &style);

    // Length so far (the current paragraph included).
    qsizetype longueur() const { return m_longueur; }
    bool paragrapheVide() const { return m_paragraphe.empty(); }
    bool tronque() const { return m_tronque; }

    // The text built (call after finTexte()).
    AttributedString resultat();

private:
    void brut(const QString &texte, const Attributes &attributs);
    void vider(const std::optional<ParagraphStyle> &style);

    MutableAttributedString m_texte;
    std::vector<std::pair<QString, Attributes>> m_paragraphe;
    qsizetype m_longueur = 0;
    qsizetype m_longueurMax;
    bool m_tronque = false;
};
