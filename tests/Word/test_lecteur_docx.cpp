// The .docx reader on small packages built in the test: entry and errors, parts and
// relationships, theme and styles, paragraphs and sections, runs, fields, links,
// revisions, symbols, remarks and hostile input.
#include "FixturesDocx.h"

#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/ErreurWord.h"
#include "Word/modele/FinSection.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/lecteur/LecteurDocxXml.h"
#include "Word/lecteur/PreparationDocx.h"
#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"
#include "Word/modele/Revision.h"
#include "Word/zip/Zip.h"

#include <gtest/gtest.h>

#include <mutex>

#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using fixtures::document;
using fixtures::lire;
using fixtures::paquet;
using fixtures::Parties;
using fixtures::partie;

namespace {

// The contents go in without their root: partie receives the name "styles" and wraps them. An
// empty string therefore still makes a part, a style sheet that defines nothing, which several
// tests rely on.
QByteArray styles(const QString &contenu)
{
    return partie("styles", contenu);
}

// Position first and key second, the reverse of AttributedString::attribute. A key that is not set
// at that position gives a value whose isValid() is false; the tests use this to tell "not set"
// from "set to zero or off".
AttributeValue a(const AttributedString &t, int i, const QString &cle)
{
    return t.attribute(cle, i);
}

// Goes straight to the font, so it is meant for positions that carry one. Positions count the
// QChars of string(), paragraph marks and section ends included, which is why the tests below
// count every newline.
FontDescriptor police(const AttributedString &t, int i)
{
    return t.attribute(Attr::Font, i).font();
}

// Any character of a paragraph will do, its mark included. An empty paragraph is reached through
// its mark, the only character it has.
ParagraphStyle style(const AttributedString &t, int i)
{
    return t.attribute(Attr::ParagraphStyle, i).paragraphStyle();
}

// Expects the read to fail with that code; returns the description.
template <typename Code>
QString erreur(const QByteArray &octets, Code code)
{
    // Only ErreurWord is caught, so an exception of any other type goes through to the test
    // framework and fails the test. The template lets one helper take both CodeDocx and CodeZip
    // values. When nothing is thrown, the failure is recorded and a null string returned, so the
    // caller's comparison with the expected sentence fails as well.
    try {
        LecteurDocx::lireOctets(octets);
    } catch (const ErreurWord &e) {
        EXPECT_TRUE(e.est(code)) << e.what();
        return e.description;
    }
    ADD_FAILURE() << "no error";
    return QString();
}

// U+001D is the character by which the text of a document stands for the end of a section; the
// tests look for it, count it and check its attributes.
const QString FS = QString(QChar(0x1D));

// The same part in UTF-16 (little-endian, with its byte order mark and a declaration that
// names it), which the parser converts before reading it.
QByteArray enUtf16(const QByteArray &utf8)
{
    // Works on text rather than bytes so that the declaration can be changed along with the
    // encoding; a part that lacks this exact declaration keeps what it has.
    QString texte = QString::fromUtf8(utf8);
    texte.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    // The length is doubled because size() counts 16-bit units and the array is built from bytes.
    // utf16() hands over the units in the machine's own order, so the little-endian mark FF FE
    // matches them on a little-endian machine.
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(texte.utf16()), texte.size() * 2);
}

} // namespace

// ---- Entry and package ------------------------------------------------------------

TEST(LecteurDocx, UnusableMainDocumentIsTheDocxErrorThatSaysWhy)
{
    // Three different causes are told apart here: no word/document.xml at all, a part that is not
    // well-formed XML, and a well-formed part without a body. The style sheet is present in the
    // first package so that the archive itself is a valid one.
    const Parties sansCorps{{QStringLiteral("word/styles.xml"), styles(QString())}};
    EXPECT_EQ(erreur(paquet(sansCorps), CodeDocx::DocumentAbsent), QStringLiteral("pas de document Word dans l’archive"));
    EXPECT_EQ(erreur(paquet({{QStringLiteral("word/document.xml"), "pas du xml"}}), CodeDocx::Illisible),
              QStringLiteral("texte du document illisible"));
    EXPECT_EQ(erreur(paquet({{QStringLiteral("word/document.xml"), "<w:document><w:body><w:p>"}}), CodeDocx::Illisible),
              QStringLiteral("texte du document illisible"));
    EXPECT_EQ(erreur(paquet({{QStringLiteral("word/document.xml"), partie("document", QStringLiteral("<w:x/>"))}}),
                     CodeDocx::PasDeCorps),
              QStringLiteral("pas de corps de document"));
    // A part of zero bytes counts as a document without a body, not as unreadable XML: PasDeCorps
    // and not Illisible.
    EXPECT_EQ(erreur(paquet({{QStringLiteral("word/document.xml"), QByteArray()}}), CodeDocx::PasDeCorps),
              QStringLiteral("pas de corps de document"));

    // The main document's bytes as the archive holds them: inflated past the reader's
    // bounds, or not inflating to what the archive says.
    // (Repeated, the part is deflated.)
    const QByteArray bon = paquet({{QStringLiteral("word/document.xml"), partie("document", QStringLiteral("<w:p/>").repeated(50))}});
    // Returns a copy of the package in which the declared size alone is changed; the compressed
    // data stay as they were. Each call starts again from bon, so the two sizes tried below do not
    // build on each other.
    const auto avecTailleDeclaree = [&](quint32 taille) {
        // Every record of the entry (local header and central directory) declares that
        // uncompressed size.
        QByteArray o = bon;
        // The zip format stores the size twice: in the local header, which begins with PK 03 04,
        // and in the central directory record, which begins with PK 01 02. indexOf takes the first
        // record of each kind. Both are changed so that the two records agree with each other.
        for (const QByteArray signature : {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4)}) {
            const qsizetype i = o.indexOf(signature);
            // The uncompressed size lies 22 bytes into a local header and 24 bytes into a central
            // directory record. The third byte of the signature, 3 or 1, tells which of the two
            // was found.
            const qsizetype champ = i + (signature.at(2) == 3 ? 22 : 24);
            // Zip fields are little-endian, lowest byte first: a size of 3 is written as 03 00 00
            // 00.
            for (int k = 0; k < 4; ++k)
                o[champ + k] = char((taille >> (8 * k)) & 0xff);
        }
        return o;
    };
    // One byte more than an entry may hold is refused on the declaration alone: the data behind it
    // inflate to only a few hundred bytes.
    EXPECT_EQ(erreur(avecTailleDeclaree(quint32(Zip::TailleMaxEntree + 1)), CodeDocx::TropVolumineux),
              QStringLiteral("document trop volumineux une fois décompressé"));
    // Here the declaration is too small: the fifty paragraphs inflate to far more than 3 bytes,
    // and the mismatch is reported as damage rather than as excess size.
    EXPECT_EQ(erreur(avecTailleDeclaree(3), CodeDocx::Endommage), QStringLiteral("contenu de l’archive endommagé"));
}

TEST(LecteurDocx, UnusableMainDocumentWinsOverTheOtherParts)
{
    // The other parts are read while the main document is parsed: whatever they hold, a main
    // document without a body is the Docx error, and the work reported is the main
    // document's alone, as when nothing else was read.
    QByteArray tropDeBalises = "<w:document xmlns:w=\"u\"><w:body>";
    // The paragraphs alone reach the bound on tags; the document and body tags around them carry
    // the part past it.
    tropDeBalises += QByteArray("<w:p/>").repeated(int(LecteurDocx::BalisesPartieMax));
    tropDeBalises += "</w:body></w:document>";
    // Each row gives the main document, the work that must be reported and the error expected. A
    // part that fails to parse still counts as parsed (1, 0), while one with too many tags is
    // refused before parsing (0, 1), and an absent one counts as neither.
    const struct {
        const char *cas;
        std::optional<QByteArray> document; // none: no main document at all
        qint64 analysees;
        qint64 refusees;
        CodeDocx cause;
    } cas[] = {
        {"absent", std::nullopt, 0, 0, CodeDocx::DocumentAbsent},
        {"not XML", QByteArray("pas du xml"), 1, 0, CodeDocx::Illisible},
        {"no body", partie("document", QStringLiteral("<w:x/>")), 1, 0, CodeDocx::PasDeCorps},
        {"empty", QByteArray(), 1, 0, CodeDocx::PasDeCorps},
        {"too many tags", tropDeBalises, 0, 1, CodeDocx::TropVolumineux},
    };
    const QByteArray notes = partie("footnotes", QStringLiteral(R"(<w:footnote w:id="1"><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote>)"));
    // Six well-formed companions; the image holds plain text because these reads do not depend on
    // its contents. The same set serves at the end of the test with a good main document, where
    // its parts do count.
    const Parties lisibles{
        {QStringLiteral("word/styles.xml"),
         styles(QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="Titre"><w:name w:val="Titre"/></w:style>)"))},
        {QStringLiteral("word/numbering.xml"), partie("numbering", QString())},
        {QStringLiteral("word/footnotes.xml"), notes},
        {QStringLiteral("word/comments.xml"), partie("comments", QString())},
        {QStringLiteral("word/_rels/document.xml.rels"), fixtures::relations({{QStringLiteral("rId1"), QStringLiteral("media/a.png")}})},
        {QStringLiteral("word/media/a.png"), QByteArray("pas une image")},
    };
    // Three companions broken in different ways: a tag cut short, bytes that begin like UTF-16 and
    // stop, and elements left open. None of them may replace the main document's error by one of
    // its own.
    const Parties illisibles{
        {QStringLiteral("word/styles.xml"), QByteArray("<w:styles")},
        {QStringLiteral("word/numbering.xml"), QByteArray("\xff\xfe<")},
        {QStringLiteral("word/footnotes.xml"), QByteArray("<w:footnotes><w:footnote>")},
    };
    for (const auto &c : cas) {
        for (const Parties *autres : {&lisibles, &illisibles}) {
            Parties p;
            // With no document in the row, the archive holds the other parts only, which is the
            // "absent" case.
            if (c.document)
                p.append({QStringLiteral("word/document.xml"), *c.document});
            p += *autres;
            // The counters are an output argument and are read after the catch, so the reader must
            // have filled them in even when it throws. A fresh object for each read keeps the
            // counts from adding up across rows.
            LecteurDocx::Statistiques s;
            try {
                LecteurDocx::lireOctets(paquet(p), s);
                ADD_FAILURE() << c.cas << ": no error";
            } catch (const ErreurWord &e) {
                EXPECT_TRUE(e.est(c.cause)) << c.cas << ": " << e.what();
            }
            EXPECT_EQ(s.partiesAnalysees, c.analysees) << c.cas;
            EXPECT_EQ(s.partiesRefusees, c.refusees) << c.cas;
            // The relationships and the footnotes may have been read by then; their work is not
            // reported once the main document turns out to be unusable.
            EXPECT_EQ(s.relationsAnalysees, 0) << c.cas;
            EXPECT_EQ(s.notesLues, 0) << c.cas;
        }
    }

    // With a body, the same parts are all read: the main document, its relationships and the
    // four others.
    LecteurDocx::Statistiques s;
    const DocumentTexte d = lire(QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Titre"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)"), lisibles, s);
    EXPECT_EQ(d.corps.string(), QStringLiteral("a\n"));
    // The image is not among the six: it is a file the relationships point to, not an XML part.
    EXPECT_EQ(s.partiesAnalysees, 6);
    EXPECT_EQ(s.relationsAnalysees, 1);
}

TEST(LecteurDocx, ArchiveErrorsPassThrough)
{
    // Bytes that are not an archive, and no bytes at all, are the same error, and it comes from
    // the Zip codes: the reader passes it on without turning it into one of its own.
    EXPECT_EQ(erreur(QByteArray("ceci n'est pas une archive"), CodeZip::PasUnZip), QStringLiteral("pas un fichier zip"));
    EXPECT_EQ(erreur(QByteArray(), CodeZip::PasUnZip), QStringLiteral("pas un fichier zip"));
    // A truncated package: the end record is gone.
    const QByteArray entier = paquet({{QStringLiteral("word/document.xml"), document(QStringLiteral("<w:p/>"))}});
    // A zip keeps its directory and end record at the end of the file, so the first half has lost
    // them. The half that is left is reported as Tronquee, not as PasUnZip.
    EXPECT_EQ(erreur(entier.left(entier.size() / 2), CodeZip::Tronquee), QStringLiteral("archive tronquée"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directory exists and the file does not. Only the type of the exception is checked, not
    // its code or wording.
    EXPECT_THROW(LecteurDocx::lireFichier(dir.filePath(QStringLiteral("absent.docx"))), ErreurWord);
}

TEST(LecteurDocx, DamagedEntriesGiveAnErrorOrADocument)
{
    // Four hundred numbered paragraphs give the entry enough compressed data for all the damaged
    // positions to fall well inside the file.
    QString long_;
    for (int i = 0; i < 400; ++i)
        long_ += QStringLiteral("<w:p><w:r><w:t>paragraphe %1 du document</w:t></w:r></w:p>").arg(i);
    const QByteArray entier = paquet({{QStringLiteral("word/document.xml"), document(long_)},
                                      {QStringLiteral("word/styles.xml"), styles(QString::fromUtf8(""))}});
    // Damage the stored bytes of the first entry at several places: every read either
    // fails with an ErreurWord or gives a document, never anything else.
    for (int position : {40, 100, 300, 600}) {
        // Each position starts from the intact package, so one damage never adds to another.
        // Exclusive or with a non-zero value changes every one of the 16 bytes whatever it held,
        // and the second condition stops at the end of the array.
        QByteArray abime = entier;
        for (int i = 0; i < 16 && position + i < abime.size(); ++i)
            abime[position + i] = char(abime[position + i] ^ 0x5A);
        // There is no failure after the call on purpose: a damage that leaves the archive readable
        // is an accepted outcome. An exception of another type would not be caught and would fail
        // the test.
        try {
            LecteurDocx::lireOctets(abime);
        } catch (const ErreurWord &e) {
            EXPECT_TRUE(e.domaine == u"Docx" || e.domaine == u"Zip") << e.what();
        }
    }
}

TEST(LecteurDocx, EmptyBodyGivesTheEmptyDocument)
{
    // A body without a paragraph is valid, unlike a missing body, and gives a text of length zero:
    // not even a paragraph mark is made up for it.
    const DocumentTexte d = lire(QString());
    EXPECT_TRUE(d.corps.isEmpty());
    // These are the values a document has when no section properties say otherwise: an A4 page,
    // one column, and a gap of 36 points, half an inch, between columns.
    EXPECT_EQ(d.format, FormatPage::a4());
    EXPECT_EQ(d.colonnes, 1);
    EXPECT_EQ(d.ecartColonnes, 36.0);
    EXPECT_FALSE(d.entete);
    EXPECT_TRUE(d.styles.isEmpty());
    EXPECT_TRUE(d.remarques.isEmpty());
}

TEST(LecteurDocx, ReadsFromAFile)
{
    QTemporaryDir dir;
    const QString chemin = dir.filePath(QStringLiteral("a.docx"));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(paquet({{QStringLiteral("word/document.xml"),
                     document(QStringLiteral("<w:p><w:r><w:t>Bonjour</w:t></w:r></w:p>"))}}));
    // Closed before it is read back: until then part of the data may still be in QFile's buffer
    // and the reader would see a short file.
    f.close();
    EXPECT_EQ(LecteurDocx::lireFichier(chemin).corps.string(), QStringLiteral("Bonjour\n"));
    // The same file through the other overload, which takes a URL instead of a path; both must
    // reach the same text.
    EXPECT_EQ(LecteurDocx::lireFichier(QUrl::fromLocalFile(chemin)).corps.string(), QStringLiteral("Bonjour\n"));
}

TEST(LecteurDocx, RelationshipTargetsAreResolvedAndNormalised)
{
    // Targets as a package may write them, all from a part that lives in word/. The third member
    // marks an external target. The last two share one id, and the list keeps them in this order
    // so that the later one can be seen to win.
    const QByteArray rels = fixtures::relations({
        {QStringLiteral("r1"), QStringLiteral("media/a.png")},
        {QStringLiteral("r2"), QStringLiteral("/word/media/a.png")},
        {QStringLiteral("r3"), QStringLiteral("https://exemple.fr/a b"), true},
        {QStringLiteral("r4"), QStringLiteral("../media/x.png")},
        {QStringLiteral("r5"), QStringLiteral("../../etc/passwd")},
        {QStringLiteral("r6"), QStringLiteral("/../x.png")},
        {QStringLiteral("r7"), QStringLiteral("./media//b.png")},
        {QStringLiteral("r8"), QStringLiteral("media/premier.png")},
        {QStringLiteral("r8"), QStringLiteral("media/second.png")},
    });
    // There is no main document in this package: relationsDe needs only the archive and the path
    // of the relationships part.
    const QByteArray octets = paquet({{QStringLiteral("word/_rels/document.xml.rels"), rels},
                                      {QStringLiteral("word/_rels/header1.xml.rels"),
                                       fixtures::relations({{QStringLiteral("r1"), QStringLiteral("media/h.png")}})}});
    const LecteurDocx::Relations l = LecteurDocx::relationsDe(octets, QStringLiteral("word/_rels/document.xml.rels"));
    EXPECT_EQ(l.liens.value(QStringLiteral("r1")), QStringLiteral("word/media/a.png"));
    EXPECT_EQ(l.liens.value(QStringLiteral("r2")), QStringLiteral("word/media/a.png"));
    // An external target is kept as written, its space included, and goes into a separate map; r3
    // is therefore absent from liens.
    EXPECT_EQ(l.externes.value(QStringLiteral("r3")), QStringLiteral("https://exemple.fr/a b"));
    EXPECT_FALSE(l.liens.contains(QStringLiteral("r3")));
    // One step up from word/ is the root of the package, so media/x.png is a valid target. r5
    // takes two steps up and r6 starts at the root and takes one: both would leave the package,
    // and no entry is made for them.
    EXPECT_EQ(l.liens.value(QStringLiteral("r4")), QStringLiteral("media/x.png"));
    EXPECT_FALSE(l.liens.contains(QStringLiteral("r5")));
    EXPECT_FALSE(l.liens.contains(QStringLiteral("r6")));
    // "." segments and doubled slashes disappear, so two spellings of one path compare equal.
    EXPECT_EQ(l.liens.value(QStringLiteral("r7")), QStringLiteral("word/media/b.png"));
    EXPECT_EQ(l.liens.value(QStringLiteral("r8")), QStringLiteral("word/media/second.png"));

    // Another part has its own relationships only; a missing part has none.
    const LecteurDocx::Relations entete = LecteurDocx::relationsDe(octets, QStringLiteral("word/_rels/header1.xml.rels"));
    EXPECT_EQ(entete.liens.value(QStringLiteral("r1")), QStringLiteral("word/media/h.png"));
    EXPECT_EQ(entete.liens.size(), 1);
    EXPECT_TRUE(entete.externes.isEmpty());
    const LecteurDocx::Relations absent = LecteurDocx::relationsDe(octets, QStringLiteral("word/_rels/absent.xml.rels"));
    EXPECT_TRUE(absent.liens.isEmpty());
    EXPECT_TRUE(absent.externes.isEmpty());

    // Traced from word/: "a/../../../b" enters a, leaves it, leaves word and then has nothing left
    // to leave, so there is no path. With one ".." fewer the root is reached exactly and b
    // remains.
    EXPECT_EQ(LecteurDocx::cheminCible(QStringLiteral("word/"), QStringLiteral("a/../../../b")), std::nullopt);
    EXPECT_EQ(LecteurDocx::cheminCible(QStringLiteral("word/"), QStringLiteral("a/../../b")), QStringLiteral("b"));
    // Here the walk ends on the root itself, which names no part, so there is no path either.
    EXPECT_EQ(LecteurDocx::cheminCible(QStringLiteral("word/"), QStringLiteral("..")), std::nullopt);
}

TEST(LecteurDocx, FootnotesWithATypeAreNotStored)
{
    // Six notes: three with a type, even "normal", two that share the id 1, and one without an id.
    const QByteArray notes = partie("footnotes", QStringLiteral(
        R"(<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
        R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>)"
        R"(<w:footnote w:type="normal" w:id="5"><w:p/></w:footnote>)"
        R"(<w:footnote w:id="1"><w:p><w:r><w:t>a</w:t></w:r></w:p></w:footnote>)"
        R"(<w:footnote w:id="1"><w:p><w:r><w:t>b</w:t></w:r></w:p></w:footnote>)"
        R"(<w:footnote><w:p/></w:footnote>)"));
    // References to every id: only the normal note with an id gets a text, the last
    // one of its id.
    QString appels;
    // Each call gets the next number whether or not its note has a text, so the body reads 1234.
    // The id 1 is called last and therefore becomes number 4.
    for (const char *id : {"-1", "0", "5", "1"})
        appels += QStringLiteral(R"(<w:r><w:footnoteReference w:id="%1"/></w:r>)").arg(QLatin1String(id));
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + appels + QStringLiteral("</w:p>"),
                                 {{QStringLiteral("word/footnotes.xml"), notes}});
    EXPECT_EQ(d.corps.string(), QStringLiteral("1234\n"));
    // The map is keyed by the number shown in the text, not by the id in the file: the only entry
    // is 4, for the note whose id is 1.
    ASSERT_EQ(d.notes.keys(), QList<int>{4});
    // The text of the note opens with its number and a space although the note in the file holds
    // no w:footnoteRef.
    EXPECT_EQ(d.notes.value(4).string(), QStringLiteral("4 b\n"));
}

