// The .docx reader on bodies built in pieces at once: the document is the one a single walk
// reads, wherever the borders between the pieces fall, with lists, notes, comments, sections,
// borders, tables and pictures on both sides of them; a piece is put together with the text
// before it when nothing crosses its border, and read again otherwise.
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/ErreurWord.h"
#include "tools/docx-dump/JsonDocument.h"

#include <gtest/gtest.h>


using fixtures::document;
using fixtures::paquet;
using fixtures::Parties;
using fixtures::partie;
using fixtures::relations;

namespace {

QString texte(const QString &t, bool gras = false)
{
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(gras ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(), t);
}

QString para(const QString &contenu, const QString &pPr = {})
{
    return QStringLiteral("<w:p>") + (pPr.isEmpty() ? QString() : QStringLiteral("<w:pPr>") + pPr + QStringLiteral("</w:pPr>"))
           + contenu + QStringLiteral("</w:p>");
}

QString style(const char *id)
{
    return QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(QLatin1String(id));
}

QString liste(int numId, int ilvl)
{
    return QStringLiteral(R"(<w:numPr><w:ilvl w:val="%1"/><w:numId w:val="%2"/></w:numPr>)").arg(ilvl).arg(numId);
}

QString appel(int id)
{
    return QStringLiteral(R"(<w:r><w:rPr><w:rStyle w:val="Appel"/></w:rPr><w:footnoteReference w:id="%1"/></w:r>)").arg(id);
}

QString tableau(const QString &cellule)
{
    return QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)"
                          R"(<w:tr><w:tc>%1</w:tc><w:tc>%1</w:tc></w:tr><w:tr><w:tc>%1</w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>)")
        .arg(cellule);
}

QString ancre(const char *rel)
{
    return QStringLiteral(
               R"(<w:r><w:drawing><wp:anchor distT="0"><wp:simplePos x="0" y="0"/>)"
               R"(<wp:positionH relativeFrom="column"><wp:posOffset>127000</wp:posOffset></wp:positionH>)"
               R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)"
               R"(<wp:extent cx="1270000" cy="635000"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="1" name="o"/>)"
               R"(<a:graphic><a:graphicData uri="pic"><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
               R"(<pic:blipFill><a:blip r:embed="%1"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)")
        .arg(QLatin1String(rel));
}

QString enLigne(const char *rel)
{
    return QStringLiteral(
               R"(<w:r><w:drawing><wp:inline><wp:extent cx="254000" cy="127000"/><wp:docPr id="2" name="i"/>)"
               R"(<a:graphic><a:graphicData uri="pic"><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
               R"(<pic:blipFill><a:blip r:embed="%1"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)")
        .arg(QLatin1String(rel));
}

Parties autresParties()
{
    const QString styles = QStringLiteral(
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:pPr><w:spacing w:after="120"/></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Titre"><w:pPr><w:spacing w:before="240"/></w:pPr><w:rPr><w:sz w:val="32"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Liste"><w:pPr><w:spacing w:before="60" w:after="60"/><w:contextualSpacing/></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Numero"><w:pPr><w:numPr><w:numId w:val="2"/></w:numPr></w:pPr></w:style>)"
        R"(<w:style w:type="character" w:styleId="Appel"><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>)");
    const QString niveaux = QStringLiteral(
        R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl>)"
        R"x(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1.%2)"/></w:lvl>)x");
    const QString numerotation =
        QStringLiteral(R"(<w:abstractNum w:abstractNumId="0">)") + niveaux + QStringLiteral("</w:abstractNum>")
        + QStringLiteral(R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/><w:lvlText w:val="o"/></w:lvl></w:abstractNum>)")
        + QStringLiteral(R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
                         R"(<w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num>)"
                         R"(<w:num w:numId="3"><w:abstractNumId w:val="1"/></w:num>)"
                         R"(<w:num w:numId="4"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="10"/></w:lvlOverride></w:num>)");
    QString notes = QStringLiteral(R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)");
    for (int i = 1; i <= 12; ++i) {
        QString contenu = texte(QStringLiteral("note %1").arg(i));
        if (i == 3)
            contenu += appel(4); // a note referring to another
        notes += QStringLiteral(R"(<w:footnote w:id="%1"><w:p><w:r><w:footnoteRef/></w:r>%2</w:p>%3</w:footnote>)")
                     .arg(i)
                     .arg(contenu, i == 5 ? para(texte(QStringLiteral("numéroté dans une note")), liste(1, 0)) : QString());
    }
    QString commentaires;
    for (int i = 1; i <= 3; ++i)
        commentaires += QStringLiteral(R"(<w:comment w:id="%1" w:author="A"><w:p><w:r><w:t>c%1</w:t></w:r></w:p></w:comment>)").arg(i);
    return {{QStringLiteral("word/styles.xml"), partie("styles", styles)},
            {QStringLiteral("word/numbering.xml"), partie("numbering", numerotation)},
            {QStringLiteral("word/footnotes.xml"), partie("footnotes", notes)},
            {QStringLiteral("word/comments.xml"), partie("comments", commentaires)},
            {QStringLiteral("word/_rels/document.xml.rels"),
             relations({{"rPng", "media/a.png"}, {"rLien", "https://exemple.fr/", true}})},
            {QStringLiteral("word/media/a.png"), fixtures::pngUni(6, 4, QColor(200, 40, 40))}};
}

