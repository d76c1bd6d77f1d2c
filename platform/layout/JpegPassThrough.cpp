/*
 * Marks JPEG pictures while a PDF is painted and recognises the marks afterwards. During painting,
 * drawPicture asks the open Session for a tiny image whose pixels spell a fixed mark and an index
 * into the session's picture list. After writing, standIn reads that index back from an image
 * object, and imageObject builds the replacement body around the JPEG's own bytes. The header
 * parser serves both ends: it decides which files qualify and supplies the size and colour space.
 * The session has to outlive the replacement step, since it holds the bytes.
 */
#include "platform/layout/JpegPassThrough.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QRegularExpression>
#include <QtEndian>
#include <array>
#include <cstring>

namespace JpegPassThrough {

namespace {

// Not owned: the session opened last, which clears it when destroyed.
const Session *g_session = nullptr;

// A stand-in is 8 × 2 pixels: 48 colour bytes, written as they are (lossless) by the writer:
// 40 bytes no picture holds, the index (4 bytes, big-endian), 4 more such bytes.
constexpr int StandInWidth = 8, StandInHeight = 2;
constexpr int StandInBytes = StandInWidth * StandInHeight * 3;
constexpr std::array<unsigned char, 44> Mark = {
    0x56, 0x6c, 0x4d, 0x9a, 0x13, 0xe7, 0x2b, 0xc4, 0x71, 0x0f, 0xb8, 0x3d, 0x94, 0x5e, 0xa2,
    0x67, 0x1c, 0xd9, 0x80, 0x35, 0xfb, 0x4a, 0x06, 0xce, 0x29, 0x93, 0x7f, 0xe1, 0x58, 0x0b,
    0xb5, 0x42, 0x8d, 0x1e, 0xf6, 0x63, 0xaa, 0x37, 0xd0, 0x7c, 0x19, 0xe4, 0x52, 0xbf};

QByteArray standInBytes(int index)
{
    QByteArray b(StandInBytes, '\0');
    std::memcpy(b.data(), Mark.data(), 40);
    qToBigEndian<quint32>(quint32(index), b.data() + 40);
    std::memcpy(b.data() + 44, Mark.data() + 40, 4);
    return b;
}

QImage standInImage(int index)
{
    // Three bytes make one pixel, red first, row by row, so the writer's 8-bit RGB samples come
    // out in the same order as these bytes.
    const QByteArray b = standInBytes(index);
    QImage image(StandInWidth, StandInHeight, QImage::Format_RGB32);
    for (int i = 0; i < StandInWidth * StandInHeight; ++i)
        image.setPixel(i % StandInWidth, i / StandInWidth,
                       qRgb(uchar(b[3 * i]), uchar(b[3 * i + 1]), uchar(b[3 * i + 2])));
    return image;
}

std::optional<qint64> integerAfter(const QByteArray &text, const QString &key)
{
    // Takes only a direct number: "/Width 12 0 R" is a reference and gives nothing. The (?!\d)
    // stops the match from backing off to the "1" of "12".
    const QRegularExpression re(QRegularExpression::escape(key) + QStringLiteral("\\s+(\\d+)(?!\\d)(?!\\s+\\d+\\s+R)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

}  // namespace

Session::Session(const QPaintDevice *device) : m_device(device)
{
    g_session = this;
}

Session::~Session()
{
    if (g_session == this)
        g_session = nullptr;
}

const QImage &Session::standInFor(const QByteArray &bytes)
{
    auto it = m_standIns.find(bytes);
    if (it == m_standIns.end()) {
        // The list's size before the append is the new picture's index, so this must come first:
        // the first picture gets 0, the second 1.
        it = m_standIns.insert(bytes, standInImage(int(m_pictures.size())));
        m_pictures.append(bytes);
    }
    return *it;
}

std::optional<Header> header(QByteArrayView jpeg)
{
    const auto byte = [&](qsizetype i) { return uchar(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    qsizetype i = 2;
    while (i + 4 <= jpeg.size()) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        const uchar marker = byte(i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone, with no length after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 of length 16 ends
        // at 20, where the next marker is expected.
        const int length = (byte(i + 2) << 8) | byte(i + 3);
        if (length < 2 || i + 2 + length > jpeg.size())
            return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            // A length of 8 puts the component count, at i + 9, inside the segment already checked
            // against the file's size.
            if (length < 8 || byte(i + 4) != 8)
                return std::nullopt;
            Header h;
            h.height = (byte(i + 5) << 8) | byte(i + 6);
            h.width = (byte(i + 7) << 8) | byte(i + 8);
            h.components = byte(i + 9);
            if (h.width <= 0 || h.height <= 0 || (h.components != 1 && h.components != 3))
                return std::nullopt;
            return h;
        }
        // Any other frame kind, or the scan before a frame.
        if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA
            || marker == 0xD9)
            return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

void drawPicture(QPainter *painter, const QRectF &target, const QImage &image, const QByteArray &bytes)
{
    if (g_session && painter->device() == g_session->device()) {
        const std::optional<Header> h = header(bytes);
        // An image whose size is not the file's own, such as a cropped one, is drawn decoded.
        if (h && h->width == image.width() && h->height == image.height()) {
            const QImage &standIn = const_cast<Session *>(g_session)->standInFor(bytes);
            painter->save();
            // Lossy encoding would alter the pixels, and the mark could no longer be recognised.
            painter->setRenderHint(QPainter::LosslessImageRendering, true);
            painter->drawImage(target, standIn);
            painter->restore();
            return;
        }
    }
    painter->drawImage(target, image);
}

std::optional<int> standIn(const QByteArray &dictionary, QByteArrayView stream)
{
    // A missing key gives nullopt, which differs from any number, so it rejects the object too.
    if (integerAfter(dictionary, QStringLiteral("/Width")) != StandInWidth
        || integerAfter(dictionary, QStringLiteral("/Height")) != StandInHeight
        || integerAfter(dictionary, QStringLiteral("/BitsPerComponent")) != 8 || !dictionary.contains("/DeviceRGB"))
        return std::nullopt;
    QByteArray bytes;
    if (dictionary.contains("/FlateDecode")) {
        if (stream.size() > 4096)
            return std::nullopt;
        // qUncompress takes zlib data after its expected size.
        QByteArray zlib(4, '\0');
        qToBigEndian<quint32>(StandInBytes, zlib.data());
        zlib.append(stream.data(), stream.size());
        bytes = qUncompress(zlib);
    } else if (!dictionary.contains("/Filter")) {
        bytes = stream.toByteArray();
    }
    // A stream with another filter left bytes empty, and a failed decompression does the same;
    // both end here.
    if (bytes.size() != StandInBytes || std::memcmp(bytes.constData(), Mark.data(), 40) != 0
        || std::memcmp(bytes.constData() + 44, Mark.data() + 40, 4) != 0)
        return std::nullopt;
    const quint32 index = qFromBigEndian<quint32>(bytes.constData() + 40);
    if (index > 1'000'000)
        return std::nullopt;
    return int(index);
}

QByteArray imageObject(const QByteArray &jpeg)
{
    const std::optional<Header> h = header(jpeg);
    if (!h)
        return {};
    QByteArray o = "<<\n/Type /XObject\n/Subtype /Image\n/Width " + QByteArray::number(h->width) + "\n/Height "
                   + QByteArray::number(h->height) + "\n/BitsPerComponent 8\n/ColorSpace "
                   + (h->components == 1 ? "/DeviceGray" : "/DeviceRGB") + "\n/Filter /DCTDecode\n/Length "
                   + QByteArray::number(jpeg.size()) + "\n>>\nstream\n";
    // The 16 spare bytes hold the closing "\nendstream\n", 11 bytes that /Length does not count.
    o.reserve(o.size() + jpeg.size() + 16);
    o += jpeg;
    o += "\nendstream\n";
    return o;
}

}  // namespace JpegPassThrough
