// The spin tutorial on the real table view: its step tables, the controls of each step, the
// spot's radius and angle thresholds (angles by size), the restarts after a failed shot, the last
// shot's free spot, the hints, the endings from the list and the one completion request.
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
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/SpinTutorialScreen.h"
#include "screens/menu/SpinTutorialScreenState.h"
#include "model/EightBallGameRule.h"
#include "ui/PoolTutorial.h"

namespace pool::testing {
namespace {

using engine::Vec2;
using Status = SpinTutorialStatus;

// A double, as the spot's angles are passed to the table; the step table test narrows it to float
// for the tutorial's own targets.
constexpr double PI = 3.141592653589793;

// Drives the tutorial through its singleton state against a scripted server. The helpers imitate
// the table: they change it as a player would, send the notification and run a step, so the tests
// look at the status only after it has been handled. A section runs from its opening step to its
// moving step to its shot, and toShot() followed by shotEnds() plays one whole section.
class SpinTutorialTest : public TutorialFixture {
  protected:
    // The replies are scripted before any screen runs, and the achievement starts at progress 0,
    // so that a finish counts as the first one.
    void SetUp() override {
        TutorialFixture::SetUp();
        peer_->script("POST", "/complete_tutorial", TestPeer::Reply{200, R"({"id": 1})"});
        peer_->script("GET", "/achievements", TestPeer::Reply{200, R"({"lu": 2})"});
        achievement(0);
        list_ = new ListStandIn();
        ScreenState::changeState(list_);
        // Storing has to follow the change of state, because it takes whichever state is current.
        // The list stored here is where the tests expect the tutorial to return.
        ScreenState::storeCurrentState();
    }
    // The stored state is cleared while the fixture still holds its own reference to the list, and
    // only then is that reference given up.
    void TearDown() override {
        ScreenState::storeState(nullptr);
        list_->release();
        TutorialFixture::TearDown();
    }

    // Hides the base's two-argument version, hence the qualified call. The fixed 1 is also the id
    // that the completion request is expected to carry.
    static void achievement(int progress) { TutorialFixture::achievement(1, progress); }

    static SpinTutorialScreen* view() { return SpinTutorialScreenState::getView(); }
    // Null as long as there is no view, which lets open() poll it from the first step on.
    static PoolLayer* table() { return view() ? view()->getPoolLayer() : nullptr; }

    // Enters the tutorial and steps until view and table exist and the view takes input, for at
    // most 600 steps. Waiting for the frame loader in each round keeps the result from depending
    // on how fast pictures load. The ASSERT leaves only this helper, which is why it has to return
    // void.
    void open() {
        ScreenState::changeState(SpinTutorialScreenState::getInstance());
        for (int i = 0; i < 600 && !(view() && table() && view()->isEnabled()); ++i) {
            engine::SpriteFrameCache::getInstance()->waitForLoader();
            step();
        }
        ASSERT_TRUE(view() && table() && view()->isEnabled()) << "the tutorial was not shown";
    }

    // What the table view does when the player opens the selector, moves the spot, strikes and
    // the balls stop.
    void openSelector() {
        table()->showSpinSelector();
        step();
    }
    void moveSpot(double radius, double angle) {
        // The spot is set before the event goes out, so that its handler reads the new radius and
        // angle from the table.
        table()->setSpinSelectorSpot(radius, angle);
        NotificationQueue::pushEvent(PoolLayer::SPIN_SELECTOR_SPOT_MOVING, nullptr, false);
        step();
    }
    // Plays a whole shot without physics: the strike, the balls' final places, then the end of the
    // turn. The numbers in potted are indices into the match's balls, 0 being the cue ball. A cueX
    // of 0 means the cue ball stays where it is, so that x cannot be asked for.
    void shotEnds(const std::vector<size_t>& potted, double cueX = 0) {
        NotificationQueue::pushEvent(PoolLayer::HAS_HIT, nullptr, true);
        step();
        EXPECT_FALSE(view()->isEnabled()) << "the strike holds the table";
        Match* match = view()->getPracticeMatch();
        // The balls move between the strike and the end of the turn, since the outcome is judged
        // from where they lie when the turn completes.
        if (cueX != 0)
            match->getBalls()[0]->setPos(cpv(cueX, match->getBalls()[0]->getPos().y));
        for (size_t index : potted)
            match->getBalls()[index]->setPos(cpv(Ball::OFF_TABLE, Ball::OFF_TABLE));
        engine::NotificationCenter::getInstance()->postNotification(PoolLayer::COMPLETED_TURN, nullptr);
        step();
    }
    // From the opening step of a section to its shot.
    void toShot(double angle) {
        // The selector must be opened first, as that leads to the moving step. Radius 1 with the
        // section's own angle is then accepted and leads to the shot.
        openSelector();
        moveSpot(1, angle);
    }
    std::string overlay() const { return view()->getCurrentTutorial()->getName(); }
    static bool enabled(const char* name) {
        // A missing object or one that is no menu item also gives false, so only a true result
        // shows that the button is there.
        auto* item = dynamic_cast<engine::MenuItem*>(view()->getObject(name));
        return item && item->isEnabled();
    }
    cpVect ballPos(size_t index) const { return view()->getPracticeMatch()->getBalls()[index]->getPos(); }
    static size_t completionEvents() { return TutorialFixture::completionEvents("spin"); }

