// Vector pictures from documents: drawn at their own size when they keep to themselves, refused
// (not shown, never read further) when they name anything outside or would make the work grow
// faster than their size.
#include "platform/text/ImageDecoding.h"
#include "platform/text/SvgDecoding.h"
#include "platform/text/TextAttachment.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

// Both namespaces are declared on the root so that a case may write either href or xlink:href. The
// default attributs give a picture of 40 × 20; a case passes QString() to get a root that states
// no size at all.
QByteArray svg(const QString &contenu, const QString &attributs = QStringLiteral(R"(width="40" height="20")"))
{
    return (QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )")
            + attributs + QLatin1Char('>') + contenu + QStringLiteral("</svg>"))
        .toUtf8();
}

// The same PNG serves both tests: as a picture carried inside an SVG that is drawn, and as a file
// on disk that a refused SVG points to.
QByteArray pngRouge()
{
    return testsupport::pngUni(2, 2, Qt::red);
}

}  // namespace

TEST(SvgDecoding, APictureThatKeepsToItselfIsDrawnAtItsOwnSize)
{
    // A rectangle, a shape used twice from its definitions (as plotting programs write their
    // markers and glyphs), a gradient taking its stops from another, a link, a picture held in it.
    const QString donnee = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngRouge().toBase64());
    // The circle's line uses the delimiter svg( because url(#g1)" contains the two characters that
    // would end a plain raw string.
    const QByteArray octets = svg(QStringLiteral(
        R"(<defs><linearGradient id="g0"><stop offset="0" stop-color="#00f"/></linearGradient>)"
        R"(<linearGradient id="g1" xlink:href="#g0"/><rect id="m" width="2" height="2" fill="blue"/></defs>)"
        R"(<rect width="40" height="20" fill="#ff0000"/><use xlink:href="#m" x="30"/><use href="#m" x="34"/>)"
        R"svg(<a xlink:href="https://exemple.org/"><circle cx="5" cy="5" r="1" fill="url(#g1)"/></a>)svg"
        R"(<image x="0" y="18" width="2" height="2" xlink:href="%1"/>)").arg(donnee));
    EXPECT_TRUE(SvgDecoding::looksLikeSvg(octets));
    // Stops the test here when the picture is refused, since the pixels and sizes below would then
    // say nothing.
    ASSERT_TRUE(SvgDecoding::isSafe(octets));
    EXPECT_EQ(SvgDecoding::defaultSize(octets), QSize(40, 20));

    QByteArray format;
    // The counter runs for the whole process, so only its difference means something. One call
    // adds exactly one, even though this SVG carries a PNG that has to be decoded too.
    const quint64 avant = ImageDecoding::decodeCount();
    const QImage image = ImageDecoding::decode(octets, &format);
    EXPECT_EQ(ImageDecoding::decodeCount(), avant + 1);
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(format, QByteArray("svg"));
    // Only the background covers (10, 10): the circle stays around (5, 5), the small picture in
    // the bottom left corner and the two uses at x = 30 and x = 34.
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::red));
    // The shape is 2 × 2 at the origin and moved by x = 30, so it covers columns 30 and 31 of rows
    // 0 and 1; (31, 1) is its last pixel.
    EXPECT_EQ(QColor(image.pixel(31, 1)), QColor(Qt::blue)) << "the shape it uses";
    const auto sonde = ImageDecoding::probe(octets);
    ASSERT_TRUE(sonde);
    EXPECT_EQ(sonde->format, QByteArray("svg"));
    EXPECT_EQ(sonde->size, QSize(40, 20));
    EXPECT_EQ(TextAttachment::create(octets)->image().size(), QSize(40, 20));

    // A picture that claims to be huge is drawn at most SvgSideMax on its longest side.
    const QImage grande = ImageDecoding::decode(svg(QStringLiteral(R"(<rect width="10" height="10"/>)"),
                                                    QStringLiteral(R"(width="100000" height="50000" viewBox="0 0 10 10")")));
    // Proportions come from the width and height, 2 to 1 here, and not from the square viewBox, so
    // the shorter side is half the limit.
    EXPECT_EQ(grande.size(), QSize(SvgDecoding::SvgSideMax, SvgDecoding::SvgSideMax / 2));
}

