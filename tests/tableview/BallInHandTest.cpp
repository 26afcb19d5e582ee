// Ball in hand on the table view: the pick-up rectangle, the drag that keeps the cue ball where
// the engine accepts it and pulls it back into the breaking area on the break or into the open
// table after a foul, the highlight of the breaking area, the release in a valid and an invalid
// place, the pulsing arrows, and the hand icon of a replayed ball in hand.
#include "TableViewFixture.h"
#include "core/ConfigStore.h"
#include "engine/scene/Sprite.h"

namespace pool::testing {
namespace {

using engine::Vec2;

constexpr int BREAK_STATE = 201;        // the break: placement inside the breaking area
constexpr int BALL_IN_HAND_STATE = 202;  // after a foul: anywhere on the open table

// Drives the view through touches and compares the three places that hold the cue ball's position:
// the match model, the physics engine and the sprites.
class BallInHandTest : public TableViewFixture {
  protected:
    // The state decides which placement rule applies. Each call racks a new match into the same
    // view, so a test can start over without rebuilding the scene.
    Match* show(int state) {
        Match* match = rack(1, state);
        view_->displayBalls(match);
        view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
        return match;
    }
    engine::Node* object(const char* name) const { return view_->getObject(name); }
    Vec2 cueBallOnScreen() const { return view_->getBallSprite(0)->gloss->getPosition(); }
    // Looks the ball up by its type flag, since getTypes is a bit mask. Without a cue ball it
    // returns (0, 0), so a missing ball shows up as a mismatch with the model.
    cpVect engineCueBall() const {
        for (const auto& o : Engine::getInstance().getObjects())
            if (o->getTypes() & PhysicalObject::CUE_BALL)
                return cpBodyGetPosition(cpShapeGetBody(o->getShape()));
        return cpv(0, 0);
    }
    // Picks the ball up at its centre and drags it to where a table point is shown.
    void pickUp() {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        touches_.began(0, cueBallOnScreen());
        ASSERT_EQ(view_->getTouchMode(), TouchMode::CUE_BALL);
    }
    void dragTo(cpVect target) { touches_.moved(0, view_->toDisplayPos(target)); }
    static void expectNearPoint(cpVect actual, cpVect expected, const std::string& what, double tolerance = 0.01) {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    }
    // The model's, the engine's and the sprites' cue ball all at one place. A position pulled
    // back comes from a search in whole units from the finger's place: within a unit.
    void expectCueBallAt(Match* match, cpVect at, const std::string& what, double tolerance = 0.01) {
        // Only the model is held to the caller's tolerance. The engine must match the model within
        // 0.01 even where a pulled-back ball may be a whole unit off the expected place.
        expectNearPoint(match->getCueBall()->getPos(), at, what + ": model", tolerance);
        expectNearPoint(engineCueBall(), match->getCueBall()->getPos(), what + ": engine");
        // The sprites are compared exactly, which works only if the view places them through the
        // same toDisplayPos conversion from the model's position.
        const Vec2 d = view_->toDisplayPos(match->getCueBall()->getPos());
        EXPECT_EQ(view_->getBallSprite(0)->ball->getPosition().x, d.x) << what;
        EXPECT_EQ(view_->getBallSprite(0)->gloss->getPosition().y, d.y) << what;
    }
    int countNotifications(const char* name, const std::function<void()>& during) {
        int count = 0;
        // The observer captures the local count by reference, so it must be removed before this
        // method returns. The frame stepped after the action lets a notification posted in that
        // frame count as well.
        engine::NotificationCenter::getInstance()->addObserver(view_, [&count](engine::Ref*) { ++count; }, name);
        during();
        step();
        engine::NotificationCenter::getInstance()->removeObserver(view_, name);
        return count;
    }
};

TEST_F(BallInHandTest, AfterAFoulTheBallGoesWhereTheEngineTakesItOrIsPulledBackOntoTheOpenTable) {
    const GameConfig& c = EIGHT_BALL_CONFIG;
    // cpBBNew takes left, bottom, right, top, so the four config values must stay in that order.
    const cpBB empty = cpBBNew(c.empty_area_0, c.empty_area_1, c.empty_area_2, c.empty_area_3);
    const cpVect start = c.ball_positions[0];
    const cpVect onBall5 = c.ball_positions[5];
    const cpVect pocket = cpv(c.pockets[3].x, c.pockets[3].y);
    // A place the engine accepts is kept as it is, even outside the open table: x = 2070 stays
    // 2070. A refused place beyond the edge is clamped to the open table: (2090, 600) becomes
    // (empty.r, 600), and the corner pocket is clamped on both axes. A place on another ball
    // leaves the cue ball where it was, with moved false.
    struct Case {
        const char* name;
        cpVect target, expected;
        bool moved;
        double tolerance;
    } cases[] = {
        {"a free place on the open table", cpv(1000, 300), cpv(1000, 300), true, 0.01},
        {"onto another ball: it stays", onBall5, start, false, 0.01},
        {"beyond the right cushion: pulled back", cpv(2130, 600), cpv(empty.r, 600), true, 1},
        {"onto the onNine of the cushion: pulled back", cpv(2090, 600), cpv(empty.r, 600), true, 1},
        {"into a corner pocket: pulled back", pocket, cpv(empty.r, empty.t), true, 1},
        {"between the open table and the cushion: where the finger is", cpv(2070, 600), cpv(2070, 600), true, 0.01},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Racking again puts the cue ball back at its start, which the refused case expects as its
        // final place.
        Match* match = show(BALL_IN_HAND_STATE);
        // Checked before the pick-up, so that the hidden cue further down is known to come from
        // carrying the ball.
        ASSERT_TRUE(view_->getCue()->isVisible());
        pickUp();
        EXPECT_TRUE(view_->isMovingCueBall());
        // One drag gives one notification, and a drag that leaves the ball in place gives none.
        const int moving = countNotifications(PoolLayer::CUE_BALL_MOVING, [&] { dragTo(k.target); });
        EXPECT_EQ(moving, k.moved ? 1 : 0);
        expectCueBallAt(match, k.expected, k.name, k.tolerance);
        // 2070 is the one target that the engine accepts although it lies outside the open table.
        EXPECT_TRUE(Engine::getInstance().isInEmptyArea(match->getCueBall()->getPos()) || k.target.x == 2070);
        EXPECT_FALSE(view_->getCue()->isVisible()) << "the cue is away while the ball is carried";
        EXPECT_TRUE(object("cmp_cueball_arrow_inner")->isVisible());
        // Taken from the model after the drag, so for a pulled-back ball this is the ball's place
        // and not the finger's. The release below happens here too.
        const Vec2 d = view_->toDisplayPos(match->getCueBall()->getPos());
        if (k.moved) {
            EXPECT_EQ(object("cmp_cueball_move_centre")->getPosition().x, d.x);
            engine::Node* large = object("cmp_cueball_large");
            ASSERT_NE(large, nullptr) << "made by the first drag";
            EXPECT_TRUE(large->isVisible());
            EXPECT_EQ(large->getPosition().y, d.y);
            EXPECT_FLOAT_EQ(large->getScale(), 0.65f);
            // 153 of 255 is 60 percent opacity.
            EXPECT_EQ(large->getOpacity(), 153);
            // One step above the ball sprite, so the enlarged ball is drawn over it.
            EXPECT_EQ(large->getLocalZOrder(), view_->getBallSprite(0)->ball->getLocalZOrder() + 1);
        }
        // Let go in a valid place: the cue comes back, the arrows stay for another move.
        const int released = countNotifications(PoolLayer::CUE_BALL_RELEASED, [&] { touches_.ended(0, d); });
        // This holds for the ball that did not move as well: it still stands in a valid place, so
        // letting go reports a release.
        EXPECT_EQ(released, 1);
        EXPECT_FALSE(view_->isMovingCueBall());
        EXPECT_TRUE(view_->getCue()->isVisible());
        EXPECT_TRUE(object("cmp_cueball_arrow_outer")->isVisible());
        EXPECT_FALSE(object("cmp_ball_move_void")->isVisible());
        if (k.moved) {
            EXPECT_FALSE(object("cmp_cueball_large")->isVisible());
        }
    }
}

TEST_F(BallInHandTest, OnTheBreakTheBallIsPinnedToTheBreakingAreaWhichPulsesOnce) {
    const GameConfig& c = EIGHT_BALL_CONFIG;
    // The nine stands in the breaking area.
    const cpVect onNine = cpv(300, 300);
    Match* match = rack(1, BREAK_STATE);
    // The nine has to be moved before displayBalls, so that the view and the engine are set up
    // with it in its new place. That is why this test does not use show().
    match->getBalls()[9]->setPos(onNine);
    view_->displayBalls(match);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    ASSERT_TRUE(match->isValidAction(MatchAction::PLACE_CUE_BALL_FOR_BREAK));
    engine::Node* area = object("cmp_white_area");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->isVisible());
    pickUp();
    dragTo(cpv(900, 600));
    // The finger is beyond the right side, so only x is clamped; y follows the finger, first at
    // 600 and later at 700.
    expectCueBallAt(match, cpv(c.breaking_area_2, 600), "pinned to the area's right side", 1);
    EXPECT_TRUE(Engine::getInstance().isInBreakingArea(match->getCueBall()->getPos()));
    EXPECT_TRUE(view_->isBreakingAreaPulsing());
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->getNumberOfRunningActions(), 1u);
    // Lets the fade get under way, so that a restarted pulse would show a different opacity. No
    // frame passes between this reading and the comparison below.
    for (int i = 0; i < 20; ++i) step();
    const uint8_t fading = area->getOpacity();
    dragTo(cpv(1000, 700));
    expectCueBallAt(match, cpv(c.breaking_area_2, 700), "still pinned", 1);
    EXPECT_EQ(area->getNumberOfRunningActions(), 1u) << "the pulse starts once";
    EXPECT_EQ(area->getOpacity(), fading) << "and is not restarted";
    dragTo(cpv(400, 600));
    expectCueBallAt(match, cpv(400, 600), "back inside");
    EXPECT_FALSE(view_->isBreakingAreaPulsing());
    EXPECT_FALSE(area->isVisible());
    // Going back inside must remove the action and not just hide the area, or the pulse would keep
    // running unseen.
    EXPECT_EQ(area->getNumberOfRunningActions(), 0u);

