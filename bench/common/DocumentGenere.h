// The generated 300-page .docx shared by bench-read and bench-write (headings, body text,
// tables, footnotes), and the best-of-several-runs timer of an external program.
#pragma once

#include "Word/zip/ZipEcriture.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <limits>

namespace DocumentGenere {

inline const char *const EspacesNoms =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

inline QByteArray phrase(QRandomGenerator &g, int mots)
{
    static const char *liste[] = {"le", "document", "texte", "paragraphe", "une", "page", "avec", "des",
                                  "styles", "marges", "colonne", "tableau", "image", "note", "été",
                                  "français", "écrire", "lettre", "facture", "rapport", "chapitre"};
    QByteArray b;
    for (int i = 0; i < mots; ++i) {
        b += liste[g.bounded(int(std::size(liste)))];
        b += ' ';
    }
    return b;
}

// About 300 pages: 30 chapters of 10 pages, each with sections, paragraphs (some
// with bold and italic runs and footnote references) and a table.
inline QByteArray documentEtNotes(QByteArray &notes)
{
    QRandomGenerator g(7);
    QByteArray b = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )") + EspacesNoms
                   + "><w:body>";
    notes = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:footnotes )") + EspacesNoms
            + R"(><w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)";
    int note = 1;
    for (int chapitre = 1; chapitre <= 30; ++chapitre) {
        b += R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Chapitre )" + QByteArray::number(chapitre)
             + "</w:t></w:r></w:p>";
        for (int section = 1; section <= 6; ++section) {
            b += R"(<w:p><w:pPr><w:pStyle w:val="Heading2"/></w:pPr><w:r><w:t>Section )"
                 + QByteArray::number(section) + "</w:t></w:r></w:p>";
            for (int p = 0; p < 12; ++p) {
                b += R"(<w:p><w:pPr><w:spacing w:after="120"/></w:pPr><w:r><w:t xml:space="preserve">)"
                     + phrase(g, 30 + g.bounded(40)) + "</w:t></w:r>";
                if (g.bounded(3) == 0)
                    b += R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">)" + phrase(g, 4) + "</w:t></w:r>";
                if (g.bounded(3) == 0)
                    b += R"(<w:r><w:rPr><w:i/><w:color w:val="1F4E79"/></w:rPr><w:t xml:space="preserve">)"
                         + phrase(g, 6) + "</w:t></w:r>";
                if (p % 5 == 0) {
                    b += R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id=")"
                         + QByteArray::number(note) + R"("/></w:r>)";
                    notes += R"(<w:footnote w:id=")" + QByteArray::number(note)
                             + R"("><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> )" + phrase(g, 15)
                             + "</w:t></w:r></w:p></w:footnote>";
                    ++note;
                }
                b += R"(<w:r><w:t xml:space="preserve">)" + phrase(g, 20) + "</w:t></w:r></w:p>";
            }
        }
        b += R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid>)";
        for (int c = 0; c < 4; ++c)
            b += R"(<w:gridCol w:w="2250"/>)";
        b += "</w:tblGrid>";
        for (int l = 0; l < 8; ++l) {
            b += "<w:tr>";
            for (int c = 0; c < 4; ++c)
                b += R"(<w:tc><w:tcPr><w:tcW w:w="2250" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>)" + phrase(g, 3)
                     + "</w:t></w:r></w:p></w:tc>";
            b += "</w:tr>";
        }
        b += "</w:tbl>";
    }
    b += R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>)";
    b += "</w:body></w:document>";
    notes += "</w:footnotes>";
    return b;
}

inline QByteArray paquet()
{
    QByteArray notes;
    const QByteArray document = documentEtNotes(notes);
    const QByteArray styles = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles )")
                              + EspacesNoms + R"(>
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:sz w:val="22"/></w:rPr></w:rPrDefault>
<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:pPr><w:keepNext/><w:spacing w:before="240"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/><w:pPr><w:keepNext/><w:spacing w:before="40"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:sz w:val="26"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="FootnoteReference"><w:name w:val="footnote reference"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>
<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/><w:right w:val="single" w:sz="4"/><w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders></w:tblPr></w:style>
</w:styles>)";
    const QByteArray types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/><Override PartName="/word/footnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/></Types>)";
    const QByteArray relsPaquet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    const QByteArray relsDocument = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" Target="footnotes.xml"/></Relationships>)";
    ZipEcriture z(QDateTime::currentDateTime());
    z.ajouter(QStringLiteral("[Content_Types].xml"), types);
    z.ajouter(QStringLiteral("_rels/.rels"), relsPaquet);
    z.ajouter(QStringLiteral("word/document.xml"), document);
    z.ajouter(QStringLiteral("word/styles.xml"), styles);
    z.ajouter(QStringLiteral("word/footnotes.xml"), notes);
    z.ajouter(QStringLiteral("word/_rels/document.xml.rels"), relsDocument);
    return z.terminer();
}

// Best wall time of `fois` runs of a program, in milliseconds; -1 when it fails.
inline double meilleurTemps(const QString &programme, const QStringList &args, int fois)
{
    double meilleur = std::numeric_limits<double>::max();
    for (int i = 0; i < fois; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(programme, args);
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return -1;
        meilleur = std::min(meilleur, t.nsecsElapsed() / 1e6);
    }
    return meilleur;
}

// Writes the generated package to `fichier`; false when the file cannot be written.
inline bool ecrireFichier(const QString &fichier)
{
    QFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(paquet());
    return true;
}

} // namespace DocumentGenere
