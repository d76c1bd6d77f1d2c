// The memory the readers' XML trees take: handed out from large blocks, every block given back
// once the trees in it are gone, whoever frees what and from whichever thread.
#include "FixturesDocx.h"

#include "Word/lecteur/LecteurDocx.h"
#include "Word/lecteur/LecteurDocxXml.h"
#include "Word/lecteur/MemoireArbres.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace docx;

namespace {

// `n` paragraphs of a few runs each, as a body.
QString paragraphes(int n)
{
    QString corps;
    for (int i = 0; i < n; ++i)
        corps += QStringLiteral(R"(<w:p><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>)"
                                R"(<w:t xml:space="preserve">Paragraphe %1, </w:t></w:r><w:r><w:t>suite.</w:t></w:r></w:p>)")
                     .arg(i);
    return corps;
}

} // namespace

TEST(MemoireArbres, ATreeTakesBlocksAndGivesThemAllBackWhenGone)
{
    MemoireArbres::installer();
    const MemoireArbres::Etat avant = MemoireArbres::etat();
    // Large enough for several blocks of nodes; parsed both ways the reader parses.
    for (const bool enPlace : {true, false}) {
        SCOPED_TRACE(enPlace);
        QByteArray octets = fixtures::document(paragraphes(40000));
        {
            auto doc = std::make_unique<pugi::xml_document>();
            ASSERT_TRUE(enPlace ? analyserEnPlace(*doc, octets) : analyser(*doc, octets));
            const MemoireArbres::Etat pendant = MemoireArbres::etat();
            EXPECT_GT(pendant.blocs, avant.blocs + 1);
            EXPECT_GT(pendant.pieces, avant.pieces);
            // The tree is whole: its last paragraph is there.
            Element dernier;
            for (Element p = enfant("body", doc->document_element()).first_child(); p; p = p.next_sibling())
                dernier = p;
            EXPECT_EQ(QString::fromUtf8(dernier.child("w:r").child("w:t").text().get()),
                      QStringLiteral("Paragraphe 39999, "));
        }
        const MemoireArbres::Etat apres = MemoireArbres::etat();
        EXPECT_EQ(apres.pieces, avant.pieces);
        EXPECT_EQ(apres.blocs, avant.blocs);
    }
}

TEST(MemoireArbres, MemoryTheParserDidNotTakeFromABlockGoesBackToTheSystemAllocator)
{
    MemoireArbres::installer();
    const MemoireArbres::Etat avant = MemoireArbres::etat();
    // As a tree made before the blocks were installed is freed after.
    pugi::get_memory_deallocation_function()(std::malloc(64));
    pugi::get_memory_deallocation_function()(nullptr);
    // A piece too large for a block (a text node's copy of a long text) is the system's too.
    void *grand = pugi::get_memory_allocation_function()(std::size_t(3) << 20);
    ASSERT_NE(grand, nullptr);
    EXPECT_EQ(MemoireArbres::etat().pieces, avant.pieces);
    pugi::get_memory_deallocation_function()(grand);
    // Trees freed in another order than made.
    {
        auto a = std::make_unique<pugi::xml_document>();
        auto b = std::make_unique<pugi::xml_document>();
        QByteArray xa = fixtures::document(paragraphes(3000)), xb = fixtures::document(paragraphes(3000));
        ASSERT_TRUE(analyserEnPlace(*a, xa));
        ASSERT_TRUE(analyserEnPlace(*b, xb));
        a.reset();
        EXPECT_GT(MemoireArbres::etat().pieces, avant.pieces);
    }
    EXPECT_EQ(MemoireArbres::etat().pieces, avant.pieces);
    EXPECT_EQ(MemoireArbres::etat().blocs, avant.blocs);
}

TEST(MemoireArbres, ReadsOnSeveralThreadsAtOnceLeaveNothingBehind)
{
    MemoireArbres::installer();
    const MemoireArbres::Etat avant = MemoireArbres::etat();
    const QByteArray paquet = fixtures::paquet({{QStringLiteral("word/document.xml"), fixtures::document(paragraphes(5000))}});
    std::vector<int> paragraphesLus(4, 0);
    std::vector<std::thread> fils;
    for (int f = 0; f < 4; ++f)
        fils.emplace_back([&, f] {
            for (int i = 0; i < 3; ++i) {
                const DocumentTexte d = LecteurDocx::lireOctets(paquet);
                paragraphesLus[f] = int(d.corps.string().count(QChar(u'\n')));
            }
        });
    for (std::thread &f : fils)
        f.join();
    for (const int n : paragraphesLus)
        EXPECT_EQ(n, 5000);
    EXPECT_EQ(MemoireArbres::etat().pieces, avant.pieces);
    EXPECT_EQ(MemoireArbres::etat().blocs, avant.blocs);
}