    // Onto another ball inside the breaking area: the engine's full test fails, the place is
    // still taken; the release tests the playing area and keeps the ball in hand.
    ASSERT_FALSE(Engine::getInstance().isValidCueBallPosition(onNine, true));
    dragTo(onNine);
    expectCueBallAt(match, onNine, "on the nine");
    const int released = countNotifications(PoolLayer::CUE_BALL_RELEASED, [&] { touches_.ended(0, view_->toDisplayPos(onNine)); });
    // CUE_BALL_RELEASED stands for an accepted place, so a listener hears nothing while the ball
    // lies on another one.
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(object("cmp_ball_move_void")->isVisible()) << "the cross marks the ball";
    EXPECT_EQ(object("cmp_ball_move_void")->getPosition().x, view_->toDisplayPos(onNine).x);
    EXPECT_TRUE(object("cmp_cueball_arrow_inner")->isVisible());
    // The power bar refuses to shoot from there and pops the cross.
    touches_.began(0, onScreen(view_->getObject(view_->getPowerBarTabName())));
    EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE);
    touches_.cancelled(0);
    EXPECT_EQ(object("cmp_ball_move_void")->getNumberOfRunningActions(), 1u);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_NEAR(object("cmp_ball_move_void")->getScale(), 1.5f, 0.05f) << "half a second up to 1.5";
    // At the pace of 30 frames to half a second, these 16 bring the total to about 0.77 s, enough
    // for the cross to grow and shrink back.
    for (int i = 0; i < 16; ++i) step();
    EXPECT_FLOAT_EQ(object("cmp_ball_move_void")->getScale(), 1.0f) << "then back";
}

