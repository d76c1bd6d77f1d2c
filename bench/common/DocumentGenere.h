// The generated 300-page .docx shared by bench-read, bench-write, bench-pdf and bench-edit:
// headings, body text saved as a word processor does (runs cut by revision ids, spelling
// marks, bookmarks), bulleted and numbered lists, links, pictures, tables and footnotes, in the
// theme's fonts (the theme part names them).
#pragma once

#include "Word/zip/ZipEcriture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <iterator>

namespace DocumentGenere {

// Shared by the root elements of the document, footnotes, numbering and styles parts. It ends
// without a space, so attributes added after it must bring their own leading space.
inline const char *const EspacesNoms =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// Draws words with repetition and puts a space after each one, the last included, so that
// consecutive runs do not join up. The words hold no XML special characters, which lets callers
// insert the result unescaped. A count of zero gives an empty array.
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

// A picture of the chapter (a small PNG, different for each chapter), as a real
// document's photos and diagrams.
inline QByteArray image(int numero)
{
    // 240 by 160 has the same 3:2 shape as the extent given to the picture in documentEtParties,
    // so it is shown without distortion.
    QImage img(240, 160, QImage::Format_RGB32);
    // Seeding with the number gives the same pixels for the same picture on every call. Red and
    // green are plain gradients from 0 to 253; blue is noise, 0 to 63 plus the number, which keeps
    // the PNG from shrinking to almost nothing. Blue stays within 255 up to picture 192, and qRgb
    // keeps just the low eight bits beyond that.
    QRandomGenerator g{quint32(numero)};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 255) / img.width(), (y * 255) / img.height(), int(g.bounded(64)) + numero));
    QByteArray octets;
    // The buffer writes straight into the array, which must therefore be declared before it and
    // outlive it.
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    img.save(&tampon, "PNG");
    return octets;
}

// A revision id of eight upper-case hex digits. The values run from 0x00100000 to 0x00FFFFFE, six
// significant digits, so the padding adds two leading zeros. It takes one draw from the generator.
inline QByteArray rsid(QRandomGenerator &g)
{
    return QByteArray::number(0x00100000 + g.bounded(0x00EFFFFF), 16).toUpper().rightJustified(8, '0');
}

// One stretch of text as a word processor saves it: cut into several runs of the same
// formatting (each edit session leaves its own revision id), with spelling marks between.
inline QByteArray morceaux(QRandomGenerator &g, const QByteArray &rPr, int mots)
{
    QByteArray b;
    // One to three runs share the words by integer division: 20 words in three runs give 6 each,
    // 18 in all. The minimum of one word keeps a run from being empty when there are fewer words
    // than runs.
    const int n = 1 + g.bounded(3);
    for (int i = 0; i < n; ++i) {
        // The first run gets no spelling mark, so a stretch of a single run carries none.
        if (i > 0 && g.bounded(2) == 0)
            b += R"(<w:proofErr w:type="spellStart"/>)";
        // The formatting is inserted as raw XML and must be valid content of w:rPr. The preserve
        // attribute is needed because each phrase ends with a space, which a reader may otherwise
        // drop, joining the last word to the next run.
        b += R"(<w:r w:rsidR=")" + rsid(g) + R"("><w:rPr>)" + rPr + R"(</w:rPr><w:t xml:space="preserve">)"
             + phrase(g, std::max(1, mots / n)) + "</w:t></w:r>";
        if (i > 0 && g.bounded(2) == 0)
            b += R"(<w:proofErr w:type="spellEnd"/>)";
    }
    return b;
}

// What the generator made besides the main document part.
struct Parties {
    // documentEtParties overwrites the notes and the relations but appends to the images, and
    // numbers pictures from the size of that list. Pass a fresh Parties for each document.
    QByteArray notes;        // word/footnotes.xml
    QByteArray relations;    // word/_rels/document.xml.rels
    QList<QByteArray> images; // word/media/imageN.png, N from 1
};