TEST(LecteurDocx, MalformedOptionalPartsAreSkippedSilently)
{
    // Six optional parts, each unreadable in its own way, one of them empty. The document must
    // open as if they were absent: the text is kept, no style is made and nothing is reported to
    // the user.
    const DocumentTexte d = lire(QStringLiteral("<w:p><w:r><w:t>x</w:t></w:r></w:p>"),
                                 {{QStringLiteral("word/styles.xml"), "<w:styles"},
                                  {QStringLiteral("word/theme/theme1.xml"), "zzz"},
                                  {QStringLiteral("word/_rels/document.xml.rels"), "<a>"},
                                  {QStringLiteral("word/footnotes.xml"), ""},
                                  {QStringLiteral("word/numbering.xml"), "<"},
                                  {QStringLiteral("word/comments.xml"), "<"}});
    EXPECT_EQ(d.corps.string(), QStringLiteral("x\n"));
    EXPECT_TRUE(d.remarques.isEmpty());
    EXPECT_TRUE(d.styles.isEmpty());
}

// ---- Theme and styles -------------------------------------------------------------

TEST(LecteurDocx, ThemeFontsAndColours)
{
    // The first two colours are system colours, the third is a plain one, and the last two cannot
    // be read. The minor font has only an East Asian face. No entry may appear for what cannot be
    // read, since an invalid colour in the map would pass for a defined one.
    const QByteArray theme = QByteArray(R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements>
      <a:clrScheme name="x"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>
        <a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>
        <a:accent1><a:srgbClr val="4472C4"/></a:accent1>
        <a:accent2><a:srgbClr val="44"/><a:sysClr lastClr="FF0000"/></a:accent2>
        <a:hlink><a:scrgbClr/></a:hlink></a:clrScheme>
      <a:fontScheme name="f"><a:majorFont><a:latin typeface="Calibri Light"/></a:majorFont>
        <a:minorFont><a:ea typeface="x"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)");
    const LecteurDocx::Theme l = LecteurDocx::themeDe(paquet({{QStringLiteral("word/document.xml"), document(QString())},
                                                             {QStringLiteral("word/theme/theme1.xml"), theme}}));
    EXPECT_EQ(l.polices.value(QStringLiteral("major")), QStringLiteral("Calibri Light"));
    // Only the Latin face counts, so a scheme with nothing but an a:ea has no entry rather than an
    // empty name.
    EXPECT_FALSE(l.polices.contains(QStringLiteral("minor")));
    // A system colour is taken from lastClr, the value stored in the file, not from the name in
    // val.
    EXPECT_EQ(l.couleurs.value(QStringLiteral("dk1")), QColor(0, 0, 0));
    EXPECT_EQ(l.couleurs.value(QStringLiteral("lt1")), QColor(255, 255, 255));
    EXPECT_EQ(l.couleurs.value(QStringLiteral("accent1")), QColor(0x44, 0x72, 0xC4));
    // The two-digit value is not a colour, and the readable a:sysClr after it does not take its
    // place: accent2 has no entry at all.
    EXPECT_FALSE(l.couleurs.contains(QStringLiteral("accent2")));
    EXPECT_FALSE(l.couleurs.contains(QStringLiteral("hlink")));
}

namespace {

// Shared by several tests, so a change here moves their expected values. It holds the awkward
// cases on purpose: a default written "true", a style without a name, one without an id, two that
// are based on each other, and two character styles whose names spell "hyperlink" in different
// case.
const char *const StylesCascade = R"(
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Cambria"/><w:sz w:val="22"/></w:rPr></w:rPrDefault>
  <w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:default="true" w:styleId="Faux"><w:name w:val="Faux"/></w:style>
<w:style w:type="paragraph" w:styleId="Titre1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>
  <w:pPr><w:spacing w:before="480" w:line="360"/><w:jc w:val="center"/></w:pPr>
  <w:rPr><w:b/><w:color w:val="2F5496"/><w:sz w:val="32"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Titre2"><w:basedOn w:val="Titre1"/><w:rPr><w:i/><w:sz w:val="26"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Exact"><w:name w:val="Exact"/><w:pPr><w:spacing w:line="240" w:lineRule="exact"/>
  <w:ind w:left="720" w:firstLine="360"/></w:pPr></w:style>
<w:style w:type="character" w:styleId="Accent"><w:name w:val="Accent"/><w:rPr><w:i/><w:u w:val="single"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="LienWeb"><w:name w:val="HyperLink"/><w:rPr><w:u w:val="single"/></w:rPr></w:style>
<w:style w:type="table" w:styleId="Grille"><w:name w:val="Table Grid"/></w:style>
<w:style w:type="paragraph" w:styleId="Boucle1"><w:basedOn w:val="Boucle2"/><w:rPr><w:b/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Boucle2"><w:basedOn w:val="Boucle1"/><w:rPr><w:i/></w:rPr></w:style>
<w:style w:type="paragraph"><w:name w:val="sans id"/></w:style>)";

} // namespace

TEST(LecteurDocx, DocumentStylesCarryDefaultsOnlyAtTheRoot)
{
    const DocumentTexte d = lire(QString(), {{QStringLiteral("word/styles.xml"), styles(QString::fromUtf8(StylesCascade))}});
    QStringList ids;
    for (const StyleDocument &s : d.styles)
        ids << s.id;
    // Only paragraph styles with an id are listed, in the order of the sheet. The character and
    // table styles and the one without an id are left out, while the two styles that refer to each
    // other are both there.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("Normal"), QStringLiteral("Faux"), QStringLiteral("Titre1"),
                                QStringLiteral("Titre2"), QStringLiteral("Exact"), QStringLiteral("Boucle1"),
                                QStringLiteral("Boucle2")}));
    const StyleDocument &normal = d.styles.at(0);
    // Sizes are in half-points and spacings in twentieths of a point: 22 gives 11 pt and 160 gives
    // 8 pt. The family is the one written in the file; it is in the text, not here, that it is
    // replaced by Caladea.
    EXPECT_EQ(normal.police, QStringLiteral("Cambria"));
    EXPECT_EQ(normal.taille, 11.0);
    EXPECT_EQ(normal.apres, 8.0);
    ASSERT_TRUE(normal.interligne);
    // With the "auto" rule the line value counts 240ths of a single line: 259 / 240 is about 1.08.
    EXPECT_NEAR(*normal.interligne, 259.0 / 240.0, 1e-12);

    const StyleDocument &titre = d.styles.at(2);
    EXPECT_EQ(titre.nom, QStringLiteral("heading 1"));
    EXPECT_EQ(titre.parent, QStringLiteral("Normal"));
    EXPECT_FALSE(titre.police); // defaults go to root styles only
    EXPECT_EQ(titre.taille, 16.0);
    EXPECT_EQ(titre.gras, true);
    EXPECT_EQ(titre.couleur, QColor(0x2F, 0x54, 0x96));
    EXPECT_EQ(titre.alignement, TextAlignment::Center);
    // 480 / 20 = 24 pt before, and 360 / 240 = 1.5 lines, since a w:spacing without a rule is read
    // as "auto". apres stays unset: the 8 pt belong to the root, and a style lists only what it
    // says itself.
    EXPECT_EQ(titre.avant, 24.0);
    EXPECT_EQ(titre.interligne, 1.5);
    EXPECT_FALSE(titre.apres);

    const StyleDocument &titre2 = d.styles.at(3);
    // A style without a w:name takes its id as its name. Its bold comes from Titre1 and is not
    // copied here; the parent has to be consulted for it.
    EXPECT_EQ(titre2.nom, QStringLiteral("Titre2"));
    EXPECT_EQ(titre2.italique, true);
    EXPECT_FALSE(titre2.gras);

    const StyleDocument &exact = d.styles.at(4);
    // An exact line height is not a multiple of the line, so interligne stays unset. Exact has no
    // parent, hence it is a root style and carries the document's default family as Normal does.
    EXPECT_FALSE(exact.interligne);
    EXPECT_EQ(exact.retraitGauche, 36.0);
    EXPECT_EQ(exact.premiereLigne, 18.0);
    EXPECT_EQ(exact.police, QStringLiteral("Cambria"));
}

TEST(LecteurDocx, DefaultParagraphStyleIsTheLastWithDefaultOne)
{
    // Two styles claim to be the default with "1", one with "on", and one is a character style. B
    // wins: the last paragraph style whose attribute is exactly "1".
    const LecteurDocx::Feuille l = LecteurDocx::stylesDe(paquet(
        {{QStringLiteral("word/document.xml"), document(QString())},
         {QStringLiteral("word/styles.xml"),
          styles(QStringLiteral(R"(<w:style w:type="paragraph" w:default="1" w:styleId="A"/>)"
                                R"(<w:style w:type="paragraph" w:default="1" w:styleId="B"/>)"
                                R"(<w:style w:type="paragraph" w:default="on" w:styleId="C"/>)"
                                R"(<w:style w:type="character" w:default="1" w:styleId="D"/>)"))}}));
    EXPECT_EQ(l.styleParDefaut, QStringLiteral("B"));
    // The sheet keeps all types of styles, unlike the list of the document, which holds paragraph
    // styles only.
    EXPECT_EQ(l.styles.size(), 4u);
    EXPECT_EQ(l.styles.at(QStringLiteral("D")).type, QStringLiteral("character"));
    EXPECT_EQ(l.styles.at(QStringLiteral("A")).nom, QStringLiteral("A"));
}

TEST(LecteurDocx, ParagraphAndRunCascade)
{
    const DocumentTexte d = lire(
        QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Titre2"/></w:pPr><w:r><w:t>Titre</w:t></w:r></w:p>)"
                       R"(<w:p><w:r><w:t xml:space="preserve">Un </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>gras</w:t></w:r>)"
                       R"(<w:r><w:rPr><w:rStyle w:val="Accent"/></w:rPr><w:t>acc</w:t></w:r>)"
                       R"(<w:r><w:rPr><w:rStyle w:val="Inconnu"/><w:i w:val="0"/></w:rPr><w:t>z</w:t></w:r></w:p>)"
                       R"(<w:p><w:pPr><w:pStyle w:val="Inconnu"/><w:jc w:val="right"/></w:pPr><w:r><w:t>i</w:t></w:r></w:p>)"
                       R"(<w:p><w:pPr><w:pStyle w:val="Boucle1"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>)"),
        {{QStringLiteral("word/styles.xml"), styles(QString::fromUtf8(StylesCascade))}});
    const AttributedString &c = d.corps;
    // Positions used below: the title takes 0 to 4 and its mark 5, "Un " starts at 6, "gras" at 9,
    // "acc" at 13, "z" at 16, the "i" paragraph at 18 and "b" at 20.
    EXPECT_EQ(c.string(), QStringLiteral("Titre\nUn grasaccz\ni\nb\n"));

    // Heading 2 on heading 1 on Normal with the document defaults.
    EXPECT_EQ(police(c, 0), FontDescriptor(QStringLiteral("Caladea"), 13, true, true));
    EXPECT_EQ(a(c, 0, Attr::ForegroundColor).toColor(), QColor(0x2F, 0x54, 0x96));
    EXPECT_EQ(a(c, 0, AttributsVL::styleParagraphe()).toString(), QStringLiteral("Titre2"));
    EXPECT_EQ(a(c, 5, AttributsVL::styleParagraphe()).toString(), QStringLiteral("Titre2"));
    EXPECT_EQ(style(c, 0).alignment, TextAlignment::Center);
    EXPECT_EQ(style(c, 0).paragraphSpacingBefore, 24.0);
    // The attributes of w:spacing are inherited one at a time: Titre1 sets before and line, so the
    // 160 twips after from the defaults still hold and give 8 pt.
    EXPECT_EQ(style(c, 0).paragraphSpacing, 8.0);
    EXPECT_EQ(style(c, 0).lineHeightMultiple, 1.5);
    EXPECT_EQ(style(c, 0).defaultTabInterval, 35.4);

    // Default style paragraph: plain, bold, character style, undefined character style.
    EXPECT_EQ(police(c, 6), FontDescriptor(QStringLiteral("Caladea"), 11, false, false));
    EXPECT_EQ(a(c, 6, Attr::ForegroundColor).toColor(), QColor(Qt::black));
    EXPECT_EQ(police(c, 9), FontDescriptor(QStringLiteral("Caladea"), 11, true, false));
    EXPECT_EQ(police(c, 13).italic, true);
    EXPECT_EQ(a(c, 13, Attr::UnderlineStyle).toInt(), Underline::Single);
    // An undefined character style adds nothing, and the direct w:i with the value 0 still applies
    // to the run.
    EXPECT_FALSE(a(c, 16, Attr::UnderlineStyle).isValid());
    EXPECT_EQ(police(c, 16).italic, false);
    EXPECT_EQ(a(c, 6, AttributsVL::styleParagraphe()).toString(), QStringLiteral("Normal"));
    EXPECT_EQ(style(c, 6).alignment, TextAlignment::Natural);
    EXPECT_EQ(style(c, 6).lineHeightMultiple, 259.0 / 240.0);

    // Undefined paragraph style: defaults and direct properties, the id is kept.
    EXPECT_EQ(a(c, 18, AttributsVL::styleParagraphe()).toString(), QStringLiteral("Inconnu"));
    EXPECT_EQ(style(c, 18).alignment, TextAlignment::Right);
    EXPECT_EQ(police(c, 18).family, QStringLiteral("Caladea"));

    // A basedOn cycle stops at the repeated id: Boucle2 then Boucle1.
    EXPECT_EQ(police(c, 20), FontDescriptor(QStringLiteral("Caladea"), 11, true, true));
}

// The order of the chain decides which style wins, as later members are applied over earlier ones.
// It also has to end for any sheet, including one whose styles refer to each other.
TEST(LecteurDocx, StyleChainStopsAtCyclesAndUndefinedIds)
{
    const LecteurDocx::Feuille l = LecteurDocx::stylesDe(paquet({{QStringLiteral("word/document.xml"), document(QString())},
                                                                 {QStringLiteral("word/styles.xml"), styles(QString::fromUtf8(StylesCascade))}}));
    // styles.at() throws when an id is not in the sheet, so a chain that let an undefined id
    // through would fail here rather than give an empty name.
    const auto noms = [&](const QString &id) {
        QStringList r;
        for (const QString &s : l.chaine(id))
            r << l.styles.at(s).nom;
        return r;
    };
    // The chain runs from the root to the style asked for, the order in which properties must be
    // laid over each other.
    EXPECT_EQ(noms(QStringLiteral("Titre2")),
              (QStringList{QStringLiteral("Normal"), QStringLiteral("heading 1"), QStringLiteral("Titre2")}));
    // Boucle1 leads to Boucle2, which leads back to Boucle1: the repeated id ends the walk and
    // each of the two appears once.
    EXPECT_EQ(noms(QStringLiteral("Boucle1")), (QStringList{QStringLiteral("Boucle2"), QStringLiteral("Boucle1")}));
    EXPECT_TRUE(noms(QStringLiteral("Rien")).isEmpty());
}

// ---- Paragraphs -------------------------------------------------------------------

TEST(LecteurDocx, IndentsAndTabStops)
{
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:pPr><w:ind w:left="720" w:hanging="360" w:right="144"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="725"/><w:tab w:val="right" w:pos="9000"/><w:tab w:val="center" w:pos="200"/></w:tabs>)"
        R"(<w:ind w:left="720" w:hanging="360"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:ind w:left="360" w:firstLine="360"/><w:spacing w:line="240" w:lineRule="exact"/></w:pPr></w:p>)"
        R"(<w:p><w:pPr><w:spacing w:line="300" w:lineRule="atLeast"/></w:pPr></w:p>)"
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="decimal" w:pos="4000"/></w:tabs></w:pPr><w:r><w:t>c</w:t></w:r></w:p>)"));
    const AttributedString &c = d.corps;
    const ParagraphStyle s0 = style(c, 0);
    // 720 twips are 36 pt. The hanging 360 is taken off for the first line, 36 - 18 = 18. The
    // right indent, 144 / 20 = 7.2, is negative because tailIndent is measured back from the right
    // edge.
    EXPECT_EQ(s0.headIndent, 36.0);
    EXPECT_EQ(s0.firstLineHeadIndent, 18.0);
    EXPECT_EQ(s0.tailIndent, -7.2);
    // A hanging indent brings its own tab stop at the left indent, so that a tab after a list mark
    // lands where the following lines begin.
    ASSERT_EQ(s0.tabStops.size(), 1);
    EXPECT_EQ(s0.tabStops.at(0), TextTab(TextAlignment::Left, 36));

    const ParagraphStyle s1 = style(c, 2);
    ASSERT_EQ(s1.tabStops.size(), 3); // 36.25 lies within 0.5 pt of 36: nothing added
    // The file gives the stops in the order 725, 9000, 200; they come back sorted by position, 10,
    // 36.25 and 450 pt.
    EXPECT_EQ(s1.tabStops.at(0), TextTab(TextAlignment::Center, 10));
    EXPECT_EQ(s1.tabStops.at(1), TextTab(TextAlignment::Left, 36.25));
    EXPECT_EQ(s1.tabStops.at(2), TextTab(TextAlignment::Right, 450));
    // A decimal stop aligns on the number's decimal separator, a comma or a point.
    const ParagraphStyle s4 = style(c, c.string().indexOf(QLatin1Char('c')));
    ASSERT_EQ(s4.tabStops.size(), 1);
    EXPECT_EQ(s4.tabStops.at(0), TextTab(TextAlignment::Right, 200, QVariantMap{{TextTab::ColumnTerminators, QStringLiteral(",.")}}));
    EXPECT_TRUE(s4.tabStops.at(0).isDecimal());
    // The leaders Word writes; "none" and unknown ones are none.
    const struct {
        const char *val;
        TabLeader leader;
    } conduites[] = {{"dot", TabLeader::Dot},       {"hyphen", TabLeader::Hyphen},  {"underscore", TabLeader::Underscore},
                     {"heavy", TabLeader::Heavy},   {"middleDot", TabLeader::MiddleDot}, {"none", TabLeader::None},
                     {"étoiles", TabLeader::None}};
    // The expected stop is built with withLeader and compared whole, so a leader must not disturb
    // the alignment or the position: 9000 twips are 450 pt.
    for (const auto &k : conduites) {
        const DocumentTexte e = lire(QStringLiteral(R"(<w:p><w:pPr><w:tabs><w:tab w:val="right" w:leader="%1" w:pos="9000"/></w:tabs></w:pPr>)"
                                                    R"(<w:r><w:t>Titre</w:t><w:tab/><w:t>3</w:t></w:r></w:p>)")
                                         .arg(QString::fromUtf8(k.val)));
        const ParagraphStyle t = style(e.corps, 0);
        ASSERT_EQ(t.tabStops.size(), 1) << k.val;
        EXPECT_EQ(t.tabStops.at(0).leader(), k.leader) << k.val;
        EXPECT_EQ(t.tabStops.at(0), TextTab(TextAlignment::Right, 450).withLeader(k.leader)) << k.val;
    }

    // Position 4 is the mark of the first empty paragraph, after "a", "b" and their marks.
    const ParagraphStyle s2 = style(c, 4);
    // A first-line indent adds where a hanging one subtracts: 360 twips and 360 more make 36 pt.
    // It brings no tab stop of its own.
    EXPECT_EQ(s2.firstLineHeadIndent, 36.0);
    // "exact" pins the line by giving the minimum and the maximum the same value, 240 / 20 = 12
    // pt. "atLeast", in the next paragraph, sets only the minimum of 15 and leaves the maximum at
    // 0, which means none.
    EXPECT_EQ(s2.minimumLineHeight, 12.0);
    EXPECT_EQ(s2.maximumLineHeight, 12.0);
    EXPECT_TRUE(s2.tabStops.isEmpty());
    const ParagraphStyle s3 = style(c, 5);
    EXPECT_EQ(s3.minimumLineHeight, 15.0);
    EXPECT_EQ(s3.maximumLineHeight, 0.0);
}

