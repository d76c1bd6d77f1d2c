#pragma once
// The smallest inputs that pass the conversion service's check of a source
// document's first bytes, for tests whose fake LibreOffice only copies the text.
#include <QByteArray>
#include <QList>
#include <QPair>

namespace testsupport {

// A ZIP archive of stored entries (no checksums: nothing here reads them).
// `methode` is written as each entry's compression method, its bytes stay as given.
inline QByteArray zipStocke(const QList<QPair<QByteArray, QByteArray>> &entrees, quint16 methode = 0)
{
    QByteArray local, central;
    auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xff)); b.append(char(v >> 8)); };
    auto u32 = [&](QByteArray &b, quint32 v) { u16(b, quint16(v & 0xffff)); u16(b, quint16(v >> 16)); };
    for (const auto &[nom, contenu] : entrees) {
        const quint32 offset = quint32(local.size());
        u32(local, 0x04034b50); u16(local, 20); u16(local, 0); u16(local, methode); u32(local, 0);
        u32(local, 0); u32(local, quint32(contenu.size())); u32(local, quint32(contenu.size()));
        u16(local, quint16(nom.size())); u16(local, 0);
        local += nom + contenu;
        u32(central, 0x02014b50); u16(central, 20); u16(central, 20); u16(central, 0); u16(central, methode);
        u32(central, 0); u32(central, 0); u32(central, quint32(contenu.size()));
        u32(central, quint32(contenu.size())); u16(central, quint16(nom.size())); u16(central, 0);
        u16(central, 0); u16(central, 0); u16(central, 0); u32(central, 0); u32(central, offset);
        central += nom;
    }
    QByteArray fin;
    u32(fin, 0x06054b50); u16(fin, 0); u16(fin, 0); u16(fin, quint16(entrees.size()));
    u16(fin, quint16(entrees.size())); u32(fin, quint32(central.size())); u32(fin, quint32(local.size()));
    u16(fin, 0);
    return local + central + fin;
}

// The signature of an OLE2 compound file, as a .doc begins.
inline QByteArray enteteOle2()
{
    return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
}

// A document of the given extension ("doc", "odt", "pages", "rtf") holding `texte`
// as it is, where a test can find it again.
inline QByteArray documentSource(const QByteArray &extension, const QByteArray &texte)
{
    if (extension == "doc")
        return enteteOle2() + texte;
    if (extension == "odt")
        return zipStocke({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", texte}});
    if (extension == "pages")
        return zipStocke({{"Index/Document.iwa", texte}});
    if (extension == "rtf")
        return "{\\rtf1 " + texte + "}";
    return texte;
}

} // namespace testsupport
