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

// The contents styles a table of contents' entries are in, one per heading level (1 to 3):
// declared by the .docx writer when the text uses them, under their standard names ("toc 1").
inline constexpr const char *tableDesMatieres1 = "TOC1";
inline constexpr const char *tableDesMatieres2 = "TOC2";
inline constexpr const char *tableDesMatieres3 = "TOC3";

// The family of the built-in styles, as documents name it.
inline constexpr const char *famille = "Calibri";

} // namespace StylesIntegres
