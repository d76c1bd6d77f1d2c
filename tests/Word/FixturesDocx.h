#pragma once
// Small .docx packages built in the tests: XML strings zipped by ZipEcriture.
//
//   QByteArray octets = fixtures::paquet({{"word/document.xml", fixtures::document("<w:p>…</w:p>")}});
//   DocumentTexte d = LecteurDocx::lireOctets(octets);
// or, for a body and a few other parts, read at once:
//   DocumentTexte d = fixtures::lire("<w:p>…</w:p>", {{"word/styles.xml", fixtures::partie("styles", …)}});
#include "CollecteDocx.h"
#include "common/TestSupport.h"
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
    return testsupport::pngUni(largeur, hauteur, couleur);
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

// The numbering and styles parts of an outline numbering as LibreOffice writes it: abstract list
// 1 (w:num 1), whose levels 0 to 2 ("%1.", "%1.%2.", "%1.%2.%3.") name the styles Heading1 to
// Heading3 and whose other levels are numbered "none" without text. The heading styles carry
// it (w:numPr in the style) when parStyles; autresStyles go into the styles part after them.
inline Parties planNumerote(bool parStyles, const QString &autresStyles = {})
{
    QString niveaux;
    const char *const motifs[] = {"%1.", "%1.%2.", "%1.%2.%3."};
    for (int i = 0; i < 9; ++i)
        niveaux += i < 3 ? QStringLiteral(R"(<w:lvl w:ilvl="%1"><w:start w:val="1"/><w:pStyle w:val="Heading%2"/>)"
                                          R"(<w:numFmt w:val="decimal"/><w:lvlText w:val="%3"/><w:lvlJc w:val="left"/>)"
                                          R"(<w:pPr><w:ind w:left="%4" w:hanging="%4"/></w:pPr></w:lvl>)")
                               .arg(QString::number(i), QString::number(i + 1), QString::fromLatin1(motifs[i]),
                                    QString::number(432 + 144 * i))
                         : QStringLiteral(R"(<w:lvl w:ilvl="%1"><w:start w:val="1"/><w:numFmt w:val="none"/>)"
                                          R"(<w:suff w:val="nothing"/><w:lvlText w:val=""/></w:lvl>)")
                               .arg(i);
    QString styles;
    for (int i = 0; i < 3; ++i)
        styles += QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="Heading%1"><w:name w:val="heading %1"/><w:pPr>%2)"
                                 R"(<w:outlineLvl w:val="%3"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>)")
                      .arg(QString::number(i + 1),
                           parStyles ? QStringLiteral(R"(<w:numPr><w:ilvl w:val="%1"/><w:numId w:val="1"/></w:numPr>)").arg(i)
                                     : QString(),
                           QString::number(i));
    return {{QStringLiteral("word/styles.xml"), partie("styles", styles + autresStyles)},
            {QStringLiteral("word/numbering.xml"),
             partie("numbering", QStringLiteral(R"(<w:abstractNum w:abstractNumId="1">)") + niveaux
                                     + QStringLiteral(R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>)"))}};
}

// A heading of level n (1 to 3) of that outline, numbered by its style or, with numPr, by a
// w:numPr of its own.
inline QString titreNumerote(int n, const QString &texte, bool numPr = false)
{
    return QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Heading%1"/>%2</w:pPr><w:r><w:t>%3</w:t></w:r></w:p>)")
        .arg(QString::number(n),
             numPr ? QStringLiteral(R"(<w:numPr><w:ilvl w:val="%1"/><w:numId w:val="1"/></w:numPr>)").arg(n - 1) : QString(),
             texte);
}

} // namespace fixtures
