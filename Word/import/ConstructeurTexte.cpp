#include "Word/import/ConstructeurTexte.h"

namespace {

bool aRetirer(char16_t u) { return (u < 0x20 && u != 0x09) || u == 0x85 || u == 0x2029; }

} // namespace

void ConstructeurTexte::ajouter(const QString &texte, const Attributes &attributs)
{
    bool propre = true;
    for (QChar c : texte)
        if (aRetirer(c.unicode())) {
            propre = false;
            break;
        }
    if (propre) {
        brut(texte, attributs);
        return;
    }
    QString r;
    r.reserve(texte.size());
    for (QChar c : texte)
        if (!aRetirer(c.unicode()))
            r.append(c);
    brut(r, attributs);
}

void ConstructeurTexte::brut(const QString &texte, const Attributes &attributs)
{
    if (texte.isEmpty() || m_tronque)
        return;
    // One code unit is kept for the paragraph's end.
    if (m_longueur + texte.size() >= m_longueurMax) {
        m_tronque = true;
        return;
    }
    m_longueur += texte.size();
    if (!m_paragraphe.empty() && m_paragraphe.back().second == attributs)
        m_paragraphe.back().first.append(texte);
    else
        m_paragraphe.emplace_back(texte, attributs);
}

void ConstructeurTexte::vider(const std::optional<ParagraphStyle> &style)
{
    // Surrogates must come in pairs: a lone one (a file's \u escapes, a damaged UTF-16
    // stream) becomes U+FFFD in place. A pair may straddle two runs; it never straddles a
    // paragraph's end.
    QChar *precedent = nullptr; // a high surrogate waiting for its low half
    for (auto &run : m_paragraphe) {
        QString &t = run.first;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (precedent) {
                if (!c.isLowSurrogate())
                    *precedent = QChar(QChar::ReplacementCharacter);
                precedent = nullptr;
                if (c.isLowSurrogate())
                    continue;
            }
            if (c.isHighSurrogate())
                precedent = t.data() + i;
            else if (c.isLowSurrogate())
                t[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    if (precedent)
        *precedent = QChar(QChar::ReplacementCharacter);
    for (auto &[texte, attributs] : m_paragraphe)
        m_texte.append(texte, style ? attributs.with(Attr::ParagraphStyle, *style) : attributs);
    m_paragraphe.clear();
}

void ConstructeurTexte::finParagraphe(const std::optional<ParagraphStyle> &style, const Attributes &marque)
{
    if (!m_tronque && m_longueur + 1 > m_longueurMax)
        m_tronque = true;
    if (m_tronque) {
        vider(style); // what was kept of it still takes its style
        return;
    }
    m_paragraphe.emplace_back(QStringLiteral("\n"), marque);
    ++m_longueur;
    vider(style);
}

void ConstructeurTexte::finTexte(const std::optional<ParagraphStyle> &style)
{
    vider(style);
}

AttributedString ConstructeurTexte::resultat()
{
    vider(std::nullopt);
    return m_texte.copy();
}
