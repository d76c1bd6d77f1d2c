// Received documents with numbered headings (see DocumentsNumerotes.h), written part by part as
// LibreOffice writes them: its outline numbering is an abstract list whose levels name their
// heading style, and whose unused levels are numbered "none" with no text.

#include "tools/edition-aleatoire/DocumentsNumerotes.h"

#include "Word/zip/ZipEcriture.h"

#include <QDateTime>
#include <QString>

namespace DocumentsNumerotes {

namespace {

// Builds a small .docx in memory whose headings and list items have known numbers, together with
// the labels and texts a reader should find in it. One table of paragraphs feeds both sides: the
// body XML is generated from it, and the expected labels and texts are read back from the same
// rows. The requested form decides where the headings get their numbering, either from their
// paragraph styles or from properties on the paragraphs themselves. The list items carry their own
// numbering in both cases. The parts refer to one another by style name, list number and level, so
// a change to one of these has to be carried through the numbering, styles and body generators.
const char *const EspacesNoms = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                                R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// One body paragraph and what is expected of it. The order of the rows matters: labels count up
// from row to row, so inserting or moving a numbered row changes the labels that later rows must
// declare.
struct Paragraphe {
    const char *style;  // empty: Normal
    // Headings keep 0 here although they are numbered: they get w:num 1 from their style or, in
    // the other form, from documentXML().
    int numId;          // 0: no list of its own
    // Counts from 0, as w:ilvl does. For a heading it must agree with the style, Heading2 going
    // with 1, because stylesXML() derives the level from the style's number and not from this
    // field.
    int niveau;
    const char *texte;
    // The expected number, never written into the package; "-" stands for a paragraph without one.
    const char *libelle;
};

// Headings 1 to 3 (numbered by the outline, w:num 1), and items of the abstract list 2: w:num 3
// and 4 number on together, w:num 5 starts again at 5.
const Paragraphe Corps[] = {
    {"Heading1", 0, 0, "Introduction", "1."},
    {"", 0, 0, "Texte un.", "-"},
    {"Heading2", 0, 1, "Contexte", "1.1."},
    {"ListParagraph", 3, 0, "Pommes", "1."},
    {"ListParagraph", 3, 1, "Vertes", "1.a."},
    {"ListParagraph", 3, 1, "Rouges", "1.b."},
    {"Heading1", 0, 0, "M\u00e9thode", "2."},
    {"Heading2", 0, 1, "Donn\u00e9es", "2.1."},
    {"Heading3", 0, 2, "Sources", "2.1.1."},
    {"ListParagraph", 4, 0, "Poires", "2."},
    {"Heading2", 0, 1, "Analyse", "2.2."},
    {"ListParagraph", 5, 0, "Cinq", "5."},
    {"ListParagraph", 5, 0, "Six", "6."},
    {"", 0, 0, "Fin.", "-"},
};

// Writes one w:lvl. `gauche`, in twentieths of a point, serves as tab stop, left indent and
// hanging indent alike, so the number starts at the margin and the text at `gauche`: 720 puts the
// text half an inch in. An empty `style` leaves out the link to a paragraph style.
QString niveau(int ilvl, const QString &format, const QString &motif, int gauche, const QString &style = {})
{
    return QStringLiteral(R"(<w:lvl w:ilvl="%1"><w:start w:val="1"/>%2<w:numFmt w:val="%3"/>%4<w:lvlText w:val="%5"/>)"
                          R"(<w:lvlJc w:val="left"/><w:pPr><w:tabs><w:tab w:val="num" w:pos="%6"/></w:tabs>)"
                          R"(<w:ind w:left="%6" w:hanging="%6"/></w:pPr></w:lvl>)")
        // One pass: the pattern's own placeholders are not filled in.
        .arg(QString::number(ilvl), style.isEmpty() ? QString() : QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(style),
             format, format == u"none" ? QStringLiteral(R"(<w:suff w:val="nothing"/>)") : QString(), motif,
             QString::number(gauche));
}

// With `styles`, the first three outline levels name Heading1 to Heading3. This is the counterpart
// of the w:numPr that stylesXML() puts in those styles, so both must be asked for together.
QString numerotation(bool styles)
{
    // The namespaces are filled in before any level is appended. A later arg() on the whole string
    // would also replace the %1 of the level patterns, which must reach the file as they are.
    QString x = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:numbering %1>)")
                    .arg(QLatin1String(EspacesNoms));
    // The outline: three numbered levels, the others without number.
    x += QStringLiteral(R"(<w:abstractNum w:abstractNumId="1">)");
    const QString motifs[] = {QStringLiteral("%1."), QStringLiteral("%1.%2."), QStringLiteral("%1.%2.%3.")};
    // Levels 0 to 2 are indented by 432, 576 and 720; the test on i also keeps the index within
    // the three patterns.
    for (int i = 0; i < 9; ++i) {
        if (i < 3)
            x += niveau(i, QStringLiteral("decimal"), motifs[i], 432 + 144 * i,
                        styles ? QStringLiteral("Heading%1").arg(i + 1) : QString());
        else
            x += niveau(i, QStringLiteral("none"), QString(), 0);
    }
    x += QStringLiteral("</w:abstractNum>");
    // A list of two levels: "1.", "1.a.".
    x += QStringLiteral(R"(<w:abstractNum w:abstractNumId="2"><w:multiLevelType w:val="hybridMultilevel"/>)")
        + niveau(0, QStringLiteral("decimal"), QStringLiteral("%1."), 720)
        + niveau(1, QStringLiteral("lowerLetter"), QStringLiteral("%1.%2."), 1440) + QStringLiteral("</w:abstractNum>");
    // Numbers 3 and 4 share abstract list 2 and so its counter: "Pommes" takes 1 through w:num 3,
    // and "Poires" then gets "2." through w:num 4. The override on w:num 5 gives "5." and "6." to
    // its two items.
    x += QStringLiteral(R"(<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>)"
                        R"(<w:num w:numId="3"><w:abstractNumId w:val="2"/></w:num>)"
                        R"(<w:num w:numId="4"><w:abstractNumId w:val="2"/></w:num>)"
                        R"(<w:num w:numId="5"><w:abstractNumId w:val="2"/>)"
                        R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride></w:num>)");
    return x + QStringLiteral("</w:numbering>");
}

// With `numerotes`, the heading styles themselves carry the numbering, and paragraphs using them
// need no w:numPr of their own.
QString stylesXML(bool numerotes)
{
    QString x = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles %1>)"
                               R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" )"
                               R"(w:hAnsi="Liberation Serif"/><w:sz w:val="24"/></w:rPr></w:rPrDefault></w:docDefaults>)"
                               R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
                               R"(<w:style w:type="paragraph" w:styleId="Heading"><w:name w:val="Heading"/>)"
                               R"(<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:keepNext/>)"
                               R"(<w:spacing w:before="240" w:after="120"/></w:pPr><w:rPr><w:sz w:val="28"/></w:rPr></w:style>)"
                               R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/>)"
                               R"(<w:basedOn w:val="Normal"/><w:pPr><w:ind w:left="720"/></w:pPr></w:style>)")
                    .arg(QLatin1String(EspacesNoms));
    for (int i = 0; i < 3; ++i) {
        x += QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="Heading%1"><w:name w:val="heading %1"/>)"
                            R"(<w:basedOn w:val="Heading"/><w:next w:val="Normal"/><w:qFormat/><w:pPr>)")
                 .arg(i + 1);
        // The level comes from the loop index, so Heading3 (i = 2) points at w:ilvl 2, whose
        // pattern gives "2.1.1." for "Sources".
        if (numerotes)
            x += QStringLiteral(R"(<w:numPr><w:ilvl w:val="%1"/><w:numId w:val="1"/></w:numPr>)").arg(i);
        // Sizes are in half-points: 36, 32 and 28, or 18, 16 and 14 points.
        x += QStringLiteral(R"(<w:outlineLvl w:val="%1"/></w:pPr><w:rPr><w:b/><w:sz w:val="%2"/></w:rPr></w:style>)")
                 .arg(i)
                 .arg(36 - 4 * i);
    }
    return x + QStringLiteral("</w:styles>");
}

