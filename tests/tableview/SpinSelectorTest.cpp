// The spin selector on the table view: opened from the cue tab and closed by a touch elsewhere,
// the spot dragged inside and beyond the disc with the marker on the cue tab's ball mirroring it,
// the spin the strike takes from it, its setting by the live aim stream, and the spin shown
// before a replayed stroke.
#include <cmath>

#include "TableViewFixture.h"
#include "core/ConfigStore.h"
#include "engine/scene/Sprite.h"

namespace pool::testing {
namespace {

using engine::Vec2;

// Drives the table view through injected touches, direct calls and hand-stepped frames, then
// checks the spin selector through its nodes' positions, its counted events and the spin the view
// reports. Each test starts from a racked match with the cue displayed, since SetUp runs the base
// fixture first to build the view. Expected places are worked out from the layout's rest positions
// and the radii of the disc and of the cue tab's ball. Queued notifications and running actions
// only advance with step(), so checks that depend on them come after one or more frames.
class SpinSelectorTest : public TableViewFixture {
  protected:
    void SetUp() override {
        TableViewFixture::SetUp();
        match_ = rack();
        view_->displayBalls(match_);
        view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    }
    engine::Node* object(const char* name) const { return view_->getObject(name); }
    // Read from the layout file and not from the node, so it still gives the rest position after a
    // drag has moved the node.
    Vec2 layout(const char* name) { return view_->getPositionFromDict(view_->getLayoutPlist("game_pool"), name); }
    // The cue tab's touch opens the selector and is refused.
    void openByTouch() {
        touches_.began(0, onScreen(object("cmp_cue_tab")));
        touches_.cancelled(0);
    }
    // A spot drag from the disc's centre to an offset from it.
    void dragSpot(const Vec2& offset) {
        // The disc's own position serves directly as a touch point, whereas the cue tab's must go
        // through onScreen(). The touch begins one unit off the centre, so even a drag to offset
        // (0, 0) has a real move in it.
        const Vec2 o = object("cmp_cueball_target")->getPosition();
        touches_.began(0, o + Vec2(1, 1));
        ASSERT_EQ(view_->getTouchMode(), TouchMode::SPIN_SPOT);
        touches_.moved(0, o + offset);
        touches_.ended(0, o + offset);
    }
    // Compares in the node's parent coordinates, the same ones the layout positions use. The
    // tolerance of 1e-3 absorbs float rounding.
    static void expectAt(const engine::Node* node, const Vec2& at, const std::string& what) {
        EXPECT_NEAR(node->getPositionX(), at.x, 1e-3) << what;
        EXPECT_NEAR(node->getPositionY(), at.y, 1e-3) << what;
    }
    // Borrowed: the fixture's matches_ holds the reference that keeps the match alive.
    Match* match_ = nullptr;
};

TEST_F(SpinSelectorTest, TheCueTabOpensItAndATouchElsewhereClosesIt) {
    // Counts from here to the end of the test. The three successful openings make the final count
    // 3; the disabled tab and the slid-out tab must add nothing.
    EventCount shown(PoolLayer::SPIN_SELECTOR_SHOWN);
    EXPECT_FALSE(view_->isSpinSelectorShown()) << "closed when the view is displayed";
    openByTouch();
    EXPECT_TRUE(view_->isSpinSelectorShown());
    EXPECT_EQ(shown.count, 1) << "raised at once";
    EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE) << "the opening touch is refused";
    EXPECT_GT(object("cmp_cueball_target_inner")->getNumberOfRunningActions(), 0u) << "the rings pulse";
    // Thirty frames are half a second, which stops the pulse part way. The checks after closing
    // then prove that the opacities go back to 153 and 77 and do not stay where the fade left
    // them.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_LT(object("cmp_cueball_target_outer")->getOpacity(), 77) << "the outer ring fades first";