// What a generated document holds besides its body paragraphs.
enum class Forme {
    Melange,         // headings, lists, links, footnotes, a picture and a table a chapter (below)
    Texte,           // body paragraphs alone, in one style
    TitresTableaux,  // a heading a chapter and a section, and a table after every section
    Images,          // body paragraphs and a picture of its own after every section
    Notes,           // body paragraphs, each with a footnote
};

// About 10 pages a chapter (300 pages for the default 30 chapters), each with a heading and
// sections (6 by default) of body paragraphs (12 by default); paragraphs of several runs (bold,
// italic and coloured stretches, footnote references, links to web pages), bulleted and
// numbered lists (after the fifth and the tenth paragraph), a picture (in the third section)
// and a table with a header row. One chapter of one section of 4 paragraphs fills a page.
// Another `forme` keeps the same paragraphs and leaves out, or repeats, some of the rest.
inline QByteArray documentEtParties(Parties &parties, int chapitres = 30, int sections = 6, int paragraphes = 12,
                                    Forme forme = Forme::Melange)
{
    // Headings belong to two forms, while lists, links and coloured stretches belong to Melange
    // alone.
    const bool melange = forme == Forme::Melange;
    const bool titres = melange || forme == Forme::TitresTableaux;
    // The fixed seed makes repeated runs of a build produce the same text for the same arguments,
    // so measurements can be compared. Text, ids and choices all draw from this one generator:
    // adding or removing a draw changes everything generated after it.
    QRandomGenerator g(7);
    // cstheme names a font for complex scripts only. The Latin text takes its font from the
    // document defaults in paquet, minorHAnsi, which theme() sets to Calibri.
    const QByteArray corpsRPr = R"(<w:rFonts w:cstheme="minorHAnsi"/><w:lang w:val="fr-FR"/>)";
    // The root declares the drawing prefixes too, since the pictures use them without declaring
    // them again. The body is left open here and closed after the last chapter.
    QByteArray b = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )") + EspacesNoms
                   + R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
                   + R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                   + R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)";
    // A reference to the caller's part, so appelNote adds to it directly while the body is being
    // built.
    QByteArray &notes = parties.notes;
    notes = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:footnotes )") + EspacesNoms
            + R"(><w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)";
    QByteArray &rels = parties.relations;
    // These four relationships are written for every form, and paquet stores their four targets
    // whatever the form. Targets are relative to the word folder. Pictures and links use the
    // prefixes rIdI and rIdL, so their ids cannot clash with rId1 to rId4.
    rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" Target="footnotes.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>)";
    // Footnote ids start at 1, clear of the separator's -1.
    int note = 1;
    int lien = 1;
    // Bookmark ids count from 0 through the whole document, one for each chapter heading.
    int signet = 0;
    // Appends a finished paragraph to the body; both arguments are raw XML. The arguments are
    // evaluated before the call, so the text of a paragraph draws from the generator before its
    // three revision ids do.
    const auto paragraphe = [&](const QByteArray &pPr, const QByteArray &contenu) {
        b += R"(<w:p w:rsidR=")" + rsid(g) + R"(" w:rsidRDefault=")" + rsid(g) + R"(" w:rsidP=")" + rsid(g)
             + R"("><w:pPr>)" + pPr + "</w:pPr>" + contenu + "</w:p>";
    };
    // A picture alone in a centred paragraph.
    const auto image = [&] {
        // Taken before the append, so the first picture is number 1. The same number links the
        // stored file, the relationship and the drawing: picture 3 is image3.png, rIdI3 and docPr
        // id 3.
        const int n = int(parties.images.size()) + 1;
        // The namespace is spelled out because the lambda's own name hides the function here.
        parties.images.append(DocumentGenere::image(n));
        const QByteArray id = "rIdI" + QByteArray::number(n);
        rels += R"(<Relationship Id=")" + id
                + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image)"
                + QByteArray::number(n) + R"(.png"/>)";
        // Extents are in EMU, 914400 to the inch: 3048000 by 2032000 is about 3.33 by 2.22 inches.
        // The size appears twice, in wp:extent and in a:ext, and both must change together.
        paragraphe(R"(<w:jc w:val="center"/>)",
                   R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="3048000" cy="2032000"/><wp:docPr id=")"
                       + QByteArray::number(n) + R"(" name="Image )" + QByteArray::number(n)
                       + R"("/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id=")"
                       + QByteArray::number(n) + R"(" name="image.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=")"
                       + id + R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="3048000" cy="2032000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)");
    };
    // A table of four columns, its first row a header repeated on each page.
    const auto tableau = [&] {
        // The table is appended to the body piece by piece, because the cells call paragraphe,
        // which writes to the body itself. Four columns of 2250 twips make 9000, just inside the
        // 9072 that the page leaves between its margins (11906 less twice 1417).
        b += R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/><w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>)";
        for (int c = 0; c < 4; ++c)
            b += R"(<w:gridCol w:w="2250"/>)";
        b += "</w:tblGrid>";
        // Eight rows: the header and seven rows of text.
        for (int l = 0; l < 8; ++l) {
            b += R"(<w:tr w:rsidR=")" + rsid(g) + R"(">)";
            if (l == 0)
                b += R"(<w:trPr><w:tblHeader/></w:trPr>)";
            for (int c = 0; c < 4; ++c) {
                // The cell properties stay open so that the header row can add its shading before
                // they are closed.
                b += R"(<w:tc><w:tcPr><w:tcW w:w="2250" w:type="dxa"/>)";
                if (l == 0)
                    b += R"(<w:shd w:val="clear" w:color="auto" w:fill="D9E2F3"/>)";
                b += "</w:tcPr>";
                // A cell must contain at least one paragraph to be valid. The zero spacing
                // overrides the 160 twips that the document defaults would put after each line of
                // text. Three words are asked for, but a cut into two runs leaves two, since 3 / 2
                // is 1.
                paragraphe(R"(<w:spacing w:after="0"/>)", morceaux(g, l == 0 ? corpsRPr + "<w:b/>" : corpsRPr, 3));
                b += "</w:tc>";
            }
            b += "</w:tr>";
        }
        b += "</w:tbl>";
    };
    // A footnote called at the end of the paragraph being made.
    const auto appelNote = [&](QByteArray &c) {
        // The reference goes into the content the caller is still assembling, and the note's text
        // into the footnotes part under the same id. Call this before handing the content to
        // paragraphe; afterwards the paragraph is already written.
        c += R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id=")"
             + QByteArray::number(note) + R"("/></w:r>)";
        notes += R"(<w:footnote w:id=")" + QByteArray::number(note)
                 + R"("><w:p><w:pPr><w:pStyle w:val="FootnoteText"/></w:pPr><w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> )"
                 + phrase(g, 15) + "</w:t></w:r></w:p></w:footnote>";
        // Advanced only once both the reference and the note have used the number.
        ++note;
    };
    for (int chapitre = 1; chapitre <= chapitres; ++chapitre) {
        if (titres) {
            // The start and end of the bookmark are paired by their id. The first chapter gets id
            // 0 and the name _Toc100000, the second id 1 and _Toc100001.
            paragraphe(R"(<w:pStyle w:val="Heading1"/>)",
                       R"(<w:bookmarkStart w:id=")" + QByteArray::number(signet) + R"(" w:name="_Toc)"
                           + QByteArray::number(100000 + signet) + R"("/><w:r><w:t>Chapitre )"
                           + QByteArray::number(chapitre) + R"(</w:t></w:r><w:bookmarkEnd w:id=")"
                           + QByteArray::number(signet) + R"("/>)");
            ++signet;
        }
        for (int section = 1; section <= sections; ++section) {
            if (titres)
                paragraphe(R"(<w:pStyle w:val="Heading2"/>)",
                           R"(<w:r><w:t>Section )" + QByteArray::number(section) + "</w:t></w:r>");
            for (int p = 0; p < paragraphes; ++p) {
                // Asks for 30 to 69 words; the split into runs can lose one or two of them, as 50
                // words in three runs give 48.
                QByteArray c = morceaux(g, corpsRPr, 30 + g.bounded(40));
                // The other forms end the paragraph here, with its one stretch of text and, for
                // Notes, a reference. None of the draws below happen for them.
                if (!melange) {
                    if (forme == Forme::Notes)
                        appelNote(c);
                    paragraphe(R"(<w:spacing w:after="120"/>)", c);
                    continue;
                }
                // On average one paragraph in three gets a bold stretch, one in three an italic
                // coloured one and one in four a link. The draws are independent, so a paragraph
                // may have all of them or none.
                if (g.bounded(3) == 0)
                    c += morceaux(g, corpsRPr + "<w:b/>", 4);
                if (g.bounded(3) == 0)
                    c += morceaux(g, corpsRPr + R"(<w:i/><w:color w:val="1F4E79"/>)", 6);
                if (g.bounded(4) == 0) {
                    const QByteArray id = "rIdL" + QByteArray::number(lien);
                    // Each link has a relationship and a page number of its own. External mode
                    // tells the reader that the target is an address and not a part inside the
                    // package.
                    rels += R"(<Relationship Id=")" + id
                            + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://exemple.org/page/)"
                            + QByteArray::number(lien) + R"(" TargetMode="External"/>)";
                    c += R"(<w:hyperlink r:id=")" + id + R"(" w:history="1"><w:r><w:rPr><w:rStyle w:val="Hyperlink"/>)"
                         + corpsRPr + R"(</w:rPr><w:t>)" + phrase(g, 3) + "</w:t></w:r></w:hyperlink>";
                    ++lien;
                }
                // Paragraphs 0, 5 and 10 of a section call a note. With the default sizes that is
                // 3 a section, so 540 over 30 chapters of 6 sections.
                if (p % 5 == 0)
                    appelNote(c);
                // This closing stretch puts the note reference and the link inside the paragraph,
                // with text after them.
                c += morceaux(g, corpsRPr, 20);
                paragraphe(R"(<w:spacing w:after="120"/>)", c);
                // The index counts from 0. A section of fewer than five paragraphs has no list,
                // and one of fewer than ten has no numbered list.
                if (p == 4 || p == 9) {
                    // A list of a few items: bullets after the fifth paragraph, numbers after the tenth.
                    const QByteArray numId = p == 4 ? "1" : "2";
                    // Three to six items.
                    const int items = 3 + g.bounded(4);
                    for (int i = 0; i < items; ++i) {
                        // The first item stays at the top level, so a list does not open on a
                        // nested one; it also takes no draw, as the test stops at i > 0. Later
                        // items go one level down about one time in three.
                        const QByteArray niveau = (i > 0 && g.bounded(3) == 0) ? "1" : "0";
                        // Every numbered list uses numId 2, so they count as one list and the
                        // numbers run on from section to section instead of restarting.
                        paragraphe(R"(<w:pStyle w:val="ListParagraph"/><w:numPr><w:ilvl w:val=")" + niveau
                                       + R"("/><w:numId w:val=")" + numId + R"("/></w:numPr>)",
                                   morceaux(g, corpsRPr, 8 + g.bounded(12)));
                    }
                }
            }
            // A Melange document with fewer than three sections a chapter has no pictures. The
            // Images form makes one for each section, 180 with the default sizes.
            if ((melange && section == 3) || forme == Forme::Images)
                image();
            if (forme == Forme::TitresTableaux)
                tableau();
        }
        // In the mixed form the chapter's one table comes after its last section.
        if (melange)
            tableau();
    }
    // The section properties must be the last child of the body. Sizes are in twips, twentieths of
    // a point: 11906 by 16838 is A4 and 1417 is about 2.5 cm.
    b += R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>)";
    b += "</w:body></w:document>";
    // The notes and the relationships can be closed only now, since the lambdas add to them until
    // the last chapter is done.
    notes += "</w:footnotes>";
    rels += "</Relationships>";
    return b;
}