// Turns the table into w:p elements, in row order, followed by the section's page setup.
QString documentXML(Forme forme)
{
    QString x = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %1><w:body>)")
                    .arg(QLatin1String(EspacesNoms));
    for (const Paragraphe &p : Corps) {
        const QString style = QString::fromUtf8(p.style);
        QString pPr;
        if (!style.isEmpty())
            pPr += QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(style);
        // "ListParagraph" and the empty style fail this test, so body text stays without numbering
        // in both forms.
        const bool titre = style.startsWith(QLatin1String("Heading"));
        // A list item names its own w:num whatever the form. A heading gets direct numbering only
        // when the paragraphs carry it, falling back on w:num 1, the outline.
        if (p.numId != 0 || (titre && forme == ParagraphesNumerotes))
            pPr += QStringLiteral(R"(<w:numPr><w:ilvl w:val="%1"/><w:numId w:val="%2"/></w:numPr>)")
                       .arg(p.niveau)
                       .arg(p.numId != 0 ? p.numId : 1);
        // Both values go in with a single arg(), so a percent sign in the text would not be taken
        // for a placeholder. The text is not escaped: rows of the table must not contain & or <.
        x += QStringLiteral(R"(<w:p><w:pPr>%1</w:pPr><w:r><w:t>%2</w:t></w:r></w:p>)").arg(pPr, QString::fromUtf8(p.texte));
    }
    // An A4 page with 2 cm margins, in twentieths of a point.
    x += QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" )"
                        R"(w:bottom="1134" w:left="1134" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>)");
    return x + QStringLiteral("</w:body></w:document>");
}

} // namespace