    touches_.began(0, Vec2(100, 100));
    EXPECT_FALSE(view_->isSpinSelectorShown()) << "a touch off the disc closes it";
    EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE);
    touches_.cancelled(0);
    EXPECT_EQ(object("cmp_cueball_target_inner")->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(object("cmp_cueball_target_inner")->getOpacity(), 153);
    EXPECT_EQ(object("cmp_cueball_target_outer")->getOpacity(), 77);

    // The power bar closes it too, and takes the touch.
    openByTouch();
    touches_.began(0, onScreen(view_->getObject(view_->getPowerBarTabName())));
    EXPECT_FALSE(view_->isSpinSelectorShown());
    EXPECT_EQ(view_->getTouchMode(), TouchMode::POWER);
    // Cancelled and not ended, so the power touch is given up without a release.
    touches_.cancelled(0);

    // The disc's touch is claimed but drags nothing while the spot may not move.
    openByTouch();
    view_->setIsSpinSpotEnabled(false);
    touches_.began(0, object("cmp_cueball_target")->getPosition());
    EXPECT_TRUE(view_->isSpinSelectorShown());
    EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE);
    touches_.moved(0, object("cmp_cueball_target")->getPosition() + Vec2(50, 0));
    EXPECT_EQ(view_->getSpinRadius(), 0);
    touches_.ended(0, object("cmp_cueball_target")->getPosition() + Vec2(50, 0));
    view_->setIsSpinSpotEnabled(true);
    // The disc's touch left the selector open, so it is closed by hand; otherwise the next check
    // for a closed selector would fail.
    view_->hideSpinSelector();

    // Not enabled: the tab opens nothing. Slid out: where the tab was opens nothing.
    view_->setIsSpinSelectorEnabled(false);
    openByTouch();
    EXPECT_FALSE(view_->isSpinSelectorShown());
    view_->setIsSpinSelectorEnabled(true);
    // Taken before the panel slides, because onScreen() would follow the tab to its new place.
    const Vec2 tab = onScreen(object("cmp_cue_tab"));
    view_->animateRightSidePanel(true);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_FALSE(view_->isClickingOnSpinSelector(tab));
    touches_.began(0, tab);
    touches_.cancelled(0);
    EXPECT_FALSE(view_->isSpinSelectorShown());
    EXPECT_EQ(shown.count, 3);
}

// The same fraction of the radius must show on two scales, R for the disc and r for the tab's
// ball. Beyond the rim the direction is kept and the length cut to the radius: (-3R, -4R) is 5R
// long, so it becomes (-0.6R, -0.8R) with spin radius 1. The angle is in radians, counted from the
// right with up positive.
TEST_F(SpinSelectorTest, TheSpotFollowsTheFingerInsideTheDiscAndStaysOnTheRimBeyondIt) {
    const float R = object("cmp_cueball_target")->getBoundingBox().size.width / 2;
    const float r = object("cmp_cue_tab_ball")->getBoundingBox().size.width / 2;
    const Vec2 o = object("cmp_cueball_target")->getPosition();
    const Vec2 m = layout("cmp_cue_spin_target");
    struct Case {
        const char* name;
        Vec2 offset;
        double radius, angle;
        Vec2 spot, marker;  // offsets from the disc's centre and from the marker's rest
    } cases[] = {
        {"half way right", Vec2(R / 2, 0), 0.5, 0, Vec2(R / 2, 0), Vec2(r / 2, 0)},
        {"on the rim counts as inside", Vec2(0, R), 1, M_PI / 2, Vec2(0, R), Vec2(0, r)},
        {"beyond the rim", Vec2(-3 * R, 0), 1, M_PI, Vec2(-R, 0), Vec2(-r, 0)},
        {"beyond, down and left", Vec2(-3 * R, -4 * R), 1, std::atan2(-4.0, -3.0), Vec2(-0.6f * R, -0.8f * R),
         Vec2(-0.6f * r, -0.8f * r)},
        {"back to the exact centre", Vec2(0, 0), 0, 0, Vec2(0, 0), Vec2(0, 0)},
    };
    // Opened once for all cases, so each drag begins with the spot where the previous case left
    // it. The last case therefore shows the spot coming back from the rim.
    openByTouch();
    for (const Case& c : cases) {
        // Made anew for each case, so the count starts at zero and the destructor removes the
        // listener before the next one.
        EventCount moving(PoolLayer::SPIN_SELECTOR_SPOT_MOVING);
        dragSpot(c.offset);
        // Drains the notification queue; without this frame the moving event would not have been
        // counted yet.
        step();
        EXPECT_EQ(moving.count, 1) << c.name << ": queued, one per drag step";
        EXPECT_NEAR(view_->getSpinRadius(), c.radius, 1e-6) << c.name;
        EXPECT_NEAR(view_->getSpinAngle(), c.angle, 1e-6) << c.name;
        for (const char* name : {"cmp_cueball_target_spot", "cmp_cueball_target_inner", "cmp_cueball_target_outer"})
            expectAt(object(name), o + c.spot, std::string(c.name) + ": " + name);
        expectAt(object("cmp_cue_spin_target"), m + c.marker, std::string(c.name) + ": marker");
        EXPECT_TRUE(view_->isSpinSelectorShown()) << c.name << ": the drag keeps it open";
    }
}