// What a read gives, the floating objects' identities left out (each read makes new ones).
struct Lecture {
    DocumentTexte document;
    LecteurDocx::Statistiques statistiques;
    // Everything the document holds, by value (two reads share no list or block object).
    QJsonObject json() const { return documentEnJson(document); }
    // How many distinct block and list objects the body's paragraphs hold: paragraphs that
    // share one (a border drawn around several, one list) share the object itself.
    std::pair<int, int> objets() const
    {
        QSet<const void *> blocs, listes;
        const AttributedString &c = document.corps;
        c.enumerateAttribute(Attr::ParagraphStyle, c.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
            if (!v.isParagraphStyle())
                return;
            for (const TextBlockPtr &b : v.paragraphStyle().textBlocks)
                blocs.insert(b.get());
            for (const TextListPtr &l : v.paragraphStyle().textLists)
                listes.insert(l.get());
        });
        return {int(blocs.size()), int(listes.size())};
    }
};

// Read in one walk (morceaux 1) or in that many pieces; the work done is also reported in
// `releve` when one is given (even when the read throws).
Lecture lire(const QByteArray &octets, int morceaux, double part = 0, LecteurDocx::Statistiques *releve = nullptr)
{
    Lecture l;
    LecteurDocx::Statistiques &s = releve ? *releve : l.statistiques;
    if (morceaux > 1) {
        const fixtures::EnMorceaux enMorceaux(2, part, morceaux);
        l.document = LecteurDocx::lireOctets(octets, s);
    } else {
        const fixtures::UneMarche uneMarche;
        l.document = LecteurDocx::lireOctets(octets, s);
    }
    l.statistiques = s;
    for (ObjetFlottant &o : l.document.objets)
        o = ObjetFlottant(QUuid(), o.ancre, o.cadre, o.habillage, o.contenu, o.depuisParagraphe, o.depuisColonne);
    return l;
}

// Forty blocks, each made by `paragraphe` from its index, each followed by an empty heading
// (a border between pieces never falls between two paragraphs of one style).
QString corps(const std::function<QString(int)> &paragraphe)
{
    QString c;
    for (int i = 0; i < 40; ++i)
        c += paragraphe(i) + para({}, style("Titre"));
    return c;
}

// Bodies of eight kinds, with lists, notes, comments, sections, borders, tables and pictures
// throughout.
struct Cas {
    const char *nom;
    QString corps;
    bool joint; // the pieces are put together when the first border is in the middle
};

