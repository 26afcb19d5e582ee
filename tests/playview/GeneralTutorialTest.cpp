// The gameplay tutorial on the real table view: its steps driven by drags on the table, the
// controls each step allows, the power step's restart on a fresh table, the free shots' ending on
// the first run and from the tutorial list, the hints button and the skip panel, and the one
// completion request.
#include <json/value.h>

#include <cmath>

#include "TableCover.h"
#include "TutorialFixture.h"
#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "engine/ui/MenuItem.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "model/Achievement.h"
#include "net/ServerClientFixture.h"
#include "net/TestPeer.h"
#include "net/WebResponse.h"
#include "screens/menu/GeneralTutorialScreen.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "ui/PoolTutorial.h"

namespace pool::testing {
namespace {

using engine::Vec2;
using Status = GeneralTutorialStatus;

constexpr float AIM = -0.868f;

class GeneralTutorialTest : public TutorialFixture {
  protected:
    void SetUp() override {
        TutorialFixture::SetUp();
        peer_->script("POST", "/complete_tutorial", TestPeer::Reply{200, R"({"id": 0})"});
        achievement(0);
    }

    static void achievement(int progress) { TutorialFixture::achievement(0, progress); }

    static GeneralTutorialScreen* view() { return GeneralTutorialScreenState::getView(); }
    static PoolLayer* table() { return view() ? view()->getPoolLayer() : nullptr; }

    // The tutorial shown from the start, its first step ready.
    void open() {
        ScreenState::changeState(GeneralTutorialScreenState::getInstance());
        for (int i = 0; i < 600 && !(view() && table() && view()->isEnabled()); ++i) {
            engine::SpriteFrameCache::getInstance()->waitForLoader();
            step();
        }
        ASSERT_TRUE(view() && table() && view()->isEnabled()) << "the tutorial was not shown";
    }

    void drag(const std::vector<Vec2>& points) {
        touches_.began(0, points.front());
        step();
        for (size_t i = 1; i < points.size(); ++i) {
            touches_.moved(0, points[i]);
            step();
        }
        touches_.ended(0, points.back());
        step();
    }
    Vec2 cueBall() const { return table()->getBallSprite(0)->ball->getPosition(); }
    cpVect ballPos(size_t index) const { return view()->getPracticeMatch()->getBalls()[index]->getPos(); }

