#include "platform/text/ImageDecoding.h"

#include "platform/text/SvgDecoding.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {
std::atomic<quint64> g_decodes{0};

void applyLimit()
{
    // The limit is process-wide in Qt: lowered here when unset or larger, never raised. Pictures
    // are probed and decoded on several threads: the check and the setting are made under one
    // lock, and the limit is written only when it has to change (once, unless someone else
    // raised it since), so a decode running elsewhere does not read it while it is written by us.
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    const int limit = QImageReader::allocationLimit();
    if (limit == 0 || limit > ImageDecoding::LimitMiB)
        QImageReader::setAllocationLimit(ImageDecoding::LimitMiB);
}

quint32 bigEndian(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Whether the chunks of a PNG file are whole, as its decoder will want them: the header chunk
// first with settings it accepts, every chunk inside the file, each critical chunk (upper-case
// first letter) with its CRC right, the palette before the data when the colours need one, the
// data chunks in one stretch, and the end chunk. Damaged or cut files fail here; their pixels are
// never looked at.
bool pngWhole(const QByteArray &bytes)
{
    static const char signature[] = "\x89PNG\r\n\x1A\n";
    const auto *o = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 8 + 25 || std::memcmp(o, signature, 8) != 0)
        return false;
    if (bigEndian(o + 8) != 13 || std::memcmp(o + 12, "IHDR", 4) != 0)
        return false;
    const quint32 width = bigEndian(o + 16);
    const quint32 height = bigEndian(o + 20);
    const int depth = o[24];
    const int colours = o[25];
    // The decoder's own bounds on the width and height.
    constexpr quint32 SideMax = 1'000'000;
    if (width == 0 || height == 0 || width > SideMax || height > SideMax || o[26] != 0 || o[27] != 0 || o[28] > 1)
        return false;
    const bool depthValid = [&] {
        switch (colours) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
        }
    }();
    if (!depthValid)
        return false;

    bool palette = false;
    enum { BeforeData, InData, AfterData } data = BeforeData;
    qsizetype i = 8;
    while (n - i >= 12) {
        const quint32 length = bigEndian(o + i);
        if (length > quint32(0x7FFFFFFF) || qint64(length) > qint64(n - i - 12))
            return false;
        const uchar *type = o + i + 4;
        const bool critical = !(type[0] & 0x20);
        if (critical) {
            const uLong crc = crc32_z(crc32_z(0, nullptr, 0), type, 4 + size_t(length));
            if (crc != bigEndian(type + 4 + length))
                return false;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (data == AfterData || (colours == 3 && !palette))
                return false;
            data = InData;
        } else {
            if (data == InData)
                data = AfterData;
            if (std::memcmp(type, "IEND", 4) == 0)
                return data == AfterData;
            if (std::memcmp(type, "PLTE", 4) == 0)
                palette = true;
            else if (std::memcmp(type, "IHDR", 4) == 0 && i != 8)
                return false;
        }
        i += 12 + qsizetype(length);
    }
    return false;
}
}  // namespace

std::optional<ImageDecoding::Probe> ImageDecoding::probe(const QByteArray &bytes)
{
    applyLimit();
    if (SvgDecoding::looksLikeSvg(bytes)) {
        const auto size = SvgDecoding::defaultSize(bytes);
        if (!size || qint64(size->width()) * qint64(size->height()) * 8 > qint64(LimitMiB) * 1024 * 1024)
            return std::nullopt;
        return Probe{QByteArrayLiteral("svg"), *size};
    }
    const bool png = bytes.startsWith(QByteArray("\x89PNG", 4));
    const bool jpeg = bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3));
    if (!(png && pngWhole(bytes)) && !jpeg)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != (png ? "png" : "jpeg"))
        return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    // Eight bytes a pixel is the most any decoded format takes.
    if (qint64(size.width()) * qint64(size.height()) * 8 > qint64(LimitMiB) * 1024 * 1024)
        return std::nullopt;
    return Probe{format, size};
}

QImage ImageDecoding::decode(const QByteArray &bytes, QByteArray *format, Orientation orientation)
{
    ++g_decodes;
    applyLimit();
    if (format)
        format->clear();
    if (bytes.isEmpty())
        return QImage();
    // A vector picture is drawn only once it passes the checks of SvgDecoding.
    if (SvgDecoding::looksLikeSvg(bytes)) {
        QImage image = SvgDecoding::render(bytes);
        if (format && !image.isNull())
            *format = QByteArrayLiteral("svg");
        return image;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(orientation == Orientation::Upright);
    const QByteArray found = reader.format();
    // (Never another way: a compressed SVG, say, would pass the checks by.)
    if (found.startsWith("svg"))
        return QImage();
    if (format)
        *format = found;
    return reader.read();
}

namespace {
// The pictures decoded by decodeShared that someone still holds, by their bytes. Never
// destroyed: a picture may be let go of while the process ends.
struct Partagees {
    std::mutex lock;
    QHash<QByteArray, std::weak_ptr<const QImage>> images;
};
Partagees &partagees()
{
    static Partagees *p = new Partagees;
    return *p;
}
}  // namespace

std::shared_ptr<const QImage> ImageDecoding::decodeShared(const QByteArray &bytes)
{
    Partagees &p = partagees();
    {
        const std::lock_guard<std::mutex> guard(p.lock);
        const auto it = p.images.constFind(bytes);
        if (it != p.images.constEnd())
            if (std::shared_ptr<const QImage> image = it->lock())
                return image;
    }
    // Decoded outside the lock (two threads may then decode the same bytes at once; the
    // later one is kept for those who come next). The last holder takes the entry away.
    std::shared_ptr<const QImage> image(new QImage(decode(bytes)), [bytes](const QImage *i) {
        {
            Partagees &p = partagees();
            const std::lock_guard<std::mutex> guard(p.lock);
            const auto it = p.images.find(bytes);
            if (it != p.images.end() && it->expired())
                p.images.erase(it);
        }
        delete i;
    });
    const std::lock_guard<std::mutex> guard(p.lock);
    p.images.insert(bytes, image);
    return image;
}

quint64 ImageDecoding::decodeCount()
{
    return g_decodes.load();
}