TEST(LecteurDocx, PageBreakBeforeIsAPropertyOfItsParagraph)
{
    // Direct, from the paragraph's style, switched off again, and in a table cell (where no
    // page is started): no character stands for it.
    const QByteArray st = styles(QStringLiteral(
        R"(<w:style w:type="paragraph" w:styleId="Titre1"><w:pPr><w:pageBreakBefore/></w:pPr></w:style>)"));
    // Six paragraphs: two with the property itself, one that gets it from its style, one that
    // cancels the style's, one in a table cell, and one without it.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>un</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>deux</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Titre1"/></w:pPr><w:r><w:t>trois</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Titre1"/><w:pageBreakBefore w:val="0"/></w:pPr><w:r><w:t>quatre</w:t></w:r></w:p>)"
        R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p><w:pPr><w:pageBreakBefore/></w:pPr>)"
        R"(<w:r><w:t>case</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>cinq</w:t></w:r></w:p>)"),
                                 {{QStringLiteral("word/styles.xml"), st}});
    const AttributedString &c = d.corps;
    // The text shows only the words and their marks: no form feed may appear, since that character
    // stands for a break typed inside the text.
    EXPECT_EQ(c.string(), QStringLiteral("un\ndeux\ntrois\nquatre\ncase\ncinq\n"));
    const struct {
        const char *mot;
        bool saut;
    } cas[] = {{"un", true}, {"deux", true}, {"trois", true}, {"quatre", false}, {"case", false}, {"cinq", false}};
    // Each word is found at the start of its own paragraph. The one in the cell asks for the break
    // in the file and still reads false.
    for (const auto &k : cas)
        EXPECT_EQ(style(c, c.string().indexOf(QLatin1String(k.mot))).pageBreakBefore, k.saut) << k.mot;
}

TEST(LecteurDocx, ContextualSpacingBetweenParagraphsOfOneStyle)
{
    // Both styles have the same spacing, 120 twips (6 pt) before and 200 (10 pt) after, so each
    // zero below comes from the contextual rule and not from the style.
    const QByteArray st = styles(QStringLiteral(
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:pPr><w:spacing w:before="120" w:after="200"/></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Liste"><w:pPr><w:spacing w:before="120" w:after="200"/><w:contextualSpacing/></w:pPr></w:style>)"));
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:pPr><w:pStyle w:val="Liste"/><w:contextualSpacing w:val="0"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Liste"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>c</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Liste"/></w:pPr><w:r><w:t>d</w:t></w:r></w:p>)"),
                                 {{QStringLiteral("word/styles.xml"), st}});
    const AttributedString &c = d.corps;
    // Paragraph a switches the rule off for itself and yet loses its space after, because b, of
    // the same style, has the rule on: the gap between the two goes as a whole. The space before
    // a, with nothing above it, stays at 6 pt.
    EXPECT_EQ(style(c, 0).paragraphSpacing, 0.0);
    EXPECT_EQ(style(c, 0).paragraphSpacingBefore, 6.0);
    EXPECT_EQ(style(c, 2).paragraphSpacingBefore, 0.0);
    // The rule stops at a change of style: c is not a "Liste" paragraph, so b keeps its 10 pt
    // after, c keeps its own, and d keeps its 6 pt before.
    EXPECT_EQ(style(c, 2).paragraphSpacing, 10.0);
    EXPECT_EQ(style(c, 4).paragraphSpacing, 10.0);
    EXPECT_EQ(style(c, 6).paragraphSpacingBefore, 6.0);
}

TEST(LecteurDocx, ParagraphBordersShareOneBlockWhileTheyAreEqual)
{
    // The second border set is imperfect on purpose: a width that is no number and a width of
    // zero. Neither of the two sets gives all four sides.
    const QString bdrA = QStringLiteral(
        R"(<w:pBdr><w:top w:val="single" w:sz="8" w:space="1" w:color="FF0000"/><w:left w:val="single"/></w:pBdr>)");
    const QString bdrB = QStringLiteral(R"(<w:pBdr><w:top w:val="single" w:sz="x"/><w:bottom w:val="double" w:sz="0"/></w:pBdr>)");
    const auto p = [](const QString &bdr, const char *t) {
        return QStringLiteral("<w:p><w:pPr>") + bdr + QStringLiteral("</w:pPr><w:r><w:t>") + QString::fromLatin1(t)
               + QStringLiteral("</w:t></w:r></w:p>");
    };
    // The last paragraph has a w:pBdr that draws nothing: "none", "nil" and a side without a
    // value. It must come out without a block, as the paragraph without borders does.
    const DocumentTexte d = lire(p(bdrA, "a") + p(bdrA, "b") + p(bdrB, "c") + p(QString(), "d") + p(bdrB, "e")
                                 + p(QStringLiteral(R"(<w:pBdr><w:top w:val="none"/><w:left w:val="nil"/><w:right/></w:pBdr>)"), "f"));
    const AttributedString &c = d.corps;
    // Gives the first block of the paragraph, or null when it has none. The comparisons below are
    // between pointers: they ask whether two paragraphs are in the very same box, not whether two
    // boxes look alike, because equal neighbours must be drawn as one frame.
    const auto bloc = [&](int i) { return style(c, i).textBlocks.isEmpty() ? nullptr : style(c, i).textBlocks.first(); };
    ASSERT_TRUE(bloc(0));
    EXPECT_EQ(bloc(0), bloc(2));
    ASSERT_TRUE(bloc(4));
    EXPECT_NE(bloc(4), bloc(0));
    EXPECT_FALSE(bloc(6));
    ASSERT_TRUE(bloc(8));
    EXPECT_NE(bloc(8), bloc(4)); // an unbordered paragraph broke the sharing
    EXPECT_FALSE(bloc(10));

    // The reference stays valid after the pointer returned by bloc is gone: the styles inside the
    // document still own the block.
    const TextBlock &ba = *bloc(0);
    // The box with a left side takes 97 percent of the width; the one with only a top and a bottom
    // takes all of it.
    EXPECT_EQ(ba.contentWidth(), 97.0);
    EXPECT_EQ(ba.contentWidthValueType(), TextBlock::Percentage);
    // Border widths are in eighths of a point, so 8 gives 1 pt, while w:space is already in
    // points. The left side has neither width nor colour and falls back to half a point of black.
    // A side not named has width 0.
    EXPECT_EQ(ba.width(TextBlock::Border, TextBlock::MinY), 1.0);
    EXPECT_EQ(ba.width(TextBlock::Padding, TextBlock::MinY), 1.0);
    EXPECT_EQ(ba.borderColor(TextBlock::MinY), QColor(255, 0, 0));
    EXPECT_EQ(ba.width(TextBlock::Border, TextBlock::MinX), 0.5);
    EXPECT_EQ(ba.borderColor(TextBlock::MinX), QColor(Qt::black));
    EXPECT_EQ(ba.width(TextBlock::Border, TextBlock::MaxY), 0.0);
    const TextBlock &bb = *bloc(4);
    EXPECT_EQ(bb.contentWidth(), 100.0);
    // An unreadable width counts as absent and gives the default 0.5; a width of 0 is raised to
    // 0.25 so that a border that was asked for stays visible.
    EXPECT_EQ(bb.width(TextBlock::Border, TextBlock::MinY), 0.5);
    EXPECT_EQ(bb.width(TextBlock::Border, TextBlock::MaxY), 0.25);
}