TEST_F(BallInHandTest, ThePickUpRectangleReachesABallWidthLeftAndDownButEndsAtTheRightAndTop) {
    show(BALL_IN_HAND_STATE);
    const engine::Rect box = view_->getBallSprite(0)->gloss->getBoundingBox();
    const float w = box.size.width, h = box.size.height, midY = box.getMidY(), midX = box.getMidX();
    // The rectangle is two boxes wide and two high, sharing the box's top right corner. With a box
    // from x = 100 to 120, touches from 80 to 120 pick the ball up, while 79.5 and 120.5 miss. The
    // half-unit offsets keep the cases off the edges themselves.
    struct Case {
        const char* name;
        Vec2 at;
        bool picks;
    } cases[] = {
        {"the ball's centre", Vec2(midX, midY), true},
        {"just inside the right edge", Vec2(box.getMaxX() - 0.5f, midY), true},
        {"just beyond the right edge", Vec2(box.getMaxX() + 0.5f, midY), false},
        {"just below the top edge", Vec2(midX, box.getMaxY() - 0.5f), true},
        {"just above the top edge", Vec2(midX, box.getMaxY() + 0.5f), false},
        {"a box width left, a box height down", Vec2(box.getMinX() - w + 0.5f, box.getMinY() - h + 0.5f), true},
        {"beyond that on the left", Vec2(box.getMinX() - w - 0.5f, midY), false},
    };
    for (const Case& c : cases) {
        touches_.began(0, c.at);
        EXPECT_EQ(view_->getTouchMode(), c.picks ? TouchMode::CUE_BALL : TouchMode::TAP) << c.name;
        // Ends the touch so that the next case begins with no finger down.
        touches_.cancelled(0);
    }
    // The switch overrides a match state that would allow the pick-up, and turning it on again
    // brings the arrows back without displaying the match anew.
    view_->setIsMovingBallEnabled(false);
    EXPECT_FALSE(object("cmp_cueball_arrow_inner")->isVisible());
    touches_.began(0, Vec2(midX, midY));
    EXPECT_EQ(view_->getTouchMode(), TouchMode::TAP) << "not while ball in hand is switched off";
    touches_.cancelled(0);
    view_->setIsMovingBallEnabled(true);
    EXPECT_TRUE(object("cmp_cueball_arrow_inner")->isVisible());

    // Without ball in hand the arrows stay hidden and the ball is not picked up.
    show(PLAY_STATE);
    EXPECT_FALSE(object("cmp_cueball_arrow_inner")->isVisible());
    touches_.began(0, Vec2(midX, midY));
    EXPECT_EQ(view_->getTouchMode(), TouchMode::TAP);
    touches_.cancelled(0);
}

