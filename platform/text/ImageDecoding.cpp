#include "platform/text/ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>

namespace {
std::atomic<quint64> g_decodes{0};
}  // namespace

QImage ImageDecoding::decode(const QByteArray &bytes, QByteArray *format, Orientation orientation)
{
    ++g_decodes;
    // The limit is process-wide in Qt: lowered here when unset or larger, never raised.
    if (QImageReader::allocationLimit() == 0 || QImageReader::allocationLimit() > LimitMiB)
        QImageReader::setAllocationLimit(LimitMiB);
    if (format)
        format->clear();
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(orientation == Orientation::Upright);
    if (format)
        *format = reader.format();
    return reader.read();
}

quint64 ImageDecoding::decodeCount()
{
    return g_decodes.load();
}