TEST(LecteurDocx, ParagraphsWrittenAlikeReadAlikeToTheEndOfALongBody)
{
    // Far more paragraphs than the reader walks before it lets go of the part of the body it
    // has read: the last ones take from their properties what the first ones took.
    const QString modele = QStringLiteral(
        R"(<w:p><w:pPr><w:pBdr><w:top w:val="single" w:sz="8" w:color="FF0000"/></w:pBdr>)"
        R"(<w:rPr><w:ins w:id="1" w:author="A" w:date="2024-05-01T10:00:00Z"/><w:b/></w:rPr></w:pPr>)"
        R"(<w:r><w:rPr><w:i/></w:rPr><w:t>p%1</w:t></w:r></w:p>)");
    constexpr int Paragraphes = 1000;
    QString corps;
    for (int i = 0; i < Paragraphes; ++i)
        corps += modele.arg(i, 4, 10, QLatin1Char('0'));
    const DocumentTexte d = lire(corps);
    const AttributedString &c = d.corps;
    // Each paragraph is six characters long, "p", four digits and the mark, so paragraph i starts
    // at 6 * i. Without the padding to four digits the arithmetic in the loop would not hold.
    ASSERT_EQ(c.length(), Paragraphes * 6);
    const auto bloc = [&](int i) { return style(c, i).textBlocks.isEmpty() ? nullptr : style(c, i).textBlocks.first(); };
    ASSERT_TRUE(bloc(0));
    EXPECT_EQ(bloc(0)->borderColor(TextBlock::MinY), QColor(255, 0, 0));
    for (int i = 0; i < Paragraphes; ++i) {
        const int debut = i * 6;
        // An assertion rather than an expectation: one wrong text would shift all positions after
        // it and bury the cause under hundreds of failures.
        ASSERT_EQ(c.string().mid(debut, 5), QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')));
        EXPECT_TRUE(police(c, debut).italic) << i;
        // The same pointer a thousand paragraphs on: the sharing of a box between equal neighbours
        // must survive the release of the part of the body already read.
        EXPECT_EQ(bloc(debut), bloc(0)) << i; // one box around them all
        const auto ins = a(c, debut + 5, AttributsVL::insertion()).object<Revision>();
        ASSERT_TRUE(ins) << i;
        EXPECT_EQ(ins->auteur(), QStringLiteral("A"));
        EXPECT_TRUE(police(c, debut + 5).bold) << i;
    }
}

TEST(LecteurDocx, SectionEndsArePlacedBeforeWhatFollows)
{
    // The section properties sit in the paragraph "deux", the last of its section. The empty
    // w:sectPr at the end of the body belongs to the last section.
    const QString sect2 = QStringLiteral(R"(<w:sectPr><w:cols w:num="2"/></w:sectPr>)");
    const DocumentTexte d = lire(QStringLiteral("<w:p><w:r><w:t>un</w:t></w:r></w:p>")
                                 + QStringLiteral("<w:p><w:pPr>") + sect2 + QStringLiteral("</w:pPr><w:r><w:t>deux</w:t></w:r></w:p>")
                                 + QStringLiteral("<w:p><w:r><w:t>trois</w:t></w:r></w:p>")
                                 + QStringLiteral("<w:sectPr/>"));
    const AttributedString &c = d.corps;
    // The end of the section is not written behind "deux" but opens the next paragraph, where it
    // shares the line of "trois".
    EXPECT_EQ(c.string(), QStringLiteral("un\ndeux\n") + FS + QStringLiteral("trois\n"));
    const int i = c.string().indexOf(FS);
    const auto fin = a(c, i, AttributsVL::finSection()).object<FinSection>();
    ASSERT_TRUE(fin);
    // The character carries the properties of the section it closes: two columns, and a new page
    // as the file names no type of section.
    EXPECT_EQ(fin->colonnes(), 2);
    EXPECT_FALSE(fin->continu());
    // At the size of the paragraph it opens: a caret put before or after it types readable text.
    EXPECT_EQ(police(c, i).pointSize, police(c, i + 1).pointSize);
    // Even without a style sheet the character has the style name of its paragraph.
    EXPECT_EQ(a(c, i, AttributsVL::styleParagraphe()).toString(), QStringLiteral("Normal"));
    EXPECT_FALSE(a(c, i + 1, AttributsVL::finSection()).isValid());
    // The final body sectPr is the page setup, never a character.
    EXPECT_EQ(c.string().count(FS), 1);
}

TEST(LecteurDocx, SectionPropertiesAreFoundHoweverTheyAreWritten)
{
    // The first section gives the page, the last one the columns; a paragraph's own section
    // properties end a section there. Whatever the prefix, the encoding or what stands
    // beside them (comments, text, tracked changes of the section), the same ones are found.
    const QString lettre = QStringLiteral(R"(<w:pgSz w:w="12240" w:h="15840"/><w:cols w:num="2"/>)");
    const QString a5 = QStringLiteral(R"(<w:pgSz w:w="8391" w:h="11906"/>)");
    const QString texte = QStringLiteral("<w:p><w:r><w:t>un</w:t></w:r></w:p>");
    const QString suite = QStringLiteral("<w:p><w:r><w:t>deux</w:t></w:r></w:p>");
    // Puts the properties where a section ends: inside the paragraph properties of the section's
    // last paragraph.
    const auto dansParagraphe = [&](const QString &sectPr) {
        return QStringLiteral("<w:p><w:pPr>") + sectPr + QStringLiteral("</w:pPr><w:r><w:t>un</w:t></w:r></w:p>");
    };
    const QString corpsLettre = QStringLiteral("<w:sectPr>") + lettre + QStringLiteral("</w:sectPr>");
    const QSizeF A4 = FormatPage::a4().taille;
    // The decoys would show at once: the commented-out and the superseded page are 1000 twips, 50
    // pt, wide. A paragraph's section that is empty still counts as the first, which is why that
    // row expects A4 and not the body's letter size. Escaped tags in a text are only text.
    const struct {
        const char *cas;
        QString corps;
        QSizeF page;
        int colonnes;
        int fins; // section ends in the text
    } cas[] = {
        {"none", texte + suite, A4, 1, 0},
        {"the body's only", texte + suite + corpsLettre, {612, 792}, 2, 0},
        {"the body's, empty", texte + suite + QStringLiteral("<w:sectPr/>"), A4, 1, 0},
        {"a comment", texte + QStringLiteral("<!-- <w:sectPr><w:pgSz w:w=\"1000\" w:h=\"1000\"/></w:sectPr> -->") + suite + corpsLettre,
         {612, 792}, 2, 0},
        {"text", QStringLiteral("<w:p><w:r><w:t>&lt;w:sectPr&gt; sectPr &lt;/w:sectPr&gt;</w:t></w:r></w:p>") + suite + corpsLettre,
         {612, 792}, 2, 0},
        {"a paragraph's", dansParagraphe(QStringLiteral("<w:sectPr>") + a5 + QStringLiteral("</w:sectPr>")) + suite + corpsLettre,
         {419.55, 595.3}, 2, 1},
        {"a paragraph's, empty", dansParagraphe(QStringLiteral("<w:sectPr/>")) + suite + corpsLettre, A4, 2, 1},
        {"a paragraph's, another prefix",
         dansParagraphe(QStringLiteral(R"(<s:sectPr xmlns:s="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><s:pgSz s:w="8391" s:h="11906"/></s:sectPr>)"))
             + suite + corpsLettre,
         {419.55, 595.3}, 2, 1},
        {"a paragraph's, no prefix",
         dansParagraphe(QStringLiteral(R"(<sectPr xmlns="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><pgSz w:w="8391" w:h="11906"/></sectPr>)"))
             + suite + corpsLettre,
         {419.55, 595.3}, 2, 1},
        {"a paragraph's, tab after the name",
         dansParagraphe(QStringLiteral("<w:sectPr\t>") + a5 + QStringLiteral("</w:sectPr>")) + suite + corpsLettre,
         {419.55, 595.3}, 2, 1},
        {"a tracked change of the body's",
         texte + suite + QStringLiteral("<w:sectPr>") + lettre
             + QStringLiteral(R"(<w:sectPrChange w:id="1" w:author="A"><w:sectPr><w:pgSz w:w="1000" w:h="1000"/></w:sectPr></w:sectPrChange></w:sectPr>)"),
         {612, 792}, 2, 0},
    };
    // Each row is read in both encodings: what is found must depend on the parsed XML and not on a
    // pattern of UTF-8 bytes.
    for (const auto &c : cas) {
        const QByteArray utf8 = document(c.corps);
        const std::pair<const char *, QByteArray> encodages[] = {{"UTF-8", utf8}, {"UTF-16", enUtf16(utf8)}};
        for (const auto &[encodage, octets] : encodages) {
            const DocumentTexte d = LecteurDocx::lireOctets(paquet({{QStringLiteral("word/document.xml"), octets}}));
            EXPECT_NEAR(d.format.taille.width(), c.page.width(), 1e-9) << c.cas << " " << encodage;
            EXPECT_NEAR(d.format.taille.height(), c.page.height(), 1e-9) << c.cas << " " << encodage;
            EXPECT_EQ(d.colonnes, c.colonnes) << c.cas << " " << encodage;
            // The count of section ends separates a section that closes inside the text from the
            // last one, which leaves no character.
            EXPECT_EQ(d.corps.string().count(FS), c.fins) << c.cas << " " << encodage;
        }
    }
}

TEST(LecteurDocx, RunFormatsFollowTheirParagraphAndTheirOwnProperties)
{
    // Runs whose w:rPr are written alike take their paragraph's properties each, whatever the
    // runs read before them; written apart, alike or not, they take what they say.
    const QByteArray feuille = styles(QStringLiteral(
        R"(<w:style w:type="paragraph" w:styleId="Titre"><w:name w:val="Titre"/><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
        R"(<w:style w:type="character" w:styleId="Rouge"><w:name w:val="Rouge"/><w:rPr><w:color w:val="FF0000"/></w:rPr></w:style>)"));
    // One run under test: the text that identifies it, how its properties are written, and the
    // format they must give together with those of its paragraph.
    struct Segment {
        QString nom;   // its text, found once in the body
        bool titre;    // in a "Titre" paragraph
        QString rPr;   // what the run holds before its text
        bool gras;
        bool italique;
        double taille;
        QColor couleur;
    };
    const QString italique = QStringLiteral("<w:rPr><w:i/></w:rPr>");
    const QString rouge = QStringLiteral(R"(<w:rPr><w:rStyle w:val="Rouge"/></w:rPr>)");
    const QString maigre = QStringLiteral(R"(<w:rPr><w:b w:val="0"/></w:rPr>)");
    const QColor noir(Qt::black), rougeVif(0xFF, 0, 0);
    // (Outside "Titre", nothing gives a size: the format's own default, 10 pt.)
    std::vector<Segment> segments = {
        {"ia", true, italique, true, true, 16, noir},
        {"ib", false, italique, false, true, 10, noir},
        {"ic", true, italique, true, true, 16, noir},
        {"ra", true, rouge, true, false, 16, rougeVif},
        {"rb", false, rouge, false, false, 10, rougeVif},
        {"ma", true, maigre, false, false, 16, noir},
        {"mb", false, maigre, false, false, 10, noir},
        {"ie", false, italique + QStringLiteral(" "), false, true, 10, noir},
        {"if", false, QStringLiteral("<w:rPr><w:i/><!-- i --></w:rPr>"), false, true, 10, noir},
        {"ig", true, QStringLiteral("<w:rPr><w:i w:val='0'/></w:rPr>"), true, false, 16, noir},
        {"ih", true, QStringLiteral("<w:rPr><w:i/></w:rPr><w:rPr><w:b w:val=\"0\"/></w:rPr>"), true, true, 16, noir},
        {"ii", false, QStringLiteral(R"(<w:rPr><w:rFonts w:ascii="A&amp;B"/></w:rPr>)"), false, false, 10, noir},
        // The same names and values, nested otherwise: a w:b inside the w:sz is none of the run's.
        {"na", false, QStringLiteral(R"(<w:rPr><w:sz w:val="24"/><w:b/></w:rPr>)"), true, false, 12, noir},
        {"nb", false, QStringLiteral(R"(<w:rPr><w:sz w:val="24"><w:b/></w:sz></w:rPr>)"), false, false, 12, noir},
    };
    // More sizes than are kept at hand, then the same again over the other paragraphs.
    for (int tour = 0; tour < 2; ++tour)
        for (int k = 0; k < 12; ++k) {
            // The first round goes up from 20 to 42 half-points, the second comes back down from
            // 42 to 20, so the sizes met last are asked for again first. For the second round with
            // k = 0 it is 20 + 2 * 11 = 42, that is 21 pt.
            const int demiPoints = 20 + 2 * (tour == 0 ? k : 11 - k);
            // The second round is in "Titre" paragraphs: the size is the run's own, while the bold
            // comes from the style.
            segments.push_back({QStringLiteral("t%1x%2").arg(tour).arg(k), tour == 1,
                                QStringLiteral(R"(<w:rPr><w:sz w:val="%1"/></w:rPr>)").arg(demiPoints), tour == 1,
                                false, demiPoints / 2.0, noir});
        }
    QString corps;
    for (const Segment &s : segments) {
        corps += QStringLiteral("<w:p>");
        if (s.titre)
            corps += QStringLiteral(R"(<w:pPr><w:pStyle w:val="Titre"/></w:pPr>)");
        // A run with nothing but its properties before the one with the text.
        corps += QStringLiteral("<w:r>") + s.rPr + QStringLiteral("</w:r>");
        corps += QStringLiteral("<w:r>") + s.rPr + QStringLiteral("<w:t>") + s.nom + QStringLiteral("</w:t></w:r></w:p>");
    }
    const QByteArray utf8 = document(corps);
    const std::pair<const char *, QByteArray> encodages[] = {{"UTF-8", utf8}, {"UTF-16", enUtf16(utf8)}};
    for (const auto &[encodage, octets] : encodages) {
        const DocumentTexte d = LecteurDocx::lireOctets(
            paquet({{QStringLiteral("word/document.xml"), octets}, {QStringLiteral("word/styles.xml"), feuille}}));
        const QString texte = d.corps.string();
        for (const Segment &s : segments) {
            // indexOf gives the first match. "t0x1" also begins "t0x10" and "t0x11", which come
            // later in the body, so the match is the right one as long as the segments stay in
            // this order.
            const int i = int(texte.indexOf(s.nom));
            ASSERT_GE(i, 0) << qPrintable(s.nom);
            const FontDescriptor f = police(d.corps, i);
            EXPECT_EQ(f.bold, s.gras) << qPrintable(s.nom) << " " << encodage;
            EXPECT_EQ(f.italic, s.italique) << qPrintable(s.nom) << " " << encodage;
            EXPECT_DOUBLE_EQ(f.pointSize, s.taille) << qPrintable(s.nom) << " " << encodage;
            EXPECT_EQ(a(d.corps, i, Attr::ForegroundColor).toColor(), s.couleur) << qPrintable(s.nom) << " " << encodage;
        }
        // The escaped ampersand must arrive as one character in the family name: a comparison of
        // the raw XML alone would leave "&amp;" in it.
        EXPECT_EQ(police(d.corps, int(texte.indexOf(QStringLiteral("ii")))).family, QStringLiteral("A&B")) << encodage;
    }
}

TEST(LecteurDocx, EmptySectionParagraphsAndTables)
{
    const QString sect = QStringLiteral(R"(<w:sectPr/>)");
    // A paragraph that exists only to carry section properties. The bookmarks in it produce no
    // text and must not keep it from being seen as empty.
    const QString vide = QStringLiteral("<w:p><w:pPr>") + sect + QStringLiteral("</w:pPr><w:bookmarkStart w:id=\"0\"/><w:bookmarkEnd w:id=\"0\"/></w:p>");
    // First paragraph empty and section-carrying: written as an empty paragraph.
    const DocumentTexte premier = lire(vide + QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p>"));
    // The first paragraph of a document is kept although it is empty: its mark comes first, then
    // the section end that opens the paragraph of "a".
    EXPECT_EQ(premier.corps.string(), QStringLiteral("\n") + FS + QStringLiteral("a\n"));

    // A later empty section paragraph produces no characters; the pending one is posed
    // with a newline, and the next section waits for the following paragraph.
    const DocumentTexte d = lire(QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p>") + vide + vide
                                 + QStringLiteral("<w:p><w:r><w:t>b</w:t></w:r></w:p>"));
    // Traced: the first empty paragraph is dropped and its section waits. The second one has to
    // place it, writing U+001D and a newline, and then leaves its own section waiting, which "b"
    // takes up.
    EXPECT_EQ(d.corps.string(), QStringLiteral("a\n") + FS + QStringLiteral("\n") + FS + QStringLiteral("b\n"));

    // Before a body-level table: U+001D and a newline.
    const DocumentTexte t = lire(QStringLiteral("<w:p><w:pPr>") + sect + QStringLiteral("</w:pPr><w:r><w:t>a</w:t></w:r></w:p>")
                                 + QStringLiteral("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"));
    EXPECT_TRUE(t.corps.string().startsWith(QStringLiteral("a\n") + FS + QStringLiteral("\nc")));
    // Position 2, after "a" and its mark, is the section end, and position 3 the newline that
    // follows it. That newline is given a size of 1 pt, so the extra paragraph before the table
    // takes next to no height.
    EXPECT_TRUE(a(t.corps, 2, AttributsVL::finSection()).isValid());
    EXPECT_EQ(police(t.corps, 3).pointSize, 1.0);

    // The section end written in place of a dropped paragraph takes its mark's
    // properties (its style's font, its own colour and size), not the document defaults.
    const QByteArray feuille = styles(QStringLiteral(
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri"/></w:rPr></w:rPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:rFonts w:ascii="Arial"/></w:rPr></w:style>)"));
    const QString marquee = QStringLiteral(R"(<w:p><w:pPr><w:rPr><w:color w:val="FF0000"/><w:sz w:val="40"/></w:rPr>)") + sect
                            + QStringLiteral("</w:pPr></w:p>");
    const DocumentTexte m = lire(QStringLiteral("<w:p><w:pPr>") + sect + QStringLiteral("</w:pPr><w:r><w:t>a</w:t></w:r></w:p>")
                                     + marquee + QStringLiteral("<w:p><w:r><w:t>b</w:t></w:r></w:p>"),
                                 {{QStringLiteral("word/styles.xml"), feuille}});
    ASSERT_EQ(m.corps.string(), QStringLiteral("a\n") + FS + QStringLiteral("\n") + FS + QStringLiteral("b\n"));
    // Position 2 is the section end and 3 its newline; both take the red and the 40 / 2 = 20 pt of
    // the dropped paragraph's mark.
    for (int i : {2, 3}) {
        EXPECT_EQ(police(m.corps, i), Polices::police(QStringLiteral("Arial"), 20, false, false)) << i;
        EXPECT_EQ(a(m.corps, i, Attr::ForegroundColor).toColor(), QColor(255, 0, 0)) << i;
    }
}

TEST(LecteurDocx, ContentControlsAreWalked)
{
    // The wrappers are transparent inside a paragraph, even nested, and so is a content control
    // around whole paragraphs. A w:customXml around a paragraph at body level is not entered, and
    // its text does not appear. A run with only properties adds nothing.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:sdt><w:sdtPr/><w:sdtContent><w:p><w:r><w:t>bloc</w:t></w:r></w:p></w:sdtContent></w:sdt>)"
        R"(<w:p><w:sdt><w:sdtContent><w:r><w:t>en ligne</w:t></w:r></w:sdtContent></w:sdt>)"
        R"(<w:smartTag><w:customXml><w:r><w:t>!</w:t></w:r></w:customXml></w:smartTag><w:bookmarkStart/><w:r><w:rPr/></w:r></w:p>)"
        R"(<w:customXml><w:p><w:r><w:t>ignoré</w:t></w:r></w:p></w:customXml>)"));
    EXPECT_EQ(d.corps.string(), QStringLiteral("bloc\nen ligne!\n"));
}

// ---- Runs -------------------------------------------------------------------------

TEST(LecteurDocx, RunAttributesSizesAndPositions)
{
    // Positions: n, s, i and x are at 0 to 3, "abc" at 4 to 6, the tab at 7 and d at 8.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:r><w:t>n</w:t></w:r>)"
        R"(<w:r><w:rPr><w:sz w:val="24"/><w:vertAlign w:val="superscript"/></w:rPr><w:t>s</w:t></w:r>)"
        R"(<w:r><w:rPr><w:sz w:val="24"/><w:vertAlign w:val="subscript"/></w:rPr><w:t>i</w:t></w:r>)"
        R"(<w:r><w:rPr><w:strike/><w:u/><w:highlight w:val="yellow"/><w:color w:val="00FF00"/></w:rPr><w:t>x</w:t></w:r>)"
        R"(<w:r><w:rPr><w:caps/></w:rPr><w:t>abc</w:t><w:tab/><w:t>d</w:t></w:r></w:p>)"));
    const AttributedString &c = d.corps;
    // All capitals is a format: the letters stay as the author typed them.
    EXPECT_EQ(c.string(), QStringLiteral("nsixabc\td\n"));
    EXPECT_TRUE(a(c, 4, Attr::AllCaps).toBool());
    // The attribute belongs to the whole run, so it is also on the text after the tab.
    EXPECT_TRUE(a(c, 8, Attr::AllCaps).toBool());
    EXPECT_FALSE(a(c, 3, Attr::AllCaps).isValid());
    EXPECT_EQ(police(c, 0), FontDescriptor(QStringLiteral("Times New Roman"), 10));  // the format's default size
    EXPECT_EQ(a(c, 0, Attr::ForegroundColor).toColor(), QColor(Qt::black));
    // Text on the line has no offset at all rather than an offset of 0.
    EXPECT_FALSE(a(c, 0, Attr::BaselineOffset).isValid());
    // For a run of 12 pt the superscript rises by 0.33 * 12 = 3.96 and shrinks to 0.65 * 12 = 7.8.
    // The subscript has the same size and goes down by 0.12 * 12 = 1.44.
    EXPECT_NEAR(a(c, 1, Attr::BaselineOffset).toDouble(), 3.96, 1e-9);
    EXPECT_NEAR(police(c, 1).pointSize, 7.8, 1e-9);
    EXPECT_NEAR(a(c, 2, Attr::BaselineOffset).toDouble(), -1.44, 1e-9);
    EXPECT_NEAR(police(c, 2).pointSize, 7.8, 1e-9);
    EXPECT_EQ(a(c, 3, Attr::StrikethroughStyle).toInt(), Underline::Single);
    // A w:u without a value counts as a single underline.
    EXPECT_EQ(a(c, 3, Attr::UnderlineStyle).toInt(), Underline::Single);
    EXPECT_TRUE(a(c, 3, Attr::BackgroundColor).isColor());
    EXPECT_EQ(a(c, 3, Attr::ForegroundColor).toColor(), QColor(0, 255, 0));
}

TEST(LecteurDocx, BreaksAndSpecialCharacters)
{
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:r><w:t>a</w:t><w:br/><w:br w:type="page"/><w:br w:type="column"/><w:br w:type="textWrapping"/>)"
        R"(<w:cr/><w:noBreakHyphen/><w:softHyphen/><w:lastRenderedPageBreak/><w:t>b</w:t></w:r></w:p>)"
        R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:br w:type="page"/><w:br w:type="column"/></w:r></w:p></w:tc></w:tr></w:tbl>)"));
    // In order: a line break, a page break (U+000C), a column break (U+000B), a text wrapping
    // break and a carriage return, both as line breaks, then the two special hyphens. The break
    // Word remembers from its last layout, w:lastRenderedPageBreak, leaves nothing.
    const QString attendu = QStringLiteral("a") + QChar(0x2028) + QChar(0x0C) + QChar(0x0B) + QChar(0x2028)
                            + QChar(0x2028) + QChar(0x2011) + QChar(0x00AD) + QStringLiteral("b\n");
    EXPECT_TRUE(d.corps.string().startsWith(attendu)) << d.corps.string().toStdString();
    // Inside a table cell, page and column breaks are line breaks.
    EXPECT_EQ(d.corps.string().mid(attendu.size()), QString(QChar(0x2028)) + QChar(0x2028) + QStringLiteral("\n"));
}

TEST(LecteurDocx, ControlCharactersInTextCannotForgeBreaks)
{
    // The codes 12, 11 and 29 are those by which the reader itself writes page breaks, column
    // breaks and section ends. Let through from a w:t, a w:delText or a w:sym, they would create
    // breaks the document does not have.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:r><w:t>a&#12;b&#11;c&#29;d&#10;e&#13;f&#9;g&#1;h</w:t><w:delText>&#12;</w:delText></w:r>)"
        R"(<w:r><w:sym w:font="Arial" w:char="000C"/><w:sym w:font="Arial" w:char="001D"/><w:sym w:font="Arial" w:char="000A"/></w:r></w:p>)"));
    // (A line feed or carriage return in the text is shown as a space, as other programs show it.)
    EXPECT_EQ(d.corps.string(), QStringLiteral("abcd e f\tgh\n"));
}

TEST(LecteurDocx, ComplexAndSimpleFields)
{
    // The first field has its instruction split over two runs, with a format switch after the
    // name; the others are a simple field, two fields of kinds that are not kept, one closed by a
    // w:fldChar without a type and one that is never closed.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>)"
        R"(<w:r><w:instrText>\* MERGEFORMAT</w:instrText><w:fldChar w:fldCharType="separate"/></w:r>)"
        R"(<w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
        R"(<w:r><w:t xml:space="preserve"> sur </w:t></w:r>)"
        R"(<w:fldSimple w:instr=" NUMPAGES  \* Arabic "><w:r><w:t>9</w:t></w:r></w:fldSimple>)"
        R"(<w:fldSimple w:instr="SECTIONPAGES"><w:r><w:t>7</w:t></w:r></w:fldSimple>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/><w:instrText>TOC \o</w:instrText><w:fldChar w:fldCharType="separate"/><w:t>toc</w:t><w:fldChar w:fldCharType="end"/></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/><w:instrText>PAGE</w:instrText><w:fldChar/></w:r><w:r><w:t>x</w:t></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/><w:instrText>PAGE</w:instrText><w:fldChar w:fldCharType="separate"/><w:t>y</w:t></w:r></w:p>)"));
    const AttributedString &c = d.corps;
    // The results of all the fields stay in the text, even when the field itself is not
    // recognised. Positions: "3" at 5, "9" at 11, "7" at 12, "toc" from 13, x at 16 and y at 17.
    EXPECT_EQ(c.string(), QStringLiteral("Page 3 sur 97tocxy\n"));
    EXPECT_FALSE(a(c, 0, AttributsVL::champ()).isValid());
    // Only the name is kept: the spaces and the switches of the instruction are gone.
    EXPECT_EQ(a(c, 5, AttributsVL::champ()).toString(), QStringLiteral("PAGE"));
    Range r;
    c.attribute(AttributsVL::champ(), 5, &r);
    // The range ends with the result, so the words around the page number are not part of the
    // field.
    EXPECT_EQ(r, Range(5, 1));
    EXPECT_FALSE(a(c, 6, AttributsVL::champ()).isValid());
    EXPECT_EQ(a(c, 11, AttributsVL::champ()).toString(), QStringLiteral("NUMPAGES"));
    // SECTIONPAGES is a real field name but not one that is kept: its last result remains as plain
    // text.
    EXPECT_FALSE(a(c, 12, AttributsVL::champ()).isValid());
    EXPECT_FALSE(a(c, 13, AttributsVL::champ()).isValid());
    EXPECT_FALSE(a(c, 16, AttributsVL::champ()).isValid()); // a fldChar without type closed the field
    // The attributes of a run are set before its children: a result in the run of
    // the "separate" gets no field.
    EXPECT_FALSE(a(c, 17, AttributsVL::champ()).isValid());
}

TEST(LecteurDocx, FieldSpreadOverRunsAndNotAcrossParagraphs)
{
    // The first paragraph leaves its field open and the second one holds the closing mark.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:r><w:t>a</w:t><w:fldChar w:fldCharType="begin"/></w:r>)"
        R"(<w:r><w:instrText>PAGE</w:instrText><w:fldChar w:fldCharType="separate"/></w:r>)"
        R"(<w:r><w:t>4</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>5</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"));
    EXPECT_EQ(d.corps.string(), QStringLiteral("a4\n5\n"));
    EXPECT_FALSE(a(d.corps, 0, AttributsVL::champ()).isValid());
    // "4" follows the separator in a later run and belongs to the field. The end of the paragraph
    // ends the field, so "5" is plain text, and the late "end" has nothing left to close.
    EXPECT_EQ(a(d.corps, 1, AttributsVL::champ()).toString(), QStringLiteral("PAGE"));
    EXPECT_FALSE(a(d.corps, 3, AttributsVL::champ()).isValid());
}

