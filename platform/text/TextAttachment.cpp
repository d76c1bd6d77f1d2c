/*
 * Keeps a picture's bytes and display settings, and decodes the bytes on the first image() call.
 * displaySize() falls back on that decoded picture when bounds are empty, and boundingSize() turns
 * the result by the rotation. The decoded state is guarded by a mutex; a per-thread chain of
 * ForgetScope objects notes which attachments must drop theirs when a scope closes.
 */
#include "platform/text/TextAttachment.h"

#include "platform/text/ImageDecoding.h"

#include <QMutexLocker>
#include <QtMath>

#include <cmath>

TextAttachment::TextAttachment(QByteArray contents_, QString fileType_, QSizeF bounds_)
    : contents(std::move(contents_)), fileType(std::move(fileType_)), bounds(bounds_)
{
}

// The mutex cannot be copied, and the decoded state starts empty, so the copy decodes on its own
// first image() call.
TextAttachment::TextAttachment(const TextAttachment &other)
    : contents(other.contents), fileName(other.fileName), fileType(other.fileType), bounds(other.bounds),
      rotation(other.rotation)
{
}

TextAttachment &TextAttachment::operator=(const TextAttachment &other)
{
    if (this != &other) {
        contents = other.contents;
        fileName = other.fileName;
        fileType = other.fileType;
        bounds = other.bounds;
        rotation = other.rotation;
        // The held picture belongs to the old bytes, so flag and picture are reset together under
        // the lock image() takes.
        QMutexLocker lock(&m_mutex);
        m_decoded = false;
        m_image.reset();
    }
    return *this;
}

std::shared_ptr<const TextAttachment> TextAttachment::create(QByteArray contents, QString fileType, QSizeF bounds)
{
    return std::make_shared<const TextAttachment>(std::move(contents), std::move(fileType), bounds);
}

namespace {
thread_local TextAttachment::ForgetScope *t_forgetScope = nullptr;
}  // namespace

TextAttachment::ForgetScope::ForgetScope() : m_outer(t_forgetScope)
{
    t_forgetScope = this;
}

TextAttachment::ForgetScope::~ForgetScope()
{
    // This relies on scopes closing in reverse order of opening, on the thread that opened them.
    t_forgetScope = m_outer;
    for (const TextAttachment *a : m_decoded) {
        QMutexLocker lock(&a->m_mutex);
        a->m_decoded = false;
        a->m_image.reset();
    }
}

QImage TextAttachment::image() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_decoded) {
        // Set before decoding, so bytes that give no picture are not tried again on later calls.
        m_decoded = true;
        if (!contents.isEmpty())
            m_image = ImageDecoding::decodeShared(contents);
        // The innermost scope takes the entry; a picture decoded earlier is not listed and stays.
        if (t_forgetScope)
            t_forgetScope->m_decoded.push_back(this);
    }
    return m_image ? *m_image : QImage();
}

QSizeF TextAttachment::displaySize() const
{
    if (bounds.width() > 0 && bounds.height() > 0)
        return bounds;
    const QImage img = image();
    if (!img.isNull())
        return QSizeF(img.width(), img.height());
    return QSizeF(0, 0);
}

QSizeF TextAttachment::boundingSize() const
{
    const QSizeF size = displaySize();
    const double r = normalizedRotation(rotation);
    if (r == 0)
        return size;
    const double a = qDegreesToRadians(r);
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    // At 90 degrees a 100 × 50 picture needs about 50 × 100.
    return QSizeF(size.width() * c + size.height() * s, size.width() * s + size.height() * c);
}

double TextAttachment::normalizedRotation(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    double r = std::fmod(degrees, 360.0);
    if (r < 0)
        r += 360;
    // Adding 360 to a tiny negative remainder such as -1e-20 rounds to exactly 360, which must
    // become 0.
    return r >= 360 ? 0 : r;
}

QString TextAttachment::typeForFormat(const QByteArray &format)
{
    const QByteArray f = format.toLower();
    if (f == "png")
        return QStringLiteral("public.png");
    if (f == "jpeg" || f == "jpg")
        return QStringLiteral("public.jpeg");
    if (f == "gif")
        return QStringLiteral("com.compuserve.gif");
    if (f == "bmp")
        return QStringLiteral("com.microsoft.bmp");
    if (f == "tiff" || f == "tif")
        return QStringLiteral("public.tiff");
    if (f == "webp")
        return QStringLiteral("org.webmproject.webp");
    return QStringLiteral("public.image");
}
