// Each test finds the shared settings (Reglages::partages()) as fresh settings read them: a
// test that turns the classic layout on or adds shortcuts leaves them so for the process, and
// every window of a later test would follow them. The values come back through the setters, so
// that the objects listening to them hear it, then the stored settings are emptied again.
#include "app/editor/Reglages.h"
#include "platform/ui/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class RemiseReglages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.clear();
        Reglages &partages = Reglages::partages();
        {
            const Reglages neufs(defaults);
            partages.setTypographieFrancaise(neufs.typographieFrancaise());
            partages.setRaccourcis(neufs.raccourcis());
            partages.setAuteur(neufs.auteur());
            partages.setDisposition(neufs.disposition());
            partages.setApparence(neufs.apparence());
            partages.setReduireAnimations(neufs.reduireAnimations());
        }
        defaults.clear();
    }
};

const bool inscrite = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemiseReglages);
    return true;
}();

}  // namespace