TEST(LecteurDocx, Hyperlinks)
{
    // Three kinds of target: a good address, one with a space in it, and a file inside the
    // package.
    const QByteArray rels = fixtures::relations({{QStringLiteral("rId5"), QStringLiteral("https://exemple.fr/page"), true},
                                                 {QStringLiteral("rId6"), QStringLiteral("https://exemple.fr/a b"), true},
                                                 {QStringLiteral("rId7"), QStringLiteral("media/a.png")}});
    const DocumentTexte d = lire(
        QStringLiteral(R"(<w:p><w:hyperlink r:id="rId5"><w:r><w:rPr><w:rStyle w:val="Hyperlink"/></w:rPr><w:t>lien</w:t></w:r>)"
                       R"(<w:r><w:rPr><w:rStyle w:val="LienWeb"/></w:rPr><w:t>2</w:t></w:r></w:hyperlink>)"
                       R"(<w:hyperlink r:id="rId6"><w:r><w:t>espace</w:t></w:r></w:hyperlink>)"
                       R"(<w:hyperlink r:id="rId7"><w:r><w:t>interne</w:t></w:r></w:hyperlink>)"
                       R"(<w:hyperlink w:anchor="signet"><w:r><w:t>ancre</w:t></w:r></w:hyperlink>)"
                       R"(<w:hyperlink r:id="rId5" w:anchor="suite"><w:r><w:t>ailleurs</w:t></w:r></w:hyperlink>)"
                       R"(<w:r><w:fldChar w:fldCharType="begin"/><w:instrText xml:space="preserve"> HYPERLINK "https://exemple.fr/champ" \o "bulle" </w:instrText>)"
                       R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>champ</w:t><w:fldChar w:fldCharType="end"/></w:r>)"
                       R"(<w:r><w:fldChar w:fldCharType="begin"/><w:instrText xml:space="preserve"> HYPERLINK \l "signet" </w:instrText>)"
                       R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>local</w:t><w:fldChar w:fldCharType="end"/></w:r>)"
                       R"(<w:fldSimple w:instr="HYPERLINK &quot;https://exemple.fr/simple&quot;"><w:r><w:t>simple</w:t></w:r></w:fldSimple></w:p>)"),
        {{QStringLiteral("word/_rels/document.xml.rels"), rels},
         {QStringLiteral("word/styles.xml"), styles(QString::fromUtf8(StylesCascade))}});
    // The first two runs give "lien2", so position 4 is the run with the style named "HyperLink".
    const AttributedString &c = d.corps;
    const QString s = c.string();
    EXPECT_EQ(a(c, 0, Attr::Link).toUrl(), QUrl(QStringLiteral("https://exemple.fr/page")));
    EXPECT_FALSE(a(c, 0, Attr::UnderlineStyle).isValid()); // the Hyperlink style is skipped
    EXPECT_EQ(a(c, 0, Attr::ForegroundColor).toColor(), QColor(Qt::black));
    EXPECT_FALSE(a(c, 4, Attr::UnderlineStyle).isValid()); // a style named "HyperLink" too
    EXPECT_EQ(a(c, 4, Attr::Link).toUrl(), QUrl(QStringLiteral("https://exemple.fr/page")));
    // An address that is not a valid URL, or an internal file as target, gives no link; the words
    // themselves stay.
    EXPECT_FALSE(a(c, s.indexOf(QLatin1String("espace")), Attr::Link).isValid());
    EXPECT_FALSE(a(c, s.indexOf(QLatin1String("interne")), Attr::Link).isValid());
    // A place in the document: "#" and its bookmark's name.
    EXPECT_EQ(a(c, s.indexOf(QLatin1String("ancre")), Attr::Link).toUrl(), QUrl(QStringLiteral("#signet")));
    EXPECT_EQ(signetDuLien(a(c, s.indexOf(QLatin1String("ancre")), Attr::Link)), QStringLiteral("signet"));
    EXPECT_EQ(a(c, s.indexOf(QLatin1String("champ")), Attr::Link).toUrl(), QUrl(QStringLiteral("https://exemple.fr/champ")));
    EXPECT_EQ(a(c, s.indexOf(QLatin1String("local")), Attr::Link).toUrl(), QUrl(QStringLiteral("#signet")));
    // A relationship and an anchor together make one address with a fragment. That is a place in
    // another document, so signetDuLien finds no bookmark in it.
    EXPECT_EQ(a(c, s.indexOf(QLatin1String("ailleurs")), Attr::Link).toUrl(), QUrl(QStringLiteral("https://exemple.fr/page#suite")));
    EXPECT_FALSE(signetDuLien(a(c, s.indexOf(QLatin1String("ailleurs")), Attr::Link)));
    EXPECT_EQ(a(c, s.indexOf(QLatin1String("simple")), Attr::Link).toUrl(), QUrl(QStringLiteral("https://exemple.fr/simple")));
    EXPECT_FALSE(s.contains(QLatin1String("HYPERLINK")));

    // The name of the field is read in any case, but the address must be in quotes, and another
    // kind of field gives no link.
    EXPECT_EQ(LecteurDocx::lienDeChamp(QStringLiteral("hyperlink \"https://a.fr\"")), QUrl(QStringLiteral("https://a.fr")));
    EXPECT_FALSE(LecteurDocx::lienDeChamp(QStringLiteral("HYPERLINK https://a.fr")));
    EXPECT_FALSE(LecteurDocx::lienDeChamp(QStringLiteral("REF x")));
    // The \l switch alone is a place in this document. The text after \o is a tip and does not
    // enter the link.
    EXPECT_EQ(LecteurDocx::lienDeChamp(QStringLiteral(R"(HYPERLINK \l "_Toc12" \o "Aller au chapitre")")),
              QUrl(QStringLiteral("#_Toc12")));
    // An address with \l gets the place as its fragment, where the space has to be escaped as %20.
    EXPECT_EQ(LecteurDocx::lienDeChamp(QStringLiteral(R"( HYPERLINK "https://a.fr/doc" \l "partie 2" )")),
              QUrl(QStringLiteral("https://a.fr/doc#partie%202")));
    // An empty bookmark name gives no link instead of a bare "#", which would lead nowhere.
    EXPECT_FALSE(LecteurDocx::lienDeChamp(QStringLiteral(R"(HYPERLINK \l "")")));
}

TEST(LecteurDocx, TrackedInsertionsAndDeletions)
{
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:pPr><w:rPr><w:ins w:author="Léa" w:date="2024-03-05T09:00:00Z"/></w:rPr></w:pPr>)"
        R"(<w:ins w:author="Léa" w:date="2024-03-05T09:00:00Z"><w:r><w:t>ajout</w:t></w:r></w:ins>)"
        R"(<w:del w:author="Marc" w:date="2024-03-05T10:00:00"><w:r><w:delText>retrait</w:delText></w:r></w:del>)"
        R"(<w:moveTo><w:r><w:t>m</w:t></w:r></w:moveTo><w:moveFrom w:author="X" w:date="n'importe"><w:r><w:t>f</w:t></w:r></w:moveFrom>)"
        R"(<w:ins w:author="A"><w:del w:author="B"><w:r><w:t>d</w:t></w:r></w:del><w:r><w:t>i</w:t></w:r></w:ins></w:p>)"));
    const AttributedString &c = d.corps;
    // Deleted text stays in the text and is marked as such. Positions: "ajout" at 0 to 4,
    // "retrait" at 5 to 11, then m at 12, f at 13, d at 14, i at 15 and the mark at 16.
    EXPECT_EQ(c.string(), QStringLiteral("ajoutretraitmfdi\n"));
    const auto ins = a(c, 0, AttributsVL::insertion()).object<Revision>();
    ASSERT_TRUE(ins);
    EXPECT_EQ(ins->auteur(), QStringLiteral("Léa"));
    // One date in the file ends in Z and the other, checked further down, does not: both are read
    // as UTC, so the time does not move with the zone of the machine.
    EXPECT_EQ(ins->date(), QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
    EXPECT_FALSE(a(c, 0, AttributsVL::suppression()).isValid());
    const auto del = a(c, 5, AttributsVL::suppression()).object<Revision>();
    ASSERT_TRUE(del);
    EXPECT_EQ(del->auteur(), QStringLiteral("Marc"));
    EXPECT_EQ(del->date(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
    // A move is read as its two halves, an insertion where the text arrives and a deletion where
    // it left.
    const auto move = a(c, 12, AttributsVL::insertion()).object<Revision>();
    ASSERT_TRUE(move);
    // No author and no date still make a revision: the author is an empty string, and the date is
    // reported as unknown rather than replaced by the current time. A date that cannot be parsed
    // is treated the same way.
    EXPECT_EQ(move->auteur(), QString());
    EXPECT_TRUE(move->dateInconnue());
    EXPECT_TRUE(a(c, 13, AttributsVL::suppression()).object<Revision>()->dateInconnue());
    // The inner wrapper replaces the outer one for its own content only.
    EXPECT_EQ(a(c, 14, AttributsVL::suppression()).object<Revision>()->auteur(), QStringLiteral("B"));
    EXPECT_FALSE(a(c, 14, AttributsVL::insertion()).isValid());
    EXPECT_EQ(a(c, 15, AttributsVL::insertion()).object<Revision>()->auteur(), QStringLiteral("A"));
    // The paragraph mark carries the insertion of its rPr.
    EXPECT_EQ(a(c, 16, AttributsVL::insertion()).object<Revision>()->auteur(), QStringLiteral("Léa"));
}

TEST(LecteurDocx, SymbolsAndSymbolFonts)
{
    // The symbols cover a code in the private range, a plain code, a surrogate, a missing code,
    // one that is not hexadecimal, a symbol without a font, and one between the "begin" and the
    // "separate" of a field, where only the instruction belongs.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:pPr><w:rPr/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri"/></w:rPr>)"
        R"(<w:sym w:font="Wingdings" w:char="F0FC"/><w:sym w:font="Arial" w:char="F0B7"/><w:sym w:font="Arial" w:char="263A"/>)"
        R"(<w:sym w:font="Arial" w:char="D800"/><w:sym w:font="Arial"/><w:sym w:font="Arial" w:char="zz"/>)"
        R"(<w:sym w:font="Symbol" w:char="61"/><w:sym w:char="41"/></w:r>)"
        R"(<w:r><w:rPr><w:rFonts w:ascii="Wingdings"/></w:rPr><w:t>)") + QChar(0xF0FC) + QStringLiteral(R"(z</w:t></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/><w:sym w:font="Wingdings" w:char="F0FC"/><w:fldChar w:fldCharType="separate"/>)"
        R"(<w:fldChar w:fldCharType="end"/></w:r></w:p>)"));
    const AttributedString &c = d.corps;
    // The surrogate, the missing code and the unreadable one give a single bullet between them.
    // Symbol's 61 is a Greek alpha, and 41 without a font is just the letter A. The tick inside
    // the field's instruction writes nothing, so the text ends with the tick and z of the
    // Wingdings run.
    const QString attendu = QString(QChar(0x2713)) + QChar(0x2022) + QChar(0x263A) + QChar(0x2022) + QChar(0x03B1)
                            + QStringLiteral("A") + QChar(0x2713) + QStringLiteral("z\n");
    EXPECT_EQ(c.string(), attendu);
    // A symbol is drawn in the family of its run, Calibri shown as Carlito, and not in Wingdings:
    // once mapped to Unicode it no longer needs the symbol font.
    EXPECT_EQ(police(c, 0).family, QStringLiteral("Carlito"));
    // Text typed in Wingdings is mapped and drawn in the paragraph's... here the run's
    // paragraph font is the default family.
    EXPECT_EQ(police(c, 6).family, QStringLiteral("Times New Roman"));
}

TEST(LecteurDocx, SymbolFontRunTakesTheParagraphFamily)
{
    const QByteArray st = styles(QStringLiteral(
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:rFonts w:ascii="Calibri"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Sym"><w:rPr><w:rFonts w:ascii="Symbol"/></w:rPr></w:style>)"));
    // In the first paragraph only the run is in a symbol font; in the second the paragraph's style
    // is too, so there is no readable family to fall back on there.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Wingdings"/></w:rPr><w:t>J</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Sym"/></w:pPr><w:r><w:t>abc</w:t></w:r></w:p>)"),
                                 {{QStringLiteral("word/styles.xml"), st}});
    const AttributedString &c = d.corps;
    // Letters typed in a symbol font are mapped by position: J in Wingdings is a smiling face, and
    // a, b, c in Symbol are alpha, beta and chi.
    EXPECT_EQ(c.string(), QString(QChar(0x263A)) + QStringLiteral("\n") + QChar(0x03B1) + QChar(0x03B2)
                              + QChar(0x03C7) + QStringLiteral("\n"));
    EXPECT_EQ(police(c, 0).family, QStringLiteral("Carlito"));
    // With the paragraph itself in Symbol, the mapped letters take the default family.
    EXPECT_EQ(police(c, 2).family, QStringLiteral("Times New Roman"));
}

TEST(LecteurDocx, LongRunTextsDropControlsAndKeepSuitsWhereverTheyFall)
{
    // Texts long enough to be looked at several bytes at a time, with the character of
    // interest at every place of a block of eight and in the tail. In an emoji family a
    // suit takes the paragraph's family, other characters keep the run's.
    const QString coeur(QChar(0x2665));
    const QString run = QStringLiteral(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Apple Color Emoji"/></w:rPr><w:t>)");
    // A short text read first gives the two sets of attributes, the heart's at 0 and the letter's
    // at 1, against which the long texts are compared.
    const DocumentTexte seul = lire(run + coeur + QStringLiteral("a</w:t></w:r></w:p>"));
    const Attributes attributsCoeur = seul.corps.attributes(0);
    const Attributes attributsLettre = seul.corps.attributes(1);
    // If the two were equal, the comparisons in the loop would hold whichever of them the reader
    // chose.
    ASSERT_NE(attributsCoeur, attributsLettre);
    struct Cas {
        const char *nom;
        QString xml;     // as written in w:t
        QString lu;      // what the text keeps of it
    };
    // The dash and the apostrophe share the first UTF-8 byte of the heart, E2, without being
    // suits. The apostrophe is E2 80 99 and the heart E2 99 A5, so the byte 99 comes up in both
    // and a search that matched single bytes would be misled.
    const Cas cas[] = {
        {"form feed", QStringLiteral("&#12;"), QString()},
        {"unit separator", QStringLiteral("&#31;"), QString()},
        {"tab", QStringLiteral("&#9;"), QStringLiteral("\t")},
        {"suit", coeur, coeur},
        {"e acute", QStringLiteral("é"), QStringLiteral("é")},
        {"another sign of the same first byte", QString(QChar(0x2014)), QString(QChar(0x2014))},
        {"an apostrophe, then a suit", QString(QChar(0x2019)) + coeur, QString(QChar(0x2019)) + coeur},
        {"an apostrophe, then a form feed", QString(QChar(0x2019)) + QStringLiteral("x&#12;"),
         QString(QChar(0x2019)) + QStringLiteral("x")},
    };
    // The 23 letters make two blocks of eight and a tail of seven; with an insertion before each
    // letter and after the last, the character visits every place in a block.
    const QString base = QStringLiteral("abcdefghijklmnopqrstuvw");
    for (const Cas &c : cas) {
        for (int place = 0; place <= base.size(); ++place) {
            SCOPED_TRACE(std::string(c.nom) + " at " + std::to_string(place));
            QString xml = base;
            xml.insert(place, c.xml);
            QString attendu = base;
            attendu.insert(place, c.lu);
            const DocumentTexte d = lire(run + xml + QStringLiteral("</w:t></w:r></w:p>"));
            // The following loop indexes the text by the expected string, so it may run only when
            // the two are equal.
            ASSERT_EQ(d.corps.string(), attendu + QStringLiteral("\n"));
            for (int i = 0; i < attendu.size(); ++i)
                EXPECT_EQ(d.corps.attributes(i), attendu.at(i) == coeur.at(0) ? attributsCoeur : attributsLettre) << i;
        }
    }
}

TEST(LecteurDocx, CardSuits)
{
    const QString coeur = QString(QChar(0x2665));
    const QString selecteur = QString(QChar(0xFE0F));
    // The first run has a heart with two emoji variation selectors, a letter and a bare heart. The
    // second, in an emoji family, has a letter and a spade.
    const DocumentTexte d = lire(
        QStringLiteral("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Calibri\"/></w:rPr><w:t>") + coeur + selecteur + selecteur
        + QStringLiteral("x") + coeur + QStringLiteral("</w:t></w:r>")
        + QStringLiteral("<w:r><w:rPr><w:rFonts w:ascii=\"Apple Color Emoji\"/></w:rPr><w:t>a") + QChar(0x2660)
        + QStringLiteral("</w:t></w:r></w:p>"));
    const AttributedString &c = d.corps;
    // Both selectors are gone, and the heart before them remains as one character. The letters and
    // suits are at 0 to 4.
    EXPECT_EQ(c.string(), coeur + QStringLiteral("x") + coeur + QStringLiteral("a") + QChar(0x2660) + QStringLiteral("\n"));
    EXPECT_EQ(police(c, 1).family, QStringLiteral("Carlito"));
    EXPECT_TRUE(police(c, 0).pointSize > 0);
    // In an emoji font: the spade takes the paragraph's (default) family, the letter keeps the run's.
    EXPECT_EQ(police(c, 3).family, QStringLiteral("Apple Color Emoji"));
    EXPECT_NE(police(c, 4).family, QStringLiteral("Apple Color Emoji"));

    // A suit given as a character of a symbol font is drawn as a symbol, in the fallback
    // symbol font (bold imitated), even where the run's family has the glyph.
    const DocumentTexte s = lire(QStringLiteral(
        R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Times New Roman"/><w:b/></w:rPr><w:sym w:font="Symbol" w:char="F0A9"/><w:t>A</w:t></w:r></w:p>)"));
    ASSERT_EQ(s.corps.string(), coeur + QStringLiteral("A\n"));
    // Asserted first because it depends on the fonts of the machine: without the fallback family,
    // the font checked next could not be given.
    ASSERT_TRUE(Polices::familleDisponible(Symboles::famillesDeSecours().first()));
    // The font is the plain face at 10 pt although the run is bold: the stroke width on the next
    // line thickens the glyph instead. The letter after it has the real bold face.
    EXPECT_EQ(police(s.corps, 0), FontDescriptor(Symboles::famillesDeSecours().first(), 10));
    EXPECT_EQ(a(s.corps, 0, Attr::StrokeWidth).toDouble(), Symboles::epaisseurGras);
    EXPECT_EQ(police(s.corps, 1), Polices::police(QStringLiteral("Times New Roman"), 10, true, false));
}

TEST(LecteurDocx, FootnoteRefOutsideANoteWritesNothing)
{
    // Three marks that cannot be resolved: a note's own mark outside a note, a call without an id,
    // and an endnote call in a package without endnotes. None may leave a number in the text.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:r><w:footnoteRef/><w:t>a</w:t><w:footnoteReference/><w:endnoteReference w:id="1"/></w:r></w:p>)"));
    EXPECT_EQ(d.corps.string(), QStringLiteral("a\n"));
}

TEST(LecteurDocx, FootnoteRefInsideANoteWritesItsNumberRaised)
{
    // The twelfth note referred to gets the number 12.
    QString notes;
    QString appels;
    for (int i = 1; i <= 12; ++i) {
        // The ids run from 101 to 112, so they differ from the numbers. Eleven notes are empty and
        // only the last has its mark and a text.
        notes += QStringLiteral(R"(<w:footnote w:id="%1">)").arg(i + 100)
                 + (i < 12 ? QStringLiteral("<w:p/>")
                           : QStringLiteral(R"(<w:p><w:r><w:rPr><w:sz w:val="20"/></w:rPr><w:footnoteRef/></w:r>)"
                                            R"(<w:r><w:t xml:space="preserve"> texte</w:t></w:r></w:p>)"))
                 + QStringLiteral("</w:footnote>");
        appels += QStringLiteral(R"(<w:r><w:footnoteReference w:id="%1"/></w:r>)").arg(i + 100);
    }
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + appels + QStringLiteral("</w:p>"),
                                 {{QStringLiteral("word/footnotes.xml"), partie("footnotes", notes)}});
    ASSERT_TRUE(d.notes.contains(12));
    const AttributedString texte = d.notes.value(12);
    // The mark is two characters long here, 0 and 1, and the space is at 2, so position 3 is the
    // first letter of the text.
    EXPECT_EQ(texte.string(), QStringLiteral("12 texte\n"));
    // The size of the mark is 20 / 2 = 10 pt, which gives a rise of 3.3 and a reduced size of 6.5,
    // as for any superscript. The words after it are in the default size, 10 pt.
    EXPECT_NEAR(texte.attribute(Attr::BaselineOffset, 0).toDouble(), 3.3, 1e-9);
    EXPECT_NEAR(police(texte, 0).pointSize, 6.5, 1e-9);
    EXPECT_EQ(police(texte, 3).pointSize, 10.0);
}

// ---- Remarks ----------------------------------------------------------------------