QByteArray paquet(Forme forme)
{
    // A constant date rather than the current time, so the timestamp handed to the archive does
    // not vary between runs.
    ZipEcriture z(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    z.ajouter(QStringLiteral("[Content_Types].xml"),
              QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                                R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                                R"(<Default Extension="xml" ContentType="application/xml"/>)"
                                R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                                R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
                                R"(<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>)"
                                R"(</Types>)"));
    z.ajouter(QStringLiteral("_rels/.rels"),
              QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                                R"(</Relationships>)"));
    // Targets are relative to word/, the folder of the document part. The body never cites these
    // identifiers; the two parts are found by relationship type.
    z.ajouter(QStringLiteral("word/_rels/document.xml.rels"),
              QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
                                R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)"
                                R"(</Relationships>)"));
    z.ajouter(QStringLiteral("word/document.xml"), documentXML(forme).toUtf8());
    // This test and the one for the numbering part must stay the same: one writes the link from
    // style to list, the other the link from level to style.
    z.ajouter(QStringLiteral("word/styles.xml"), stylesXML(forme == StylesDeTitres).toUtf8());
    z.ajouter(QStringLiteral("word/numbering.xml"), numerotation(forme == StylesDeTitres).toUtf8());
    return z.terminer();
}

// Expected labels in body order, with "-" for unnumbered paragraphs, so that entry i belongs to
// entry i of textes(). They do not depend on the form, since both forms must number alike.
QStringList libelles()
{
    QStringList r;
    for (const Paragraphe &p : Corps)
        r << QString::fromUtf8(p.libelle);
    return r;
}

// Paragraph texts without their numbers, which are absent from the body's text and have to be
// computed by the reader.
QStringList textes()
{
    QStringList r;
    for (const Paragraphe &p : Corps)
        r << QString::fromUtf8(p.texte);
    return r;
}

}  // namespace DocumentsNumerotes
