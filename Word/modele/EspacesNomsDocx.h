#pragma once
// The XML namespaces of the WordprocessingML parts: those every part the writer makes declares
// on its root, under these prefixes and in this order, and a few others the reader meets.

#include <QStringView>

namespace EspacesNomsDocx {

struct Espace {
    const char *prefixe;
    const char *uri;
};

// Declared on the root of every WordprocessingML part written.
inline constexpr Espace Ecrits[] = {
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
};
// The prefixes among them that a reader may ignore (mc:Ignorable of those roots).
inline constexpr const char *Ignorables = "w14 w15 wp14";

inline constexpr const char *Relations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char *Office = "urn:schemas-microsoft-com:office:office";
inline constexpr const char *Xml = "http://www.w3.org/XML/1998/namespace";

// Namespaces of the strict form of the format whose elements the writer writes under its own
// prefix for their transitional namespace (the same names, read the same way).
inline constexpr Espace Stricts[] = {
    {"w", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
};

// The prefix the writer declares for that namespace (or writes its strict form under), or null.
inline const char *prefixeEcrit(QStringView uri)
{
    for (const Espace &e : Ecrits)
        if (uri == QLatin1String(e.uri))
            return e.prefixe;
    for (const Espace &e : Stricts)
        if (uri == QLatin1String(e.uri))
            return e.prefixe;
    return nullptr;
}

// The namespace the writer declares under that prefix, or null.
inline const char *uriEcrit(QStringView prefixe)
{
    for (const Espace &e : Ecrits)
        if (prefixe == QLatin1String(e.prefixe))
            return e.uri;
    return nullptr;
}

} // namespace EspacesNomsDocx
