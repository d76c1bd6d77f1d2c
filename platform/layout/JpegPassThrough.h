#pragma once
// JPEG pictures passed into a PDF as they are stored, instead of decoded and encoded again
// (larger and a little worse) by the PDF writer.
//
// While a Session is open on a PDF writer, drawPicture draws a JPEG picture shown whole on that
// writer as a small stand-in image that says which picture it is; once the file is written, each
// stand-in's image object is given the JPEG's own bytes (imageObject). Anywhere else (the
// screen, a printer, a picture cropped or of a kind a PDF cannot take as it is) drawPicture
// draws the decoded image.
//
//   JpegPassThrough::Session session(&writer);
//   … paint …                                   // drawPicture(painter, box, image, bytes)
//   // in the written file, for each image object (dictionary, stream):
//   if (auto i = JpegPassThrough::standIn(dictionary, stream))
//       body = JpegPassThrough::imageObject(session.pictures().at(*i));

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QImage>
#include <QList>
#include <optional>

class QPaintDevice;
class QPainter;
class QRectF;

namespace JpegPassThrough {

// One at a time; not copied.
class Session {
public:
    explicit Session(const QPaintDevice *device);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The JPEG files drawn as stand-ins, by stand-in index.
    const QList<QByteArray> &pictures() const { return m_pictures; }

    // Internal to drawPicture: the stand-in of bytes (one per distinct file).
    const QImage &standInFor(const QByteArray &bytes);
    const QPaintDevice *device() const { return m_device; }

private:
    const QPaintDevice *m_device;
    QList<QByteArray> m_pictures;
    QHash<QByteArray, QImage> m_standIns;
};

// What a PDF needs of a JPEG file: nothing when it is not a baseline or progressive JPEG of
// 8-bit grey or colour samples (CMYK and arithmetic-coded files are left to the writer).
struct Header {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 or 3
};
std::optional<Header> header(QByteArrayView jpeg);

// Draws image, decoded from bytes and shown whole, into target.
void drawPicture(QPainter *painter, const QRectF &target, const QImage &image, const QByteArray &bytes);

// The stand-in index an image object of the written file carries (its dictionary's text and
// its stream's bytes as stored), if it is a stand-in.
std::optional<int> standIn(const QByteArray &dictionary, QByteArrayView stream);

// An image object's body holding jpeg as it is: "<< … >>\nstream\n…\nendstream\n".
QByteArray imageObject(const QByteArray &jpeg);

}  // namespace JpegPassThrough
