#pragma once
// Character decoding shared by the simplified readers: plain text in UTF-8, UTF-16 or an old
// editor's Windows-1252, and the 8-bit code pages of RTF files.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringDecoder>

#include <memory>

namespace codages {

// Windows-1252: Latin-1 with the printable characters Windows puts at 0x80–0x9F (the five
// bytes it leaves undefined read as the C1 controls of the same value).
QString depuisWindows1252(QByteArrayView octets);

// UTF-16 little endian without a byte order mark, as stored in Word files (an odd last byte is
// dropped; lone surrogates are kept).
QString depuisUtf16Le(QByteArrayView octets);

// Replaces every surrogate that is not half of a pair with U+FFFD.
void remplacerSurrogatsSeuls(QString &texte);

// What a byte sequence holds as UTF-8.
struct AnalyseUtf8 {
    qsizetype sequencesMultiOctets = 0; // valid sequences of 2 to 4 bytes
    qsizetype octetsInvalides = 0;      // bytes that start or continue no valid sequence
};
AnalyseUtf8 analyserUtf8(QByteArrayView octets);

// UTF-8 where every byte that is not part of a valid sequence (overlong forms, surrogates and
// code points past U+10FFFF included) becomes one U+FFFD.
QString depuisUtf8Remplace(QByteArrayView octets);

// The text of a plain-text file: UTF-16 (little or big endian) when it starts with that byte
// order mark; otherwise UTF-8 without its byte order mark. A file with bytes that are not
// UTF-8 is read as Windows-1252 when none of it is UTF-8 beyond ASCII (a file saved by an old
// editor); otherwise the bytes that are not UTF-8 become U+FFFD.
QString texteBrut(QByteArrayView octets);

// Decoders of Windows and DOS code pages by number (1252, 1250, 437, 932, 10000 for the Mac
// Roman set…), made once each. Code page 1252, and any page this system cannot decode, is
// read as Windows-1252.
class PagesDeCode {
public:
    PagesDeCode();
    ~PagesDeCode();
    QString decoder(int page, QByteArrayView octets);

private:
    QHash<int, std::shared_ptr<QStringDecoder>> m_decodeurs;
};

// The code page of an RTF \fcharset value, or 0 when it names none (ANSI, default, symbol).
int pageDuJeu(int jeu);

} // namespace codages