TEST(LecteurDocx, EachRemarkIsListedOnceInOrderOfFirstOccurrence)
{
    // Both kinds of loss occur several times: drawn objects as w:pict, w:object and in an
    // mc:Fallback, and tracked formatting on runs and on a paragraph. Each sentence must come
    // once, and the drawn object first as it is met first.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:r><w:pict/></w:r><w:r><w:rPr><w:b/><w:rPrChange w:author="x"><w:rPr/></w:rPrChange></w:rPr><w:t>a</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pPrChange w:author="x"><w:pPr/></w:pPrChange></w:pPr><w:r><w:object/></w:r>)"
        R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:t>rien</w:t></mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r>)"
        R"(<w:r><w:rPr><w:rPrChange/></w:rPr><w:t>b</w:t></w:r></w:p>)"));
    EXPECT_EQ(d.remarques, (QStringList{QStringLiteral("objet dessiné (ancien format) non repris"),
                                        QStringLiteral("modifications de mise en forme suivies gardées mais non montrées")}));
    // The text in mc:Choice is not taken over: "rien" does not appear.
    EXPECT_EQ(d.corps.string(), QStringLiteral("a\nb\n"));
}

// ---- Equations and ruby text ------------------------------------------------------

TEST(LecteurDocx, EquationsAreKeptAsPlainTextInReadingOrder)
{
    const QByteArray rels =
        fixtures::relations({{QStringLiteral("rId5"), QStringLiteral("https://exemple.fr/formule"), true}});
    const DocumentTexte d = lire(
        QStringLiteral(
            // Inline, between runs: the base and its exponent, then the rest.
            R"(<w:p><w:r><w:t xml:space="preserve">Soit </w:t></w:r>)"
            R"(<m:oMath><m:sSup><m:sSupPr><m:ctrlPr><w:rPr><w:i/></w:rPr></m:ctrlPr></m:sSupPr>)"
            R"(<m:e><m:r><m:t>x</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup>)"
            R"(<m:r><m:t>+1</m:t></m:r></m:oMath><w:r><w:t xml:space="preserve"> fini.</w:t></w:r></w:p>)"
            // A displayed equation in its own paragraph: numerator then denominator,
            // each run with its character properties.
            R"(<w:p><m:oMathPara><m:oMathParaPr><m:jc m:val="center"/></m:oMathParaPr><m:oMath><m:f>)"
            R"(<m:num><m:r><m:rPr><m:sty m:val="b"/></m:rPr><w:rPr><w:b/></w:rPr><m:t>a</m:t></m:r></m:num>)"
            R"(<m:den><m:r><m:t>b</m:t></m:r></m:den></m:f></m:oMath></m:oMathPara></w:p>)"
            // Inside a link, and an equation standing between paragraphs.
            R"(<w:p><w:hyperlink r:id="rId5"><m:oMath><m:r><m:t>y</m:t></m:r></m:oMath></w:hyperlink></w:p>)"
            R"(<m:oMathPara><m:oMath><m:r><m:t>z=0</m:t></m:r></m:oMath></m:oMathPara>)"
            // One standing in a table cell beside a paragraph.
            R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>case</w:t></w:r></w:p>)"
            R"(<m:oMathPara><m:oMath><m:r><m:t>t=1</m:t></m:r></m:oMath></m:oMathPara></w:tc></w:tr></w:tbl>)"
            R"(<w:p><w:r><w:t>fin</w:t></w:r></w:p>)"),
        {{QStringLiteral("word/_rels/document.xml.rels"), rels}});
    const AttributedString &c = d.corps;
    // Structures are flattened in the order of the file, without signs for the exponent or the
    // fraction bar: x and 2 give "x2", a over b gives "ab". An equation that stands between
    // paragraphs gets a paragraph of its own.
    EXPECT_EQ(c.string(), QStringLiteral("Soit x2+1 fini.\nab\ny\nz=0\ncase\nt=1\nfin\n"));
    const int fraction = int(c.string().indexOf(QLatin1String("ab")));
    // The character properties inside an equation are read for each run: the numerator is bold,
    // the denominator is not.
    EXPECT_TRUE(police(c, fraction).bold);
    EXPECT_FALSE(police(c, fraction + 1).bold);
    EXPECT_EQ(a(c, int(c.string().indexOf(QLatin1Char('y'))), Attr::Link).toUrl(),
              QUrl(QStringLiteral("https://exemple.fr/formule")));
    // The free-standing equation is in no block, while the one in the cell must have the same
    // block as the paragraph beside it, or it would fall out of the table.
    EXPECT_TRUE(style(c, int(c.string().indexOf(QLatin1String("z=0")))).textBlocks.isEmpty());
    const QList<TextBlockPtr> cellule = style(c, int(c.string().indexOf(QLatin1String("case")))).textBlocks;
    ASSERT_EQ(cellule.size(), 1);
    EXPECT_EQ(style(c, int(c.string().indexOf(QLatin1String("t=1")))).textBlocks, cellule);
    // One remark for all the equations of the document, each kept as it came.
    EXPECT_EQ(d.remarques, QStringList{QStringLiteral("équations gardées telles quelles, montrées en texte simple")});
    // Every equation is also marked as a kept passage, whether inline, displayed, in a link,
    // between paragraphs or in a cell.
    for (const char *e : {"x2+1", "ab", "y", "z=0", "t=1"})
        EXPECT_TRUE(a(c, int(c.string().indexOf(QLatin1String(e))), AttributsVL::passageConserve()).isValid()) << e;
}

TEST(LecteurDocx, RubyTextKeepsItsBase)
{
    // The placeholder is the annotation above the base, so the same paragraph can be read with a
    // reading and with an empty one. The base is made of two runs, one of them bold.
    const QString ruby = QStringLiteral(
        R"(<w:p><w:r><w:t xml:space="preserve">À </w:t></w:r><w:r><w:ruby><w:rubyPr><w:hps w:val="10"/></w:rubyPr>)"
        R"(<w:rt><w:r><w:t>%1</w:t></w:r></w:rt>)"
        R"(<w:rubyBase><w:r><w:rPr><w:b/></w:rPr><w:t>東</w:t></w:r><w:r><w:t>京</w:t></w:r></w:rubyBase></w:ruby></w:r>)"
        R"(<w:r><w:t xml:space="preserve"> ce soir</w:t></w:r></w:p>)");
    const DocumentTexte d = lire(ruby.arg(QStringLiteral("とうきょう")));
    // Only the base is in the text, in its place between the neighbouring runs and with the
    // formatting of each of its runs: position 2 is bold and 3 is not.
    EXPECT_EQ(d.corps.string(), QStringLiteral("À 東京 ce soir\n"));
    EXPECT_TRUE(police(d.corps, 2).bold);
    EXPECT_FALSE(police(d.corps, 3).bold);
    // The annotation is kept, not shown.
    EXPECT_EQ(d.remarques, QStringList{QStringLiteral("annotations ruby gardées mais non affichées")});
    // An empty annotation loses nothing: no remark.
    const DocumentTexte vide = lire(ruby.arg(QString()));
    EXPECT_EQ(vide.corps.string(), QStringLiteral("À 東京 ce soir\n"));
    EXPECT_TRUE(vide.remarques.isEmpty());
}

// ---- Hostile input ----------------------------------------------------------------

TEST(LecteurDocx, DeepNestingIsBoundedInWork)
{
    for (const char *enveloppe : {"w:sdt><w:sdtContent", "w:smartTag", "w:ins", "w:hyperlink"}) {
        // The first wrapper is really two elements, and its text is cut so that adding the outer
        // angle brackets gives both opening tags.
        const QString ouvre = QStringLiteral("<") + QString::fromLatin1(enveloppe) + QStringLiteral(">");
        QString ferme = QStringLiteral("</") + QString::fromLatin1(enveloppe) + QStringLiteral(">");
        ferme.replace(QStringLiteral("><w:"), QStringLiteral("></w:"));
        // Two elements have to be closed in the reverse order of their opening, which the
        // replacement above does not give, so the pair is written out.
        if (ferme.contains(QLatin1String("sdtContent")))
            ferme = QStringLiteral("</w:sdtContent></w:sdt>");
        // A content control can stand around whole paragraphs, so it is nested at body level. The
        // other wrappers hold runs and must be nested inside one paragraph.
        const bool bloc = ferme.contains(QLatin1String("sdt"));
        QString corps = bloc ? QString() : QStringLiteral("<w:p>");
        for (int i = 0; i < 10000; ++i)
            corps += ouvre;
        corps += bloc ? QStringLiteral("<w:p><w:r><w:t>x</w:t></w:r></w:p>") : QStringLiteral("<w:r><w:t>x</w:t></w:r>");
        for (int i = 0; i < 10000; ++i)
            corps += ferme;
        if (!bloc)
            corps += QStringLiteral("</w:p>");
        corps += QStringLiteral("<w:p><w:r><w:t>fin</w:t></w:r></w:p>");
        // Ten thousand levels: the walk stops at the depth bound, so it meets about as
        // many elements as the bound allows, not one per level.
        LecteurDocx::Statistiques s;
        const DocumentTexte d = lire(corps, {}, s);
        // The four on top of the bound leave room for the few elements outside the nest, such as
        // the last paragraph and its contents.
        EXPECT_LE(s.elementsParcourus, docx::ProfondeurMax + 4) << enveloppe;
        // The lower bound shows that the counter does count: a value of 0 would satisfy the line
        // above as well.
        EXPECT_GE(s.elementsParcourus, 3) << enveloppe;
        // Giving up on the nest must not end the read: the paragraph after it is still there.
        EXPECT_TRUE(d.corps.string().endsWith(QStringLiteral("fin\n"))) << enveloppe;
        EXPECT_FALSE(d.corps.string().contains(QStringLiteral("x"))) << enveloppe; // deeper than the bound
    }
}

TEST(LecteurDocx, NestingPastAnyDocumentsIsRefusedAndNestingShortOfItIsFreedWithoutTheStack)
{
    // Packages made here, not stored: tables nested 100,000 deep, and a million levels of one
    // element, the main document parsed whole and a stretch at a time (many blocks before).
    const auto imbrique = [](const QString &ouvre, const QString &ferme, int n, const QString &dedans) {
        return ouvre.repeated(n) + dedans + ferme.repeated(n);
    };
    const QString tableaux = QStringLiteral("<w:tbl><w:tr><w:tc>"), finTableaux = QStringLiteral("</w:tc></w:tr></w:tbl>");
    const QString fond = QStringLiteral("<w:p><w:r><w:t>fond</w:t></w:r></w:p>");
    const QString fin = QStringLiteral("<w:p><w:r><w:t>fin</w:t></w:r></w:p>");
    // Six hundred paragraphs ahead of the nest make the body long enough to be parsed a stretch at
    // a time, so the deep part is met after others have been read and freed.
    const QString avant = QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p>").repeated(600);
    struct Cas {
        const char *nom;
        QString corps;
    };
    const Cas refuses[] = {
        {"tables 100,000 deep", imbrique(tableaux, finTableaux, 100000, fond) + fin},
        {"a million elements", imbrique(QStringLiteral("<w:customXml>"), QStringLiteral("</w:customXml>"), 1000000, fond) + fin},
        {"a million runs' wrappers in a paragraph",
         QStringLiteral("<w:p>") + imbrique(QStringLiteral("<w:smartTag>"), QStringLiteral("</w:smartTag>"), 1000000,
                                              QStringLiteral("<w:r><w:t>x</w:t></w:r>"))
             + QStringLiteral("</w:p>") + fin},
        {"tables 100,000 deep after many blocks", avant + imbrique(tableaux, finTableaux, 100000, fond) + fin},
    };
    for (const Cas &c : refuses) {
        // Both ways of parsing must refuse the same document with the same error;
        // lireOctetsCorpsEntier takes the body in one piece.
        for (const bool entier : {false, true}) {
            SCOPED_TRACE(std::string(c.nom) + (entier ? ", parsed whole" : ""));
            const QByteArray p = paquet({{QStringLiteral("word/document.xml"), document(c.corps)}});
            LecteurDocx::Statistiques s;
            try {
                entier ? LecteurDocx::lireOctetsCorpsEntier(p, s) : LecteurDocx::lireOctets(p, s);
                ADD_FAILURE() << "read";
            } catch (const ErreurWord &e) {
                EXPECT_TRUE(e.est(CodeDocx::TropImbrique)) << e.what();
                EXPECT_EQ(e.description, QStringLiteral("éléments du document imbriqués trop profondément"));
            }
        }
    }

    // Another part nested that deep is left out, as one too large: the text reads.
    const DocumentTexte sansStyles = lire(fin, {{QStringLiteral("word/styles.xml"),
                                                 partie("styles", imbrique(QStringLiteral("<w:x>"), QStringLiteral("</w:x>"),
                                                                           1000000, QString()))}});
    EXPECT_EQ(sansStyles.corps.string(), QStringLiteral("fin\n"));

    // Short of the bound, the read goes on, and each block is freed once read without the
    // library's recursion: on a thread of a small stack (what freeing 18,000 levels recursively
    // would take at least four times over). The sanitizers' builds make every frame of the
    // reader's own bounded walks several times larger: they get more room, and the plain build
    // is the one that shows the freeing takes no stack.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr uint pileDuLecteur = 4 * 1024 * 1024;
#else
    // The stack is the measuring device of this test: a step that recursed once per level would
    // run over it and end the process.
    constexpr uint pileDuLecteur = 512 * 1024;
#endif
    for (const bool entier : {false, true}) {
        SCOPED_TRACE(entier ? "parsed whole" : "by stretches");
        // 6,000 tables of three elements each are 18,000 levels: short of the bound, so accepted,
        // but far deeper than the reader's walks go.
        const QByteArray p = paquet({{QStringLiteral("word/document.xml"),
                                      document(avant + imbrique(tableaux, finTableaux, 6000, fond) + fin)}});
        // (What the thread leaves is handed over under a lock: the thread sanitizer does not see
        // through Qt's own wait.)
        std::mutex remise;
        std::optional<DocumentTexte> d;
        QString erreur;
        // An exception must not leave the function of a thread, so it is caught here and only its
        // description is passed on. The read works on local variables, and the lock is held just
        // for handing them over.
        std::unique_ptr<QThread> t(QThread::create([&] {
            std::optional<DocumentTexte> lu;
            QString e;
            try {
                LecteurDocx::Statistiques s;
                lu = entier ? LecteurDocx::lireOctetsCorpsEntier(p, s) : LecteurDocx::lireOctets(p, s);
            } catch (const ErreurWord &x) {
                e = x.description;
            }
            const std::lock_guard verrou(remise);
            d = std::move(lu);
            erreur = e;
        }));
        // The size has to be set before start(); it has no effect on a thread that is already
        // running.
        t->setStackSize(pileDuLecteur);
        t->start();
        ASSERT_TRUE(t->wait());
        const std::lock_guard verrou(remise);
        // If the read failed, the description brought back from the thread is the message.
        ASSERT_TRUE(d.has_value()) << erreur.toStdString();
        // What follows the nest is read, and the text at its bottom, past the depth of the walks,
        // is left out without an error.
        EXPECT_TRUE(d->corps.string().endsWith(QStringLiteral("fin\n")));
        EXPECT_FALSE(d->corps.string().contains(QStringLiteral("fond"))) << "deeper than the walks go";
    }
}

TEST(LecteurDocx, OversizedPartsAreUnreadable)
{
    // A few hundred kilobytes that inflate to millions of elements.
    QByteArray trop = "<w:document xmlns:w=\"u\"><w:body>";
    trop += QByteArray("<w:p/>").repeated(int(LecteurDocx::BalisesPartieMax));
    trop += "</w:body></w:document>";
    const QByteArray octets = paquet({{QStringLiteral("word/document.xml"), trop}});
    // Repetition compresses very well: the size of the file says nothing about the number of
    // elements, which is why the bound is on the tags.
    EXPECT_LT(octets.size(), 1024 * 1024);
    // The part is refused before it is parsed.
    LecteurDocx::Statistiques s;
    try {
        LecteurDocx::lireOctets(octets, s);
        ADD_FAILURE() << "no error";
    } catch (const ErreurWord &e) {
        EXPECT_TRUE(e.est(CodeDocx::TropVolumineux)) << e.what();
    }
    // One refusal and no analysis: the count of tags is made on the bytes, before a tree is built
    // in memory.
    EXPECT_EQ(s.partiesRefusees, 1);
    EXPECT_EQ(s.partiesAnalysees, 0);

    // Just under the bound, the part is read.
    QByteArray juste = "<w:document xmlns:w=\"u\"><w:body>";
    juste += QByteArray("<w:p/>").repeated(1000);
    juste += "</w:body></w:document>";
    // Each empty paragraph is one character, its mark, so the length is the number of paragraphs.
    EXPECT_EQ(LecteurDocx::lireOctets(paquet({{QStringLiteral("word/document.xml"), juste}})).corps.length(), 1000);
}

TEST(LecteurDocx, WhatOpensCanBeSavedAndOpenedAgainAndWhatCouldNotIsRefusedWithItsReason)
{
    // Millions of empty paragraphs in a few dozen kilobytes: in the body (refused before a
    // paragraph is read), or in a table's cell (refused once past the bound), or in a note.
    const auto document = [](const QByteArray &corps) {
        return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + corps
               + "</w:body></w:document>";
    };
    // One more than allowed: the nearest case that has to be refused.
    const qint64 trop = LecteurDocx::ParagraphesMax + 1;
    const QByteArray vides = QByteArray("<w:p/>").repeated(int(trop));
    struct Cas {
        const char *nom;
        QByteArray document;
    };
    // The count holds for the whole document: the table has a single row and a single cell, and
    // its paragraphs count as those of the body do.
    const Cas refuses[] = {
        {"three million in the body", document(QByteArray("<w:p/>").repeated(3'000'000))},
        {"one too many in the body", document(vides)},
        {"in a table's cell", document("<w:tbl><w:tr><w:tc>" + vides + "</w:tc></w:tr></w:tbl><w:p/>")},
    };
    for (const Cas &c : refuses) {
        SCOPED_TRACE(c.nom);
        const QByteArray octets = paquet({{QStringLiteral("word/document.xml"), c.document}});
        EXPECT_LT(octets.size(), 100 * 1024);
        LecteurDocx::Statistiques s;
        try {
            LecteurDocx::lireOctets(octets, s);
            ADD_FAILURE() << "read";
        } catch (const ErreurWord &e) {
            EXPECT_TRUE(e.est(CodeDocx::TropLong)) << e.what();
            EXPECT_EQ(e.description, QStringLiteral("document de plus de 500 000 paragraphes"));
        }
        // The refusal must come at the first paragraph past the bound at the latest, not after the
        // rest has been read.
        EXPECT_LE(s.paragraphesLus, trop);
    }

    // As many as a document may hold: read, saved, read again, the same.
    const DocumentTexte d = LecteurDocx::lireOctets(
        paquet({{QStringLiteral("word/document.xml"), document(QByteArray("<w:p/>").repeated(int(LecteurDocx::ParagraphesMax)))}}));
    // Exactly the maximum is accepted, so the bound is inclusive.
    EXPECT_EQ(d.corps.length(), LecteurDocx::ParagraphesMax);
    const QByteArray sauve = EcrivainDocx::ecrire(d);
    const DocumentTexte relu = LecteurDocx::lireOctets(sauve);
    EXPECT_EQ(relu.corps.length(), LecteurDocx::ParagraphesMax);
    // The two saves are compared by their main document and not as whole archives, which asks for
    // a stable text without depending on how the package around it is put together.
    EXPECT_EQ(Zip::depuisOctets(EcrivainDocx::ecrire(relu)).lire(QStringLiteral("word/document.xml")),
              Zip::depuisOctets(sauve).lire(QStringLiteral("word/document.xml")));
}

