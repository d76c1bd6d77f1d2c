#pragma once
// An inline attachment (an image in the flow of text), carried by one U+FFFC character under
// the key Attr::Attachment. Shared, immutable once placed in text, compared by IDENTITY.
//
//   auto a = TextAttachment::create(pngBytes, QStringLiteral("public.png"), QSizeF(120, 80));
//   attrs.insert(Attr::Attachment, a);

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class TextAttachment {
public:
    TextAttachment() = default;
    TextAttachment(QByteArray contents, QString fileType = {}, QSizeF bounds = {});
    TextAttachment(const TextAttachment &other);
    TextAttachment &operator=(const TextAttachment &other);

    static std::shared_ptr<const TextAttachment> create(QByteArray contents, QString fileType = {},
                                                        QSizeF bounds = {});
    // The type identifier of an image format as Qt's image readers name it ("png" →
    // "public.png", "jpeg" or "jpg" → "public.jpeg", "gif", "bmp", "tiff", "webp"; any other
    // → "public.image"). The one mapping of the program.
    static QString typeForFormat(const QByteArray &format);

    QByteArray contents;  // the image file's bytes as stored (PNG, JPEG, GIF, …)
    QString fileName;     // optional original file name
    QString fileType;     // optional type identifier, e.g. "public.png", "public.jpeg"
    QSizeF bounds;        // display size in points; empty means the image's own size
    double rotation = 0;  // degrees clockwise about the picture's centre (0 ≤ rotation < 360)

    // The decoded image (null when the bytes are no image Qt reads). Decoded once, shared with
    // every other attachment or view of the same bytes (ImageDecoding::decodeShared); safe to
    // call from several threads.
    QImage image() const;
    // While a ForgetScope is open on a thread, the pictures that thread decodes first through
    // image() are let go again when it closes (the next image() decodes them again): an output
    // of many sheets keeps no more pictures decoded than one run of sheets shows. Scopes nest;
    // an attachment decoded under one must outlive it.
    class ForgetScope {
    public:
        ForgetScope();
        ~ForgetScope();
        ForgetScope(const ForgetScope &) = delete;
        ForgetScope &operator=(const ForgetScope &) = delete;

    private:
        friend class TextAttachment;
        ForgetScope *m_outer;
        std::vector<const TextAttachment *> m_decoded;
    };

    // bounds when not empty, else the image's size in pixels taken as points, else 0 × 0.
    QSizeF displaySize() const;
    // The box the picture takes in its line: displaySize() turned by rotation.
    QSizeF boundingSize() const;
    // A rotation in degrees brought into [0, 360); 0 for a value that is not finite.
    static double normalizedRotation(double degrees);

private:
    mutable QMutex m_mutex;
    mutable bool m_decoded = false;
    mutable std::shared_ptr<const QImage> m_image;
};

using TextAttachmentPtr = std::shared_ptr<const TextAttachment>;

// The character that carries an attachment.
inline constexpr char16_t AttachmentCharacter = u'\uFFFC';
