// The developer's test table on the real table view: free shots on a local practice match that is
// bound again after each one, the back key starting the table again instead of leaving, and the
// cue collection opened and left with the test match kept.
#include "PlayViewFixture.h"
#include "engine/ui/MenuItem.h"
#include "screens/play/PlayTestScreen.h"
#include "screens/play/PlayTestScreenState.h"

namespace pool::testing {
namespace {

using engine::Vec2;

class PlayTestTableTest : public PlayViewFixture {
  protected:
    static PlayTestScreenState* tester() { return PlayTestScreenState::getInstance(); }
    static PlayTestScreen* view() { return dynamic_cast<PlayTestScreen*>(BasicScreen::getCurrentScreen()); }
    static PoolLayer* table() { return view() ? view()->getPoolLayer() : nullptr; }
    static Match* match() { return tester()->getTestMatch(); }

    bool until(const std::function<bool()>& condition, int frames = 1200) {
        for (int i = 0; i < frames && !condition(); ++i) {
            engine::SpriteFrameCache::getInstance()->waitForLoader();
            step();
        }
        return condition();
    }
    bool open() {
        ScreenState::changeState(tester());
        return until([] { return view() && table() && view()->isEnabled() && table()->getCue()->isVisible(); });
    }
    // The power bar pulled and let go; true once the balls have stopped and the cue is back.
    bool strike(float pull) {
        return pullPowerBar(table(), pull) &&
               until([] { return !table()->isTurnReady(); }, 60) &&
               until([] { return table()->isTurnReady() && table()->getCue()->isVisible(); }, 3000);
    }
    static engine::MenuItem* item(const char* name) { return dynamic_cast<engine::MenuItem*>(view()->getObject(name)); }
};

TEST_F(PlayTestTableTest, ShotsFollowEachOtherAndTheBackKeyStartsAgainFromTheBreak) {
    ASSERT_TRUE(open());
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "gameplay") << "taken for the table by name";
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatch(), match()) << "registered and current";
    EXPECT_EQ(match()->getState()->getId(), 990099);
    for (const char* absent : {"cmp_player_stats", "btn_menu", "btn_chat", "btn_forfeit", "btn_replay"})
        EXPECT_EQ(view()->getObject(absent), nullptr) << absent;
    const cpVect breakPosition = match()->getBalls()[0]->getPos();
    EXPECT_EQ(breakPosition.x, EIGHT_BALL_CONFIG.ball_positions[0].x);

    // Two shots in a row, no turn change between them.
    ASSERT_TRUE(strike(250));
    const double afterFirst = match()->getBalls()[0]->getPos().x;
    EXPECT_NE(afterFirst, breakPosition.x);
    ASSERT_TRUE(strike(150));
    EXPECT_EQ(ScreenState::getCurrentState(), tester());

    // The back key: a fresh match from the break, the same controller.
    Match* played = match();
    EXPECT_EQ(tester()->back(), tester());
    EXPECT_NE(match(), played);
    EXPECT_EQ(match()->getBalls()[0]->getPos().x, breakPosition.x);
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatch(), match());
    EXPECT_EQ(tester()->execute(item("btn_back")), tester());
}

TEST_F(PlayTestTableTest, TheCueCollectionLeadsBackToTheTestTableWithItsMatch) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(strike(250));
    Match* kept = match();
    const cpVect where = kept->getBalls()[0]->getPos();
    ScreenState* next = tester()->execute(item(PlayTestScreenState::CUE_SHOP_BUTTON));
    ASSERT_EQ(next, CueManagementTestScreenState::getInstance());
    ScreenState::changeState(next);
    ASSERT_EQ(ScreenState::getCurrentScreenName(), "cue_management");
    EXPECT_EQ(ScreenState::getStoredState(), tester());
    // The collection's sheets load in the background; its back button comes with them.
    ASSERT_TRUE(until([] {
        BasicScreen* collection = BasicScreen::getCurrentScreen();
        return collection && collection->getObject("btn_back") && collection->isEnabled();
    }));

    auto* back = dynamic_cast<engine::MenuItem*>(BasicScreen::getCurrentScreen()->getObject("btn_back"));
    ASSERT_NE(back, nullptr);
    ScreenState::changeState(CueManagementTestScreenState::getInstance()->execute(back));
    ASSERT_TRUE(until([] { return view() && table() && table()->getCue()->isVisible(); }));
    EXPECT_EQ(ScreenState::getCurrentState(), tester());
    EXPECT_EQ(match(), kept) << "the test match stays as it was";
    EXPECT_EQ(match()->getBalls()[0]->getPos().x, where.x);
}

}  // namespace
}  // namespace pool::testing
