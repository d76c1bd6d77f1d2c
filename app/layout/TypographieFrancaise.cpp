/*
 * Chooses what a typed mark becomes by comparing it with the last grapheme cluster before the
 * caret. corrigerTypographie cuts that cluster out with debutDernierCaractere, wraps it in a
 * Precedent and tries the rule for the typed mark. The text itself is not modified here: the
 * caller gets the replacement and the number of units it takes back, or none.
 */
#include "app/layout/TypographieFrancaise.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

constexpr QChar EspaceInsecable(0x00A0);
constexpr QChar EspaceFineInsecable(0x202F);

// The last character of the text before the caret, as the rules compare it.
struct Precedent {
    QStringView texte;  // empty: start of the text

    bool absent() const { return texte.isEmpty(); }
    // A cluster of several units, such as a letter with a combining accent, equals no single
    // character and so counts as ordinary text.
    bool est(char16_t c) const { return texte.size() == 1 && texte.front() == QChar(c); }
    bool estUnDe(std::u16string_view liste) const
    {
        return texte.size() == 1 && liste.find(texte.front().unicode()) != std::u16string_view::npos;
    }
    // Space, no-break space, narrow no-break space, tab, line feed.
    bool espacement() const { return estUnDe(u" \u00A0\u202F\t\n"); }
    // A digit or any other Unicode number (its first code point).
    bool numerique() const
    {
        if (texte.isEmpty())
            return false;
        char32_t c = texte.front().unicode();
        // A number outside the BMP takes two units, and its first half alone would not be classed
        // as a number.
        if (texte.size() > 1 && texte.at(0).isHighSurrogate() && texte.at(1).isLowSurrogate())
            c = QChar::surrogateToUcs4(texte.at(0), texte.at(1));
        return QChar::isNumber(c);
    }
};

// ";", "!", "?" (with the narrow no-break space) and ":" (with the no-break space).
std::optional<CorrectionTypographique> ponctuationHaute(const Precedent &q, QStringView tape, QChar espace)
{
    // Marks typed in a row stay together: "Quoi" then "?" then "!" gets one narrow space, before
    // the "?".
    if (q.absent() || q.estUnDe(u"!?;:"))
        return std::nullopt;
    if (q.est(u' '))
        return CorrectionTypographique{QString(espace) + tape.toString(), 1};
    // Must come after the plain space test, since espacement accepts that space too; a no-break
    // space already there is not doubled.
    if (q.espacement())
        return std::nullopt;
    return CorrectionTypographique{QString(espace) + tape.toString(), 0};
}

}  // namespace

int debutDernierCaractere(QStringView texte)
{
    if (texte.isEmpty())
        return 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texte.data(), int(texte.size()));
    f.toEnd();
    const int p = int(f.toPreviousBoundary());
    // The finder gives -1 when it has no earlier boundary; the last unit then stands for the
    // character.
    return p < 0 ? int(texte.size()) - 1 : p;
}

std::optional<CorrectionTypographique> corrigerTypographie(QStringView avant, QStringView tape)
{
    const Precedent q{avant.mid(debutDernierCaractere(avant))};
    if (tape == u";" || tape == u"!" || tape == u"?")
        return ponctuationHaute(q, tape, EspaceFineInsecable);
    if (tape == u":") {
        if (q.numerique())
            return std::nullopt;
        // Reads avant, as q holds only one character.
        if (avant.endsWith(u"http") || avant.endsWith(u"https") || avant.endsWith(u"mailto"))
            return std::nullopt;
        return ponctuationHaute(q, tape, EspaceInsecable);
    }
    if (tape == u"\"") {
        // After an apostrophe the quote opens, as in l’«; after a letter it closes.
        if (q.absent() || q.espacement() || q.estUnDe(u"([{'\u2019\u00AB"))
            return CorrectionTypographique{QStringLiteral("\u00AB\u00A0"), 0};
        return CorrectionTypographique{QStringLiteral("\u00A0\u00BB"), 0};
    }
    if (tape == u"\u00BB") {
        if (q.absent())
            return std::nullopt;
        if (q.est(u' '))
            return CorrectionTypographique{QStringLiteral("\u00A0\u00BB"), 1};
        if (q.espacement())
            return std::nullopt;
        return CorrectionTypographique{QStringLiteral("\u00A0\u00BB"), 0};
    }
    // A guillemet from the quote rule already ends in its no-break space, so this serves a bare
    // one.
    if (tape == u" " && q.est(u'\u00AB'))
        return CorrectionTypographique{QString(EspaceInsecable), 0};
    return std::nullopt;
}

bool contientCouleurDeCarte(QStringView texte)
{
    for (const char32_t c : texte.toUcs4())
        if (c >= 0x2660 && c <= 0x2667)
            return true;
    return false;
}