std::vector<Cas> casDeCorps()
{
    const QString sectionSeule = para({}, QStringLiteral(R"(<w:sectPr><w:type w:val="continuous"/><w:cols w:num="2"/></w:sectPr>)"));
    // Paragraphs of two styles in turn, most of them within one border.
    QString encadres;
    for (int i = 0; i < 80; ++i)
        encadres += para(texte(QStringLiteral("p%1").arg(i)),
                         (i % 2 ? style("Titre") : QString())
                             + (i >= 5 && i < 75 ? QStringLiteral(R"(<w:pBdr><w:top w:val="single" w:sz="8"/><w:left w:val="single"/></w:pBdr>)")
                                                 : QString()));
    // Section ends in paragraphs of their own and in paragraphs with text, between paragraphs of
    // two styles in turn.
    QString sections;
    for (int i = 0; i < 80; ++i)
        sections += i % 7 == 6 ? sectionSeule
                               : para(texte(QStringLiteral("p%1").arg(i)),
                                      (i % 2 ? style("Titre") : QString())
                                          + (i % 11 == 3 ? QStringLiteral(R"(<w:sectPr><w:type w:val="nextPage"/></w:sectPr>)")
                                                         : QString()));
    sections += QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)");
    return {
        {"texte, titres, sauts de page, liens",
         corps([](int i) {
             if (i % 9 == 0)
                 return para(texte(QStringLiteral("Titre %1").arg(i)), style("Titre"));
             const QString pPr = i % 13 == 5 ? QStringLiteral("<w:pageBreakBefore/>") : QString();
             return para(texte(QStringLiteral("texte %1 ").arg(i)) + texte(QStringLiteral("gras"), true)
                             + QStringLiteral(R"(<w:hyperlink r:id="rLien">)") + texte(QStringLiteral("lien"))
                             + QStringLiteral("</w:hyperlink>"),
                         pPr);
         }),
         true},
        {"listes numérotées, à puces, par style, reprises",
         corps([](int i) {
             if (i % 5 == 4)
                 return para(texte(QStringLiteral("hors liste")));
             if (i % 7 == 3)
                 return para(texte(QStringLiteral("par style")), style("Numero"));
             if (i % 11 == 6)
                 return para(texte(QStringLiteral("puce")), liste(3, 0));
             if (i > 30)
                 return para(texte(QStringLiteral("depuis 10")), liste(4, 0));
             return para(texte(QStringLiteral("item %1").arg(i)), liste(1, i % 3 == 2 ? 1 : 0));
         }),
         true},
        {"notes dans les deux moitiés, une note appelée deux fois, une note qui en appelle une autre",
         corps([](int i) {
             QString c = texte(QStringLiteral("p%1 ").arg(i));
             if (i % 4 == 1)
                 c += appel(i / 4 + 1);
             if (i == 38)
                 c += appel(1);
             return para(c, i % 6 == 0 ? liste(1, 0) : QString());
         }),
         true},
        {"tableaux, imbriqués, listes dans les cellules",
         corps([](int i) {
             if (i % 8 == 3)
                 return tableau(para(texte(QStringLiteral("cellule")), liste(1, 0))
                                + (i == 19 ? tableau(para(texte(QStringLiteral("dedans")), liste(1, 1))) + para({}) : QString()));
             return para(texte(QStringLiteral("p%1").arg(i)), i % 3 == 0 ? liste(1, 0) : QString());
         }),
         true},
        {"images en ligne et ancrées des deux côtés, la même image",
         corps([](int i) {
             QString c = texte(QStringLiteral("p%1").arg(i));
             if (i % 10 == 2)
                 c += ancre("rPng");
             if (i % 10 == 7)
                 c += enLigne("rPng");
             return para(c);
         }),
         true},
        {"sections", sections, false},
        {"paragraphes encadrés d'un même cadre", encadres, false},
        {"un commentaire sur presque tout le texte, un autre appelé deux fois",
         corps([](int i) {
             QString c;
             if (i == 2)
                 c += QStringLiteral(R"(<w:commentRangeStart w:id="1"/>)");
             c += texte(QStringLiteral("p%1").arg(i));
             if (i == 37)
                 c += QStringLiteral(R"(<w:commentRangeEnd w:id="1"/>)");
             if (i == 9 || i == 31)
                 c += QStringLiteral(R"(<w:r><w:commentReference w:id="2"/></w:r>)");
             return para(c);
         }),
         false},
    };
}

} // namespace

TEST(LecteurMorceaux, ThePiecesReadWhatOneWalkReads)
{
    const std::vector<Cas> cas = casDeCorps();
    const Parties autres = autresParties();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Parties p{{QStringLiteral("word/document.xml"), document(c.corps)}};
        p += autres;
        const QByteArray octets = paquet(p);
        const Lecture une = lire(octets, 1);
        ASSERT_GT(une.document.corps.length(), 0);
        for (int morceaux : {2, 3})
            for (double part : {0.03, 0.2, 0.35, 0.5, 0.62, 0.8, 0.97}) {
                SCOPED_TRACE(testing::Message() << morceaux << " morceaux, " << part);
                const Lecture l = lire(octets, morceaux, part);
                EXPECT_TRUE(l.json() == une.json());
                EXPECT_EQ(l.objets(), une.objets());
                EXPECT_EQ(l.document.corps.string(), une.document.corps.string());
                EXPECT_EQ(l.document.notes.keys(), une.document.notes.keys());
                EXPECT_EQ(l.document.remarques, une.document.remarques);
                if (part == 0.5 && c.joint) {
                    // Put together: each piece's reader worked its own styles out.
                    EXPECT_EQ(l.statistiques.cascadesCalculees, morceaux * une.statistiques.cascadesCalculees);
                }
            }
    }
}