// The theme part the styles' theme fonts refer to: Calibri for the body, Cambria for the
// headings (faces every reader here replaces by the same metric-compatible ones), and the
// usual colours.
inline QByteArray theme()
{
    QByteArray b = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office"><a:themeElements>)"
                   R"(<a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
                   R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)";
    // The schema fixes the order of the colour scheme: dk1 and lt1, written above, then these ten
    // as listed. Keep the order when changing a value.
    const char *const couleurs[][2] = {{"dk2", "44546A"},     {"lt2", "E7E6E6"},    {"accent1", "4472C4"},
                                       {"accent2", "ED7D31"}, {"accent3", "A5A5A5"}, {"accent4", "FFC000"},
                                       {"accent5", "5B9BD5"}, {"accent6", "70AD47"}, {"hlink", "0563C1"},
                                       {"folHlink", "954F72"}};
    for (const auto &c : couleurs)
        b += QByteArray("<a:") + c[0] + R"(><a:srgbClr val=")" + c[1] + R"("/></a:)" + c[0] + ">";
    // The styles reach these fonts by role: majorHAnsi for the headings, minorHAnsi for the rest.
    // Each of the format lists needs at least three entries to be valid, hence the repeated fills
    // and empty effects. Line widths are in EMU, 12700 to the point, so 0.5, 1 and 1.5 points.
    b += R"(</a:clrScheme><a:fontScheme name="Office">)"
         R"(<a:majorFont><a:latin typeface="Cambria"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>)"
         R"(<a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont>)"
         R"(</a:fontScheme><a:fmtScheme name="Office"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
         R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst>)"
         R"(<a:lnStyleLst><a:ln w="6350"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>)"
         R"(<a:ln w="12700"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>)"
         R"(<a:ln w="19050"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>)"
         R"(<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>)"
         R"(<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>)"
         R"(<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
         R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>)";
    return b;
}