    // Holds the reference from new until TearDown, so the tests can compare it with the current
    // state at any time.
    ListStandIn* list_ = nullptr;
};

TEST_F(SpinTutorialTest, TheStepsTablesTargetsAndHints) {
    struct Row {
        Status status;
        const char* hint;
        const char* text;
        float radius, angle;
        // True for the opening steps, the last shot and the congratulation; the moving steps and
        // the other shots keep their hints back until asked.
        bool hintsAtOnce;
    };
    const float pi = static_cast<float>(PI);
    for (const Row& r : {Row{Status::SIDE_OPEN, "tutorial_side_open", "loc_side_tutorial_text", 1, -pi, true},
                         Row{Status::SIDE_MOVE, "tutorial_side_move", "loc_side_tutorial_text", 1, -pi, false},
                         Row{Status::SIDE_SHOT, "tutorial_side_shot", "loc_side_tutorial_text", 1, -pi, false},
                         Row{Status::BACKWARD_OPEN, "tutorial_backward_open", "loc_backward_tutorial_text", 1, -pi / 2, true},
                         Row{Status::BACKWARD_MOVE, "tutorial_backward_move", "loc_backward_tutorial_text", 1, -pi / 2, false},
                         Row{Status::BACKWARD_SHOT, "tutorial_backward_shot", "loc_backward_tutorial_text", 1, -pi / 2, false},
                         Row{Status::FORWARD_OPEN, "tutorial_forward_open", "loc_first_forward_tutorial_text", 1, pi / 2, true},
                         Row{Status::FORWARD_MOVE, "tutorial_forward_move", "loc_first_forward_tutorial_text", 1, pi / 2, false},
                         Row{Status::FORWARD_SHOT_1, "tutorial_forward_shot_1", "loc_first_forward_tutorial_text", 1, pi / 2, false},
                         Row{Status::FORWARD_SHOT_2, "tutorial_forward_shot_2", "loc_second_forward_tutorial_text", 0, 0, true},
                         Row{Status::CONGRATULATION, "congratulation", "loc_tutorial_congratulation_text", 0, 0, true}}) {
        SCOPED_TRACE(r.hint);
        EXPECT_EQ(SpinTutorialScreen::getTutorialName(r.status), r.hint);
        EXPECT_EQ(SpinTutorialScreen::getTutorialTextName(r.status), r.text);
        EXPECT_FLOAT_EQ(SpinTutorialScreen::getSpinRadius(r.status), r.radius);
        EXPECT_FLOAT_EQ(SpinTutorialScreen::getSpinAngle(r.status), r.angle);
        EXPECT_EQ(SpinTutorialScreen::shouldShowHint(r.status), r.hintsAtOnce);
    }
    // 11 belongs to none of the steps above, and the lookup answers it with an empty name.
    EXPECT_EQ(SpinTutorialScreen::getTutorialTextName(static_cast<Status>(11)), "");
}

TEST_F(SpinTutorialTest, OpeningTheTutorialShowsTheSideTableAt60FramesAndMarksTheTutorialShown) {
    // Cleared first, so that the true read after opening can only come from the opening itself.
    setConfigBool("has_shown_tutorial", false, false);
    open();
    EXPECT_NEAR(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60, 1e-9);
    EXPECT_TRUE(getConfigBool("has_shown_tutorial", false));
    EXPECT_EQ(view()->getStatus(), Status::SIDE_OPEN);
    EXPECT_EQ(overlay(), "tutorial_side_open");
    Match* match = view()->getPracticeMatch();
    ASSERT_EQ(match->getBalls().size(), 16u);
    // Index and ball number agree, which is what lets shotEnds() name balls by number.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(match->getBalls()[i]->getBallNum(), static_cast<int>(i));
    EXPECT_EQ(match->getCurrentUserGroup(), EightBallGameRule::SOLID);
    // Balls 2 to 8 start off the table, which leaves ball 1 as the only solid to play.
    for (size_t i = 2; i <= 8; ++i) EXPECT_TRUE(match->getBalls()[i]->isPocketed()) << i << " off the table";
    EXPECT_FLOAT_EQ(table()->getCue()->getRotation(), PoolLayer::toDisplayAngle(0));
    EXPECT_EQ(view()->getObject("cmp_tutorial_arrow_right_1")->getNumberOfRunningActions(), 1u);
}

// The bounds are tried from both sides. The radius passes at 0.93 and fails at 0.92. The angle may
// be up to a tenth of pi, about 0.314, off the target, and signs are ignored: for the side target
// -pi, an angle of pi is no distance away, while -pi + 0.324 is too far.
TEST_F(SpinTutorialTest, TheSpotCountsWithinItsRadiusAndItsAngleBySize) {
    struct Case {
        const char* what;
        Status section;
        double radius, angle;
        bool accepted;
    };
    for (const Case& c : {Case{"side, on the target", Status::SIDE_OPEN, 1, -PI, true},
                          Case{"side, the other end of the same line", Status::SIDE_OPEN, 1, PI, true},
                          Case{"side, just inside both bounds", Status::SIDE_OPEN, 0.93, -PI + PI / 10 - 0.001, true},
                          Case{"side, too near the centre", Status::SIDE_OPEN, 0.92, -PI, false},
                          Case{"side, turned too far", Status::SIDE_OPEN, 1, -PI + PI / 10 + 0.01, false},
                          Case{"backward, opposite the target", Status::BACKWARD_OPEN, 1, PI / 2, true},
                          Case{"backward, at the side", Status::BACKWARD_OPEN, 1, 0, false},
                          Case{"forward, on the target", Status::FORWARD_OPEN, 1, PI / 2, true},
                          Case{"forward, more than a tenth of pi off", Status::FORWARD_OPEN, 1, PI / 2 + 0.33, false}}) {
        SCOPED_TRACE(c.what);
        open();
        // Opening has already put up the side overlay, so it is taken down before another
        // section's is shown.
        if (view()->getCurrentTutorial())
            view()->getCurrentTutorial()->hide(view());
        view()->showTutorial(c.section);
        openSelector();
        // Relies on the order of the enum: a section's moving step is its opening step plus 1, and
        // its shot plus 2.
        const Status moving = static_cast<Status>(static_cast<int>(c.section) + 1);
        ASSERT_EQ(view()->getStatus(), moving);
        // The button can be pressed only while there are hidden hints to show, so its being
        // enabled stands for hints not shown.
        EXPECT_TRUE(enabled(SpinTutorialScreen::HINTS_BUTTON)) << "the moving step's hints start hidden";
        moveSpot(c.radius, c.angle);
        if (c.accepted) {
            EXPECT_EQ(view()->getStatus(), static_cast<Status>(static_cast<int>(c.section) + 2));
            // An accepted spot jumps to the exact target: 0.93 becomes 1, and the slightly turned
            // angle becomes -pi.
            EXPECT_DOUBLE_EQ(table()->getSpinRadius(), SpinTutorialScreen::getSpinRadius(c.section));
            EXPECT_DOUBLE_EQ(table()->getSpinAngle(), SpinTutorialScreen::getSpinAngle(c.section)) << "snapped";
        } else {
            EXPECT_EQ(view()->getStatus(), moving) << "the spot stays movable";
        }
        // Leaving for the list makes the next case's open() enter the tutorial anew.
        ScreenState::changeState(list_);
    }
}

// All rows share one opened view, so each row also shows that the step switches off what the one
// before had on: the selector must go off when the side's moving step follows its opening.
TEST_F(SpinTutorialTest, EachStepSwitchesOnOnlyItsControls) {
    open();
    struct Controls {
        Status status;
        bool selector, spot, power, cue;
    };
    for (const Controls& c : {Controls{Status::SIDE_OPEN, true, false, false, false},
                              Controls{Status::SIDE_MOVE, false, true, false, false},
                              Controls{Status::SIDE_SHOT, false, false, true, false},
                              Controls{Status::FORWARD_SHOT_2, true, true, true, true},
                              Controls{Status::CONGRATULATION, false, false, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        view()->getCurrentTutorial()->hide(view());
        view()->showTutorial(c.status);
        EXPECT_EQ(table()->getIsSpinSelectorEnabled(), c.selector);
        EXPECT_EQ(table()->getIsSpinSpotEnabled(), c.spot);
        EXPECT_EQ(table()->getIsPowerBarEnabled(), c.power);
        EXPECT_EQ(table()->getIsMovingCueEnabled(), c.cue);
        EXPECT_FALSE(table()->getIsMovingBallEnabled()) << "the cue ball never moves by hand";
    }
}

TEST_F(SpinTutorialTest, AFailedShotStartsItsSectionAgainOnAFreshTable) {
    open();
    // Side: the cue ball potted with the object ball fails; back to the selector on a new table.
    toShot(-PI);
    ASSERT_EQ(view()->getStatus(), Status::SIDE_SHOT);
    Match* first = view()->getPracticeMatch();
    // Ball 1 alone would pass; the cue ball going in with it makes the shot fail.
    shotEnds({0, 1});
    EXPECT_EQ(view()->getStatus(), Status::SIDE_OPEN);
    EXPECT_NE(view()->getPracticeMatch(), first);
    EXPECT_FALSE(view()->getPracticeMatch()->getBalls()[1]->isPocketed());
    // The strike had disabled the view, so a restart has to enable it again.
    EXPECT_TRUE(view()->isEnabled());

    // A success leads on to the backward section on its own table.
    toShot(-PI);
    shotEnds({1});
    ASSERT_EQ(view()->getStatus(), Status::BACKWARD_OPEN);
    EXPECT_NE(view()->getPracticeMatch()->getCurrentUserGroup(), EightBallGameRule::SOLID)
        << "the backward table has no group";
    toShot(-PI / 2);
    // Nothing potted is a failure too, and it repeats this section rather than going back to the
    // side one.
    shotEnds({});
    EXPECT_EQ(view()->getStatus(), Status::BACKWARD_OPEN);
    toShot(-PI / 2);
    shotEnds({1});
    ASSERT_EQ(view()->getStatus(), Status::FORWARD_OPEN);

    // Forward: ball 1 in but the cue ball short of the line fails; past it, on to the last shot
    // on the same table.
    toShot(PI / 2);
    // The cue ball has to come back towards smaller x. One unit above the line fails, while
    // exactly on it, as in the next try, passes.
    shotEnds({1}, SpinTutorialScreen::FORWARD_END_X + 1);
    ASSERT_EQ(view()->getStatus(), Status::FORWARD_OPEN);
    toShot(PI / 2);
    Match* forward = view()->getPracticeMatch();
    shotEnds({1}, SpinTutorialScreen::FORWARD_END_X);
    ASSERT_EQ(view()->getStatus(), Status::FORWARD_SHOT_2);
    // The last shot continues from the balls as they lie, so the match must be the same object.
    EXPECT_EQ(view()->getPracticeMatch(), forward);
    EXPECT_EQ(overlay(), "tutorial_forward_shot_2");

    // A failed last shot goes back to the start of the forward section, not to the last shot.
    shotEnds({0, 8});
    EXPECT_EQ(view()->getStatus(), Status::FORWARD_OPEN);
    EXPECT_NE(view()->getPracticeMatch(), forward);
    // Ball 1 went in on the first forward shot, so finding it on the table again proves that the
    // whole section was set up afresh.
    EXPECT_FALSE(view()->getPracticeMatch()->getBalls()[1]->isPocketed());
}

TEST_F(SpinTutorialTest, InTheLastShotTheSpotStaysWhereThePlayerPutsIt) {
    open();
    view()->getCurrentTutorial()->hide(view());
    view()->showTutorial(Status::FORWARD_SHOT_2);
    // The spot at the centre, the moving steps' target for other steps, leaves the step alone.
    for (const auto& [radius, angle] : {std::pair{0.0, 0.0}, std::pair{1.0, PI / 2}, std::pair{0.6, -2.0}}) {
        // The three spots are this step's own table entry of 0 and 0, the earlier forward target,
        // and a place matching no target. None may advance the step or be snapped, so 0.6 and -2.0
        // must come back unchanged.
        moveSpot(radius, angle);
        EXPECT_EQ(view()->getStatus(), Status::FORWARD_SHOT_2);
        EXPECT_TRUE(table()->getIsSpinSpotEnabled()) << "the spot stays movable";
        EXPECT_DOUBLE_EQ(table()->getSpinRadius(), radius);
        EXPECT_DOUBLE_EQ(table()->getSpinAngle(), angle);
    }
}

TEST_F(SpinTutorialTest, TheEndFromTheListTellsTheServerOnceAndReturnsToTheList) {
    open();
    view()->getCurrentTutorial()->hide(view());
    view()->showTutorial(Status::FORWARD_SHOT_2);
    // The eight ball in and the cue ball still on the table is what passes the last shot.
    shotEnds({8});
    ASSERT_EQ(view()->getStatus(), Status::CONGRATULATION);
    EXPECT_EQ(overlay(), "congratulation");
    // A touch on the table outside the skip panel ends it.
    touches_.tap(Vec2(500, 300));
    step();
    EXPECT_EQ(ScreenState::getCurrentState(), list_);
    // The request is answered while the steps run, so the count is awaited instead of read at
    // once.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return completions() == 1u; }));
    EXPECT_EQ(parseJson(peer_->received("/complete_tutorial").front().body)["id"].asInt(), 1);
    EXPECT_EQ(completionEvents(), 1u);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer_->count("/achievements") == 1u; }))
        << "the achievements are read again once the server has counted it";

