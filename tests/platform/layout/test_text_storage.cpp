/*
 * Checks how a text storage reports edits to its delegate, its layout managers and its other
 * observers. Recording listeners keep the mask, range and length change they are handed, and the
 * tests compare those with values worked out by hand. An edit made alone is reported at once,
 * while edits between beginEditing and endEditing are merged into one report. The last tests
 * follow glyph counts in a layout manager through edits and check that listeners are detached when
 * the storage is destroyed.
 */
#include "LayoutTestUtil.h"

#include <gtest/gtest.h>

namespace {

struct Edit {
    unsigned mask;
    Range range;
    int delta;
};

// Delegate that logs each processed edit. With fixColour set it also changes attributes from
// inside the callback, which tests that the storage copes with being edited while it is
// processing.
struct Recorder : TextStorageDelegate {
    std::vector<Edit> did;
    bool fixColour = false;
    void textStorageDidProcessEditing(TextStorage *s, unsigned mask, Range r, int delta) override
    {
        did.push_back({mask, r, delta});
        // A pure deletion can leave an empty range, which has no characters to colour.
        if (fixColour && !r.isEmpty())
            s->addAttribute(Attr::ForegroundColor, QColor(Qt::red), r);  // joins the edit
    }
};

TEST(TextStorage, EachEditOutsideABatchIsProcessedAtOnce)
{
    TextStorage s(AttributedString(QStringLiteral("abcdef")));
    Recorder rec;
    s.setDelegate(&rec);
    s.replaceCharacters(Range(1, 2), QStringLiteral("XYZW"));
    ASSERT_EQ(rec.did.size(), 1u);
    EXPECT_TRUE(rec.did[0].mask & MutableAttributedString::EditedCharacters);
    // The range is in coordinates after the edit: two characters became four, so it covers 1 to 5
    // and the length change is 4 - 2 = 2.
    EXPECT_EQ(rec.did[0].range, Range(1, 4));
    EXPECT_EQ(rec.did[0].delta, 2);
    s.addAttribute(Attr::ForegroundColor, QColor(Qt::blue), Range(0, 2));
    ASSERT_EQ(rec.did.size(), 2u);
    EXPECT_EQ(rec.did[1].mask, unsigned(MutableAttributedString::EditedAttributes));
    EXPECT_EQ(rec.did[1].range, Range(0, 2));
    EXPECT_EQ(rec.did[1].delta, 0);
}

TEST(TextStorage, ABatchIsProcessedOnceWithTheUnionOfItsEdits)
{
    struct Case {
        const char *name;
        std::function<void(TextStorage &)> edits;
        // Expected union, in coordinates of the text once the whole batch is done.
        Range range;
        int delta;
    };
    const std::vector<Case> cases{
        {"insert then insert later", [](TextStorage &s) {
             // The insertions cover 2 to 4 and 8 to 9. Their union also takes in the untouched
             // text between them, 2 to 9, hence length 7.
             s.replaceCharacters(Range(2, 0), QStringLiteral("xx"));
             s.replaceCharacters(Range(8, 0), QStringLiteral("y"));
         }, Range(2, 7), 3},
        {"insert then delete before it", [](TextStorage &s) {
             // The insertion covers 6 to 8, then deleting two characters before it moves it to 4
             // to 6. Joined with the deletion point at 0 this gives 0 to 6, and +2 and -2 cancel.
             s.replaceCharacters(Range(6, 0), QStringLiteral("zz"));
             s.deleteCharacters(Range(0, 2));
         }, Range(0, 6), 0},
        {"delete inside an earlier insertion", [](TextStorage &s) {
             // The five inserted characters cover 3 to 8; removing two of them shrinks the range
             // to 3 to 6, and the length change is 5 - 2 = 3.
             s.replaceCharacters(Range(3, 0), QStringLiteral("12345"));
             s.deleteCharacters(Range(4, 2));
         }, Range(3, 3), 3},
    };
    for (const Case &c : cases) {
        TextStorage s(AttributedString(QStringLiteral("abcdefghij")));
        Recorder rec;
        s.setDelegate(&rec);
        s.beginEditing();
        c.edits(s);
        // Nothing may be reported while the batch is still open.
        EXPECT_TRUE(rec.did.empty()) << c.name;
        s.endEditing();
        ASSERT_EQ(rec.did.size(), 1u) << c.name;
        EXPECT_EQ(rec.did[0].range, c.range) << c.name;
        EXPECT_EQ(rec.did[0].delta, c.delta) << c.name;
    }
}

TEST(TextStorage, AttributesFixedWhileProcessingJoinTheEditWithoutAnotherRound)
{
    TextStorage s(AttributedString(QStringLiteral("hello")));
    Recorder rec;
    rec.fixColour = true;
    s.setDelegate(&rec);
    s.replaceCharacters(Range(5, 0), QStringLiteral(" world"));
    // The colour set inside the callback must not cause a second report.
    ASSERT_EQ(rec.did.size(), 1u);
    // The insertion covers 5 to 11, so index 7 is coloured, while index 2 belongs to the old text
    // and keeps no colour.
    EXPECT_EQ(s.attribute(Attr::ForegroundColor, 7).toColor(), QColor(Qt::red));
    EXPECT_FALSE(s.attribute(Attr::ForegroundColor, 2).isValid());
}

TEST(TextStorage, LayoutManagersFollowEditsAndDetachWhenTheStorageGoes)
{
    // Created outside the inner block so that it outlives the storage and can be queried after the
    // storage is destroyed.
    auto lm = std::make_unique<LayoutManager>();
    {
        TextStorage s(AttributedString(QStringLiteral("abc\ndef"), layouttest::bodyAttributes()));
        s.addLayoutManager(lm.get());
        EXPECT_EQ(lm->textStorage(), &s);
        // Seven characters give seven glyphs, the newline included.
        EXPECT_EQ(lm->numberOfGlyphs(), 7);
        s.replaceCharacters(Range(0, 0), QStringLiteral("zz"));
        EXPECT_EQ(lm->numberOfGlyphs(), 9);
    }
    EXPECT_EQ(lm->textStorage(), nullptr);
    EXPECT_EQ(lm->numberOfGlyphs(), 0);
}

// An observer that is not a layout manager (as the page layout will be): it hears every
// processed edit once, after the layout managers, so what it asks them is already up to date.
struct PageListener : TextStorageObserver {
    // While this is null, edits are logged without querying any layout. Once set, the manager must
    // already have a container at index 0.
    LayoutManager *lm = nullptr;
    // Gets the storage on attachment and a null pointer on detachment, so the last entry shows the
    // current state.
    std::vector<TextStorage *> attached;
    std::vector<Edit> edits;
    std::vector<Range> containerRanges;  // what the layout manager's first container held then
    void observedTextStorageChanged(TextStorage *storage) override { attached.push_back(storage); }
    void textStorageEdited(TextStorage *, unsigned mask, Range r, int delta) override
    {
        edits.push_back({mask, r, delta});
        if (lm)
            containerRanges.push_back(lm->glyphRangeForTextContainer(lm->textContainer(0)));
    }
};

TEST(TextStorage, ObserversHearEachEditAfterTheLayoutManagers)
{
    auto s = std::make_unique<TextStorage>(AttributedString(QStringLiteral("abc\ndef"), layouttest::bodyAttributes()));
    PageListener pages;
    s->addObserver(&pages);  // added before the layout manager: still told after it
    LayoutManager lm;
    s->addLayoutManager(&lm);
    // Large enough to hold all the short text used here, so the container's glyph range equals the
    // whole text.
    lm.addTextContainer(std::make_shared<TextContainer>(QSizeF(300, 300)));
    pages.lm = &lm;
    ASSERT_EQ(pages.attached, std::vector<TextStorage *>{s.get()});
    EXPECT_EQ(lm.glyphRangeForTextContainer(lm.textContainer(0)), Range(0, 7));

    // Appends four characters to seven, so the container should hold 11 glyphs when the observer
    // asks.
    s->replaceCharacters(Range(7, 0), QStringLiteral("\nghi"));
    s->beginEditing();
    // Removes "abc" and its newline, leaving 11 - 4 = 7 characters. The colour change in the same
    // batch adds its bit to the mask but nothing to the length.
    s->deleteCharacters(Range(0, 4));
    s->addAttribute(Attr::ForegroundColor, QColor(Qt::red), Range(0, 2));
    s->endEditing();
    ASSERT_EQ(pages.edits.size(), 2u);
    EXPECT_EQ(pages.edits[0].range, Range(7, 4));
    EXPECT_EQ(pages.edits[0].delta, 4);
    EXPECT_EQ(pages.edits[1].mask, unsigned(MutableAttributedString::EditedCharacters | MutableAttributedString::EditedAttributes));
    EXPECT_EQ(pages.edits[1].delta, -4);
    // The layout manager had already taken each edit in when the observer asked it.
    ASSERT_EQ(pages.containerRanges.size(), 2u);
    EXPECT_EQ(pages.containerRanges[0], Range(0, 11));
    EXPECT_EQ(pages.containerRanges[1], Range(0, 7));

    // Removed: hears nothing more; the storage going away detaches the others.
    s->removeObserver(&pages);
    s->replaceCharacters(Range(0, 0), QStringLiteral("x"));
    EXPECT_EQ(pages.edits.size(), 2u);
    // Removal itself sends a null storage, so the observer learns that it is detached.
    EXPECT_EQ(pages.attached.back(), nullptr);
    PageListener late;
    s->addObserver(&late);
    s.reset();
    // Two calls: one on being added, one from the destruction of the storage.
    ASSERT_EQ(late.attached.size(), 2u);
    EXPECT_EQ(late.attached.back(), nullptr);
    EXPECT_EQ(lm.textStorage(), nullptr);
}

}  // namespace