TEST_F(BallInHandTest, TheArrowsPulseInOppositePhaseAndACancelledDragPutsTheCueBack) {
    show(BALL_IN_HAND_STATE);
    engine::Node* inner = object("cmp_cueball_arrow_inner");
    engine::Node* outer = object("cmp_cueball_arrow_outer");
    EXPECT_TRUE(inner->isVisible() && outer->isVisible() && object("cmp_cueball_move_centre")->isVisible());
    EXPECT_EQ(inner->getNumberOfRunningActions(), 1u);
    // Displaying a second turn must not stack another pulse on the arrows, which would make two
    // actions fight over the opacity.
    show(BALL_IN_HAND_STATE);
    EXPECT_EQ(inner->getNumberOfRunningActions(), 1u) << "one pulse, however many turns";
    // About 0.7 s, short of the full second, so the checks are bounds and not the final opacities.
    for (int i = 0; i < 42; ++i) step();
    EXPECT_GT(inner->getOpacity(), 180) << "the inner arrow goes to 204 in 1 s";
    EXPECT_LT(outer->getOpacity(), 90) << "while the outer one has faded to 77";

    pickUp();
    dragTo(cpv(1000, 300));
    // Unlike a release in a valid place, which leaves the arrows up for another move, a cancelled
    // touch hides them. The cue comes back either way.
    touches_.cancelled(0);
    EXPECT_FALSE(inner->isVisible());
    EXPECT_FALSE(object("cmp_cueball_large")->isVisible());
    EXPECT_TRUE(view_->getCue()->isVisible());
}

TEST_F(BallInHandTest, TheHandIconIsMadeByItsFirstShowAndCarriesAReplayedBallInHand) {
    show(BALL_IN_HAND_STATE);
    view_->setHandIconVisible(false);
    EXPECT_EQ(object("cmp_hand_icon"), nullptr) << "hiding makes nothing";
    view_->setHandIconVisible(true);
    engine::Node* hand = object("cmp_hand_icon");
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getPosition().x, cueBallOnScreen().x);
    // The anchor is the point of the icon that sits on the node's position, so the ball lies near
    // the icon's upper left and not at its centre.
    EXPECT_FLOAT_EQ(hand->getAnchorPoint().x, 0.3f);
    EXPECT_FLOAT_EQ(hand->getAnchorPoint().y, 0.9f);

    // A replayed ball in hand: the hand carries the ball to the recorded place in 2 s, then hides.
    setConfigInt(PoolLayer::REPLAY_SPEED, 1, false);
    Match* replay = rack(1, BALL_IN_HAND_STATE);
    Move* move = new Move(2, OPPONENT, MATCH_ID, 1);
    move->setForce(cpv(800, 0));
    move->setCuePos(cpv(900, 400));
    // play() below is given no move of its own; it replays the match's last move, which therefore
    // has to be set first.
    replay->setLastMove(move);
    view_->setIsReplay(true);
    view_->displayBalls(replay);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    view_->play(nullptr);
    EXPECT_TRUE(hand->isVisible());
    for (int i = 0; i < 60; ++i) step();
    EXPECT_TRUE(hand->isVisible()) << "half way";
    // 122 frames in all, about 2.03 s, just past the end of the 2 s carry.
    for (int i = 0; i < 62; ++i) step();
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(view_->getBallSprite(0)->ball->getPosition().x, view_->toDisplayPos(cpv(900, 400)).x);
    expectNearPoint(engineCueBall(), cpv(900, 400), "the engine's ball went there at once");
    // The replay runs to its end before the replay flag is cleared.
    EXPECT_GT(runUntil(PoolLayer::COMPLETED_REPLAY), 0);
    view_->setIsReplay(false);
}

}  // namespace
}  // namespace pool::testing
