/*
 * Checks a simple screen derived from LeastFormState, with the mini game leaderboard as its
 * example, and the release of state singletons at a process reset. The tests switch to the form,
 * find its back button in the current view and compare the states that execute() and back()
 * return. Stored and previous states are shared between screens, so the tests fill them with a
 * misleading value first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ProcessReset.h"
#include "engine/res/FileUtils.h"
#include "engine/ui/MenuItem.h"
#include "screens/StartScreenFixture.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/TutorialListScreenState.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/social/ChatScreenState.h"

namespace pool::testing {
namespace {

class LeastFormStateTest : public StartScreenFixture {
  protected:
    void SetUp() override {
        StartScreenFixture::SetUp();
        // The built package (<build>/tests/<suite> -> <build>/assets) holds the shared sheets.
        engine::FileUtils::getInstance()->addSearchPath(
            (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets").string() +
            "/");
    }

    // The button is looked up in the current screen on each call, so the form must already be
    // shown.
    static engine::MenuItem* backButton() {
        return dynamic_cast<engine::MenuItem*>(
            BasicScreen::getCurrentScreen()->getObject(LeastFormState::BACK_BUTTON));
    }
};

TEST_F(LeastFormStateTest, ShowsAPlainViewWithItsTitleAndAWayBack) {
    ScreenState::changeState(MiniGameCompetitionLeaderboardScreenState::getInstance());
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "events_leaderboard");
    ASSERT_NE(backButton(), nullptr);
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionLeaderboardScreenState::getInstance());

    // Shown again without force-show, the same view stays.
    BasicScreen* view = BasicScreen::getCurrentScreen();
    MiniGameCompetitionLeaderboardScreenState::getInstance()->show();
    EXPECT_EQ(BasicScreen::getCurrentScreen(), view);
}

// Each form's back leads where its screen's does, whatever return state an earlier screen left
// stored (the after-turn table stores itself when its panel of other matches slides in).
TEST_F(LeastFormStateTest, EachLeadsBackWhereItsScreenDoesWhateverAnEarlierScreenStored) {
    ScreenState* stale = PlayCompletedScreenState::getInstance();
    ScreenState* opener = LeagueMatchesScreenState::getInstance();
    // NOTHING leaves a misleading stored state and no previous one. PREVIOUS and STORED put the
    // opener in the matching place instead.
    enum Remembered { NOTHING, PREVIOUS, STORED };
    const struct {
        const char* name;
        LeastFormState* form;
        Remembered remembered;  // what its opener leaves behind
        ScreenState* expected;
    } cases[] = {
        {"event leaderboard", MiniGameCompetitionLeaderboardScreenState::getInstance(), NOTHING,
         MiniGameCompetitionInformationScreenState::getInstance()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenState::storeState(c.remembered == STORED ? opener : stale);
        // Null clears the previous state, so nothing from an earlier case can decide where back
        // leads.
        c.form->storeCurrentStateAsPreviousState(c.remembered == PREVIOUS ? opener : nullptr);
        ScreenState::changeState(c.form);
        ASSERT_EQ(ScreenState::getCurrentState(), c.form);
        EXPECT_EQ(c.form->execute(backButton()), c.expected);
        EXPECT_EQ(c.form->back(), c.expected);
        EXPECT_TRUE(c.expected->shouldForceShow()) << "shown afresh";
        // The states are singletons, so the flag is cleared here or it would carry over to a later
        // use.
        c.expected->setShouldForceShow(false);
        // While a dialog or a request holds the view, the key does nothing.
        BasicScreen::getCurrentScreen()->setEnabled(false);
        EXPECT_EQ(c.form->back(), c.form);
        BasicScreen::getCurrentScreen()->setEnabled(true);
    }
}

TEST_F(LeastFormStateTest, TheProcessResetReleasesRegisteredSingletons) {
    ScreenState* before = ChatScreenState::getInstance();
    // The extra reference keeps the object alive through the reset, so its count can still be
    // read. If it was held twice, by the singleton and this test, one reference is left
    // afterwards.
    before->retain();
    const unsigned held = before->getReferenceCount();
    resetProcessStateForTests();
    EXPECT_EQ(before->getReferenceCount(), held - 1);
    EXPECT_NE(ChatScreenState::getInstance(), nullptr);
    // This gives back the test's own reference, after which the old object must not be touched.
    before->release();
}

}  // namespace
}  // namespace pool::testing