TEST(LecteurDocx, EntityExpansionIsNeverDone)
{
    // Each entity repeats the one before it many times, so seven levels of them would turn a few
    // hundred bytes into billions of characters. The last one names a file of the machine, whose
    // contents must not get into the text either.
    QByteArray xml = R"(<?xml version="1.0"?><!DOCTYPE w:document [
 <!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
 <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
 <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
 <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
 <!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
 <!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
 <!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">
 <!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;">
 <!ENTITY ext SYSTEM "file:///etc/hostname">
]>)";
    xml += R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>&h;&ext;</w:t></w:r></w:p></w:body></w:document>)";
    // Neither the billion characters nor the file's content: the entities stay unread.
    const DocumentTexte d = LecteurDocx::lireOctets(paquet({{QStringLiteral("word/document.xml"), xml}}));
    // A short remainder is allowed, since what an unread entity leaves in the text is not fixed
    // here; what matters is that nothing was expanded.
    EXPECT_LT(d.corps.length(), 64);
    EXPECT_FALSE(d.corps.string().contains(QLatin1String("aaa")));
}

TEST(LecteurDocx, HugeAndNonFiniteNumbersAreTamed)
{
    // The values overflow, are infinite, are not numbers or are negative. Let through, one of them
    // would be enough to break a layout that adds up positions.
    const DocumentTexte d = lire(QStringLiteral(
        R"(<w:p><w:pPr><w:ind w:left="1e308" w:hanging="inf"/><w:spacing w:line="1e300" w:before="NaN"/></w:pPr>)"
        R"(<w:r><w:rPr><w:sz w:val="1e30"/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:sz w:val="-5"/></w:rPr><w:t>b</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pBdr><w:top w:val="single" w:sz="1e300" w:space="1e300"/></w:pBdr><w:tabs><w:tab w:pos="1e99"/></w:tabs></w:pPr></w:p>)"));
    const AttributedString &c = d.corps;
    const ParagraphStyle s = style(c, 0);
    // Lengths stop at 1584 pt, which is 22 inches. The same bound holds for the tab stop at the
    // end of the test.
    EXPECT_EQ(s.headIndent, 1584.0);
    EXPECT_TRUE(std::isfinite(s.firstLineHeadIndent));
    EXPECT_TRUE(std::isfinite(s.lineHeightMultiple));
    // The cap on the line spacing follows from the one on lengths: 1584 pt are 31,680 twips, and
    // divided by 240 they make 132 lines.
    EXPECT_LE(s.lineHeightMultiple, 1584.0 * 20 / 240);
    // A value that is no number counts as no space, so nothing that is not finite reaches the
    // style.
    EXPECT_EQ(s.paragraphSpacingBefore, 0.0);
    // The font size has limits of its own: 1638 pt at the top and 1 pt at the bottom, which is
    // also what a negative size gives.
    EXPECT_EQ(police(c, 0).pointSize, 1638.0);
    EXPECT_EQ(police(c, 1).pointSize, 1.0);
    // Position 3 is the mark of the second paragraph, after "a", "b" and the first mark.
    const ParagraphStyle s2 = style(c, 3);
    ASSERT_EQ(s2.textBlocks.size(), 1);
    EXPECT_LE(s2.textBlocks.first()->width(TextBlock::Border, TextBlock::MinY), 12.0);
    EXPECT_LE(s2.textBlocks.first()->width(TextBlock::Padding, TextBlock::MinY), 31.0);
    ASSERT_EQ(s2.tabStops.size(), 1);
    EXPECT_EQ(s2.tabStops.first().location, 1584.0);
}

TEST(LecteurDocx, HugeAndDeepStylesAreWorkedOutOncePerCombination)
{
    // A small package whose style sheet is huge or deeply chained, used by thousands of
    // paragraphs and runs: each style combination is worked out once, so the read ends
    // in a moment instead of applying every definition again for every paragraph.
    const int profondeur = 20000;
    // A hundred thousand repeated sizes make the document defaults themselves expensive, so
    // applying them again for each paragraph would be felt.
    QString s = QStringLiteral(R"(<w:docDefaults><w:rPrDefault><w:rPr>)")
                + QStringLiteral(R"(<w:sz w:val="22"/>)").repeated(100000)
                + QStringLiteral(R"(<w:rFonts w:ascii="Arial"/></w:rPr></w:rPrDefault></w:docDefaults>)");
    // A 20 000-style chain: the chain stops after 256 ancestors, so the root's centring
    // is lost while the nearest ancestors' spacing is kept. A short chain keeps its root.
    s += QStringLiteral(R"(<w:style w:styleId="P0"><w:pPr><w:jc w:val="center"/></w:pPr></w:style>)");
    // Style i is based on i - 1 and sets i % 7 points after: P3 has 60 twips, 3 pt. Only P0
    // centres, which makes the alignment show whether the walk reached the root.
    for (int i = 1; i < profondeur; ++i)
        s += QStringLiteral(R"(<w:style w:styleId="P%1"><w:basedOn w:val="P%2"/><w:pPr><w:spacing w:after="%3"/></w:pPr></w:style>)")
                 .arg(i)
                 .arg(i - 1)
                 .arg(i % 7 * 20);
    s += QStringLiteral(R"(<w:style w:type="character" w:styleId="C0"><w:rPr><w:i/></w:rPr></w:style>)");
    for (int i = 1; i < profondeur; ++i)
        s += QStringLiteral(R"(<w:style w:type="character" w:styleId="C%1"><w:basedOn w:val="C%2"/><w:rPr><w:b/></w:rPr></w:style>)")
                 .arg(i)
                 .arg(i - 1);
    // A bordered style whose w:pBdr is huge.
    s += QStringLiteral(R"(<w:style w:styleId="Cadre"><w:pPr><w:pBdr><w:top w:val="single"/>)")
         + QStringLiteral("<w:x/>").repeated(100000) + QStringLiteral("</w:pBdr></w:pPr></w:style>");
    s += QStringLiteral(R"(<w:style w:styleId="Serif"><w:rPr><w:rFonts w:ascii="Times New Roman"/></w:rPr></w:style>)");

    // The placeholder occurs twice and takes the same number in both places, giving the paragraph
    // style P19999 and the character style C19999.
    const QString profond = QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="P%1"/></w:pPr>)"
                                           R"(<w:r><w:rPr><w:rStyle w:val="C%1"/></w:rPr><w:t>p</w:t></w:r></w:p>)")
                                .arg(profondeur - 1);
    const QString court = QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="P3"/></w:pPr>)"
                                         R"(<w:r><w:rPr><w:rStyle w:val="C3"/></w:rPr><w:t>q</w:t></w:r></w:p>)");
    const QString cadre = QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Cadre"/></w:pPr><w:r><w:t>c</w:t></w:r></w:p>)");
    const QString serif = QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Serif"/></w:pPr>)"
                                         R"(<w:r><w:rPr><w:rStyle w:val="C3"/></w:rPr><w:t>s</w:t></w:r></w:p>)");
    QString corps;
    // One group is five paragraphs of two characters each: the deep one at 0, the short one at 2,
    // the two framed ones at 4 and 6, and the serif one at 8. The 500 groups make 2,500 paragraphs
    // and 5,000 characters.
    for (int i = 0; i < 500; ++i)
        corps += profond + court + cadre + cadre + serif;
    LecteurDocx::Statistiques st;
    const DocumentTexte d = lire(corps, {{QStringLiteral("word/styles.xml"), styles(s)}}, st);
    const AttributedString &c = d.corps;
    ASSERT_EQ(c.length(), 500 * 10);
    // Four paragraph styles, three pairs of character style and paragraph properties,
    // one border element: each worked out once for the 2 500 paragraphs.
    EXPECT_EQ(st.cascadesCalculees, 4);
    EXPECT_EQ(st.stylesCaractereAppliques, 3);
    EXPECT_EQ(st.filetsCalcules, 1);

    // The first and the last group: what is remembered must still give the same result after 2,490
    // paragraphs.
    for (int i : {0, 10 * 499}) {
        // Deep chain: nearest ancestors only (P19999 sets 19999 % 7 * 20 twips after).
        EXPECT_EQ(style(c, i).alignment, TextAlignment::Natural);
        // 19999 is 7 * 2857, so the expected spacing is 0 pt. The parent P19998 sets 6 pt, and so
        // the zero shows that the nearest style wins over it.
        EXPECT_EQ(style(c, i).paragraphSpacing, (profondeur - 1) % 7 * 20 / 20.0);
        EXPECT_EQ(police(c, i).pointSize, 11.0);
        EXPECT_TRUE(police(c, i).bold);
        EXPECT_FALSE(police(c, i).italic); // C0 lies past the bound
        // Short chain: everything from the root down.
        EXPECT_EQ(style(c, i + 2).alignment, TextAlignment::Center);
        EXPECT_EQ(style(c, i + 2).paragraphSpacing, 3.0);
        EXPECT_TRUE(police(c, i + 2).bold);
        EXPECT_TRUE(police(c, i + 2).italic);
        EXPECT_EQ(police(c, i + 2).pointSize, 11.0);
        // The same character style on another paragraph font keeps that font.
        EXPECT_TRUE(police(c, i + 8).bold);
        EXPECT_TRUE(police(c, i + 8).italic);
        EXPECT_NE(police(c, i + 8).family, police(c, i + 2).family);
        // Two framed paragraphs share one box; the next pair gets its own.
        ASSERT_EQ(style(c, i + 4).textBlocks.size(), 1);
        EXPECT_EQ(style(c, i + 4).textBlocks.first(), style(c, i + 6).textBlocks.first());
        EXPECT_TRUE(style(c, i + 8).textBlocks.isEmpty());
        // Skipped for the first group, where both sides would be the same paragraph. In the last
        // one the other paragraphs in between must have ended the sharing of the box.
        if (i > 0)
            EXPECT_NE(style(c, i + 4).textBlocks.first(), style(c, 4).textBlocks.first());
    }
}

TEST(LecteurDocx, LinksOfEachPartAndFieldStayRightWhenWorkedOutOnce)
{
    // rId1 means one target in the header, another in the body and a third in the
    // footnote read in the middle of the body: each hyperlink gets the target of its part.
    const auto lien = [](const char *id, const char *texte) {
        return QStringLiteral(R"(<w:hyperlink r:id="%1"><w:r><w:t>%2</w:t></w:r></w:hyperlink>)")
            .arg(QString::fromLatin1(id), QString::fromLatin1(texte));
    };
    // The ids are reused across parts on purpose. The notes are read at their calls, in the middle
    // of the body, and the body's own relationships must be back in force for the links that
    // follow.
    const QString corps =
        QStringLiteral("<w:p>") + lien("rId1", "avant")
        + QStringLiteral(R"(<w:r><w:footnoteReference w:id="1"/></w:r>)") + lien("rId1", "apres") + lien("rId2", "autre")
        + QStringLiteral(R"(<w:r><w:footnoteReference w:id="2"/></w:r>)") + lien("rId1", "puis")
        // Two fields of one paragraph: the second's result takes its own instruction.
        + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="begin"/><w:instrText>HYPERLINK "https://exemple.fr/champ"</w:instrText>)"
                         R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>f1</w:t></w:r><w:r><w:t>f2</w:t><w:fldChar w:fldCharType="end"/></w:r>)"
                         R"(<w:r><w:fldChar w:fldCharType="begin"/><w:instrText>PA</w:instrText><w:instrText>GE</w:instrText>)"
                         R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>f3</w:t><w:fldChar w:fldCharType="end"/></w:r>)")
        + QStringLiteral("</w:p>")
        + QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)");
    LecteurDocx::Statistiques s;
    const DocumentTexte d = lire(
        corps,
        {{QStringLiteral("word/_rels/document.xml.rels"),
          fixtures::relations({{QStringLiteral("rId1"), QStringLiteral("https://exemple.fr/corps"), true},
                               {QStringLiteral("rId2"), QStringLiteral("https://exemple.fr/corps"), true},
                               {QStringLiteral("rH"), QStringLiteral("header1.xml")}})},
         {QStringLiteral("word/header1.xml"), partie("hdr", QStringLiteral("<w:p>") + lien("rId1", "entete") + QStringLiteral("</w:p>"))},
         {QStringLiteral("word/_rels/header1.xml.rels"),
          fixtures::relations({{QStringLiteral("rId1"), QStringLiteral("https://exemple.fr/entete"), true}})},
         {QStringLiteral("word/footnotes.xml"),
          partie("footnotes", QStringLiteral(R"(<w:footnote w:id="1"><w:p>)") + lien("rId1", "note") + QStringLiteral("</w:p></w:footnote>")
                                  + QStringLiteral(R"(<w:footnote w:id="2"><w:p>)") + lien("rId2", "seconde")
                                  + QStringLiteral("</w:p></w:footnote>"))},
         {QStringLiteral("word/_rels/footnotes.xml.rels"),
          fixtures::relations({{QStringLiteral("rId1"), QStringLiteral("https://exemple.fr/note"), true},
                               {QStringLiteral("rId2"), QStringLiteral("https://exemple.fr/note2"), true}})}},
        s);
    // Each .rels part is walked once, though the footnotes' is taken up for each note.
    EXPECT_EQ(s.relationsAnalysees, 3);
    EXPECT_EQ(s.notesLues, 2);
    // A link is made again only when its id names another target than at its last use:
    // header rId1, body rId1, note rId1, body rId1 again, body rId2, note rId2.
    EXPECT_EQ(s.liensFaits, 6);
    // Each field's instruction is worked out once for all the runs of its result.
    EXPECT_EQ(s.instructionsAnalysees, 2);
    const auto url = [](const AttributedString &t, const char *mot) {
        return t.attribute(Attr::Link, t.string().indexOf(QLatin1String(mot))).toUrl();
    };
    ASSERT_TRUE(d.entete);
    EXPECT_EQ(url(*d.entete, "entete"), QUrl(QStringLiteral("https://exemple.fr/entete")));
    ASSERT_EQ(d.notes.size(), 2);
    EXPECT_EQ(url(d.notes.value(1), "note"), QUrl(QStringLiteral("https://exemple.fr/note")));
    EXPECT_EQ(url(d.notes.value(2), "seconde"), QUrl(QStringLiteral("https://exemple.fr/note2")));
    const AttributedString &c = d.corps;
    EXPECT_EQ(url(c, "avant"), QUrl(QStringLiteral("https://exemple.fr/corps")));
    EXPECT_EQ(url(c, "apres"), QUrl(QStringLiteral("https://exemple.fr/corps")));
    EXPECT_EQ(url(c, "autre"), QUrl(QStringLiteral("https://exemple.fr/corps")));
    EXPECT_EQ(url(c, "puis"), QUrl(QStringLiteral("https://exemple.fr/corps")));
    EXPECT_EQ(url(c, "f1"), QUrl(QStringLiteral("https://exemple.fr/champ")));
    EXPECT_EQ(url(c, "f2"), QUrl(QStringLiteral("https://exemple.fr/champ")));
    // A HYPERLINK field becomes a link and not a field: its result carries the address only. The
    // next two lines check the opposite for PAGE.
    EXPECT_FALSE(a(c, c.string().indexOf(QLatin1String("f2")), AttributsVL::champ()).isValid());
    EXPECT_TRUE(url(c, "f3").isEmpty());
    EXPECT_EQ(a(c, c.string().indexOf(QLatin1String("f3")), AttributsVL::champ()).toString(), QStringLiteral("PAGE"));
}

TEST(LecteurDocx, LongNamesAndTabListsAreCappedAndLinksWorkedOutOnce)
{
    // A few kilobytes of package whose names, target and field instruction are huge, used
    // by thousands of runs: the reader must neither stall nor hold a copy per run.
    const QString long_ = QString(200000, QLatin1Char('a'));
    QString tabs;
    // The stops are written from the last to the first, 300 pt down to 1 pt, so which ones were
    // kept tells whether the cap was applied before or after sorting.
    for (int i = 300; i > 0; --i)
        tabs += QStringLiteral(R"(<w:tab w:val="left" w:pos="%1"/>)").arg(i * 20);
    // The style "Long" is bold and has the overlong family, so the test can see that only the
    // unreadable property is dropped and not the whole style. The character style underlines,
    // which shows whether it was applied or taken for a hyperlink style.
    const QString s =
        QStringLiteral(R"(<w:style w:styleId="Normal" w:default="1"><w:pPr><w:tabs>)") + tabs
        + QStringLiteral(R"(</w:tabs></w:pPr><w:rPr><w:rFonts w:ascii="Arial"/></w:rPr></w:style>)")
        + QStringLiteral(R"(<w:style w:styleId="Long"><w:basedOn w:val="Normal"/><w:rPr><w:rFonts w:ascii="%1"/><w:b/></w:rPr></w:style>)").arg(long_)
        + QStringLiteral(R"(<w:style w:styleId="%1"><w:rPr><w:i/></w:rPr></w:style>)").arg(long_)
        + QStringLiteral(R"(<w:style w:type="character" w:styleId="C"><w:name w:val="%1"/><w:rPr><w:u/></w:rPr></w:style>)")
              .arg(long_);
    QString runs;
    for (int i = 0; i < 2000; ++i)
        runs += QStringLiteral(R"(<w:r><w:rPr><w:rStyle w:val="C"/></w:rPr><w:t>x</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>y</w:t></w:r>)");
    QString liens;
    for (int i = 0; i < 2000; ++i)
        liens += QStringLiteral(R"(<w:hyperlink r:id="rId1"><w:r><w:t>l</w:t></w:r></w:hyperlink><w:r><w:t>m</w:t></w:r>)");
    const QString corps =
        QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Long"/></w:pPr>)") + runs + QStringLiteral("</w:p>")
        + QStringLiteral(R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/><w:instrText>HYPERLINK "https://exemple.fr/%1"</w:instrText>)"
                         R"(<w:fldChar w:fldCharType="separate"/></w:r>)")
              .arg(long_)
        + runs + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)")
        + QStringLiteral("<w:p>") + liens + QStringLiteral("</w:p>");
    LecteurDocx::Statistiques travail;
    const DocumentTexte d = lire(
        corps, {{QStringLiteral("word/styles.xml"), styles(s)},
                {QStringLiteral("word/_rels/document.xml.rels"),
                 fixtures::relations({{QStringLiteral("rId1"), QStringLiteral("https://exemple.fr/") + long_, true}})}},
        travail);
    // One link for the 2 000 hyperlinks, one analysis for the 4 000 runs of the field's
    // result, one cascade per paragraph style and the character style applied once per
    // paragraph's properties.
    EXPECT_EQ(travail.liensFaits, 1);
    EXPECT_EQ(travail.instructionsAnalysees, 1);
    EXPECT_EQ(travail.cascadesCalculees, 2);
    EXPECT_EQ(travail.stylesCaractereAppliques, 2);
    const AttributedString &c = d.corps;
    // Three paragraphs of 4,000 letters and a mark each; paragraph n, counted from 0, therefore
    // starts at n * 4001.
    ASSERT_EQ(c.length(), 3 * 4001);

    // A family name past the bound is unreadable: the inherited one stays.
    EXPECT_EQ(police(c, 0).family, Polices::police(QStringLiteral("Arial"), 11, false, false).family);
    // The rest of the style "Long" holds although its family was refused.
    EXPECT_TRUE(police(c, 0).bold);
    // A style id past the bound is not a style; a long name is not "hyperlink".
    EXPECT_FALSE(std::any_of(d.styles.begin(), d.styles.end(), [](const StyleDocument &st) { return st.id.size() > 256; }));
    EXPECT_EQ(a(c, 0, Attr::UnderlineStyle).toInt(), Underline::Single);
    // The first 256 tab stops of the w:tabs, in document order (then sorted).
    const ParagraphStyle st = style(c, 0);
    ASSERT_EQ(st.tabStops.size(), 256);
    // The stops kept are the first 256 written, 300 down to 45 pt. Sorting before the cut would
    // have kept 1 to 256 instead.
    EXPECT_EQ(st.tabStops.first().location, 45.0);
    EXPECT_EQ(st.tabStops.last().location, 300.0);
    // Every run of the field and every hyperlink carries the long target.
    const QUrl cible(QStringLiteral("https://exemple.fr/") + long_);
    // Positions 4001 and 2 * 4001 - 2 are the first and the last run of the field. In the third
    // paragraph linked and plain letters alternate: the first at 2 * 4001 has the link, the next
    // one has none, and 3 * 4001 - 3 is the last linked one.
    EXPECT_EQ(a(c, 4001, Attr::Link).toUrl(), cible);
    EXPECT_EQ(a(c, 2 * 4001 - 2, Attr::Link).toUrl(), cible);
    EXPECT_EQ(a(c, 2 * 4001, Attr::Link).toUrl(), cible);
    EXPECT_FALSE(a(c, 2 * 4001 + 1, Attr::Link).isValid());
    EXPECT_EQ(a(c, 3 * 4001 - 3, Attr::Link).toUrl(), cible);
}

