// Each test finds the user's settings as a new user has them: nothing stored. The settings file
// is one for the whole process (UserDefaults::standard()), and what one test stores there (a
// window's place, the ruler hidden) would otherwise reach the tests run after it.
#include "platform/ui/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class RemiseDefaults : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { UserDefaults::standard().clear(); }
};

const bool inscrite = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemiseDefaults);
    return true;
}();

}  // namespace