// Follows one spin from the drag to the end of the shot: 0.8 of the radius upwards is 0.8 in the
// view, 0.4 in the move, and 0 once the turn completes, so it does not carry over into the next
// turn.
TEST_F(SpinSelectorTest, TheStrikeTakesTheChosenSpinWhichOutlivesTheSpotAtRestUntilTheShotEnds) {
    openByTouch();
    const float R = object("cmp_cueball_target")->getBoundingBox().size.width / 2;
    dragSpot(Vec2(0, R * 0.8f));
    const double radius = view_->getSpinRadius();
    EXPECT_NEAR(radius, 0.8, 1e-6);
    // Opened again in the same turn: the spot rests, the spin stays.
    view_->hideSpinSelector();
    openByTouch();
    // The spot's place and the chosen spin are separate state: reopening resets the first and must
    // leave the second at 0.8.
    expectAt(object("cmp_cueball_target_spot"), layout("cmp_cueball_target_spot"), "spot at rest");
    expectAt(object("cmp_cue_spin_target"), layout("cmp_cue_spin_target"), "marker at rest");
    EXPECT_TRUE(object("cmp_cueball_target_inner")->isVisible());
    EXPECT_NEAR(view_->getSpinRadius(), radius, 1e-12);

    engine::Node* tab = view_->getObject(view_->getPowerBarTabName());
    const Vec2 start = onScreen(tab);
    touches_.began(0, start);
    // Touch coordinates grow upwards, so subtracting 200 pulls the power tab down.
    touches_.moved(0, Vec2(start.x, start.y - 200));
    touches_.ended(0, Vec2(start.x, start.y - 200));
    // Twelve frames, 0.2 s, after the release the move must exist; it is read now, before the end
    // of the turn clears the view's spin.
    for (int i = 0; i < 12; ++i) step();
    Move* move = view_->getCurrentMove();
    ASSERT_NE(move, nullptr);
    EXPECT_NEAR(move->getSpinRadius(), radius * 0.5, 1e-12) << "the move keeps half the fraction";
    EXPECT_NEAR(move->getSpinAngle(), M_PI / 2, 1e-6);
    // runUntil() gives -1 when the event does not come within its frame limit, so a positive
    // result means that the turn finished.
    ASSERT_GT(runUntil(PoolLayer::COMPLETED_TURN), 0);
    EXPECT_EQ(view_->getSpinRadius(), 0);
    EXPECT_EQ(view_->getSpinAngle(), 0);
    expectAt(object("cmp_cueball_target_spot"), layout("cmp_cueball_target_spot"), "spot back at rest");
}

