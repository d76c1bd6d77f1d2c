// Each test finds no font description recorded: the first description of a family stays for
// the process (Polices::decrire), so a family described by one test's document would otherwise
// keep that kind in every test run after it.
#include "Word/polices/TablePolices.h"

#include <gtest/gtest.h>

namespace {

class RemisePolices : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { Polices::oublierDescriptions(); }
};

const bool inscrite = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemisePolices);
    return true;
}();

}  // namespace
