// The practice table played through the screens against the local server: from a match against
// the computer, the table's options and help lead to the tutorial list and its practice table,
// where the player spends a practice boost, shoots, re-racks and goes back the way it came.
// Nothing of the practice reaches the server. Each step is photographed.
#include <atomic>
#include <string>

#include "ServerProxy.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "ui/TutorialDeprecated.h"
#include "screens/menu/TutorialListScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/PracticePlayScreen.h"
#include "screens/play/PracticePlayScreenState.h"
#include "support/GameDriver.h"
#include "table/PoolLayer.h"

namespace pool::testing {
namespace {

class PracticeFlowTest : public GameDriver {
  protected:
    static PracticePlayScreen* practiceView() { return PracticePlayScreenState::getView(); }
    static Match* practiceMatch() { return PracticePlayScreenState::getInstance()->getPracticeMatch(); }
    static bool aiming() {
        PracticePlayScreen* v = practiceView();
        return v && v->isEnabled() && v->getPoolLayer() && practiceMatch() && !practiceMatch()->getBalls().empty();
    }
    // The power bar pulled and let go; true once the balls have stopped again.
    bool strike(float pull) {
        PoolLayer* table = practiceView()->getPoolLayer();
        engine::Node* tab = table->getObject(table->getPowerBarTabName());
        if (!tab)
            return false;
        const engine::Vec2 start = centreOf(tab);
        drag(start, start + engine::Vec2(0, -pull));
        return until([] { return !practiceView()->isEnabled(); }, 3) && until(aiming, 60);
    }
};

TEST_F(PracticeFlowTest, APlayerPractisesFromTheTablesHelpAndComesBack) {
    // Every request the game makes passes the proxy, which counts them (the desktop's push
    // messages aside, which its Java layer polls for on its own).
    ServerProxy proxy(server().port());
    std::atomic<int> requests{0};
    proxy.setRule([&requests](const std::string&, const std::string& path) {
        if (path.rfind("/push/poll", 0) != 0)
            ++requests;
        return ServerProxy::Verdict();
    });
    baseUrl = proxy.url();
    relaunch();
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(signUp());
    ConfigUpdate::getInstance()->checkConfigUpdates();
    ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";
    MatchController* controller = MatchController::getInstance();
    controller->startMatchWithBot();
    ASSERT_TRUE(until([&] { return controller->getCurrentMatch() != nullptr; }));

    // The table's options hold the help, which opens the tutorial list.
    ASSERT_TRUE(enter(PlayScreenState::getInstance()));
    while (isShown(TutorialDeprecated::CLOSE_BUTTON)) {
        ASSERT_TRUE(press(TutorialDeprecated::CLOSE_BUTTON));
        frames(2);
    }
    ASSERT_TRUE(press(GamePlayScreen::MENU_BUTTON));
    ASSERT_TRUE(press(PlayScreen::HELP_BUTTON));
    ASSERT_TRUE(until([] { return state() == TutorialListScreenState::getInstance() && isShown(TutorialListScreenState::PRACTICE_BUTTON); }))
        << "on " << screen();
    screenshot("i41-tutorial-list.png");

    ASSERT_TRUE(press(TutorialListScreenState::PRACTICE_BUTTON));
    ASSERT_TRUE(until(aiming)) << "on " << screen();
    ASSERT_EQ(screen(), PracticePlayScreen::SCREEN_NAME);
    seconds(0.5f);
    screenshot("i41-practice-table.png");
    const int requestsBefore = requests.load();
    const int stock = Player::getBoosts(BoostType::EXTENDED, true);
    ASSERT_GE(stock, 1) << "a new player's first day fills the practice stock";

    // The aim boost, then a shot with it; afterwards the balls lie where they stopped.
    ASSERT_TRUE(press(GamePlayScreen::AIM_BUTTON));
    EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, true), stock - 1);
    EXPECT_FALSE(isShown(GamePlayScreen::AIM_BUTTON));
    screenshot("i41-practice-aim-boost.png");
    const cpVect cueBallBefore = practiceMatch()->getBalls()[0]->getPos();
    ASSERT_TRUE(strike(200)) << "the practice shot did not end";
    EXPECT_NE(practiceMatch()->getBalls()[0]->getPos().x, cueBallBefore.x) << "the cue ball moved";
    EXPECT_EQ(practiceMatch()->getGuidelineType(), Match::STANDARD_GUIDELINE) << "the boost lasted one shot";
    seconds(0.5f);
    screenshot("i41-practice-after-shot.png");

    // A second shot, re-racked while the balls still roll.
    Match* before = practiceMatch();
    PoolLayer* table = practiceView()->getPoolLayer();
    engine::Node* tab = table->getObject(table->getPowerBarTabName());
    drag(centreOf(tab), centreOf(tab) + engine::Vec2(0, -300));
    ASSERT_TRUE(until([] { return !practiceView()->isEnabled(); }, 3));
    back();
    EXPECT_EQ(state(), PracticePlayScreenState::getInstance()) << "no leaving while the balls roll";
    ASSERT_TRUE(press(PracticePlayScreen::REFRESH_BUTTON));
    ASSERT_TRUE(until(aiming, 3));
    EXPECT_NE(practiceMatch(), before);
    screenshot("i41-practice-new-rack.png");
    EXPECT_EQ(requests.load(), requestsBefore) << "the practice table sent nothing to the server";

    // Back to the tutorial list and on to the match's table.
    back();
    ASSERT_TRUE(until([] { return state() == TutorialListScreenState::getInstance(); }, 5)) << "on " << screen();
    ASSERT_TRUE(until([] { return isShown(TutorialListScreenState::PRACTICE_BUTTON); }, 5));
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(untilScreen(PlayScreen::SCREEN_NAME)) << "on " << screen();
}

}  // namespace
}  // namespace pool::testing
