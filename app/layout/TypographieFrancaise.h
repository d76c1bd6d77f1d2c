#pragma once
// French typography of typed text: the no-break spaces before the high punctuation marks and
// inside guillemets, and the straight double quote turned into a guillemet. Used by the page
// columns while the user types (ZoneTexte::insertText); the rules look only at the end of the
// text before the caret.
//
//   corrigerTypographie(u"Bonjour", u"!")    // {u"\u202F!", 0}: a narrow no-break space before it
//   corrigerTypographie(u"Bonjour ", u"!")   // {u"\u202F!", 1}: the typed space becomes that space
//   corrigerTypographie(u"10", u":")         // none: a time stays as typed

#include <QString>
#include <QStringView>
#include <optional>

struct CorrectionTypographique {
    QString texte;   // what stands in place of the typed character (and of `nombre` units before it)
    int nombre = 0;  // UTF-16 units before the caret that the text replaces (0 or 1: only a plain space)
    bool operator==(const CorrectionTypographique &) const = default;
};

// The result of typing `tape` (one character) after `avant`, or none when it goes in as typed.
// `avant` may be just the end of the text before the caret, as long as it holds the whole last
// character (see debutDernierCaractere) and at least its last six units.
std::optional<CorrectionTypographique> corrigerTypographie(QStringView avant, QStringView tape);

// Where the last user-perceived character (grapheme cluster) of texte starts (texte.size() when
// texte is empty). On a piece cut out of a longer text, 0 may mean the character starts
// earlier.
int debutDernierCaractere(QStringView texte);

// texte holds a card suit, black or white (U+2660 to U+2667).
bool contientCouleurDeCarte(QStringView texte);
