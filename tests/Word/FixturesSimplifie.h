#pragma once
// Small files for the simplified reader, built in the tests: OpenDocument text packages
// (content.xml and styles.xml zipped by ZipEcriture) and Word 97 documents in a compound
// file (a FIB, a piece table and the text), which a test may then damage on purpose.
//
//   QByteArray odt = fixtures::odt(QStringLiteral("<text:p>Bonjour</text:p>"));
//   fixtures::DocWord d;  d.pieces = {{QStringLiteral("Un\rDeux\r"), true}};
//   QByteArray doc = d.fichier();
#include "Word/zip/ZipEcriture.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <vector>

namespace fixtures {

inline const char *const EspacesOdt =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
    R"(office:version="1.3")";

// content.xml with that body text and those automatic styles.
inline QByteArray contenuOdt(const QString &corps, const QString &automatiques = QString())
{
    return (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )")
            + QString::fromLatin1(EspacesOdt) + QStringLiteral("><office:automatic-styles>") + automatiques
            + QStringLiteral("</office:automatic-styles><office:body><office:text>") + corps
            + QStringLiteral("</office:text></office:body></office:document-content>"))
        .toUtf8();
}

// styles.xml with those named styles (font faces included), automatic styles (page layouts)
// and master pages.
inline QByteArray stylesOdt(const QString &styles, const QString &automatiques = QString(),
                            const QString &maitresses = QString(), const QString &polices = QString())
{
    return (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles )")
            + QString::fromLatin1(EspacesOdt) + QStringLiteral("><office:font-face-decls>") + polices
            + QStringLiteral("</office:font-face-decls><office:styles>") + styles
            + QStringLiteral("</office:styles><office:automatic-styles>") + automatiques
            + QStringLiteral("</office:automatic-styles><office:master-styles>") + maitresses
            + QStringLiteral("</office:master-styles></office:document-styles>"))
        .toUtf8();
}

