#pragma once
// The picture formats a package holds as they are, told by the signature of their bytes: PNG,
// JPEG, GIF, BMP and TIFF. The reader shows those and the writer stores them with the very bytes
// that came (an animation or a palette kept); any other format is decoded and stored as PNG.
//
//   if (const auto extension = FormatsImages::telleQuelle(octets))   // "png", "jpeg", "gif"…
//       …

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace FormatsImages {

// The extension the part of a picture in one of those formats takes, or none.
inline std::optional<QString> telleQuelle(const QByteArray &octets)
{
    const auto commence = [&](QByteArrayView signature) { return QByteArrayView(octets).startsWith(signature); };
    if (commence(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return QStringLiteral("png");
    if (commence(QByteArrayView("\xFF\xD8\xFF", 3)))
        return QStringLiteral("jpeg");
    if (commence("GIF87a") || commence("GIF89a"))
        return QStringLiteral("gif");
    // A bitmap's header: its signature, room for its size fields, and its reserved bytes zero.
    if (commence("BM") && octets.size() >= 26 && QByteArrayView(octets).sliced(6, 2) == QByteArrayView("\0\0", 2))
        return QStringLiteral("bmp");
    if (commence(QByteArrayView("II*\0", 4)) || commence(QByteArrayView("MM\0*", 4)))
        return QStringLiteral("tiff");
    return std::nullopt;
}

}  // namespace FormatsImages