    // The cue ball dragged onto the target mark.
    void place() {
        const Vec2 from = cueBall(), to = view()->getObject(GeneralTutorialScreen::TARGET)->getPosition();
        std::vector<Vec2> path;
        for (int i = 0; i <= 12; ++i) path.push_back(from + (to - from) * (i / 12.0f));
        drag(path);
    }
    // A drag round the cue ball that turns the cue by about `degrees` (clockwise positive).
    void turnCue(float degrees) {
        const Vec2 centre = cueBall();
        std::vector<Vec2> path;
        for (int i = 0; i <= 10; ++i) {
            const float a = -degrees * i / 10 * 3.14159265f / 180;
            path.push_back(centre + Vec2(std::cos(a), std::sin(a)) * 200);
        }
        drag(path);
    }
    // The power bar pulled down by `pull` and let go; back once the balls have stopped.
    void strike(float pull) {
        engine::Node* tab = table()->getObject(table()->getPowerBarTabName());
        ASSERT_NE(tab, nullptr);
        const Vec2 start = tab->getParent()->convertToWorldSpace(tab->getPosition());
        drag({start, start + Vec2(0, -pull / 2), start + Vec2(0, -pull)});
        ASSERT_TRUE(until([] { return !view()->isEnabled(); }, 120)) << "no strike";
        ASSERT_TRUE(until([] { return view()->isEnabled(); }, 3000)) << "the balls never stopped";
    }
    // The end of a shot as the table view posts it, with these balls off the table.
    void shotEnds(const std::vector<size_t>& potted) {
        for (size_t index : potted)
            view()->getPracticeMatch()->getBalls()[index]->setPos(cpv(Ball::OFF_TABLE, Ball::OFF_TABLE));
        engine::NotificationCenter::getInstance()->postNotification(PoolLayer::COMPLETED_TURN, nullptr);
        step();
    }
    // The power step entered as after aiming, each step's overlay taken off as the steps do.
    void toPower() {
        view()->getCurrentTutorial()->hide(view());
        view()->showTutorial(Status::AIM);
        view()->getCurrentTutorial()->hide(view());
        view()->showTutorial(Status::POWER);
    }
    std::string overlay() const { return view()->getCurrentTutorial()->getName(); }
    static bool enabled(const char* name) {
        auto* item = dynamic_cast<engine::MenuItem*>(view()->getObject(name));
        return item && item->isEnabled();
    }
    static size_t completionEvents() { return TutorialFixture::completionEvents("normal"); }
};

TEST_F(GeneralTutorialTest, EachStepAllowsItsControlAndAFailedPowerShotStartsAgainOnAFreshTable) {
    ASSERT_TRUE(GeneralTutorialScreenState::shouldShow()) << "a new account's tutorial is due";
    open();
    // Becoming the shown scene puts the default rate back; the tutorial's table runs at 60.
    EXPECT_NEAR(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60, 1e-9);
    EXPECT_FALSE(GeneralTutorialScreenState::shouldShow()) << "shown once";
    EXPECT_TRUE(getConfigBool("has_shown_tutorial", false));
    EXPECT_EQ(view()->getStatus(), Status::PLACE);
    EXPECT_EQ(overlay(), "tutorial_place");
    EXPECT_FALSE(enabled(GeneralTutorialScreen::HINTS_BUTTON)) << "the hints are up";
    EXPECT_FALSE(table()->getCue()->isVisible());
    const int firstNumber = view()->getPracticeMatch()->getBalls()[1]->getBallNum();
    EXPECT_GE(firstNumber, 1);
    EXPECT_LE(firstNumber, 15);

    // Turning the cue does nothing yet; the cue ball goes onto the target mark.
    place();
    ASSERT_EQ(view()->getStatus(), Status::AIM);
    EXPECT_EQ(ballPos(0).x, 421.6);
    EXPECT_EQ(ballPos(0).y, 889);
    EXPECT_EQ(table()->getCue()->getRotation(), 180);
    EXPECT_EQ(overlay(), "tutorial_aim");
    EXPECT_EQ(view()->getObject("cmp_tutorial_arrow_up_1")->getNumberOfRunningActions(), 1u);

    // Too little a turn keeps the step; enough of one moves on with the cue set exactly.
    turnCue(20);
    ASSERT_EQ(view()->getStatus(), Status::AIM);
    turnCue(32);
    ASSERT_EQ(view()->getStatus(), Status::POWER);
    EXPECT_FLOAT_EQ(table()->getCue()->getRotation(), PoolLayer::toDisplayAngle(AIM));
    Match* firstTable = view()->getPracticeMatch();

    // A strike too weak to pot the ball: the same step on a fresh table, only the power bar live.
    strike(35);
    ASSERT_EQ(view()->getStatus(), Status::POWER);
    EXPECT_NE(view()->getPracticeMatch(), firstTable);
    EXPECT_EQ(ballPos(0).x, 421.6);
    EXPECT_EQ(ballPos(0).y, 889);
    EXPECT_EQ(ballPos(1).x, 936.4);
    EXPECT_EQ(ballPos(1).y, 281);
    EXPECT_FLOAT_EQ(table()->getCue()->getRotation(), PoolLayer::toDisplayAngle(AIM));
    EXPECT_TRUE(view()->getCurrentTutorial()->isVisible()) << "the step's overlay is back";
    turnCue(30);
    EXPECT_FLOAT_EQ(table()->getCue()->getRotation(), PoolLayer::toDisplayAngle(AIM)) << "the cue stays put";

    // A full strike pots the object ball straight in: on to the free shots.
    strike(400);
    ASSERT_EQ(view()->getStatus(), Status::FREE_HIT);
    EXPECT_EQ(view()->getPracticeMatch()->getBalls().size(), 4u);
    EXPECT_EQ(overlay(), "tutorial_free_hit");
    EXPECT_EQ(completions(), 0u) << "nothing is sent before the end";
}

// A tap on the table turns the cue to point there, as a drag does: a tap along the shown
// direction completes the aim step, a tap elsewhere turns the cue and keeps it.
TEST_F(GeneralTutorialTest, ATapAlongTheShownDirectionCompletesTheAimStep) {
    open();
    place();
    ASSERT_EQ(view()->getStatus(), Status::AIM);
    // The cue then points from the ball towards the tap.
    auto tapToward = [&](float radians) {
        touches_.tap(cueBall() + Vec2(std::cos(radians), std::sin(radians)) * 150);
        step();
        step();
    };
    tapToward(AIM + 0.6f);
    EXPECT_EQ(view()->getStatus(), Status::AIM) << "the wrong way";
    EXPECT_NE(table()->getCue()->getRotation(), 180) << "the tap turned the cue";
    tapToward(AIM + 0.03f);
    ASSERT_EQ(view()->getStatus(), Status::POWER);
    EXPECT_FLOAT_EQ(table()->getCue()->getRotation(), PoolLayer::toDisplayAngle(AIM));
}

TEST_F(GeneralTutorialTest, TheFirstRunEndsWithTheLastBallAndTellsTheServerOnce) {
    // A busy server answers the completion late: the achievements are fetched only after it, or
    // the fetch could read the old count and the menu show no badge.
    TestPeer::Reply late{200, R"({"id": 0})"};
    late.held = true;
    peer_->script("POST", "/complete_tutorial", late);
    peer_->script("GET", "/achievements", TestPeer::Reply{200, R"({"lu": 2})"});
    open();
    toPower();
    shotEnds({1});
    ASSERT_EQ(view()->getStatus(), Status::FREE_HIT);

    // A potted cue ball gives ball in hand on the next try; potted balls stay potted.
    shotEnds({0, 1});
    ASSERT_EQ(view()->getStatus(), Status::FREE_HIT);
    EXPECT_TRUE(view()->isEnabled());
    EXPECT_FALSE(view()->getPracticeMatch()->getBalls()[0]->isPocketed()) << "the cue ball is back";
    EXPECT_TRUE(view()->getPracticeMatch()->getBalls()[1]->isPocketed());
    EXPECT_TRUE(view()->getCurrentTutorial()->isVisible()) << "the free shots keep their overlay";
    const Vec2 from = cueBall();
    drag({from, from + Vec2(10, 10), from + Vec2(40, 30)});
    EXPECT_NE(ballPos(0).x, 600) << "ball in hand moves the cue ball";

    shotEnds({2, 3});
    EXPECT_EQ(ScreenState::getCurrentState(), ReportScreenState::getInstance()) << "no congratulation";
    ASSERT_TRUE(TestPeer::stepUntil([&] { return completions() == 1u; }));
    EXPECT_EQ(parseJson(peer_->received("/complete_tutorial").front().body)["id"].asInt(), 0);
    EXPECT_EQ(completionEvents(), 1u);
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(peer_->count("/achievements"), 0u) << "not before the completion is answered";
    peer_->releaseHeld();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer_->count("/achievements") == 1u; }));
    // Touches and late table events after the end change nothing.
    NotificationQueue::pushEvent(GeneralTutorialScreen::TUTORIAL_FINISHED, nullptr, true);
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_EQ(completions(), 1u);
}