TEST(LecteurMorceaux, WhatCrossesABorderMakesThisReaderReadThePieceItself)
{
    // A comment range over the borders, or contextual spacing between the paragraphs on either
    // side of them (too many alike for a border to move past them): the pieces are read again,
    // and the work done is a single walk's.
    const QString commentaire = corps([](int i) {
        return para((i == 1 ? QStringLiteral(R"(<w:commentRangeStart w:id="1"/>)") : QString())
                    + texte(QStringLiteral("p%1").arg(i))
                    + (i == 38 ? QStringLiteral(R"(<w:commentRangeEnd w:id="1"/>)") : QString()));
    });
    QString contextuel;
    for (int i = 0; i < 200; ++i)
        contextuel += para(texte(QStringLiteral("item %1").arg(i)), style("Liste"));
    for (const QString &c : {commentaire, contextuel}) {
        Parties p{{QStringLiteral("word/document.xml"), document(c)}};
        p += autresParties();
        const QByteArray octets = paquet(p);
        const Lecture une = lire(octets, 1);
        for (int morceaux : {2, 3}) {
            const Lecture l = lire(octets, morceaux, 0.5);
            EXPECT_TRUE(l.json() == une.json());
            EXPECT_EQ(l.statistiques.cascadesCalculees, une.statistiques.cascadesCalculees);
            EXPECT_EQ(l.statistiques.elementsParcourus, une.statistiques.elementsParcourus);
        }
    }
}

TEST(LecteurMorceaux, OnePieceReadAgainLeavesTheNextOneJoined)
{
    // Three pieces (borders near the 14th and the 27th of 40 paragraphs): a comment range
    // over one border only makes this reader read that piece itself; the other one is put
    // together with the text before it, and its paragraphs' contextual spacing and list
    // numbers follow on from the piece read again.
    for (const auto &[debut, fin] : {std::pair(8, 18), std::pair(22, 33)}) {
        SCOPED_TRACE(debut);
        const QString c = corps([debut, fin](int i) {
            return para((i == debut ? QStringLiteral(R"(<w:commentRangeStart w:id="1"/>)") : QString())
                            + texte(QStringLiteral("p%1").arg(i))
                            + (i == fin ? QStringLiteral(R"(<w:commentRangeEnd w:id="1"/>)") : QString()),
                        i % 3 ? liste(1, 0) : style("Liste"));
        });
        Parties p{{QStringLiteral("word/document.xml"), document(c)}};
        p += autresParties();
        const QByteArray octets = paquet(p);
        const Lecture une = lire(octets, 1);
        const Lecture l = lire(octets, 3, 1.0 / 3);
        EXPECT_TRUE(l.json() == une.json());
        EXPECT_EQ(l.objets(), une.objets());
        // This reader's walk and one other piece's reader worked the styles out.
        EXPECT_EQ(l.statistiques.cascadesCalculees, 2 * une.statistiques.cascadesCalculees);
    }
    // The second border inside a long run of paragraphs with contextual spacing: the piece
    // after it is read again, its first paragraph taking the space away from the last one of
    // the piece before it, which was put together.
    QString c;
    for (int i = 0; i < 50; ++i)
        c += para(texte(QStringLiteral("p%1").arg(i))) + para({}, style("Titre"));
    for (int i = 0; i < 150; ++i)
        c += para(texte(QStringLiteral("item %1").arg(i)), style("Liste"));
    Parties p{{QStringLiteral("word/document.xml"), document(c)}};
    p += autresParties();
    const QByteArray octets = paquet(p);
    const Lecture une = lire(octets, 1);
    const Lecture l = lire(octets, 3, 0.2);
    EXPECT_TRUE(l.json() == une.json());
    EXPECT_GT(l.statistiques.cascadesCalculees, une.statistiques.cascadesCalculees);
}