TEST_F(SpinSelectorTest, SettingTheSpotScalesAsADragAndHidesTheRings) {
    const float R = object("cmp_cueball_target")->getBoundingBox().size.width / 2;
    const float r = object("cmp_cue_tab_ball")->getBoundingBox().size.width / 2;
    // With radius 0 the angle must not matter: each of the three leaves both the spot and the
    // marker at rest.
    for (double angle : {0.0, 1.0, -2.5}) {
        view_->setSpinSelectorSpot(0, angle);
        expectAt(object("cmp_cueball_target_spot"), layout("cmp_cueball_target_spot"), "no spin: at rest");
        expectAt(object("cmp_cue_spin_target"), layout("cmp_cue_spin_target"), "no spin: marker at rest");
    }
    // The radius is a fraction of the full disc and is not halved here: 0.5 straight up puts the
    // spot R / 2 and the marker r / 2 above their rests.
    view_->setSpinSelectorSpot(0.5, M_PI / 2);
    EXPECT_EQ(view_->getSpinRadius(), 0.5);
    EXPECT_EQ(view_->getSpinAngle(), M_PI / 2);
    expectAt(object("cmp_cueball_target_spot"), layout("cmp_cueball_target_spot") + Vec2(0, R / 2), "spot");
    expectAt(object("cmp_cue_spin_target"), layout("cmp_cue_spin_target") + Vec2(0, r / 2), "marker");
    EXPECT_FALSE(object("cmp_cueball_target_inner")->isVisible());
    EXPECT_FALSE(object("cmp_cueball_target_outer")->isVisible());
    view_->resetSpinSelectorSpot();
    EXPECT_TRUE(object("cmp_cueball_target_outer")->isVisible());
    EXPECT_EQ(view_->getSpinRadius(), 0.5) << "putting the spot at rest keeps the spin";
}

// The selector opens first only for a replayed move that has spin and whose match is in the play
// state. The second case takes away the spin and the third changes the state, and both must go to
// the stroke without raising the shown event.
TEST_F(SpinSelectorTest, AReplayedShotWithSpinShowsTheSpotMoveBeforeTheStroke) {
    struct Case {
        const char* name;
        double moveRadius;
        int state;
        bool shown;
    } cases[] = {
        {"spin", 0.25, PLAY_STATE, true},
        {"no spin", 0, PLAY_STATE, false},
        {"live: straight to the stroke", 0.25, 2003, false},
    };
    setConfigInt(PoolLayer::REPLAY_SPEED, 1, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own rack and state, displayed in place of the match from SetUp.
        Match* replay = rack(1, c.state);
        Move* move = new Move(1, OPPONENT, MATCH_ID, 1);
        move->setForce(cpv(1200, 30));
        move->setSpinRadius(c.moveRadius);
        move->setSpinAngle(1.0);
        // The recorded cue ball position is the one in this rack, so the replay starts from the
        // balls as displayed.
        move->setCuePos(replay->getCueBall()->getPos());
        replay->setLastMove(move);
        view_->setIsReplay(true);
        view_->displayBalls(replay);
        view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
        // Listening starts before play(), so an opening at any point from there on is counted.
        EventCount shown(PoolLayer::SPIN_SELECTOR_SHOWN);
        view_->play(nullptr);
        step();
        EXPECT_EQ(view_->isSpinSelectorShown(), c.shown) << "opened on the next frame";
        EXPECT_EQ(shown.count, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(view_->getCue()->getNumberOfRunningActions(), 0u) << "no stroke yet";
            const float R = object("cmp_cueball_target")->getBoundingBox().size.width / 2;
            // The move stores half the fraction, so 0.25 is shown at 0.5 of the disc's radius: at
            // angle 1.0 that is about (0.27R, 0.42R) from rest.
            const Vec2 target = layout("cmp_cueball_target_spot") + Vec2(std::cos(1.0f), std::sin(1.0f)) * (R * 0.5f);
            // At 60 frames a second 120 frames make 2 s; the extra one keeps float rounding from
            // leaving the movement just short of its end.
            for (int i = 0; i < 121; ++i) step();
            expectAt(object("cmp_cueball_target_spot"), target, "after 2 s the spot shows the recorded spin");
            step();
            step();
            EXPECT_FALSE(view_->isSpinSelectorShown()) << "then it closes";
        }
        EXPECT_TRUE(view_->getCue()->isVisible()) << "and the stroke runs";
        // Plays the replay to its end, so the next case does not start in the middle of a stroke.
        EXPECT_GT(runUntil(PoolLayer::COMPLETED_REPLAY), 0);
        view_->setIsReplay(false);
    }
}

}  // namespace
}  // namespace pool::testing