TEST_F(GeneralTutorialTest, FromTheListTheCongratulationEndsOnATouchOutsideTheSkipPanel) {
    // An earlier completion, already counted: nothing is sent again.
    achievement(1);
    ListStandIn* list = new ListStandIn();
    ScreenState::changeState(list);
    ScreenState::storeCurrentState();
    open();
    toPower();
    shotEnds({1});
    shotEnds({1, 2, 3});
    ASSERT_EQ(view()->getStatus(), Status::CONGRATULATION);
    EXPECT_EQ(overlay(), "congratulation");
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(test::shootFrame(*platform_, engine::Director::getInstance()->getRunningScene(),
                                 "i30-tutorial-congratulation.png", W, H, pixels));

    // A touch on the skip panel does not count; one on the table ends the tutorial.
    engine::Node* panel = view()->getObject(GeneralTutorialScreen::SKIP_PANEL);
    touches_.tap(panel->getParent()->convertToWorldSpace(panel->getPosition() + Vec2(-300, 0)));
    step();
    EXPECT_EQ(ScreenState::getCurrentState(), GeneralTutorialScreenState::getInstance());
    touches_.tap(Vec2(500, 300));
    step();
    EXPECT_EQ(ScreenState::getCurrentState(), list);
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_EQ(completions(), 0u);
    EXPECT_EQ(completionEvents(), 0u);
    ScreenState::storeState(nullptr);
    list->release();
}

