#pragma once
// The identifiers of the paragraph styles that every document has, whether or not it defines
// them (the value of "vl.styleParagraphe"), and the family they are set in. The .docx writer
// declares them with Word's own defaults; the editor formats text with its own look for the
// same identifiers. Both name them from here.

namespace StylesIntegres {

inline constexpr const char *normal = "Normal";
inline constexpr const char *titre = "Title";
inline constexpr const char *sousTitre = "Subtitle";
inline constexpr const char *titre1 = "Heading1";
inline constexpr const char *titre2 = "Heading2";
inline constexpr const char *titre3 = "Heading3";
inline constexpr const char *citation = "Quote";

// The family of the built-in styles, as documents name it.
inline constexpr const char *famille = "Calibri";

} // namespace StylesIntegres