TEST(LecteurMorceaux, ShortBodiesAreReadInOneWalk)
{
    // Below the bound, one walk whatever the machine: the work done is the same as when every
    // body is read in one walk.
    const QString c = corps([](int i) { return para(texte(QStringLiteral("p%1").arg(i)), liste(1, 0)); });
    Parties p{{QStringLiteral("word/document.xml"), document(c)}};
    p += autresParties();
    const QByteArray octets = paquet(p);
    LecteurDocx::Statistiques parDefaut;
    const DocumentTexte d = LecteurDocx::lireOctets(octets, parDefaut);
    const Lecture une = lire(octets, 1);
    EXPECT_TRUE(documentEnJson(d) == une.json());
    EXPECT_EQ(parDefaut.cascadesCalculees, une.statistiques.cascadesCalculees);
    static_assert(LecteurDocx::BlocsPourMorceaux > 40);
}

namespace {

// What a read gives, or its error, the main document parsed in slices cut at those shares
// (none: as one tree), the body read in one walk or in three pieces.
struct Issue {
    QJsonObject json;
    QString erreur;
    LecteurDocx::Statistiques statistiques;
};

Issue lireEnTranches(const QByteArray &octets, const std::vector<double> &coupes, int morceaux = 1)
{
    const fixtures::EnTranches enTranches(coupes, coupes.empty() ? std::numeric_limits<qsizetype>::max() : 2);
    Issue issue;
    try {
        issue.json = lire(octets, morceaux, 0.35, &issue.statistiques).json();
    } catch (const ErreurWord &e) {
        issue.erreur = e.description;
    }
    return issue;
}

} // namespace

TEST(LecteurMorceaux, TheSlicesParsedApartHoldWhatOneTreeHolds)
{
    // The main document of each kind parsed in slices, cut at one, two or three places, even
    // at its very start and end: the document read, in one walk or in pieces, and the parts
    // parsed are those of one tree.
    const std::vector<std::vector<double>> coupes = {{0.5}, {0.1, 0.55, 0.9}, {0.01}, {0.3, 0.31}, {0.97}};
    const Parties autres = autresParties();
    for (const Cas &c : casDeCorps()) {
        SCOPED_TRACE(c.nom);
        Parties p{{QStringLiteral("word/document.xml"), document(c.corps)}};
        p += autres;
        const QByteArray octets = paquet(p);
        const Issue arbre = lireEnTranches(octets, {});
        ASSERT_TRUE(arbre.erreur.isEmpty());
        EXPECT_EQ(arbre.statistiques.tranchesAnalysees, 0);
        for (int morceaux : {1, 3}) {
            const Issue enMorceaux = lireEnTranches(octets, {}, morceaux);
            for (const std::vector<double> &cs : coupes) {
                SCOPED_TRACE(testing::Message() << cs.size() << " coupes dès " << cs.front() << ", " << morceaux << " morceaux");
                const Issue l = lireEnTranches(octets, cs, morceaux);
                EXPECT_TRUE(l.json == arbre.json);
                EXPECT_EQ(l.statistiques.partiesAnalysees, enMorceaux.statistiques.partiesAnalysees);
                EXPECT_EQ(l.statistiques.cascadesCalculees, enMorceaux.statistiques.cascadesCalculees);
                // Every cut is made: each lies before a block of the body somewhere after it.
                EXPECT_EQ(l.statistiques.tranchesAnalysees, qint64(cs.size()) + 1);
            }
        }
    }
}

