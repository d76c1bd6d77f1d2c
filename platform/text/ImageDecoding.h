#pragma once
// Decoding of image bytes that come from documents (pictures in text, floating images). Every
// such decode goes through here, so one allocation limit guards them all: a picture whose
// decoded pixels would need more than LimitMiB is not decoded (a null image), whatever its
// header claims. The format is found from the content, never from a name. A vector picture (SVG)
// is drawn at its own size by SvgDecoding, once it passes its checks.
//
//   QByteArray format;
//   const QImage image = ImageDecoding::decode(bytes, &format);   // null: unreadable or too big

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <optional>

namespace ImageDecoding {

// Largest decoded picture, in MiB.
constexpr int LimitMiB = 256;

// How a picture stored with an orientation (a photo's EXIF tag) comes out.
enum class Orientation {
    AsStored,  // the pixels as stored
    Upright,   // turned by the stored orientation, as the picture is meant to be seen
};

// The picture in bytes (null when Qt cannot read it or it needs more than LimitMiB), and the
// name of its format ("png", "jpeg"…; empty when unknown) when format is given.
QImage decode(const QByteArray &bytes, QByteArray *format = nullptr, Orientation orientation = Orientation::AsStored);

// The picture in bytes as decode() gives it (as stored), decoded once for all its users: while
// any holder of the result lives, the same bytes give the same pixels, so a picture shown many
// times in a document is in memory once. Once the last holder lets go, nothing of it is kept.
// Safe to call from several threads.
std::shared_ptr<const QImage> decodeShared(const QByteArray &bytes);

// What the header of a whole PNG or a JPEG tells without decoding it: its format name and size
// in pixels; for an SVG that passes the checks of SvgDecoding, "svg" and its own size (read
// through, not drawn). None for any other picture, for a PNG whose chunks are not whole (damaged or cut:
// only decoding settles whether it can be shown), and when decoding it could come near the
// allocation limit. A picture that passes decodes when it is drawn.
struct Probe {
    QByteArray format;
    QSize size;
};
std::optional<Probe> probe(const QByteArray &bytes);

// Decodes attempted by decode() in this process (a work counter for tests and benchmarks).
quint64 decodeCount();

}  // namespace ImageDecoding
