/*
 * Turns bytes of uncertain encoding into QString. Plain text is first matched against byte order
 * marks, then measured as UTF-8, and the counts choose between a strict decode, Windows-1252 and
 * UTF-8 with replacements. The analysis and the replacing decoder share one sequence validator, so
 * they agree on which bytes are bad. Numbered code pages go through Qt decoders cached per object,
 * with Windows-1252 as the fallback.
 */
#include "Word/import/Codages.h"

#include <QStringConverter>
#include <QtEndian>

namespace codages {

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where the page defines nothing (read as the C1 control).
constexpr char16_t Cp1252Haut[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A continuation byte has 10 as its top two bits, which is 0x80 to 0xBF.
bool suite(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at octets[i] (1 for ASCII), or 0 when no valid sequence
// starts there.
int longueurSequence(QByteArrayView octets, qsizetype i)
{
    // The index must be inside the data, as the first byte is read without a check. The later
    // bytes are read only after the remaining length has been tested, so a sequence cut short at
    // the end gives 0.
    const auto o = [&](qsizetype k) { return static_cast<unsigned char>(octets[k]); };
    const qsizetype reste = octets.size() - i;
    const unsigned char c = o(i);
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF)
        return reste >= 2 && suite(o(i + 1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (reste < 3)
            return 0;
        const unsigned char c1 = o(i + 1);
        // After 0xE0, a second byte below 0xA0 would encode a value that fits in two bytes, so it
        // is refused as overlong.
        const bool premier = c == 0xE0 ? (c1 >= 0xA0 && c1 <= 0xBF)
                             : c == 0xED ? (c1 >= 0x80 && c1 <= 0x9F) // no surrogates
                                         : suite(c1);
        return premier && suite(o(i + 2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (reste < 4)
            return 0;
        const unsigned char c1 = o(i + 1);
        // After 0xF0, a second byte below 0x90 would be an overlong form of a value under U+10000.
        const bool premier = c == 0xF0 ? (c1 >= 0x90 && c1 <= 0xBF)
                             : c == 0xF4 ? (c1 >= 0x80 && c1 <= 0x8F) // up to U+10FFFF
                                         : suite(c1);
        return premier && suite(o(i + 2)) && suite(o(i + 3)) ? 4 : 0;
    }
    return 0;
}

} // namespace

QString depuisWindows1252(QByteArrayView octets)
{
    // Each byte gives exactly one UTF-16 unit, so the string is sized at once and every cell is
    // filled. 0x80 becomes U+20AC, while 0x81 has a zero in the table and stays U+0081.
    QString r(octets.size(), Qt::Uninitialized);
    QChar *sortie = r.data();
    for (qsizetype i = 0; i < octets.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(octets[i]);
        char16_t u = c;
        if (c >= 0x80 && c <= 0x9F && Cp1252Haut[c - 0x80])
            u = Cp1252Haut[c - 0x80];
        sortie[i] = QChar(u);
    }
    return r;
}

QString depuisUtf16Le(QByteArrayView octets)
{
    // The division drops an odd last byte: five bytes give two units.
    const qsizetype n = octets.size() / 2;
    QString r(n, Qt::Uninitialized);
    QChar *sortie = r.data();
    for (qsizetype k = 0; k < n; ++k)
        sortie[k] = QChar(qFromLittleEndian<quint16>(octets.data() + 2 * k));
    return r;
}

void remplacerSurrogatsSeuls(QString &texte)
{
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texte.at(i);
        // A full pair is stepped over as a whole, so its low half is not then seen as a lone one.
        // D83D DE00 stays; D83D 0041 becomes FFFD 0041.
        if (c.isHighSurrogate() && i + 1 < n && texte.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            texte[i] = QChar(QChar::ReplacementCharacter);
    }
}

AnalyseUtf8 analyserUtf8(QByteArrayView octets)
{
    AnalyseUtf8 a;
    qsizetype i = 0;
    while (i < octets.size()) {
        const int n = longueurSequence(octets, i);
        if (n == 0) {
            // Only one byte is skipped after a failure, so a valid sequence right behind it is
            // still found: E2 41 counts one invalid byte, then an ASCII letter.
            ++a.octetsInvalides;
            ++i;
        } else {
            if (n > 1)
                ++a.sequencesMultiOctets;
            i += n;
        }
    }
    return a;
}

QString depuisUtf8Remplace(QByteArrayView octets)
{
    QString r;
    r.reserve(octets.size());
    qsizetype i = 0;
    while (i < octets.size()) {
        // The longest run of valid sequences goes through Qt's decoder at once.
        qsizetype fin = i;
        // The run stops at the first bad byte, which gives one U+FFFD below. The bytes 41 E9 42
        // thus become A, U+FFFD, B, and each turn moves forward by at least one byte.
        while (fin < octets.size()) {
            const int n = longueurSequence(octets, fin);
            if (n == 0)
                break;
            fin += n;
        }
        if (fin > i)
            r.append(QString::fromUtf8(octets.sliced(i, fin - i)));
        if (fin < octets.size()) {
            r.append(QChar(QChar::ReplacementCharacter));
            ++fin;
        }
        i = fin;
    }
    return r;
}

QString texteBrut(QByteArrayView octets)
{
    const auto commencePar = [&](std::initializer_list<unsigned char> bom) {
        // The length is tested first, so that a file shorter than the mark is not read past its
        // end.
        if (octets.size() < qsizetype(bom.size()))
            return false;
        qsizetype k = 0;
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(octets[k++]) != b)
                return false;
        return true;
    };
    if (commencePar({0xFF, 0xFE}) || commencePar({0xFE, 0xFF})) {
        // The decoder takes the order from the mark and drops it; an odd last byte or a lone
        // surrogate becomes U+FFFD.
        QStringDecoder d(QStringConverter::Utf16, QStringConverter::Flag::Stateless);
        return d.decode(octets);
    }
    // The mark is removed before the analysis: it is itself a valid three-byte sequence and would
    // rule out the Windows-1252 reading.
    if (commencePar({0xEF, 0xBB, 0xBF}))
        octets = octets.sliced(3);
    const AnalyseUtf8 a = analyserUtf8(octets);
    if (a.octetsInvalides == 0)
        return QString::fromUtf8(octets);
    // A lone E9 among ASCII is read as é; if C3 A9 occurs too, the text is taken for UTF-8 and the
    // lone E9 becomes U+FFFD.
    if (a.sequencesMultiOctets == 0)
        return depuisWindows1252(octets);
    return depuisUtf8Remplace(octets);
}

PagesDeCode::PagesDeCode() = default;
PagesDeCode::~PagesDeCode() = default;

QString PagesDeCode::decoder(int page, QByteArrayView octets)
{
    // Zero, which pageDuJeu returns for a charset it does not map, ends here.
    if (page == 1252 || page <= 0)
        return depuisWindows1252(octets);
    auto it = m_decodeurs.find(page);
    if (it == m_decodeurs.end()) {
        std::shared_ptr<QStringDecoder> d;
        QList<QByteArray> noms;
        if (page == 10000)
            noms << QByteArrayLiteral("macintosh");
        const QByteArray n = QByteArray::number(page);
        // Names are tried in order until Qt accepts one; for 437 they are windows-437, cp437 and
        // IBM437.
        noms << "windows-" + n << "cp" + n << "IBM" + n;
        for (const QByteArray &nom : noms) {
            auto essai = std::make_shared<QStringDecoder>(nom.constData(), QStringConverter::Flag::Stateless);
            if (essai->isValid()) {
                d = essai;
                break;
            }
        }
        // A null decoder is stored as well, so a page that cannot be decoded is looked up only
        // once and later calls go straight to the fallback.
        it = m_decodeurs.insert(page, d);
    }
    if (!*it)
        return depuisWindows1252(octets);
    (*it)->resetState();
    return (*it)->decode(octets);
}

// The result is meant for PagesDeCode::decoder, where the default 0 means Windows-1252.
int pageDuJeu(int jeu)
{
    switch (jeu) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

} // namespace codages