TEST_F(GeneralTutorialTest, TheHintsButtonBringsBackWhatATouchHidAndTheWaysOutSendNothing) {
    open();
    engine::Node* panel = view()->getObject("cmp_tutorial_panel");
    ASSERT_TRUE(panel->isVisible());
    touches_.tap(Vec2(500, 300));
    step();
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(enabled(GeneralTutorialScreen::HINTS_BUTTON));
    ASSERT_TRUE(view()->getObject(GeneralTutorialScreen::HINTS_BUTTON));
    tap(view()->getObject(GeneralTutorialScreen::HINTS_BUTTON));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(enabled(GeneralTutorialScreen::HINTS_BUTTON)) << "it turns itself off";

    // The back key is ignored while the balls roll; otherwise both ways out lead to the menu.
    GeneralTutorialScreenState* tutorial = GeneralTutorialScreenState::getInstance();
    view()->setEnabled(false);
    EXPECT_EQ(tutorial->back(), tutorial);
    view()->setEnabled(true);
    EXPECT_EQ(tutorial->back(), ReportScreenState::getInstance());
    step(0.3f);  // presses closer together count once
    tap(view()->getObject(GeneralTutorialScreen::SKIP_BUTTON));
    EXPECT_EQ(ScreenState::getCurrentState(), ReportScreenState::getInstance());
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_EQ(completions(), 0u);
}

TEST_F(GeneralTutorialTest, ASilencedStepStillGetsItsTableAndControls) {
    // The steps' flags are never written by the tutorial; should one read false, the step is
    // still entered rather than leaving the player on a disabled table.
    TutorialDeprecated::setShouldShow("tutorial_power", false);
    open();
    toPower();
    view()->hasHitBall();
    EXPECT_FALSE(view()->isEnabled());
    shotEnds({});
    EXPECT_EQ(view()->getStatus(), Status::POWER);
    EXPECT_TRUE(view()->isEnabled()) << "the strike can be tried again";
    EXPECT_FLOAT_EQ(table()->getCue()->getRotation(), PoolLayer::toDisplayAngle(AIM));
}

TEST_F(GeneralTutorialTest, TheTutorialIsDueOnlyForAnAccountThatHasNotDoneIt) {
    struct Case {
        const char* what;
        bool known;
        int progress;
        int claimed;
        bool shown;
        bool due;
    };
    for (const Case& c : {Case{"a new account", true, 0, 0, false, true},
                          Case{"done, to be claimed", true, 1, 0, false, false},
                          Case{"done and claimed", true, 1, 1, false, false},
                          Case{"shown already", true, 0, 0, true, false},
                          Case{"no such achievement", false, 0, 0, false, false}}) {
        SCOPED_TRACE(c.what);
        Achievement::resetForTests();
        if (c.known) {
            achievement(c.progress);
            Achievement::getAchievement(0)->setClaimedTier(c.claimed);
        }
        setConfigBool("has_shown_tutorial", c.shown, false);
        EXPECT_EQ(GeneralTutorialScreenState::shouldShow(), c.due);
    }
}


// Each step's overlay, the skip panel and the table's controls leave the rails and the pockets
// free, the step the player is in the middle of included.
TEST_F(GeneralTutorialTest, NoStepsOverlayCoversARailOrAPocket) {
    open();
    const TableGeometry geometry = tableGeometry(table());
    for (Status status : {Status::PLACE, Status::AIM, Status::POWER, Status::FREE_HIT, Status::CONGRATULATION}) {
        if (view()->getCurrentTutorial())
            view()->getCurrentTutorial()->hide(view());
        view()->showTutorial(status);
        step();
        std::string faults;
        for (const std::string& fault : controlsOverTheTable(view(), geometry)) faults += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << "step " << static_cast<int>(status) << ":" << faults;
    }
}

}  // namespace
}  // namespace pool::testing