// An .odt package: mimetype, content.xml and, when given, styles.xml.
inline QByteArray paquetOdt(const QByteArray &contenu, const QByteArray &styles = QByteArray())
{
    ZipEcriture zip(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    zip.ajouter(QStringLiteral("mimetype"), QByteArrayLiteral("application/vnd.oasis.opendocument.text"));
    zip.ajouter(QStringLiteral("content.xml"), contenu);
    if (!styles.isEmpty())
        zip.ajouter(QStringLiteral("styles.xml"), styles);
    return zip.terminer();
}

inline QByteArray odt(const QString &corps, const QString &automatiques = QString(),
                      const QByteArray &styles = QByteArray())
{
    return paquetOdt(contenuOdt(corps, automatiques), styles);
}

// ---- Compound files ----------------------------------------------------------------------

inline void poser16(QByteArray &o, qsizetype position, quint16 v)
{
    qToLittleEndian<quint16>(v, o.data() + position);
}
inline void poser32(QByteArray &o, qsizetype position, quint32 v)
{
    qToLittleEndian<quint32>(v, o.data() + position);
}

// A compound file (version 3, 512-byte sectors) holding streams in its root storage. Streams
// of `mini` are stored in the mini stream, the others in sectors of their own. Sectors, in
// order: the FAT (sector 0), the directory, each large stream, the mini stream, the mini FAT.
struct Composite {
    struct Flux {
        QString nom;
        QByteArray octets;
        bool mini = false;
    };
    QList<Flux> flux;

    // Filled by fichier(): the first sector of each stream (in the FAT or the mini FAT) and
    // the directory's first sector.
    std::vector<quint32> debuts;
    quint32 secteurRepertoire = 0;

    static constexpr int Secteur = 512;
    static qsizetype position(quint32 secteur) { return (qsizetype(secteur) + 1) * Secteur; }
    // Where the FAT entry of a sector lies in the file.
    static qsizetype entreeFat(quint32 secteur) { return position(0) + 4 * qsizetype(secteur); }

    QByteArray fichier()
    {
        const auto secteurs = [](qsizetype n, int taille) { return quint32((n + taille - 1) / taille); };
        std::vector<quint32> fat;
        const auto chaine = [&](quint32 n) {
            const quint32 debut = quint32(fat.size());
            for (quint32 k = 0; k < n; ++k)
                fat.push_back(k + 1 == n ? 0xFFFFFFFEu : debut + k + 1);
            return debut;
        };
        fat.push_back(0xFFFFFFFDu); // the FAT's own sector
        const int entrees = int(flux.size()) + 1;
        secteurRepertoire = chaine(secteurs(qsizetype(entrees) * 128, Secteur));
        debuts.assign(size_t(flux.size()), 0);
        QByteArray miniFlux;
        std::vector<quint32> miniFat;
        for (int k = 0; k < flux.size(); ++k) {
            if (flux[k].mini) {
                const quint32 n = secteurs(flux[k].octets.size(), 64);
                debuts[size_t(k)] = quint32(miniFat.size());
                for (quint32 j = 0; j < n; ++j)
                    miniFat.push_back(j + 1 == n ? 0xFFFFFFFEu : debuts[size_t(k)] + j + 1);
                QByteArray o = flux[k].octets;
                o.resize(qsizetype(n) * 64, '\0');
                miniFlux += o;
            } else {
                debuts[size_t(k)] = chaine(std::max<quint32>(secteurs(flux[k].octets.size(), Secteur), 1));
            }
        }
        const quint32 debutMini = miniFlux.isEmpty() ? 0xFFFFFFFEu : chaine(secteurs(miniFlux.size(), Secteur));
        const quint32 debutMiniFat =
            miniFat.empty() ? 0xFFFFFFFEu : chaine(secteurs(qsizetype(miniFat.size()) * 4, Secteur));
        Q_ASSERT(fat.size() <= 128);

        QByteArray o(Secteur * qsizetype(fat.size() + 1), '\0');
        const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        std::copy(signature, signature + 8, o.data());
        poser16(o, 0x18, 0x3E);
        poser16(o, 0x1A, 3);
        poser16(o, 0x1C, 0xFFFE);
        poser16(o, 0x1E, 9);
        poser16(o, 0x20, 6);
        poser32(o, 0x2C, 1);
        poser32(o, 0x30, secteurRepertoire);
        poser32(o, 0x38, 4096);
        poser32(o, 0x3C, debutMiniFat);
        poser32(o, 0x40, miniFat.empty() ? 0 : secteurs(qsizetype(miniFat.size()) * 4, Secteur));
        poser32(o, 0x44, 0xFFFFFFFEu);
        poser32(o, 0x48, 0);
        for (int k = 0; k < 109; ++k)
            poser32(o, 0x4C + 4 * k, k == 0 ? 0 : 0xFFFFFFFFu);
        for (quint32 k = 0; k < 128; ++k)
            poser32(o, entreeFat(k), k < fat.size() ? fat[k] : 0xFFFFFFFFu);

        // Directory: the root, then each stream as the right sibling of the one before.
        const auto entree = [&](int indice, const QString &nom, int type, quint32 droite, quint32 enfant,
                                 quint32 debut, quint32 taille) {
            const qsizetype p = position(secteurRepertoire) + qsizetype(indice) * 128;
            for (int c = 0; c < nom.size() && c < 31; ++c)
                poser16(o, p + 2 * c, nom.at(c).unicode());
            poser16(o, p + 0x40, quint16((std::min<qsizetype>(nom.size(), 31) + 1) * 2));
            o[p + 0x42] = char(type);
            poser32(o, p + 0x44, 0xFFFFFFFFu);
            poser32(o, p + 0x48, droite);
            poser32(o, p + 0x4C, enfant);
            poser32(o, p + 0x74, debut);
            poser32(o, p + 0x78, taille);
        };
        entree(0, QStringLiteral("Root Entry"), 5, 0xFFFFFFFFu, flux.isEmpty() ? 0xFFFFFFFFu : 1, debutMini,
               quint32(miniFlux.size()));
        for (int k = 0; k < flux.size(); ++k)
            entree(k + 1, flux[k].nom, 2, k + 1 < flux.size() ? quint32(k + 2) : 0xFFFFFFFFu, 0xFFFFFFFFu,
                   debuts[size_t(k)], quint32(flux[k].octets.size()));
        for (int k = 0; k < flux.size(); ++k)
            if (!flux[k].mini)
                o.replace(position(debuts[size_t(k)]), flux[k].octets.size(), flux[k].octets);
        if (!miniFlux.isEmpty())
            o.replace(position(debutMini), miniFlux.size(), miniFlux);
        for (size_t k = 0; k < miniFat.size(); ++k)
            poser32(o, position(debutMiniFat) + 4 * qsizetype(k), miniFat[k]);
        for (size_t k = miniFat.size(); !miniFat.empty() && k < 128; ++k)
            poser32(o, position(debutMiniFat) + 4 * qsizetype(k), 0xFFFFFFFFu);
        return o;
    }
};

// A Word 97 document: its text as pieces (8-bit Windows-1252 or UTF-16), its FIB's
// settings, and the streams it is stored in.
struct DocWord {
    struct Piece {
        QString texte;
        bool compresse = true;
    };
    QList<Piece> pieces;
    quint16 nFib = 0x00C1;
    bool chiffre = false;
    std::optional<quint32> ccpText;   // the text length the FIB gives (default: every piece)
    bool tableMini = false;           // the table stream in the mini stream
    bool avecPrc = true;              // property modifiers (5 bytes) before the piece table

    Composite composite;              // the streams, as last written

    // The WordDocument stream.
    QByteArray flux(QByteArray &table) const
    {
        QByteArray doc(1024, '\0');
        poser16(doc, 0x00, 0xA5EC);
        poser16(doc, 0x02, nFib);
        poser16(doc, 0x0A, quint16(0x0200 | (chiffre ? 0x0100 : 0)));
        poser16(doc, 0x20, 14);
        poser16(doc, 0x3E, 22);
        poser16(doc, 0x98, 0x5D);
        // The text of each piece, then the piece table in the table stream.
        QList<quint32> cps{0};
        QList<quint32> fcs;
        for (const Piece &p : pieces) {
            if (p.compresse) {
                fcs << (quint32(doc.size()) * 2 | 0x40000000u);
                for (QChar c : p.texte)
                    doc.append(char(c.unicode() < 0x100 ? c.unicode() : '?'));
            } else {
                fcs << quint32(doc.size());
                for (QChar c : p.texte) {
                    doc.append(char(c.unicode() & 0xFF));
                    doc.append(char(c.unicode() >> 8));
                }
            }
            cps << cps.last() + quint32(p.texte.size());
        }
        poser32(doc, 0x4C, ccpText.value_or(cps.last()));
        if (doc.size() < 4096)
            doc.resize(4096, '\0');

        table.clear();
        if (avecPrc)
            table.append(QByteArray::fromHex("0102000800"));
        table.append('\x02');
        QByteArray plc;
        for (quint32 cp : cps) {
            plc.append(QByteArray(4, '\0'));
            poser32(plc, plc.size() - 4, cp);
        }
        for (quint32 fc : fcs) {
            plc.append(QByteArray(8, '\0'));
            poser32(plc, plc.size() - 6, fc);
        }
        QByteArray lcb(4, '\0');
        poser32(lcb, 0, quint32(plc.size()));
        table.append(lcb);
        table.append(plc);
        poser32(doc, 0x9A + 33 * 8, 0);
        poser32(doc, 0x9A + 33 * 8 + 4, quint32(table.size()));
        if (!tableMini && table.size() < 4096)
            table.resize(4096, '\0');
        return doc;
    }

    QByteArray fichier()
    {
        QByteArray table;
        const QByteArray doc = flux(table);
        composite.flux = {{QStringLiteral("WordDocument"), doc, false},
                          {QStringLiteral("1Table"), table, tableMini}};
        return composite.fichier();
    }
};

} // namespace fixtures