TEST(SvgDecoding, APictureThatNamesWhatLiesOutsideOrGrowsTheWorkIsRefused)
{
    // A picture of the machine's own that a hostile SVG would show (and an export would send).
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString fichier = dossier.filePath(QStringLiteral("secret.png"));
    {
        // The inner block closes the file before any decoding, so its bytes are on disk. They form
        // a valid PNG: a reader that followed the reference would find a picture to show, and a
        // null result cannot be put down to a bad file.
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngRouge());
    }
    // The outer picture names nothing but its own data; the path appears only once the inner SVG
    // is unpacked.
    const QString svgDansDonnee = QStringLiteral("data:image/svg+xml;base64,")
        + QString::fromLatin1(svg(QStringLiteral(R"(<image width="2" height="2" xlink:href="%1"/>)").arg(fichier)).toBase64());
    // Every group is closed again, so the markup is well formed and depth is the only thing left
    // to refuse.
    QString profond;
    for (int i = 0; i < SvgDecoding::SvgDepthMax + 5; ++i)
        profond += QStringLiteral("<g>");
    for (int i = 0; i < SvgDecoding::SvgDepthMax + 5; ++i)
        profond += QStringLiteral("</g>");
    // A group of 2 000 shapes used 600 times: 1.2 million shapes drawn from 100 KB.
    QString foule = QStringLiteral(R"(<defs><g id="f">)");
    for (int i = 0; i < 2000; ++i)
        foule += QStringLiteral(R"(<rect width="1" height="1"/>)");
    foule += QStringLiteral("</g></defs>");
    // These uses point at a group of plain rectangles, so no use leads to another; what counts
    // here is the number of shapes drawn.
    for (int i = 0; i < 600; ++i)
        foule += QStringLiteral(R"(<use xlink:href="#f"/>)");

    const std::pair<const char *, QByteArray> cas[] = {
        {"a file by its path", svg(QStringLiteral(R"(<image width="2" height="2" xlink:href="%1"/>)").arg(fichier))},
        {"a file by its address", svg(QStringLiteral(R"(<image width="2" height="2" href="file://%1"/>)").arg(fichier))},
        {"a file beside it", svg(QStringLiteral(R"(<image width="2" height="2" xlink:href="secret.png"/>)"))},
        {"an address on the network", svg(QStringLiteral(R"(<image width="2" height="2" xlink:href="https://exemple.org/p.png"/>)"))},
        {"another SVG held in it", svg(QStringLiteral(R"(<image width="2" height="2" xlink:href="%1"/>)").arg(svgDansDonnee))},
        {"a shape of another file", svg(QStringLiteral(R"(<use xlink:href="autre.svg#forme"/>)"))},
        {"a style sheet brought in", svg(QStringLiteral(R"(<style>@import url(style.css); rect { fill: red }</style>)"))},
        {"a style sheet named", QByteArray(R"(<?xml-stylesheet type="text/css" href="style.css"?>)") + svg(QString())},
        {"declared entities", QByteArray(R"(<!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)")
                                  + svg(QStringLiteral("<text>&b;</text>"))},
        {"elements nested too deep", svg(profond)},
        {"a use of what uses", svg(QStringLiteral(R"(<defs><g id="a"><rect width="1" height="1"/></g><g id="b"><use xlink:href="#a"/></g></defs>)"
                                                  R"(<use xlink:href="#b"/>)"))},
        {"a use of its own group", svg(QStringLiteral(R"(<g id="a"><use xlink:href="#a"/></g>)"))},
        {"uses drawing too much", svg(foule)},
        {"gradients taking their stops from each other", svg(QStringLiteral(
             R"svg(<linearGradient id="a" xlink:href="#b"/><linearGradient id="b" xlink:href="#a"/><rect width="2" height="2" fill="url(#a)"/>)svg"))},
        {"two elements of the name used", svg(QStringLiteral(R"(<rect id="a" width="1" height="1"/><g id="a"/><use xlink:href="#a"/>)"))},
        {"another root", QByteArray(R"(<html><svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"/></html>)")},
        {"no size", svg(QString(), QString())},
        {"not well formed", QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"><rect></svg>)")},
        {"too many bytes", svg(QStringLiteral("<desc>%1</desc>").arg(QString(int(SvgDecoding::SvgBytesMax), QLatin1Char('x'))))},
    };
    // Each case must be recognised as SVG first, so that its refusal comes from the checks on its
    // content and not from bytes nobody took for a picture.
    for (const auto &[nom, octets] : cas) {
        SCOPED_TRACE(nom);
        EXPECT_TRUE(SvgDecoding::looksLikeSvg(octets));
        // Passing takes both a content that is accepted and a size that can be found, so a case
        // may fail at either. The size is asked only when isSafe has said yes.
        EXPECT_FALSE(SvgDecoding::isSafe(octets) && SvgDecoding::defaultSize(octets));
        EXPECT_TRUE(ImageDecoding::decode(octets).isNull());
        EXPECT_FALSE(ImageDecoding::probe(octets));
    }

    // A compressed SVG is never drawn (its content would pass the checks by).
    const QByteArray clair = svg(QStringLiteral(R"(<rect width="2" height="2" fill="red"/>)"));
    // Far more room than this short text needs; with too little, deflate would not reach
    // Z_STREAM_END and the test would stop.
    QByteArray svgz(1024, '\0');
    z_stream z{};
    // Window bits of 15 + 16 make zlib write a gzip header and trailer, the wrapping of .svgz
    // files, in place of its own.
    ASSERT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // zlib declares its input pointer without const by default, but deflate only reads from it.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(clair.constData()));
    z.avail_in = uInt(clair.size());
    z.next_out = reinterpret_cast<Bytef *>(svgz.data());
    z.avail_out = uInt(svgz.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer to the bytes written, so that no zeros trail the gzip stream.
    svgz.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    EXPECT_FALSE(SvgDecoding::looksLikeSvg(svgz));
    // The plain text is a harmless rectangle, so compression alone accounts for the refusal. Not
    // looking like SVG is not enough: no other image reader may accept the bytes either.
    EXPECT_TRUE(ImageDecoding::decode(svgz).isNull());
    EXPECT_FALSE(ImageDecoding::probe(svgz));
}
