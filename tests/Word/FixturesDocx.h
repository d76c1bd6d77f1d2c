#pragma once
// Small .docx packages built in the tests: XML strings zipped by ZipEcriture.
//
//   QByteArray octets = fixtures::paquet({{"word/document.xml", fixtures::document("<w:p>…</w:p>")}});
//   DocumentTexte d = LecteurDocx::lireOctets(octets);
// or, for a body and a few other parts, read at once:
//   DocumentTexte d = fixtures::lire("<w:p>…</w:p>", {{"word/styles.xml", fixtures::partie("styles", …)}});
#include "CollecteDocx.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/zip/ZipEcriture.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>


namespace fixtures {

inline const char *const EspacesNoms =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// word/document.xml with that body content.
inline QByteArray document(const QString &corps)
{
    return (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")
            + QStringLiteral("<w:document ") + QString::fromLatin1(EspacesNoms) + QStringLiteral("><w:body>")
            + corps + QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

// A part whose root is <w:NAME …namespaces…>content</w:NAME>.
inline QByteArray partie(const char *racine, const QString &contenu)
{
    const QString r = QString::fromLatin1(racine);
    return (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + QStringLiteral("<w:")
            + r + QLatin1Char(' ') + QString::fromLatin1(EspacesNoms) + QLatin1Char('>') + contenu
            + QStringLiteral("</w:") + r + QLatin1Char('>'))
        .toUtf8();
}

// A relationships part: (Id, Target, external?) triples. A target in a "media" folder is a
// picture relationship (the reader reads those ahead of need), any other of a made-up type.
struct Relation {
    QString id;
    QString cible;
    bool externe = false;
};
inline const char *const TypeImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline QByteArray relations(const QList<Relation> &rels)
{
    QString x = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)");
    for (const Relation &r : rels) {
        const bool image = !r.externe && (r.cible.startsWith(QLatin1String("media/")) || r.cible.contains(QLatin1String("/media/")));
        x += QStringLiteral(R"(<Relationship Id="%1" Type="%2" Target="%3"%4/>)")
                 .arg(r.id, image ? QString::fromLatin1(TypeImage) : QStringLiteral("t"), r.cible.toHtmlEscaped(),
                      r.externe ? QStringLiteral(R"( TargetMode="External")") : QString());
    }
    x += QStringLiteral("</Relationships>");
    return x.toUtf8();
}

// The parts of a package: (name, bytes), in archive order.
using Parties = QList<QPair<QString, QByteArray>>;

// The ZIP bytes of a package made of (name, bytes) parts, in that order.
inline QByteArray paquet(const Parties &parties)
{
    ZipEcriture z(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    for (const auto &p : parties)
        z.ajouter(p.first, p.second);
    QByteArray octets = z.terminer();
    collecte::garder(octets);
    return octets;
}

// A PNG picture of one colour.
inline QByteArray pngUni(int largeur, int hauteur, QColor couleur)
{
    QImage i(largeur, hauteur, QImage::Format_RGB32);
    i.fill(couleur);
    QByteArray o;
    QBuffer b(&o);
    b.open(QIODevice::WriteOnly);
    i.save(&b, "PNG");
    return o;
}

// The reader on a package made of word/document.xml with that body content, then
// the other parts.
inline DocumentTexte lire(const QString &corps, const Parties &autres = {})
{
    Parties p{{QStringLiteral("word/document.xml"), document(corps)}};
    p += autres;
    return LecteurDocx::lireOctets(paquet(p));
}

// The same, reporting the reader's work in `statistiques`.
inline DocumentTexte lire(const QString &corps, const Parties &autres, LecteurDocx::Statistiques &statistiques)
{
    Parties p{{QStringLiteral("word/document.xml"), document(corps)}};
    p += autres;
    return LecteurDocx::lireOctets(paquet(p), statistiques);
}

} // namespace fixtures