    // Once counted, a later finish sends nothing.
    achievement(1);
    // Goes straight to the congratulation, since only the ending matters here, and ends it with
    // the same touch as before.
    open();
    view()->getCurrentTutorial()->hide(view());
    view()->showTutorial(Status::CONGRATULATION);
    touches_.tap(Vec2(500, 300));
    step();
    EXPECT_EQ(ScreenState::getCurrentState(), list_);
    // A request that must not come cannot be awaited, so a late one gets 30 ms to show up before
    // the count is compared.
    TestPeer::stepFor(std::chrono::milliseconds(30));
    EXPECT_EQ(completions(), 1u);
    EXPECT_EQ(completionEvents(), 1u);
}

TEST_F(SpinTutorialTest, TheHintsButtonShowsAMovingStepsHintsAndTheWaysOutSendNothing) {
    open();
    openSelector();
    ASSERT_EQ(view()->getStatus(), Status::SIDE_MOVE);
    engine::Node* panel = view()->getObject("cmp_tutorial_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "hidden at first";
    ASSERT_TRUE(enabled(SpinTutorialScreen::HINTS_BUTTON));
    tap(view()->getObject(SpinTutorialScreen::HINTS_BUTTON));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(enabled(SpinTutorialScreen::HINTS_BUTTON)) << "it turns itself off";
    touches_.tap(Vec2(500, 300));
    step();
    EXPECT_FALSE(panel->isVisible()) << "a touch on the table hides them again";

    SpinTutorialScreenState* tutorial = SpinTutorialScreenState::getInstance();
    // Stands in for a strike, which disables the view in the same way; back() then answers with
    // the tutorial itself, meaning stay.
    view()->setEnabled(false);
    EXPECT_EQ(tutorial->back(), tutorial) << "nothing while the balls roll";
    view()->setEnabled(true);
    // back() only names the state to go to. The tutorial remains current, so the skip button can
    // still be tried on the same view.
    EXPECT_EQ(tutorial->back(), list_);
    step(0.3f);
    tap(view()->getObject(SpinTutorialScreen::SKIP_BUTTON));
    EXPECT_EQ(ScreenState::getCurrentState(), list_);
    TestPeer::stepFor(std::chrono::milliseconds(30));
    // Neither way out counts as a finish, even with the achievement still at progress 0.
    EXPECT_EQ(completions(), 0u);
}

TEST_F(SpinTutorialTest, NoStepsOverlayCoversARailOrAPocket) {
    open();
    const TableGeometry geometry = tableGeometry(table());
    // Walks the enum by number, so it needs the steps to run without gaps from 0 to the
    // congratulation; a step added after that would not be visited.
    for (int s = 0; s <= static_cast<int>(Status::CONGRATULATION); ++s) {
        view()->getCurrentTutorial()->hide(view());
        view()->showTutorial(static_cast<Status>(s));
        step();
        std::string faults;
        // The check passes over the tutorial's targets and arrows, which are meant to lie on the
        // table, but not over its panel. Joining the findings lets one failure list every control
        // in the way.
        for (const std::string& fault : controlsOverTheTable(view(), geometry)) faults += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << "step " << s << ":" << faults;
    }
}

}  // namespace
}  // namespace pool::testing