// A bulleted list (two levels) and a numbered list (two levels).
inline QByteArray numerotation()
{
    // The level definitions come first and the w:num entries that point to them last, the order
    // the schema requires.
    QByteArray b = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:numbering )") + EspacesNoms
                   + ">";
    // The bullet's bytes sit in an ordinary literal because a raw string would keep the
    // backslashes as text. They are meant for the Symbol font named in the same level. Each level
    // hangs its marker 360 twips to the left of the text, which starts at 720 and then 1440.
    b += R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>)"
         R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val=")"
         "\xEF\x82\xB7"
         R"("/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol" w:hint="default"/></w:rPr></w:lvl>)"
         R"(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="o"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="1440" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New" w:hint="default"/></w:rPr></w:lvl>)"
         R"(</w:abstractNum>)";
    // The second level's label is "%2)", where %2 stands for that level's counter, giving a), b)
    // and so on. Its parenthesis is a literal of its own because, followed by the attribute's
    // closing quote, it would end the raw string.
    b += R"(<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>)"
         R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>)"
         R"(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%2)"
         ")"
         R"("/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="1440" w:hanging="360"/></w:pPr></w:lvl>)"
         R"(</w:abstractNum>)";
    // Ids 1 and 2 are the ones documentEtParties writes in its list items: 1 for bullets, 2 for
    // numbers.
    b += R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>)";
    return b + "</w:numbering>";
}

