// Each test starts with no window shown: a window or an alert that a test leaves open (a box
// shown without waiting for its answer, a window its test did not close) would otherwise be the
// first one the next test finds. Hidden, not closed: closing a document window with unsaved
// text would ask its question and leave another alert.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class RemiseFenetres : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->hide();
    }
};

const bool inscrite = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemiseFenetres);
    return true;
}();

}  // namespace
