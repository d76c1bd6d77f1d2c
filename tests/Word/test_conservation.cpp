// What a received package holds that the model does not show comes back in the saved copy:
// fields with their code and result, bookmarks, endnotes, each section's own properties with its
// headers and footers, drawings the pages do not show, comments sharing a passage, a page size
// left unnamed, the document's language. Each saved twice gives the same package, reads back with
// the same text, and what the user deletes goes with the text that held it.
#include "EcrivainTestSupport.h"
#include "FixturesDocx.h"
#include "ProgrammesExternes.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/modele/AttributsVL.h"
#include "Word/modele/FinSection.h"

#include <gtest/gtest.h>

using namespace ecrivaintest;

namespace {

// Namespaces of drawings beside those of the fixtures.
const QString EspacesDessins = QStringLiteral(
    R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(xmlns:w10="urn:schemas-microsoft-com:office:word" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )");

// The first "xmlns:w=" in the part is the insertion point, so the part must already declare the w
// prefix: without it indexOf gives -1 and there is no place to insert at. EspacesDessins ends with
// a space, which keeps its last declaration apart from the xmlns:w attribute it is pushed in front
// of.
QByteArray avecDessins(const QByteArray &partie)
{
    // The caller's array is left as it was: the insertion is made in a copy.
    QByteArray r = partie;
    const qsizetype i = r.indexOf("xmlns:w=");
    r.insert(i, EspacesDessins.toUtf8());
    return r;
}


// The content goes in as raw markup, not escaped, so a run can hold field characters, instructions
// or text alike.
QString run(const QString &contenu)
{
    return QStringLiteral("<w:r>") + contenu + QStringLiteral("</w:r>");
}

// A complex field: begin, instruction, separate, result, end, each in its own run.
QString champ(const QString &instruction, const QString &resultat)
{
    // The result is the one piece not wrapped in run(), because it is already made of runs: a
    // caller can pass texte(...), several of them, or another champ(...) to nest fields. An empty
    // string leaves "separate" directly followed by "end", which is a field with no stored result.
    return run(QStringLiteral(R"(<w:fldChar w:fldCharType="begin"/>)"))
        + run(QStringLiteral(R"(<w:instrText xml:space="preserve">%1</w:instrText>)").arg(instruction))
        + run(QStringLiteral(R"(<w:fldChar w:fldCharType="separate"/>)")) + resultat
        + run(QStringLiteral(R"(<w:fldChar w:fldCharType="end"/>)"));
}

// Without xml:space="preserve" the leading and trailing spaces of pieces such as "Le " or " après"
// could be dropped, and the character offsets used by the tests would shift. The text is not
// escaped either: a character special to XML has to be given as an entity.
QString texte(const QString &t)
{
    return run(QStringLiteral(R"(<w:t xml:space="preserve">%1</w:t>)").arg(t));
}

// The content need not be runs only: the tests also pass bookmarks, comment ranges and simple
// fields, which stand beside the runs in a paragraph.
QString para(const QString &contenu)
{
    return QStringLiteral("<w:p>") + contenu + QStringLiteral("</w:p>");
}

// Gives one entry for each node matched, including nodes that lack the attribute. The comment test
// counts on this: it expects an empty string for each entry without a parent, so that the position
// in the list tells which entry has one.
std::vector<std::string> attributs(const pugi::xml_node &racine, const char *xpath, const char *nom)
{
    std::vector<std::string> r;
    for (const auto &n : tous(racine, xpath))
        r.push_back(attr(n, nom));
    return r;
}

// The text of the runs of a part in order, with [ and ] where fields begin and end, | where
// their result begins, {code} for their instructions, <code> for a simple field and / for each
// paragraph.
void champsEtTexte(const pugi::xml_node &n, std::string &r)
{
    // Names are compared with their prefix, since pugixml does not resolve namespaces: the part
    // must use the w prefix for its elements to be recognised.
    const std::string nom = n.name();
    if (nom == "w:t") {
        r += n.text().get();
    } else if (nom == "w:instrText") {
        r += std::string("{") + n.text().get() + "}";
    } else if (nom == "w:fldChar") {
        // Whatever is neither "begin" nor "separate" is taken as the end of the field. A field
        // without a result therefore comes out with no bar, as in [{ XE "terme" }].
        r += attr(n, "w:fldCharType") == "begin" ? "[" : attr(n, "w:fldCharType") == "separate" ? "|" : "]";
    } else {
        // The marks of a paragraph and of a simple field are written before their content, and
        // nothing closes them: two paragraphs "Un" and "Deux" give "/Un/Deux", and a simple field
        // gives "< FILENAME >a.docx".
        if (nom == "w:p")
            r += "/";
        else if (nom == "w:fldSimple")
            r += std::string("<") + attr(n, "w:instr") + ">";
        // Other elements add nothing themselves but are still walked, so text is found at whatever
        // depth it lies, for instance in the runs inside a simple field.
        for (const auto &c : n.children())
            champsEtTexte(c, r);
    }
}

std::string champsEtTexte(const pugi::xml_node &racine)
{
    std::string r;
    champsEtTexte(racine, r);
    return r;
}

} // namespace

// Each case is read, compared with the text the user would see, saved, then compared again as a
// string of fields and text. The two comparisons catch different losses: a field reduced to its
// plain result would pass the first and fail the second.
TEST(Conservation, ChampsGardesAvecLeurCodeEtLeurResultat)
{
    struct Cas {
        const char *nom;
        QString corps;
        QString texte;   // the body as read
        std::string ecrit; // fields and text of the saved body (see champsEtTexte)
    };
    // This field has no "separate" and so no result. It is read as a single U+FFFC character,
    // which gives the field a place in the text, and is saved without gaining a bar.
    const QString xe = run(QStringLiteral(R"(<w:fldChar w:fldCharType="begin"/>)"))
        + run(QStringLiteral(R"(<w:instrText> XE "terme" </w:instrText>)"))
        + run(QStringLiteral(R"(<w:fldChar w:fldCharType="end"/>)"));
    // In the nested-code case the inner result "1" belongs to the code of the outer field, so the
    // text read is only "oui", while the saved form still shows [{ DOCVARIABLE x }|1] between the
    // two halves of the IF instruction. The last case is the one whose form changes: a complex
    // PAGE field with no result is shown as 1 and written as a simple field holding 1.
    const Cas cas[] = {
        {"a date, as it came", para(texte("Le ") + champ(" DATE \\@ \"dd/MM/yyyy\" ", texte("15/01/2020")) + texte(".")),
         QStringLiteral("Le 15/01/2020.\n"), "/Le [{ DATE \\@ \"dd/MM/yyyy\" }|15/01/2020].", },
        {"a simple field", para(QStringLiteral(R"(<w:fldSimple w:instr=" FILENAME " w:dirty="1">)") + texte("a.docx")
                                + QStringLiteral("</w:fldSimple>")),
         QStringLiteral("a.docx\n"), "/< FILENAME >a.docx"},
        {"a field in another's code", para(run(QStringLiteral(R"(<w:fldChar w:fldCharType="begin"/><w:instrText> IF </w:instrText>)"))
                                           + champ(" DOCVARIABLE x ", texte("1")) + run(QStringLiteral(R"(<w:instrText> = 1 "oui" "non"</w:instrText>)"))
                                           + run(QStringLiteral(R"(<w:fldChar w:fldCharType="separate"/>)")) + texte("oui")
                                           + run(QStringLiteral(R"(<w:fldChar w:fldCharType="end"/>)"))),
         QStringLiteral("oui\n"), "/[{ IF }[{ DOCVARIABLE x }|1]{ = 1 \"oui\" \"non\"}|oui]"},
        {"a field in another's result", para(champ(" TOC ", texte("Intro ") + champ(" PAGEREF _Toc1 ", texte("3")))),
         QStringLiteral("Intro 3\n"), "/[{ TOC }|Intro [{ PAGEREF _Toc1 }|3]]"},
        {"a result over three paragraphs", para(run(QStringLiteral(R"(<w:fldChar w:fldCharType="begin"/><w:instrText> TOC \o </w:instrText><w:fldChar w:fldCharType="separate"/>)")) + texte("Un"))
                                           + para(texte("Deux")) + para(texte("Trois") + run(QStringLiteral(R"(<w:fldChar w:fldCharType="end"/>)"))),
         QStringLiteral("Un\nDeux\nTrois\n"), "/[{ TOC \\o }|Un/Deux/Trois]"},
        {"an index entry without result", para(texte("mot") + xe), QStringLiteral("mot\uFFFC\n"), "/mot[{ XE \"terme\" }]"},
        {"a page number without stored result", para(texte("Page ") + champ(" PAGE ", QString())),
         QStringLiteral("Page 1\n"), "/Page < PAGE >1"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte lu = fixtures::lire(c.corps);
        // The saved form is only worth comparing if the reading was right, hence an assertion that
        // stops the test. Both sides become std::string so that a failure prints readable text.
        ASSERT_EQ(lu.corps.string().toStdString(), c.texte.toStdString());
        Paquet p(lu);
        // The walk starts at the body, so the expected strings begin with the mark of the first
        // paragraph.
        EXPECT_EQ(champsEtTexte(p.xml(s("word/document.xml")).child("w:document").child("w:body")), c.ecrit);
        relectureStable(lu);
    }
    // What is kept and not updated is said.
    const DocumentTexte lu = fixtures::lire(cas[0].corps);
    // The date case is read again because the document of the loop no longer exists here. The
    // remark is looked up whole: a change to its wording has to be made here and in the next test
    // as well.
    EXPECT_TRUE(lu.remarques.contains(s("champs conservés avec leur dernier résultat, qui n’est pas mis à jour")));
}

TEST(Conservation, RemarqueSeulementPourLesChampsQuiRestentFiges)
{
    // A table of contents of the headings, with its page references, is made again by the
    // table-of-contents command: nothing of it is said to be frozen. Any other kept field is,
    // and so is a table of contents whose entries that command does not make.
    const QString remarque = QStringLiteral("champs conservés avec leur dernier résultat, qui n’est pas mis à jour");
    // Builds one outer field that begins in the first paragraph and ends in the second, with a
    // page reference nested in each. For " TOC " the marks of champsEtTexte would be /[{ TOC
    // }|Introduction, a tab, [{ PAGEREF _Toc1 \h }|1], then /Suite, a tab, [{ PAGEREF _Toc2 \h
    // }|2]]. The nested references must not bring the remark on by themselves.
    const auto table = [](const QString &instruction) {
        return para(run(QStringLiteral(R"(<w:fldChar w:fldCharType="begin"/><w:instrText xml:space="preserve">%1</w:instrText><w:fldChar w:fldCharType="separate"/>)").arg(instruction))
                    + texte(QStringLiteral("Introduction\t")) + champ(QStringLiteral(" PAGEREF _Toc1 \\h "), texte(QStringLiteral("1"))))
            + para(texte(QStringLiteral("Suite\t")) + champ(QStringLiteral(" PAGEREF _Toc2 \\h "), texte(QStringLiteral("2")))
                   + run(QStringLiteral(R"(<w:fldChar w:fldCharType="end"/>)")));
    };
    struct Cas {
        const char *nom;
        QString corps;
        bool remarque;
    };
    const Cas cas[] = {
        {"this program's table of contents", table(QStringLiteral(R"( TOC \o "1-3" \h \z \u )")), false},
        {"a bare table of contents", table(QStringLiteral(" TOC ")), false},
        {"a table of contents as a simple field",
         para(QStringLiteral(R"(<w:fldSimple w:instr=" TOC \o &quot;1-2&quot; \h ">)") + texte(QStringLiteral("Intro"))
              + QStringLiteral("</w:fldSimple>")),
         false},
        {"a table of figures", table(QStringLiteral(R"( TOC \h \z \c "Figure" )")), true},
        {"a table of entry fields", table(QStringLiteral(R"( TOC \f \h )")), true},
        {"a table of contents of named styles", table(QStringLiteral(R"( TOC \t "Titre perso,1" )")), true},
        {"a page reference outside any table", para(texte(QStringLiteral("voir page ")) + champ(QStringLiteral(" PAGEREF _Toc1 \\h "), texte(QStringLiteral("3")))), true},
        {"a date", para(champ(QStringLiteral(R"( DATE \@ "dd/MM/yyyy" )"), texte(QStringLiteral("15/01/2020")))), true},
        {"a date beside a table of contents",
         table(QStringLiteral(R"( TOC \o "1-3" )")) + para(champ(QStringLiteral(" DATE "), texte(QStringLiteral("15/01/2020")))), true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocumentTexte lu = fixtures::lire(c.corps);
        // On failure the remarks that were given are printed, joined by bars, to show which one is
        // missing or too many.
        EXPECT_EQ(lu.remarques.contains(remarque), c.remarque) << lu.remarques.join(QLatin1Char('|')).toStdString();
    }
}

TEST(Conservation, ResultatDeChampModifieOuSupprime)
{
    // Offsets used below: "Client : " takes 0 to 8, "Durand" 9 to 14, the full stop is at 15 and
    // the newline at 16.
    DocumentTexte lu = fixtures::lire(para(texte("Client : ") + champ(" DOCVARIABLE Client ", texte("Durand")) + texte(".")));
    ASSERT_EQ(lu.corps.string(), s("Client : Durand.\n"));

    // Text typed inside the result takes the field's attributes and is written as its result.
    MutableAttributedString t(lu.corps);
    // The attributes are taken at 14, the last letter of the result, and the text goes in at 15,
    // just after it. This is what makes the addition part of the field; the attributes of the full
    // stop at 15 would leave it outside.
    t.insert(AttributedString(s(" et fils"), t.attributes(14)), 15);
    // Starting from a copy of the whole document keeps what goes with the text, of which only the
    // body is replaced.
    DocumentTexte edite = lu;
    edite.corps = t.copy();
    Paquet p(edite);
    EXPECT_EQ(champsEtTexte(p.xml(s("word/document.xml")).child("w:document").child("w:body")),
              "/Client : [{ DOCVARIABLE Client }|Durand et fils].");

    // The whole result deleted: the field goes with it.
    t.deleteCharacters(Range(9, 14));
    // The earlier insertion is still in t, so the result is now "Durand et fils": 6 characters and
    // 8 more, from 9 to 22, hence a length of 14.
    edite.corps = t.copy();
    Paquet q(edite);
    // Neither the code nor an empty pair of field marks may stay behind once the result is gone.
    EXPECT_EQ(champsEtTexte(q.xml(s("word/document.xml")).child("w:document").child("w:body")), "/Client : .");
}

TEST(Conservation, SignetsDesRenvois)
{
    // A bookmark around "1 250 €", referred to by a REF field, and an empty one (kept empty).
    const DocumentTexte lu = fixtures::lire(
        para(QStringLiteral(R"(<w:bookmarkStart w:id="0" w:name="montant"/>)") + texte("1 250 €")
             + QStringLiteral(R"(<w:bookmarkEnd w:id="0"/><w:bookmarkStart w:id="1" w:name="_GoBack"/><w:bookmarkEnd w:id="1"/>)")
             + texte(" à régler."))
        + para(texte("Rappel : ") + champ(" REF montant \\h ", texte("1 250 €"))));
    ASSERT_EQ(lu.corps.string(), s("1 250 € à régler.\nRappel : 1 250 €\n"));
    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    EXPECT_EQ(attributs(d, "//w:bookmarkStart", "w:name"), (std::vector<std::string>{"montant", "_GoBack"}));
    // The end of a bookmark is tied to its start by the id alone. The ids are compared with each
    // other and not with 0 and 1, so the copy is free to number them anew.
    const auto vide = un(d, "//w:bookmarkStart[@w:name='_GoBack']");
    EXPECT_EQ(attr(vide.next_sibling(), "w:id"), attr(vide, "w:id"));
    // An empty bookmark has no text to hold it in place, so its position is checked by what
    // follows it: its own end, then the run " à régler.".
    EXPECT_EQ(std::string(vide.next_sibling().next_sibling().child("w:t").text().get()), " à régler.");
    const auto debut = un(d, "//w:bookmarkStart");
    // The run just after the start and the run just before the end both hold "1 250 €": the
    // bookmark encloses exactly the passage that the REF field repeats, neither a space more nor a
    // character less.
    EXPECT_EQ(std::string(debut.next_sibling().child("w:t").text().get()), "1 250 €");
    EXPECT_EQ(attr(un(d, "//w:bookmarkEnd"), "w:id"), attr(debut, "w:id"));
    EXPECT_EQ(std::string(un(d, "//w:bookmarkEnd").previous_sibling().child("w:t").text().get()), "1 250 €");
    relectureStable(lu);
}

TEST(Conservation, SignetsSansFinDeTravail)
{
    // Thousands of bookmarks over a text of thousands of runs, each ending at its end: the
    // stretches walked to place them stay within their bound, and none lies in more than 64.
    QString corps;
    // Bold on every other run keeps neighbours from having the same formatting, so the text stays
    // cut into 3000 runs. Bookmark i covers the characters from i to the end, that is 3000 - i of
    // them: covering them all in full would come to 4,501,500 characters, a cost growing with the
    // square of the count.
    for (int i = 0; i < 3000; ++i)
        corps += QStringLiteral(R"(<w:bookmarkStart w:id="%1" w:name="s%1"/><w:r><w:rPr>%2</w:rPr><w:t>x</w:t></w:r>)")
                     .arg(i)
                     .arg(i % 2 ? QStringLiteral("<w:b/>") : QString());
    // The ends come in the reverse order of the starts, so the bookmarks are nested one inside the
    // other and stay open together up to the last character.
    for (int i = 2999; i >= 0; --i)
        corps += QStringLiteral(R"(<w:bookmarkEnd w:id="%1"/>)").arg(i);
    LecteurDocx::Statistiques stats;
    const DocumentTexte lu = fixtures::lire(para(corps), {}, stats);
    // 3000 letters and the newline of the paragraph: the bounds apply to the bookmarks, and no
    // text may be lost to them.
    EXPECT_EQ(lu.corps.length(), 3001);
    // The counter may pass the bound by one, no more.
    EXPECT_LE(stats.travailSignets, LecteurDocx::TravailSignetsMax + 1);
    size_t plus = 0;
    // Goes through the stretches of the body and keeps the longest list of bookmarks found on one
    // of them; stretches whose value holds no bookmark list are passed over.
    lu.corps.enumerateAttribute(AttributsVL::signets(), lu.corps.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
        if (const auto s = v.object<Signets>())
            plus = std::max(plus, s->liste().size());
    });
    EXPECT_LE(plus, 64u);
}

TEST(Conservation, NotesDeFin)
{
    // %1 is the id and %2 the text. The space before the text is part of the note, which is why
    // the text read below is "ii Par la région." with its mark and a space in front.
    const QString note = QStringLiteral(R"(<w:endnote w:id="%1"><w:p><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:endnoteRef/></w:r>)"
                                        R"(<w:r><w:t xml:space="preserve"> %2</w:t></w:r></w:p></w:endnote>)");
    const QString appel = QStringLiteral(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:endnoteReference w:id="%1"/></w:r>)");
    // The notes bear ids 2 and 3 while their marks will be i and ii: the mark follows the order of
    // the calls, not the id, and the test would not tell the two apart if the ids began at 1.
    const DocumentTexte lu = fixtures::lire(
        para(texte("Projet") + appel.arg(2) + texte(" financé") + appel.arg(3) + texte(".")),
        {{s("word/endnotes.xml"),
          fixtures::partie("endnotes", QStringLiteral(R"(<w:endnote w:type="separator" w:id="0"><w:p/></w:endnote>)")
                                           + note.arg(2).arg(s("Voté en mars.")) + note.arg(3).arg(s("Par la région.")))}});
    // Shown by their marks, numbered as they are by default.
    ASSERT_EQ(lu.corps.string(), s("Projeti financéii.\n"));
    // In "Projeti financéii." the first mark is the single character at 6, after the six letters
    // of "Projet". Its attribute holds the id of the note, not the number shown.
    EXPECT_EQ(lu.corps.attribute(AttributsVL::appelNoteFin(), 6).toInt(), 2);
    EXPECT_TRUE(lu.remarques.contains(s("notes de fin gardées : seuls leurs appels sont montrés")));
    // The pointer is followed on the next line, so the test must stop here if it is null.
    ASSERT_TRUE(lu.conserve);
    EXPECT_EQ(lu.conserve->notesFin.value(3).string(), s("ii Par la région.\n"));

    Paquet p(lu);
    EXPECT_EQ(attributs(p.xml(s("word/document.xml")), "//w:endnoteReference", "w:id"), (std::vector<std::string>{"2", "3"}));
    const auto &notes = p.xml(s("word/endnotes.xml"));
    // The two received notes keep their ids. The entries -1 and 0 come before them and no call in
    // the body refers to them.
    EXPECT_EQ(attributs(notes, "//w:endnote", "w:id"), (std::vector<std::string>{"-1", "0", "2", "3"}));
    // The mark inside the note must remain an endnoteRef element, so that its number is worked out
    // again by the program that opens the copy and is not frozen as the text "ii".
    EXPECT_EQ(tous(notes, "//w:endnote[@w:id='3']//w:endnoteRef").size(), 1u);
    EXPECT_TRUE(un(p.xml(s("word/settings.xml")), "//w:endnotePr"));
    EXPECT_TRUE(p.texte(s("[Content_Types].xml")).contains(s("/word/endnotes.xml")));
    relectureStable(lu);

    // The first call deleted: its note goes with it.
    const DocumentTexte edite = sans(lu, Range(6, 1));
    Paquet q(edite);
    EXPECT_EQ(attributs(q.xml(s("word/endnotes.xml")), "//w:endnote", "w:id"), (std::vector<std::string>{"-1", "0", "3"}));
    // Both deleted: no endnotes part at all.
    Paquet r(sans(edite, Range(14, 2)));
    EXPECT_FALSE(r.contient(s("word/endnotes.xml")));
    // The settings must drop their endnote entry along with the part, since the separator notes it
    // goes with are no longer in the package.
    EXPECT_FALSE(un(r.xml(s("word/settings.xml")), "//w:endnotePr"));
}

TEST(Conservation, SectionsAvecLeursFormatsEnTetesEtNumeros)
{
    // Three sections: A4 with a default header; A5 landscape with its own first-page and even
    // headers and page numbers starting again at 1; A4 again with no header of its own. Even
    // pages have their own headers.
    const QString reference = QStringLiteral(R"(<w:%1Reference w:type="%2" r:id="%3"/>)");
    // Sizes are in twentieths of a point: 11906 by 16838 is 595.3 by 841.9 points, and margins of
    // 1134 are 56.7 points, or 2 cm.
    const QString a4 = QStringLiteral(R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/>)");
    const QString s1 = QStringLiteral("<w:sectPr>") + reference.arg("header", "default", "rH1") + a4
        + QStringLiteral(R"(<w:cols w:space="708"/></w:sectPr>)");
    // Nearly each property here differs from those of the sections around it, so that one taken
    // from a neighbour by mistake shows up in the checks below.
    const QString s2 = QStringLiteral("<w:sectPr>") + reference.arg("header", "first", "rH2") + reference.arg("header", "even", "rH3")
        + QStringLiteral(R"(<w:type w:val="oddPage"/><w:pgSz w:w="11906" w:h="8391" w:orient="landscape"/>)"
                         R"(<w:pgMar w:top="567" w:right="567" w:bottom="567" w:left="567" w:header="284" w:footer="284" w:gutter="0"/>)"
                         R"(<w:pgNumType w:fmt="lowerRoman" w:start="1"/><w:cols w:space="708"/><w:vAlign w:val="center"/><w:titlePg/><w:docGrid w:linePitch="360"/></w:sectPr>)");
    const QString s3 = QStringLiteral("<w:sectPr>") + a4 + QStringLiteral(R"(<w:cols w:space="708"/></w:sectPr>)");
    // The properties of a section stand in its last paragraph, save for the final section, whose
    // properties stand directly in the body after the paragraphs. So "A" carries s1, "B" carries
    // s2, and s3 closes the body for "C".
    const QString corps = QStringLiteral(R"(<w:p><w:pPr>%1</w:pPr><w:r><w:t>A</w:t></w:r></w:p><w:p><w:pPr>%2</w:pPr><w:r><w:t>B</w:t></w:r></w:p><w:p><w:r><w:t>C</w:t></w:r></w:p>%3)")
                              .arg(s1, s2, s3);
    const auto entete = [](const char *t) { return fixtures::partie("hdr", para(texte(s(t)))); };
    // The even header of the second section takes effect only with evenAndOddHeaders, which is a
    // setting of the whole document and lies in another part than the sections.
    fixtures::Parties parties{
        {s("word/_rels/document.xml.rels"), fixtures::relations({{s("rH1"), s("header1.xml")}, {s("rH2"), s("header2.xml")},
                                                                 {s("rH3"), s("header3.xml")}})},
        {s("word/header1.xml"), entete("tête A")},
        {s("word/header2.xml"), entete("première de B")},
        {s("word/header3.xml"), entete("paire de B")},
        {s("word/settings.xml"), fixtures::partie("settings", s("<w:evenAndOddHeaders/>"))}};
    const DocumentTexte lu = fixtures::lire(corps, parties);
    // U+001D stands at the start of the paragraph that follows a section break. The characters are
    // A at 0, newline 1, U+001D 2, B 3, newline 4, U+001D 5, C 6, newline 7; the deletion further
    // down relies on these positions.
    ASSERT_EQ(lu.corps.string(), QStringLiteral("A\n\u001DB\n\u001DC\n"));
    EXPECT_EQ(lu.entete->string(), s("tête A\n"));
    // Each remark answers to something the sections above hold: the first, even and own headers,
    // the A5 page, the numbering from 1, and the vertical centring. The wording is printed on
    // failure, since the loop has no other trace.
    for (const char *r : {"en-têtes et pieds de page des pages paires ou des autres sections gardés mais non montrés",
                          "formats de page propres à certaines sections gardés mais non montrés",
                          "numérotation des pages qui repart dans une section gardée mais non montrée",
                          "bordures de page, numéros de ligne ou centrage vertical gardés mais non montrés"})
        EXPECT_TRUE(lu.remarques.contains(s(r))) << r;

    const auto sections = [](Paquet &p) { return tous(p.xml(s("word/document.xml")), "//w:sectPr"); };
    // Follows the relationship id to its target, then reads the text of that part. The copy may
    // name its header parts and ids as it likes, so the test never expects "header1.xml". An id
    // that leads nowhere gives an empty string, which fails the comparison.
    const auto texteEntete = [](Paquet &p, const std::string &id) {
        for (const auto &r : tous(p.xml(s("word/_rels/document.xml.rels")), "//Relationship"))
            if (attr(r, "Id") == id)
                return std::string(un(p.xml(QLatin1String("word/") + QString::fromStdString(attr(r, "Target"))), "//w:t").text().get());
        return std::string();
    };
    {
        Paquet p(lu);
        // This local name hides the helper s() up to the end of the block, hence the full
        // ecrivaintest::s below.
        const auto s = sections(p);
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(texteEntete(p, attr(un(s[0], "w:headerReference[@w:type='default']"), "r:id")), "tête A");
        EXPECT_EQ(texteEntete(p, attr(un(s[1], "w:headerReference[@w:type='first']"), "r:id")), "première de B");
        EXPECT_EQ(texteEntete(p, attr(un(s[1], "w:headerReference[@w:type='even']"), "r:id")), "paire de B");
        // A section without a header reference takes the header of the section before it. Writing
        // one here would turn an inherited header into one of its own.
        EXPECT_TRUE(s[2].select_nodes("w:headerReference").empty());
        EXPECT_EQ(attr(s[1].child("w:pgSz"), "w:h"), "8391");
        EXPECT_EQ(attr(s[1].child("w:pgSz"), "w:orient"), "landscape");
        EXPECT_EQ(attr(s[1].child("w:pgNumType"), "w:start"), "1");
        EXPECT_EQ(attr(s[1].child("w:type"), "w:val"), "oddPage");
        EXPECT_TRUE(s[1].child("w:titlePg"));
        EXPECT_EQ(attr(s[1].child("w:vAlign"), "w:val"), "center");
        EXPECT_TRUE(s[1].child("w:docGrid"));
        EXPECT_EQ(attr(s[2].child("w:pgSz"), "w:h"), "16838");
        EXPECT_TRUE(un(p.xml(ecrivaintest::s("word/settings.xml")), "//w:evenAndOddHeaders"));
        relectureStable(lu);
    }
    {
        // A new page format is every section's; new columns are the last section's.
        DocumentTexte change = lu;
        // The model counts in points: 612 by 792, and 612 times 20 gives the 12240 expected in
        // each section, including the one that was landscape A5.
        change.format.taille = QSizeF(612, 792);
        change.colonnes = 2;
        Paquet p(change);
        const auto s = sections(p);
        ASSERT_EQ(s.size(), 3u);
        for (const auto &x : s)
            EXPECT_EQ(attr(x.child("w:pgSz"), "w:w"), "12240");
        EXPECT_EQ(attr(s[2].child("w:cols"), "w:num"), "2");
        // An empty string means that the attribute is absent: the second section keeps the single
        // column it came with.
        EXPECT_EQ(attr(s[1].child("w:cols"), "w:num"), "");
        // Changing the page format replaces the size but must not wipe the other properties of the
        // section, such as its page numbering.
        EXPECT_EQ(attr(s[1].child("w:pgNumType"), "w:start"), "1");
    }
    {
        // The break that ended the second section deleted: its properties and headers go.
        Paquet p(sans(lu, Range(4, 1)));
        const auto s = sections(p);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_FALSE(s[1].child("w:pgNumType"));
        EXPECT_FALSE(p.texte(ecrivaintest::s("word/document.xml")).contains(ecrivaintest::s("even")));
    }
}

TEST(Conservation, TailleDePageNonNommee)
{
    // A document that names no page size is saved naming none while its format is untouched.
    for (const QString &section : {QString(), QStringLiteral(R"(<w:sectPr><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)")}) {
        const DocumentTexte lu = fixtures::lire(para(texte("Lettre")) + section);
        Paquet p(lu);
        EXPECT_FALSE(un(p.xml(s("word/document.xml")), "//w:pgSz"));
        relectureStable(lu);
        DocumentTexte change = lu;
        // Changing one margin is enough for the size to be written too, though the user did not
        // touch it. It is then 11906 twentieths of a point, the width of A4, which is what the
        // model held for a size the document had left out.
        change.format.marges.left = 36;
        Paquet q(change);
        EXPECT_EQ(attr(un(q.xml(s("word/document.xml")), "//w:pgSz"), "w:w"), "11906");
    }
}

TEST(Conservation, DessinsNonMontres)
{
    // A VML text box with a picture in the body, and a shape drawn in the header: both kept
    // where they stand, the picture stored again under a relationship of the copy.
    const QString vml = QStringLiteral(
        R"(<w:r><w:pict><v:shape id="boite" style="width:100pt;height:40pt" o:spid="_x0000_s1"><v:imagedata r:id="rImg" o:title=""/>)"
        R"(<v:textbox><w:txbxContent><w:p><w:r><w:t>Encadré</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>)");
    const QString forme = QStringLiteral(
        R"(<w:r><w:drawing><wp:anchor behindDoc="0" distT="0" distB="0" distL="0" distR="0" simplePos="0" locked="0" layoutInCell="1" allowOverlap="1" relativeHeight="2">)"
        R"(<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
        R"(<wp:positionV relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx="914400" cy="457200"/>)"
        R"(<wp:wrapNone/><wp:docPr id="7" name="Forme"/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
        R"(<wps:wsp><wps:spPr><a:prstGeom prst="rect"/></wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)");
    const QByteArray png = fixtures::pngUni(4, 4, Qt::red);
    // The document part is given whole here, with its own relationships, because it needs the
    // extra namespaces of avecDessins on its root; the package is then built and read from bytes.
    const fixtures::Parties parties{
        {s("word/document.xml"),
         avecDessins(fixtures::document(para(texte("Avant ") + vml + texte(" après")) + para(texte("Suite"))
                                        + s(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)")))},
        {s("word/_rels/document.xml.rels"), fixtures::relations({{s("rImg"), s("media/boite.png")}, {s("rH"), s("header1.xml")}})},
        {s("word/media/boite.png"), png},
        {s("word/header1.xml"), avecDessins(fixtures::partie("hdr", para(texte("Tête") + forme)))}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    // The box is one U+FFFC in the text, and its words "Encadré" do not appear there: they are
    // inside the drawing, not in the body. The same holds for the shape in the header.
    ASSERT_EQ(lu.corps.string(), QStringLiteral("Avant \uFFFC après\nSuite\n"));
    ASSERT_EQ(lu.entete->string(), QStringLiteral("Tête\uFFFC\n"));
    EXPECT_TRUE(lu.remarques.contains(s("dessin gardé mais non montré (forme d’en-tête, dessin d’ancien format…)")));

    Paquet p(lu);
    const auto &d = p.xml(s("word/document.xml"));
    const auto image = un(d, "//v:imagedata");
    ASSERT_TRUE(image);
    const std::string id = attr(image, "r:id");
    // Goes from the id written in the drawing to the file it names, so that the bytes compared are
    // those the drawing really points to and not just a picture present somewhere in the package.
    std::string cible;
    for (const auto &r : tous(p.xml(s("word/_rels/document.xml.rels")), "//Relationship"))
        if (attr(r, "Id") == id)
            cible = attr(r, "Target");
    ASSERT_FALSE(cible.empty());
    // The picture is compared byte for byte, so decoding and encoding it again would fail here.
    EXPECT_EQ(p.brut(s("word/") + QString::fromStdString(cible)), png);
    EXPECT_EQ(std::string(un(d, "//v:textbox//w:t").text().get()), "Encadré");
    // The kept markup uses the v prefix, so the part has to declare it: without the declaration an
    // XML reader that knows namespaces would refuse the whole part.
    EXPECT_TRUE(p.texte(s("word/document.xml")).contains(s(R"(xmlns:v="urn:schemas-microsoft-com:vml")")));
    EXPECT_TRUE(un(p.xml(s("word/header1.xml")), "//wps:wsp"));
    // The shape came with id 7 and is written with 1: the copy gives drawings its own numbers and
    // does not keep the received ones.
    EXPECT_EQ(attr(un(p.xml(s("word/header1.xml")), "//wp:docPr"), "id"), "1");
    relectureStable(lu);

    // The paragraph that held the VML box deleted: the box and its picture go.
    Paquet q(sans(lu, Range(0, 14)));
    EXPECT_FALSE(un(q.xml(s("word/document.xml")), "//w:pict"));
    // The type of the picture must go as well, so that the package does not declare a kind of file
    // it no longer holds.
    EXPECT_FALSE(q.texte(s("[Content_Types].xml")).contains(s("png")));
}

TEST(Conservation, CommentairesSurLeMemePassage)
{
    // Comment 0 and its reply 1 on one passage, comment 2 on the same passage without being a
    // reply, comment 3 elsewhere.
    const QString commentaire = QStringLiteral(R"(<w:comment w:id="%1" w:author="%2"><w:p w14:paraId="0000A00%1"><w:r><w:t>%3</w:t></w:r></w:p></w:comment>)");
    const fixtures::Parties parties{
        {s("word/comments.xml"), fixtures::partie("comments", commentaire.arg(0).arg(s("Anne"), s("Chiffres ?"))
                                                                  + commentaire.arg(1).arg(s("Paul"), s("Vérifiés."))
                                                                  + commentaire.arg(2).arg(s("Marc"), s("Source ?"))
                                                                  + commentaire.arg(3).arg(s("Anne"), s("Ailleurs.")))},
        {s("word/commentsExtended.xml"),
         QByteArray(R"(<?xml version="1.0"?><w15:commentsEx xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml">)"
                    R"(<w15:commentEx w15:paraId="0000A000" w15:done="0"/><w15:commentEx w15:paraId="0000A001" w15:paraIdParent="0000A000" w15:done="0"/>)"
                    R"(</w15:commentsEx>)")}};
    const QString debut = QStringLiteral(R"(<w:commentRangeStart w:id="%1"/>)");
    // The reference stands in a run of its own just after the end of the range. Closing the three
    // ranges in a row makes them cover exactly the same words.
    const QString fin = QStringLiteral(R"(<w:commentRangeEnd w:id="%1"/><w:r><w:commentReference w:id="%1"/></w:r>)");
    const DocumentTexte lu = fixtures::lire(
        para(debut.arg(0) + debut.arg(1) + debut.arg(2) + texte("les chiffres") + fin.arg(0) + fin.arg(1) + fin.arg(2)
             + texte(" et ") + debut.arg(3) + texte("la suite") + fin.arg(3)),
        parties);
    ASSERT_EQ(lu.commentaires.size(), 4);
    // Sharing a passage and being a reply are two separate things: comments 1 and 2 both have 0 as
    // parent, and only "reponse" tells the reply from the comment that merely stands on the same
    // words.
    EXPECT_EQ(lu.commentaires.value(1).parent, 0);
    EXPECT_TRUE(lu.commentaires.value(1).reponse);
    EXPECT_EQ(lu.commentaires.value(2).parent, 0);
    EXPECT_FALSE(lu.commentaires.value(2).reponse);
    EXPECT_FALSE(lu.remarques.contains(s("commentaires imbriqués : un seul gardé par passage")));

    Paquet p(lu);
    EXPECT_EQ(attributs(p.xml(s("word/comments.xml")), "//w:comment", "w:id"), (std::vector<std::string>{"0", "1", "2", "3"}));
    const auto &d = p.xml(s("word/document.xml"));
    EXPECT_EQ(attributs(d, "//w:commentRangeStart", "w:id"), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(attributs(d, "//w:commentReference", "w:id"), (std::vector<std::string>{"0", "1", "2", "3"}));
    // Four entries are written where two were received. Only the second has a parent, 10000000,
    // the paragraph id the copy gives to comment 0. Comment 2 must have none: its link to 0 in the
    // model would otherwise turn it into a reply in the saved file.
    EXPECT_EQ(attributs(p.xml(s("word/commentsExtended.xml")), "//w15:commentEx", "w15:paraIdParent"),
              (std::vector<std::string>{"", "10000000", "", ""}));
    relectureStable(lu);

    // The passage deleted: the three comments on it go.
    Paquet q(sans(lu, Range(0, 12)));
    EXPECT_EQ(attributs(q.xml(s("word/comments.xml")), "//w:comment", "w:id"), std::vector<std::string>{"3"});
}

TEST(Conservation, LangueDuDocument)
{
    // The language is a default of the styles part and not a property of the text, so nothing in
    // the body would show its loss.
    const DocumentTexte lu = fixtures::lire(
        para(texte("Hello")),
        {{s("word/styles.xml"),
          fixtures::partie("styles", s(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val="en-US" w:eastAsia="en-US" w:bidi="ar-SA"/></w:rPr></w:rPrDefault></w:docDefaults>)"))}});
    Paquet p(lu);
    EXPECT_EQ(attr(un(p.xml(s("word/styles.xml")), "//w:docDefaults//w:lang"), "w:val"), "en-US");
    // A document made here and not received has no language to keep, and gets fr-FR. Without this
    // second check, an en-US written for each document would pass.
    Paquet q(documentAvec(AttributedString(s("Bonjour\n"))));
    EXPECT_EQ(attr(un(q.xml(s("word/styles.xml")), "//w:docDefaults//w:lang"), "w:val"), "fr-FR");
}

TEST(Conservation, CopieOuverteParPythonDocxEtLibreOffice)
{
    // One received document holding a kept field, a bookmark and its cross-reference, an
    // endnote, a VML text box, a shape in the header, and a second section on a landscape A5
    // page with its own header: its saved copy opens in python-docx with its three sections,
    // and LibreOffice shows its texts and the second section's page.
    const QString vml = QStringLiteral(
        R"(<w:r><w:pict><v:shape id="b" style="position:absolute;margin-left:0;margin-top:0;width:150pt;height:40pt;z-index:1" o:spid="_x0000_s1">)"
        R"(<v:textbox><w:txbxContent><w:p><w:r><w:t>EncadreVML</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>)");
    const QString forme = QStringLiteral(
        R"(<w:r><w:drawing><wp:anchor behindDoc="0" distT="0" distB="0" distL="0" distR="0" simplePos="0" locked="0" layoutInCell="1" allowOverlap="1" relativeHeight="2">)"
        R"(<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionH>)"
        R"(<wp:positionV relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx="914400" cy="457200"/>)"
        R"(<wp:wrapNone/><wp:docPr id="7" name="Forme"/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
        R"(<wps:wsp><wps:spPr><a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></wps:spPr><wps:bodyPr/></wps:wsp>)"
        R"(</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)");
    const QString appel = QStringLiteral(R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:endnoteReference w:id="2"/></w:r>)");
    // The order matters for the page check at the end: the text up to "Fin de A" is the first
    // section, "Section paysage" alone is the second, and "Section C" the third, whose properties
    // close the body. The text box stands in the last paragraph of the first section, the one that
    // carries its break.
    const QString corps =
        para(texte("Date : ") + champ(" DATE \\@ \"yyyy\" ", texte("2020")) + texte(" projet") + appel)
        + para(QStringLiteral(R"(<w:bookmarkStart w:id="0" w:name="montant"/>)") + texte("1250 euros")
               + QStringLiteral(R"(<w:bookmarkEnd w:id="0"/>)"))
        + para(texte("Rappel : ") + champ(" REF montant \\h ", texte("1250 euros")))
        + QStringLiteral(R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rH1"/>)"
                         R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/>)"
                         R"(</w:sectPr></w:pPr>)")
        + texte("Fin de A") + vml + QStringLiteral("</w:p>")
        + QStringLiteral(R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rH2"/><w:pgSz w:w="11906" w:h="8391" w:orient="landscape"/>)"
                         R"(<w:pgMar w:top="567" w:right="567" w:bottom="567" w:left="567" w:header="284" w:footer="284" w:gutter="0"/></w:sectPr></w:pPr>)")
        + texte("Section paysage") + QStringLiteral("</w:p>") + para(texte("Section C"))
        + QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/></w:sectPr>)");
    const fixtures::Parties parties{
        {s("word/document.xml"), avecDessins(fixtures::document(corps))},
        {s("word/_rels/document.xml.rels"), fixtures::relations({{s("rH1"), s("header1.xml")}, {s("rH2"), s("header2.xml")}})},
        {s("word/header1.xml"), avecDessins(fixtures::partie("hdr", para(texte("Tete A") + forme)))},
        {s("word/header2.xml"), fixtures::partie("hdr", para(texte("Tete paysage")))},
        {s("word/endnotes.xml"),
         fixtures::partie("endnotes", QStringLiteral(R"(<w:endnote w:id="2"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t xml:space="preserve"> Vote en mars.</w:t></w:r></w:p></w:endnote>)"))}};
    const DocumentTexte lu = LecteurDocx::lireOctets(fixtures::paquet(parties));
    // Only the beginning is compared. The "i" after "projet" is the mark of the endnote.
    ASSERT_TRUE(lu.corps.string().startsWith(s("Date : 2020 projeti\n1250 euros\nRappel : 1250 euros\n")))
        << lu.corps.string().toStdString();

    // The directory and the files in it are removed when this object goes out of scope, so the
    // copy and its PDF must be used before the test ends.
    QTemporaryDir dir;
    const QString copie = dir.filePath(s("copie.docx"));
    collecte::ecrireFichier(lu, copie);

    // Prints exactly three lines, read by position below: the number of sections with the size of
    // the second page, the paragraphs joined by bars to stay on one line, and the text of the
    // first header.
    const QString script = s("import sys, docx\n"
                             "d = docx.Document(sys.argv[1])\n"
                             "print(len(d.sections), round(d.sections[1].page_width.pt), round(d.sections[1].page_height.pt))\n"
                             "print('|'.join(p.text for p in d.paragraphs))\n"
                             "print(d.sections[0].header.paragraphs[0].text)\n");
    // When no lines are obtained, these checks are passed over and the test goes on to
    // LibreOffice.
    if (const auto lignes = programmes::lignesPythonDocx(script, copie)) {
        ASSERT_GE(lignes->size(), 3);
        // Three sections, then 11906 / 20 = 595.3 rounded to 595 and 8391 / 20 = 419.55 rounded to
        // 420.
        EXPECT_EQ(lignes->at(0), s("3 595 420"));
        EXPECT_TRUE(lignes->at(1).contains(s("Rappel : 1250 euros"))) << lignes->at(1).toStdString();
        EXPECT_EQ(lignes->at(2), s("Tete A"));
    }

    // The skip leaves the test at once, so it comes after the checks with python-docx, which need
    // none of these programs.
    if (programmes::soffice().isEmpty() || !testsupport::haveProgram(s("pdftotext")) || !testsupport::haveProgram(s("pdfinfo")))
        GTEST_SKIP() << "LibreOffice or poppler's tools are not available";
    const QString pdf = dir.filePath(s("copie.pdf"));
    const auto r = programmes::convertir(dir.path(), {copie}, s("pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << r.err.toStdString();
    const QString t = QString::fromUtf8(testsupport::run(s("pdftotext"), {pdf, s("-")}, 60000).out);
    // Each text comes from a different place: the body, the VML box, the endnote, the two headers
    // and the last section. The year is not looked for after "Date : ", since a DATE field may be
    // shown with the current date and not the stored 2020.
    for (const char *m : {"Date : ", "Rappel : 1250 euros", "EncadreVML", "Vote en mars.", "Tete A", "Tete paysage", "Section C"})
        EXPECT_TRUE(t.contains(s(m))) << m << "\n" << t.toStdString();
    // Asked for a range of pages, pdfinfo gives one size line for each. The second page must be
    // the landscape one, 595 wide by 419 high and a fraction: 419.55 is not rounded here, unlike
    // the 420 above, so only its whole part is compared.
    const QString pages = QString::fromUtf8(testsupport::run(s("pdfinfo"), {s("-f"), s("1"), s("-l"), s("3"), pdf}, 60000).out);
    EXPECT_TRUE(pages.contains(QRegularExpression(s("Page +2 size: +595(\\.\\d+)? x 419\\.")))) << pages.toStdString();
}