// Returns the whole .docx as the bytes of a zip archive, held in memory together with its parts.
inline QByteArray paquet(int chapitres = 30, int sections = 6, int paragraphes = 12, Forme forme = Forme::Melange)
{
    Parties parties;
    // This must run before the parts are stored, because it fills in the notes, relations and
    // images added below.
    const QByteArray document = documentEtParties(parties, chapitres, sections, paragraphes, forme);
    // The style ids must match those named by the generated paragraphs, runs and tables. Font
    // sizes are in half-points: 22 is 11 points, and the headings are 16 and 13. Line spacing with
    // the auto rule is in 240ths of a line, so 259 is about 1.08; 160 after a paragraph is 8
    // points.
    const QByteArray styles = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles )")
                              + EspacesNoms + R"(>
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi" w:cstheme="minorBidi"/><w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="fr-FR" w:eastAsia="en-US" w:bidi="ar-SA"/></w:rPr></w:rPrDefault>
<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>
<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:link w:val="Heading1Char"/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before="240"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:rFonts w:asciiTheme="majorHAnsi" w:hAnsiTheme="majorHAnsi"/><w:b/><w:color w:val="2F5496"/><w:sz w:val="32"/><w:szCs w:val="32"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before="40"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:rFonts w:asciiTheme="majorHAnsi" w:hAnsiTheme="majorHAnsi"/><w:b/><w:color w:val="2F5496"/><w:sz w:val="26"/><w:szCs w:val="26"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/><w:pPr><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="FootnoteText"><w:name w:val="footnote text"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="FootnoteReference"><w:name w:val="footnote reference"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr></w:style>
<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/><w:right w:val="single" w:sz="4"/><w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders></w:tblPr></w:style>
</w:styles>)";
    // Relationship and PNG files are typed by extension. Each XML part under word needs an
    // Override of its own, or it would count as plain application/xml, so a new part must be added
    // here as well as to the archive.
    const QByteArray types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/><Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/><Override PartName="/word/footnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/><Override PartName="/word/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/></Types>)";
    // The package's entry point: a reader follows this relationship to find the main document.
    const QByteArray relsPaquet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    ZipEcriture z(QDateTime::currentDateTime());
    z.ajouter(QStringLiteral("[Content_Types].xml"), types);
    z.ajouter(QStringLiteral("_rels/.rels"), relsPaquet);
    // These paths must agree with the part names in the content types and with the relationship
    // targets, which leave out the word folder.
    z.ajouter(QStringLiteral("word/document.xml"), document);
    z.ajouter(QStringLiteral("word/styles.xml"), styles);
    z.ajouter(QStringLiteral("word/numbering.xml"), numerotation());
    z.ajouter(QStringLiteral("word/footnotes.xml"), parties.notes);
    z.ajouter(QStringLiteral("word/theme/theme1.xml"), theme());
    z.ajouter(QStringLiteral("word/_rels/document.xml.rels"), parties.relations);
    // File numbers start at 1 and list indexes at 0: the picture at index 0 is stored as
    // image1.png, the target its relationship names.
    for (int i = 0; i < parties.images.size(); ++i)
        z.ajouter(QStringLiteral("word/media/image%1.png").arg(i + 1), parties.images.at(i));
    return z.terminer();
}