TEST(LecteurDocx, RelationshipsOfTheNotesPartAreWorkedOutOnce)
{
    // Hundreds of notes read with a large relationships part: the part is parsed and
    // walked once, not once per note (which held a tree per note in memory).
    QList<fixtures::Relation> rels;
    // Twenty thousand relationships for 500 notes: with the part read again for each note, the
    // work would be ten million entries.
    for (int i = 0; i < 20000; ++i)
        rels.append({QStringLiteral("r%1").arg(i), QStringLiteral("https://exemple.fr/%1").arg(i), true});
    QString notes;
    QString appels;
    for (int i = 1; i <= 500; ++i) {
        // Note i uses relationship r followed by the same number, so each link can be checked
        // against its own address.
        notes += QStringLiteral(R"(<w:footnote w:id="%1"><w:p><w:hyperlink r:id="r%1"><w:r><w:t>n</w:t></w:r></w:hyperlink></w:p></w:footnote>)")
                     .arg(i);
        appels += QStringLiteral(R"(<w:r><w:footnoteReference w:id="%1"/></w:r>)").arg(i);
    }
    LecteurDocx::Statistiques s;
    const DocumentTexte d = lire(QStringLiteral("<w:p>") + appels + QStringLiteral("</w:p>"),
                                 {{QStringLiteral("word/footnotes.xml"), partie("footnotes", notes)},
                                  {QStringLiteral("word/_rels/footnotes.xml.rels"), fixtures::relations(rels)}},
                                 s);
    EXPECT_EQ(s.notesLues, 500);
    EXPECT_EQ(s.relationsAnalysees, 1);
    ASSERT_EQ(d.notes.size(), 500);
    // Each note's text, after the mark that opens it ("250 "), is its link.
    for (int i : {1, 250, 500})
        EXPECT_EQ(d.notes.value(i).attribute(Attr::Link, QString::number(i).size() + 1).toUrl(),
                  QUrl(QStringLiteral("https://exemple.fr/%1").arg(i)));
}

TEST(LecteurDocx, EveryCharacterOfAParagraphCarriesItsStyle)
{
    // Whatever writes a paragraph's characters (runs, list marker, page break, section end,
    // symbols, card suits, note calls inside a tracked change, a field, a table cell), the
    // paragraph's style and style name hold over the whole paragraph, mark included; so do
    // those of a note's paragraphs read from within a bordered paragraph, and the runs stay
    // maximal.
    const QString bordure = QStringLiteral(R"(<w:pBdr><w:top w:val="single" w:sz="8"/></w:pBdr>)");
    // The level text is the file's own placeholder for the number and is not filled in here: this
    // string must not go through arg().
    const QString numerotation = QStringLiteral(
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
        R"(<w:lvlText w:val="%1."/><w:rPr><w:b/></w:rPr></w:lvl></w:abstractNum><w:num w:numId="3"><w:abstractNumId w:val="0"/></w:num>)");
    // The note has two paragraphs and is called twice, first from inside a tracked insertion and
    // then from a bordered paragraph.
    const QString notes = QStringLiteral(
        R"(<w:footnote w:id="7"><w:p><w:pPr><w:spacing w:after="40"/></w:pPr><w:r><w:footnoteRef/></w:r>)"
        R"(<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve"> une note</w:t></w:r></w:p><w:p><w:r><w:t>suite</w:t></w:r></w:p></w:footnote>)");
    const QString corps =
        QStringLiteral(R"(<w:p><w:r><w:t xml:space="preserve">un </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>gras</w:t></w:r>)")
        + QStringLiteral(R"(<w:r><w:rPr><w:rFonts w:ascii="Calibri"/></w:rPr><w:t>)") + QChar(0x2665) + QChar(0xFE0F)
        + QStringLiteral(R"(x</w:t></w:r><w:r><w:sym w:font="Wingdings" w:char="F04A"/></w:r>)")
        + QStringLiteral(R"(<w:ins w:author="Zoé"><w:r><w:footnoteReference w:id="7"/></w:r></w:ins>)")
        + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>)")
        + QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>4</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)")
        + QStringLiteral(R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr><w:r><w:t>article</w:t></w:r></w:p>)")
        + QStringLiteral(R"(<w:p><w:pPr><w:pageBreakBefore/><w:sectPr><w:cols w:num="2"/></w:sectPr></w:pPr><w:r><w:t>page</w:t></w:r></w:p>)")
        + QStringLiteral("<w:p><w:pPr>") + bordure
        + QStringLiteral(R"(</w:pPr><w:r><w:t>encadré</w:t></w:r><w:r><w:footnoteReference w:id="7"/></w:r></w:p>)")
        + QStringLiteral("<w:p><w:pPr>") + bordure + QStringLiteral(R"(</w:pPr><w:r><w:t>encore</w:t></w:r></w:p>)")
        + QStringLiteral(R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>case</w:t></w:r>)")
        + QStringLiteral(R"(<w:r><w:rPr><w:i/></w:rPr><w:t>!</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)")
        + QStringLiteral(R"(<w:p><w:r><w:t>fin</w:t></w:r></w:p><w:sectPr/>)");
    const DocumentTexte d = lire(corps, {{QStringLiteral("word/numbering.xml"), partie("numbering", numerotation)},
                                         {QStringLiteral("word/footnotes.xml"), partie("footnotes", notes)}});
    // Checks the two rules on any text and returns its number of paragraphs. The range limited to
    // the paragraph must come back equal to it, which holds only when one value covers it from the
    // first character to the mark.
    const auto verifier = [](const AttributedString &t) {
        int paragraphes = 0;
        t.enumerateParagraphs(t.fullRange(), [&](Range paragraphe, Range, bool &) {
            ++paragraphes;
            Range r;
            EXPECT_TRUE(t.attribute(Attr::ParagraphStyle, paragraphe.location, &r, paragraphe).isParagraphStyle())
                << paragraphe.location;
            EXPECT_EQ(r, paragraphe);
            EXPECT_TRUE(t.attribute(AttributsVL::styleParagraphe(), paragraphe.location, &r, paragraphe).isValid());
            EXPECT_EQ(r, paragraphe);
        });
        // Two neighbouring runs with equal attributes would be one run cut in two; the text must
        // always join them.
        for (int i = 0; i + 1 < t.runCount(); ++i)
            EXPECT_NE(t.runAttributes(i), t.runAttributes(i + 1)) << i;
        return paragraphes;
    };
    const AttributedString &c = d.corps;
    // Seven: the mixed one, the list item, the one with the page break, the two with borders, the
    // cell's and the last. The final w:sectPr adds none.
    EXPECT_EQ(verifier(c), 7);
    // The note is called twice and stored once.
    ASSERT_EQ(d.notes.size(), 1);
    EXPECT_EQ(verifier(d.notes.first()), 2);

    // The list marker and the section end are characters of their paragraphs; the page break
    // before one is a property of it.
    const int marqueur = c.string().indexOf(QStringLiteral("\t1.\t"));
    ASSERT_GE(marqueur, 0);
    EXPECT_EQ(style(c, marqueur).textLists.size(), 1);
    // A newline just before the word means that no break character was put in front of it.
    EXPECT_EQ(c.string().at(c.string().indexOf(QStringLiteral("page")) - 1), QChar(u'\n'));
    EXPECT_TRUE(style(c, c.string().indexOf(QStringLiteral("page"))).pageBreakBefore);
    EXPECT_FALSE(style(c, marqueur).pageBreakBefore);
    const int fin = c.string().indexOf(FS);
    ASSERT_GE(fin, 0);
    // The section ends with the paragraph "page", so its character opens the next one, the first
    // bordered paragraph, and shares its style, box included.
    EXPECT_EQ(style(c, fin), style(c, fin + 1));
    // The two bordered paragraphs share their box, the note read from the first one
    // notwithstanding; the table cell's paragraph is in its cell.
    const int encadre = c.string().indexOf(QStringLiteral("encadré"));
    const int encore = c.string().indexOf(QStringLiteral("encore"));
    ASSERT_EQ(style(c, encadre).textBlocks.size(), 1);
    EXPECT_EQ(style(c, encadre).textBlocks, style(c, encore).textBlocks);
    const int cellule = c.string().indexOf(QStringLiteral("case"));
    ASSERT_EQ(style(c, cellule).textBlocks.size(), 1);
    // The cast tells a table cell from a plain bordered box, which is also a text block.
    EXPECT_TRUE(std::dynamic_pointer_cast<TextTableBlock>(style(c, cellule).textBlocks.first()));
    // Four characters on is the run with the exclamation mark: a change of formatting must not
    // take it out of the cell.
    EXPECT_EQ(style(c, cellule + 4).textBlocks, style(c, cellule).textBlocks);
}

TEST(LecteurDocx, RememberedDictionariesGiveWhatEachParagraphReadAloneGives)
{
    // The reader keeps the last few paragraph dictionaries, run merges and style applications
    // at hand. Ten paragraph styles taken in turn (more than it keeps; two differ only in their
    // colour, two only in their size) with runs whose formatting changes from run to run, a
    // character style and a link: every paragraph of the whole document is what it is when it
    // is read alone.
    QString feuille;
    // S5, S6 and S8 ask for the same formatting, 100 twips after, the same red and 24 half-points,
    // so only the style name tells them apart; S9 differs from them in its colour. Something
    // remembered under too small a key would give one paragraph the name or the colour of another.
    for (int i = 0; i < 10; ++i) {
        const QString couleur = i == 9 ? QStringLiteral("00FF00") : QStringLiteral("FF0000");
        const QString taille = i == 7 ? QStringLiteral("30") : QStringLiteral("24");
        feuille += QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="S%1"><w:name w:val="S%1"/>)"
                                  R"(<w:pPr><w:spacing w:after="%2"/></w:pPr><w:rPr><w:color w:val="%3"/><w:sz w:val="%4"/></w:rPr></w:style>)")
                       .arg(i)
                       .arg(i >= 8 || i == 6 ? 100 : 20 * i)
                       .arg(couleur, taille);
    }
    feuille += QStringLiteral(R"(<w:style w:type="character" w:styleId="Accent"><w:name w:val="Accent"/><w:rPr><w:b/></w:rPr></w:style>)");
    const Parties parties{{QStringLiteral("word/styles.xml"), styles(feuille)},
                          {QStringLiteral("word/_rels/document.xml.rels"),
                           fixtures::relations({{QStringLiteral("rId1"), QStringLiteral("https://exemple.fr/"), true}})}};
    // Each change of formatting in this paragraph is followed by another one, and plain runs come
    // back in between, so no run may inherit from the one before it.
    const auto paragraphe = [](int i) {
        return QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="S%1"/></w:pPr>)"
                              R"(<w:r><w:t xml:space="preserve">un </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>deux </w:t></w:r>)"
                              R"(<w:r><w:rPr><w:i/></w:rPr><w:t>trois </w:t></w:r><w:r><w:t xml:space="preserve">quatre </w:t></w:r>)"
                              R"(<w:r><w:rPr><w:rStyle w:val="Accent"/></w:rPr><w:t>cinq </w:t></w:r>)"
                              R"(<w:hyperlink r:id="rId1"><w:r><w:t>six</w:t></w:r></w:hyperlink>)"
                              R"(<w:r><w:rPr><w:color w:val="0000FF"/></w:rPr><w:t>sept</w:t></w:r></w:p>)")
            .arg(i);
    };
    QString corps;
    for (int tour = 0; tour < 3; ++tour)
        for (int i = 0; i < 10; ++i)
            corps += paragraphe(tour == 1 ? 9 - i : i);
    const DocumentTexte tout = lire(corps, parties);

    int debut = 0;
    for (int tour = 0; tour < 3; ++tour) {
        for (int i = 0; i < 10; ++i) {
            // Read alone, nothing is remembered from other paragraphs, so this is the reference.
            const DocumentTexte seul = lire(paragraphe(tour == 1 ? 9 - i : i), parties);
            const int n = seul.corps.length();
            // Keeps the substring inside the whole text should the lengths already differ.
            ASSERT_LE(debut + n, tout.corps.length());
            EXPECT_EQ(tout.corps.attributedSubstring(Range(debut, n)), seul.corps) << tour << " " << i;
            debut += n;
        }
    }
    // The single paragraphs must add up to the whole text exactly, with nothing left over at the
    // end.
    EXPECT_EQ(debut, tout.corps.length());
}

TEST(LecteurDocx, AReadInTwoHalvesGivesWhatOneReadGives)
{
    // Long enough for its body to be parsed a stretch at a time.
    QString corps;
    // Titles and plain paragraphs alternate, so the first two paragraphs already give both formats
    // to compare.
    for (int i = 0; i < 150; ++i)
        corps += QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Titre"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>titre %1</w:t></w:r></w:p>)"
                                R"(<w:p><w:r><w:t>paragraphe %1 du livre</w:t></w:r></w:p>)")
                     .arg(i);
    const QByteArray styleTitre = styles(QStringLiteral(
        R"(<w:style w:type="paragraph" w:styleId="Titre"><w:name w:val="Titre"/><w:rPr><w:sz w:val="36"/></w:rPr></w:style>)"));
    const QByteArray livre = paquet({{QStringLiteral("word/document.xml"), document(corps)},
                                     {QStringLiteral("word/styles.xml"), styleTitre}});
    struct Cas {
        const char *nom;
        // Null and empty are different here: a null array means that no file is written at all, so
        // the path leads nowhere.
        QByteArray octets;          // the file (none: no file at all)
        bool arreteAvant = false;   // the first half is told to stop before it begins
        bool analyse = false;       // the first half parsed the main document
    };
    const QByteArray malForme = paquet({{QStringLiteral("word/document.xml"), QByteArray("<w:document><w:body><w:p>")}});
    // A main document that fails to parse counts as parsed, so the flag is true for the two
    // malformed ones; it is false when there was no main document to reach or when the first half
    // was told to stop.
    const Cas cas[] = {
        {"a book", livre, false, true},
        {"a book, the first half stopped", livre, true, false},
        {"no archive", QByteArray("ceci n'est pas une archive")},
        {"a truncated archive", livre.left(livre.size() / 2)},
        {"no main document", paquet({{QStringLiteral("word/styles.xml"), styleTitre}})},
        {"a main document not well-formed", malForme, false, true},
        {"a book not well-formed in its second stretch",
         paquet({{QStringLiteral("word/document.xml"), document(QString(corps).replace(QStringLiteral("titre 140</w:t>"), QStringLiteral("titre 140</w:x>")))},
                 {QStringLiteral("word/styles.xml"), styleTitre}}),
         false, true},
        {"no file", QByteArray()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir dir;
        const QString chemin = dir.filePath(QStringLiteral("livre.docx"));
        if (!c.octets.isNull()) {
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.octets);
        }
        // One read, then the same in two halves.
        std::optional<DocumentTexte> entier;
        QString erreurEntier;
        try {
            entier = LecteurDocx::lireFichier(chemin);
        } catch (const ErreurWord &e) {
            erreurEntier = e.domaine + QString::number(e.code) + e.description;
        }
        // The flag is set before the call, so the first half stops at once. The second half must
        // then do all the work and still give the same document.
        const std::atomic<bool> arret{c.arreteAvant};
        // No exception is expected from this half, even for a missing file or a broken archive: it
        // lies outside the try block, and the error has to come from the second half.
        PreparationDocx preparation = PreparationDocx::preparer(chemin, &arret);
        EXPECT_EQ(preparation.documentAnalyse(), c.analyse);
        std::optional<DocumentTexte> moities;
        QString erreurMoities;
        try {
            // The preparation is moved in and used up, so it can serve for one read only.
            moities = PreparationDocx::lire(std::move(preparation));
        } catch (const ErreurWord &e) {
            erreurMoities = e.domaine + QString::number(e.code) + e.description;
        }
        // Two empty strings when both reads succeeded; otherwise the same error down to its
        // wording.
        EXPECT_EQ(erreurMoities, erreurEntier);
        // Asserted because the lines below dereference both optionals after testing only one of
        // them.
        ASSERT_EQ(moities.has_value(), entier.has_value());
        if (!entier)
            continue;
        EXPECT_EQ(moities->corps.string(), entier->corps.string());
        EXPECT_EQ(moities->styles.size(), entier->styles.size());
        EXPECT_EQ(moities->remarques, entier->remarques);
        // The first position is in the first title and the second, 8 characters on, in the plain
        // paragraph that follows it.
        for (int i : {0, int(QStringLiteral("titre 0\n").size())}) {
            EXPECT_EQ(police(moities->corps, i), police(entier->corps, i)) << i;
            EXPECT_EQ(style(moities->corps, i), style(entier->corps, i)) << i;
        }
    }
}

TEST(LecteurDocx, AFileChangedBetweenItsTwoHalvesIsRefusedAsChanged)
{
    // The main document read ahead (as the app does at start), then the file shortened or
    // written over by another program before the rest is read: the read says the file changed.
    const QString styles = QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"T\"><w:name w:val=\"T\"/></w:style>");
    const QByteArray octets = paquet({{QStringLiteral("word/document.xml"),
                                       document(QStringLiteral("<w:p><w:r><w:t>Bonjour</w:t></w:r></w:p>"))},
                                      {QStringLiteral("word/styles.xml"), partie("styles", styles.repeated(2000))}});
    for (const bool raccourci : {true, false}) {
        SCOPED_TRACE(raccourci ? "shortened" : "written over");
        QTemporaryDir dir;
        const QString chemin = dir.filePath(QStringLiteral("lettre.docx"));
        {
            // The inner block closes the file before the first half opens it, so that all its
            // bytes are on disk.
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(octets), octets.size());
        }
        PreparationDocx preparation = PreparationDocx::preparer(chemin);
        // Without this the main document would be read only in the second half, and the test would
        // no longer cover a change between the two.
        ASSERT_TRUE(preparation.documentAnalyse());
        if (raccourci) {
            // The end of the archive, where its directory was, is gone, and the style sheet is
            // still to be read.
            ASSERT_TRUE(QFile::resize(chemin, octets.size() / 3));
        } else {
            QFile f(chemin);
            // Opened for reading and writing, the file is not emptied first: it is overwritten in
            // place and keeps its length, so the size alone does not show the change.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_EQ(f.write(QByteArray(octets.size(), 'x')), octets.size());
            f.close();
            // The modification time is set by hand to a fixed later moment: both writes could fall
            // within one tick of the file system's clock and leave the time as it was. The access
            // time is left alone.
            const timespec plusTard[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(chemin).constData(), plusTard, 0), 0);
        }
        try {
            PreparationDocx::lire(std::move(preparation));
            ADD_FAILURE() << "read";
        } catch (const ErreurWord &e) {
            // The change is reported for what it is, not as a damaged or truncated archive, which
            // is how the new contents would look on their own.
            EXPECT_TRUE(e.est(CodeZip::Modifiee)) << e.what();
            EXPECT_EQ(e.description, QStringLiteral("archive modifiée pendant sa lecture"));
        }
    }
}