TEST(LecteurMorceaux, AMainDocumentTheSlicesCannotHoldIsParsedWhole)
{
    // Where the depth of the tags is thrown off (markup in a comment or in an attribute
    // value), where the head cannot be read as the parser reads it, where the bytes are not
    // taken as they stand, or where the document is not well-formed, the slices fail and the
    // document is parsed whole: the same document or the same error, the same parts parsed.
    // Bytes the parser converts one by one (ISO-8859-1) are converted alike in every slice.
    const QString entete = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
    const QString ouverture = QStringLiteral("<w:document ") + QString::fromLatin1(fixtures::EspacesNoms) + QStringLiteral(">");
    const QString paragraphes = corps([](int i) { return para(texte(QStringLiteral("p%1").arg(i)), liste(1, 0)); });
    const auto doc = [&](const QString &avantCorps, const QString &debutCorps, const QString &suite = {}) {
        return (entete + avantCorps + ouverture + QStringLiteral("<w:body>") + debutCorps + paragraphes + suite
                + QStringLiteral("</w:body></w:document>"))
            .toUtf8();
    };
    QByteArray latin1 = (QStringLiteral(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)") + ouverture + QStringLiteral("<w:body>")
                         + paragraphes + para(texte(QStringLiteral("café"))) + QStringLiteral("</w:body></w:document>"))
                            .toLatin1();
    QByteArray utf16;
    {
        const QString t = QString::fromUtf8(doc({}, {})).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
        utf16 = QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
    }
    QByteArray tropDeBalises = doc({}, {});
    tropDeBalises.insert(tropDeBalises.indexOf("</w:body>"), QByteArray("<w:p/>").repeated(int(LecteurDocx::BalisesPartieMax)));
    QByteArray mal = doc({}, {});
    mal.insert(mal.indexOf("</w:body>"), "<w:p><w:r></w:p>");
    const struct {
        const char *cas;
        QByteArray document;
        bool enTranches;
    } cas[] = {
        {"un commentaire qui ferme une balise", doc({}, para(texte(QStringLiteral("a"))) + QStringLiteral("<!-- </w:p> -->")), false},
        {"une valeur d'attribut avec />",
         doc({}, para(QStringLiteral(R"(<w:hyperlink w:tooltip="a/>b" r:id="rLien">)") + texte(QStringLiteral("lien")) + QStringLiteral("</w:hyperlink>"))),
         false},
        {"un DOCTYPE avec sous-ensemble interne", doc(QStringLiteral("<!DOCTYPE d [<!ENTITY e \"x\">]>"), {}), false},
        {"un commentaire avant le premier bloc", doc({}, QStringLiteral("<!-- début -->")), false},
        {"codé en ISO-8859-1 (chaque tranche convertie comme le tout)", latin1, true},
        {"codé en UTF-16", utf16, false},
        {"mal formé", mal, false},
        {"trop de balises", tropDeBalises, false},
        {"un DOCTYPE sans sous-ensemble, une instruction, un commentaire au début",
         doc(QStringLiteral("<!DOCTYPE d SYSTEM \"a>b\"><?pi x?><!-- <w:body> -->"), {}), true},
        {"des blancs entre les blocs", doc({}, QStringLiteral("\n  "), QStringLiteral("\n")).replace("</w:p>", "</w:p>\n  "), true},
        {"un grand tableau à l'endroit voulu",
         doc({}, {}, tableau(corps([](int i) { return para(texte(QStringLiteral("c%1").arg(i))); })) + para({})), true},
    };
    const Parties autres = autresParties();
    for (const auto &c : cas) {
        SCOPED_TRACE(c.cas);
        Parties p{{QStringLiteral("word/document.xml"), c.document}};
        p += autres;
        const QByteArray octets = paquet(p);
        const Issue arbre = lireEnTranches(octets, {});
        const Issue tranches = lireEnTranches(octets, {0.5});
        EXPECT_TRUE(tranches.json == arbre.json);
        EXPECT_EQ(tranches.erreur, arbre.erreur);
        EXPECT_EQ(tranches.statistiques.partiesAnalysees, arbre.statistiques.partiesAnalysees);
        EXPECT_EQ(tranches.statistiques.partiesRefusees, arbre.statistiques.partiesRefusees);
        EXPECT_EQ(tranches.statistiques.tranchesAnalysees, c.enTranches ? 2 : 0);
    }
}

TEST(LecteurMorceaux, AMainDocumentWithAnotherPrefixIsCutWithItsOwnNames)
{
    // Elements named with other prefixes, the body the reader takes being the document
    // element's first child of that name: each slice ends with the end tags of those names.
    QString c = corps([](int i) { return para(texte(QStringLiteral("p%1").arg(i)), liste(1, 0)); });
    c.replace(QStringLiteral("w:"), QStringLiteral("x:"));
    const QByteArray d = (QStringLiteral(R"(<x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                                         R"(<x:background x:color="FFFFFF"/><x:body>)")
                          + c + QStringLiteral("</x:body></x:document>"))
                             .toUtf8();
    Parties p{{QStringLiteral("word/document.xml"), d}};
    p += autresParties();
    const QByteArray octets = paquet(p);
    const Issue arbre = lireEnTranches(octets, {});
    const Issue tranches = lireEnTranches(octets, {0.25, 0.5, 0.75}, 3);
    ASSERT_TRUE(arbre.erreur.isEmpty());
    EXPECT_TRUE(tranches.json == arbre.json);
    EXPECT_EQ(tranches.statistiques.tranchesAnalysees, 4);
}