// Writes the generated package (`chapitres` chapters of about 10 pages, or fewer sections and
// paragraphs, of that shape) to `fichier`; false when the file cannot be written.
inline bool ecrireFichier(const QString &fichier, int chapitres = 30, int sections = 6, int paragraphes = 12,
                          Forme forme = Forme::Melange)
{
    // Opening comes before generating, so a path that cannot be opened returns at once without
    // building the package. An existing file is emptied when it is opened.
    QFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(paquet(chapitres, sections, paragraphes, forme));
    return true;
}

// Writes a package of the main document alone, whose body is `corps` on an A4 sheet with
// margins of 2.5 cm, to `fichier`; false when the file cannot be written.
inline bool ecrireCorps(const QString &fichier, const QByteArray &corps)
{
    // Only the main document is declared. There are no styles, numbering, footnotes or document
    // relationships, so the body passed in should not count on style ids, list ids or r:id
    // targets.
    const QByteArray types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    // The body is inserted as raw XML and must be well formed. It can use the w and r prefixes
    // directly; any other must be declared within it. The page setup follows it, so it should not
    // bring a final w:sectPr.
    const QByteArray document = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )") + EspacesNoms
                                + "><w:body>" + corps
                                + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)";
    ZipEcriture z(QDateTime::currentDateTime());
    z.ajouter(QStringLiteral("[Content_Types].xml"), types);
    z.ajouter(QStringLiteral("_rels/.rels"), rels);
    z.ajouter(QStringLiteral("word/document.xml"), document);
    QFile f(fichier);
    // The archive is finished only if the file opens, and success means that the write reported at
    // least one byte.
    return f.open(QIODevice::WriteOnly) && f.write(z.terminer()) > 0;
}

} // namespace DocumentGenere
