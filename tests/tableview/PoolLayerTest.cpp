// The table view's structure, coordinates, balls, cue, aim, power and touches.
#include <cmath>

#include "TableViewFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "table/Guideline.h"

namespace pool::testing {
namespace {

using engine::Vec2;

// Drives the table view the way a player does and reads the result back from its nodes. Most tests
// rack a match, show the balls and then the cue, and only then aim or touch, because the cue, the
// guideline and the power bar all work on the match shown last. Touches go in as began, moved and
// ended or cancelled, and the touch mode tells whether the view took them as a tap, an aiming drag
// or a pull of the power bar. Positions and angles pass between table and display units, so the
// first test pins those conversions that the others lean on.
class PoolLayerTest : public TableViewFixture {};

TEST_F(PoolLayerTest, CoordinatesConvertBothWays) {
    const engine::Rect box = view_->getObject("cmp_table")->getBoundingBox();
    // The scale leaves out the table's border: 27 units on each side, 54 in height. That is also
    // why the physical origin lies 27 in from the box's lower left corner and not on the corner
    // itself.
    EXPECT_FLOAT_EQ(view_->getDisplayScale(), (box.size.height - 54) / static_cast<float>(EIGHT_BALL_CONFIG.table_size_1));
    EXPECT_NEAR(view_->getDisplayScale(), 0.45, 1e-6);
    const cpVect origin = view_->toPhysicalPos(Vec2(box.getMinX() + 27, box.getMinY() + 27));
    EXPECT_EQ(origin.x, 0.0);
    EXPECT_EQ(origin.y, 0.0);
    // The last point lies outside the table: the conversion is plain arithmetic and must not
    // clamp. The round trip goes through single precision display positions, hence the tolerance,
    // whereas the origin above is expected exactly.
    for (cpVect p : {cpv(0, 0), cpv(1234.5678, 600.25), cpv(2400, 1200), cpv(-3.5, 17)}) {
        const cpVect back = view_->toPhysicalPos(view_->toDisplayPos(p));
        EXPECT_NEAR(back.x, p.x, 1e-3) << p.x;
        EXPECT_NEAR(back.y, p.y, 1e-3) << p.y;
    }
    // A display angle is the table angle in degrees with its sign turned, plus 180. So 0 gives 180
    // and one radian gives about 122.7; the way back has to undo both the sign and the half turn.
    for (float a : {0.0f, 1.0f, -2.5f, 3.14159f}) EXPECT_NEAR(PoolLayer::toPhysicalAngle(PoolLayer::toDisplayAngle(a)), a, 1e-5);
    EXPECT_FLOAT_EQ(PoolLayer::toDisplayAngle(0), 180);
    // A shadow lies under a ball at the table's centre and drifts outwards elsewhere, by at most 5.
    const Vec2 centre = view_->getObject("cmp_table")->getPosition();
    EXPECT_EQ(view_->calculateShadowPos(centre).x, centre.x);
    EXPECT_EQ(view_->calculateShadowPos(centre).y, centre.y);
    const Vec2 corner(box.getMaxX(), box.getMaxY());
    EXPECT_NEAR(view_->calculateShadowPos(corner).x - corner.x, 5, 1e-3);
}

TEST_F(PoolLayerTest, TablePiecesBallsAndCueStandInTheirZAndDepthOrders) {
    Match* match = rack();
    // Highlight rings are expected further down, so the player gets a group, and the assertion
    // makes sure that the turn can be played before anything is shown.
    match->setCurrentUserGroup(1);
    ASSERT_TRUE(match->isValidAction(MatchAction::PLAY_TURN));
    view_->displayBalls(match);
    view_->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);

    engine::Node* table = view_->getObject("cmp_table");
    EXPECT_EQ(table->getLocalZOrder(), 0);
    EXPECT_EQ(table->getPositionZ(), 99);
    // The child tagged 1000 carries as its local order the same number that its parent has as its
    // Z position: 99 here, 103 for a gloss and 101 for a shadow. The table's own local order stays
    // 0, so the two must not be mixed up.
    ASSERT_NE(table->getChildByTag(1000), nullptr);
    EXPECT_EQ(table->getChildByTag(1000)->getLocalZOrder(), 99);
    for (const char* name : {"cmp_table_pocket_corner_0", "cmp_table_pocket_corner_3", "cmp_table_pocket_middle_1"}) {
        engine::Node* pocket = view_->getObject(name);
        ASSERT_NE(pocket, nullptr) << name;
        EXPECT_EQ(pocket->getLocalZOrder(), 94);
        EXPECT_EQ(pocket->getPositionZ(), -499);
    }
    // Pockets on the far sides are turned or mirrored: a corner by 180 degrees, a middle one by a
    // negative vertical scale.
    EXPECT_EQ(view_->getObject("cmp_table_pocket_corner_2")->getRotation(), 180);
    EXPECT_EQ(view_->getObject("cmp_table_pocket_middle_1")->getScaleY(), -1);
    for (const std::string& name : view_->getObjectNames())
        if (name.rfind("cmp_floor_tile01_", 0) == 0) {
            EXPECT_EQ(view_->getObject(name)->getGlobalZOrder(), -500);
        }
    EXPECT_EQ(view_->getObject("cmp_table_shadow"), nullptr);

    BallSprite* ball = view_->getBallSprite(3);
    ASSERT_NE(ball, nullptr);
    // Shadow, ball and gloss take 101, 102 and 103. A new layer between them would need all three
    // renumbered, or the gloss would sink under its ball.
    EXPECT_EQ(ball->ball->getLocalZOrder(), 102);
    EXPECT_EQ(ball->ball->getPositionZ(), 102);
    EXPECT_EQ(ball->gloss->getPositionZ(), 103);
    EXPECT_EQ(ball->gloss->getChildByTag(1000)->getLocalZOrder(), 103);
    EXPECT_EQ(ball->shadow->getPositionZ(), 101);
    EXPECT_EQ(ball->shadow->getChildByTag(1000)->getLocalZOrder(), 101);
    EXPECT_FLOAT_EQ(ball->ball->getScale(), view_->getDisplayScale());

    engine::Node* stick = view_->getCue();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->getLocalZOrder(), 5);
    EXPECT_EQ(view_->getGuideline()->getLocalZOrder(), 2);
    EXPECT_FALSE(view_->getHighlightNodes().empty());
    for (engine::Node* ring : view_->getHighlightNodes()) EXPECT_EQ(ring->getLocalZOrder(), 2);
    EXPECT_EQ(view_->getChildByTag(BasicScreen::MENU_TAG)->getLocalZOrder(), 400);
    // The panel is found by its order alone, so the count also fails if some other direct child of
    // the view is given 105.
    int panels = 0;
    for (engine::Node* child : view_->getChildren())
        if (child->getLocalZOrder() == 105)
            ++panels;
    EXPECT_EQ(panels, 1) << "the right side panel";
    EXPECT_NE(view_->getObject("cmp_power_arrows"), nullptr);
}

TEST_F(PoolLayerTest, DisplayCueAimsByItselfAndRestsTheTipBehindTheCueBall) {
    Match* match = rack();
    view_->displayBalls(match);
    // With no angle given, the first argument picks the aim: -2 leaves the cue at 180, -1 seeks
    // the nearest legal ball, and a ball number aims at that ball. An angle passed in is taken as
    // it is.
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    EXPECT_EQ(view_->getCue()->getRotation(), 180);

    // Ball 1 nearest: the apex. Then two legal balls equally near: the earlier one wins.
    const cpVect c = match->getCueBall()->getPos();
    view_->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    const cpVect apex = match->getBalls()[1]->getPos();
    EXPECT_FLOAT_EQ(view_->getCue()->getRotation(),
                    std::atan2(static_cast<float>(apex.y - c.y), static_cast<float>(apex.x - c.x)) * -57.29578f + 180);
    // This moves every object ball more than 1000 units away, so that only balls 4 and 6, placed
    // 200 units off just below, compete for nearest. The list is indexed by ball number, with the
    // cue ball at 0.
    for (int n = 1; n < 16; ++n) match->getBalls()[static_cast<size_t>(n)]->setPos(cpv(c.x + 1000, c.y + 400 + n));
    match->getBalls()[6]->setPos(cpv(c.x, c.y + 200));
    match->getBalls()[4]->setPos(cpv(c.x, c.y - 200));
    view_->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    // Ball 4 lies at (0, -200) from the cue ball, a table angle of -90 degrees. The sign turns it
    // to +90, and the half turn makes 270. Ball 6 is just as near but comes later in the list, so
    // it must not win the tie.
    EXPECT_FLOAT_EQ(view_->getCue()->getRotation(), 90 + 180) << "ball 4, below the cue ball";
    view_->displayCue(6, PoolLayer::UNINITIALISED_CUE_ROTATION);
    EXPECT_FLOAT_EQ(view_->getCue()->getRotation(), -90 + 180);
    view_->displayCue(0, 33.5f);
    EXPECT_FLOAT_EQ(view_->getCue()->getRotation(), 33.5f);

    // The tip rests behind the cue ball, opposite to the shot: at 180 the shot goes right.
    view_->setCueRotation(180);
    const Vec2 b = view_->getBallSprite(0)->ball->getPosition();
    EXPECT_LT(view_->getCue()->getPosition().x, b.x - 10);
    EXPECT_NEAR(view_->getCue()->getPosition().y, b.y, 1e-3);
}

TEST_F(PoolLayerTest, ThePowerCurveHasItsEndsAndItsFloor) {
    for (int m : {1900, 2500}) {
        EXPECT_EQ(PoolLayer::powerCurve(0, m), 0.0);
        EXPECT_EQ(PoolLayer::powerCurve(1, m), m) << "the curve's end rounds to 1 in single precision";
        EXPECT_LT(PoolLayer::powerCurve(0.5, m), m / 2.0) << "slow at first";
    }
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    // A fraction passed in gives the force for that share of a full pull; 1 therefore reads the
    // greatest force of the match's cue, 1900 for the default one.
    EXPECT_EQ(view_->getForceMagnitude(1.0f), 1900);

    engine::Node* tab = view_->getObject(view_->getPowerBarTabName());
    engine::Node* bar = view_->getObject(view_->getPowerBarName());
    ASSERT_NE(tab, nullptr);
    const engine::Rect barBox = bar->getBoundingBox();
    // The tab's travel is 10 shorter than the bar, and the pull divided by this length is what
    // goes into the power curve.
    const float L = barBox.size.height - 10;
    const Vec2 start = tab->getParent()->convertToWorldSpace(tab->getPosition());
    // Pulls under 30 count as 30. Touching the tab without moving it, or pushing it upwards,
    // therefore already gives this smallest force, while a pull beyond the bar's end stops at the
    // full 1900.
    const double floor = PoolLayer::powerCurve(30 / L, 1900);
    const struct {
        float pull;
        double force;
    } cases[] = {{0, floor}, {-40, floor}, {10, floor}, {60, PoolLayer::powerCurve(60 / L, 1900)}, {L + 50, 1900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pull);
        // Each case ends in a cancel, not a release. A release after 60 units would strike, and
        // the cases that follow would no longer find a turn to aim.
        touches_.began(0, start);
        ASSERT_EQ(view_->getTouchMode(), TouchMode::POWER);
        touches_.moved(0, Vec2(start.x, start.y - c.pull));
        EXPECT_DOUBLE_EQ(view_->getForceMagnitude(), c.force);
        touches_.cancelled(0);
        EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE);
    }
}

TEST_F(PoolLayerTest, APullOfThirtyDoesNotStrikeAndALongerOneStoresTheAimedForce) {
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    engine::Node* tab = view_->getObject(view_->getPowerBarTabName());
    const Vec2 start = tab->getParent()->convertToWorldSpace(tab->getPosition());
    const float barY = view_->getObject(view_->getPowerBarName())->getPositionY();

    touches_.began(0, start);
    // Exactly 30 is the limit and still counts as no strike; the second pull below lifts at 30.5,
    // just past it.
    touches_.moved(0, Vec2(start.x, start.y - 30));
    touches_.ended(0, Vec2(start.x, start.y - 30));
    // Half a second of frames is longer than the stroke, so a strike started by mistake would have
    // shown itself by the checks below, and the bar has time to return.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_TRUE(view_->isTurnReady()) << "30 units do not strike";
    EXPECT_EQ(view_->getCurrentMove(), nullptr);
    EXPECT_EQ(view_->getObject(view_->getPowerBarName())->getPositionY(), barY) << "the bar springs back";

    const float rotation = view_->getCue()->getRotation();
    touches_.began(0, start);
    touches_.moved(0, Vec2(start.x, start.y - 80));
    // The force is read at a pull of 80, but the touch lifts at 30.5. The strike must keep the
    // force of the last move; were it taken again at the lift, the force checks below would fail.
    const double F = view_->getForceMagnitude();
    touches_.ended(0, Vec2(start.x, start.y - 30.5f));
    EXPECT_FALSE(view_->isTurnReady()) << "the release decides only whether to strike";
    // Twelve frames of a sixtieth of a second make 0.2 s, enough for the 0.15 s stroke to end and
    // the move to be created.
    for (int i = 0; i < 12; ++i) step();
    Move* move = view_->getCurrentMove();
    ASSERT_NE(move, nullptr) << "the stroke of 0.15 s ends in the strike";
    EXPECT_EQ(match->getLastMove(), move);
    EXPECT_TRUE(view_->isPlaying());
    const double r = rotation * 0.017453292f;
    // No spin: the force is the aimed one, along toPhysicalAngle(rotation).
    EXPECT_NEAR(move->getForce().x, -F * std::cos(r), 1e-6);
    EXPECT_NEAR(move->getForce().y, F * std::sin(r), 1e-6);
    EXPECT_EQ(move->getCuePos().x, EIGHT_BALL_CONFIG.ball_positions[0].x);
    EXPECT_EQ(move->getCurrentCueId(), 1);
    ASSERT_EQ(effects("cue_to_ball_1").size(), 1u);
    // The strike's loudness is its share of the cue's greatest force, not the raw force.
    EXPECT_NEAR(effects("cue_to_ball_1")[0].gain, F / 1900, 1e-6);
}

TEST_F(PoolLayerTest, ATapAimsAtItsPointAndADragTurnsTheCue) {
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    const Vec2 b = view_->getBallSprite(0)->ball->getPosition();
    const Vec2 down(b.x + 200, b.y + 200);

    // Exactly 0.2 s and 10 units: still a tap, aimed at the lift point.
    touches_.began(0, down);
    EXPECT_EQ(view_->getTouchMode(), TouchMode::TAP);
    advanceMicroseconds(200000);
    // 6 and 8 units make a squared distance of 36 + 64 = 100, so this touch stands exactly on both
    // limits at once.
    touches_.moved(0, Vec2(down.x + 6, down.y + 8));
    EXPECT_EQ(view_->getTouchMode(), TouchMode::TAP);
    EXPECT_EQ(view_->getCue()->getRotation(), 180) << "a tap does not turn the cue while it lasts";
    touches_.ended(0, Vec2(down.x + 6, down.y + 8));
    // The aim runs from the cue ball to the lift point, (206, 208) away and not (200, 200) as at
    // the start of the touch: about 45.3 degrees, hence a rotation near 134.7.
    EXPECT_FLOAT_EQ(view_->getCue()->getRotation(), std::atan2(208.0f, 206.0f) * -57.29578f + 180);
    EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE);

    // One microsecond more, or a squared distance above 100, makes it a drag.
    for (const auto& [wait, move] : {std::pair<long, Vec2>{200001, Vec2(1, 0)}, {0, Vec2(6, 8.1f)}}) {
        // Each pair crosses one limit and stays well inside the other: one microsecond too long
        // with a single unit moved, then no wait at all with 36 + 65.61 = 101.61 squared.
        touches_.began(0, down);
        advanceMicroseconds(wait);
        touches_.moved(0, down + move);
        EXPECT_EQ(view_->getTouchMode(), TouchMode::AIM) << wait;
        touches_.ended(0, down + move);
    }

    // The drag's damping by the speed measure.
    view_->displayCue(-2, 180);
    const Vec2 from(b.x + 100, b.y), to(b.x + 100, b.y + 10);
    // The points sweep atan2(10, 100), about 5.7 degrees, around the cue ball. The third argument
    // is the time taken: 10 units in a thirtieth of a second is a speed of 30, squared 900, which
    // turns the cue by the whole angle. Squared speeds of 899, 99 and 3.9 keep 0.7, 0.5 and 0.1 of
    // it, so slow drags aim finely.
    const float full = view_->getCueAngleByDrag(to, from, 10.0f / 30.0f);  // v² = 900
    EXPECT_NEAR(full, -std::atan2(10.0f, 100.0f) * 57.29578f, 1e-4);
    EXPECT_NEAR(view_->getCueAngleByDrag(to, from, 10.0f / std::sqrt(899.0f)), full * 0.7f, 1e-4);
    EXPECT_NEAR(view_->getCueAngleByDrag(to, from, 10.0f / std::sqrt(99.0f)), full * 0.5f, 1e-4);
    EXPECT_NEAR(view_->getCueAngleByDrag(to, from, 10.0f / std::sqrt(3.9f)), full * 0.1f, 1e-4);
}

TEST_F(PoolLayerTest, TouchesAreRefusedWhileThePanelSlidesAndAfterTheStrike) {
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    engine::Node* tab = view_->getObject(view_->getPowerBarTabName());
    const Vec2 onBar = tab->getParent()->convertToWorldSpace(tab->getPosition());
    // While the panel slides, even the power bar refuses a touch. The panel is then slid back and
    // given time to come to rest, or the checks below would meet the same refusal for the wrong
    // reason.
    view_->animateRightSidePanel(true);
    touches_.began(0, onBar);
    EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE);
    touches_.cancelled(0);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_FALSE(view_->isRightSidePanelSliding());
    view_->animateRightSidePanel(false);
    for (int i = 0; i < 30; ++i) step();

    // This flag stops aiming only. The turn flag further down is the stronger one: with it cleared
    // the power bar refuses the touch too.
    view_->setIsMovingCueEnabled(false);
    touches_.began(0, Vec2(300, 300));
    EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE) << "it cannot aim";
    touches_.cancelled(0);
    touches_.began(0, onBar);
    EXPECT_EQ(view_->getTouchMode(), TouchMode::POWER) << "the power bar still takes the touch";
    touches_.cancelled(0);

    view_->setIsTurnDone(false);
    touches_.began(0, onBar);
    EXPECT_EQ(view_->getTouchMode(), TouchMode::NONE);
    touches_.cancelled(0);
}

TEST_F(PoolLayerTest, ReleasingAnAimingDragRaisesBothReleases) {
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    int cueBallReleased = 0, cueReleased = 0, moving = 0;
    // Two of the signals come through the notification center and the third through the event
    // dispatcher, so a listener on one channel never sees the other's.
    engine::NotificationCenter::getInstance()->addObserver(
        view_, [&](engine::Ref*) { ++cueBallReleased; }, PoolLayer::CUE_BALL_RELEASED);
    engine::NotificationCenter::getInstance()->addObserver(view_, [&](engine::Ref*) { ++moving; }, PoolLayer::CUE_MOVING);
    engine::EventListenerCustom* listener =
        engine::EventListenerCustom::create(PoolLayer::CUE_RELEASED, [&](engine::EventCustom*) { ++cueReleased; });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    touches_.began(0, Vec2(300, 300));
    // The first move is 40 units, far over the tap limit, so it both turns the touch into a drag
    // and counts as the first cue movement; the second move makes two.
    touches_.moved(0, Vec2(300, 340));
    touches_.moved(0, Vec2(300, 380));
    touches_.ended(0, Vec2(300, 380));
    step();
    EXPECT_EQ(moving, 2);
    EXPECT_EQ(cueBallReleased, 1);
    EXPECT_EQ(cueReleased, 1);
    // The callbacks hold references to this function's counters. They have to be removed before it
    // returns, or a later drag would write to variables that are gone.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    engine::NotificationCenter::getInstance()->removeObserver(view_, PoolLayer::CUE_BALL_RELEASED);
    engine::NotificationCenter::getInstance()->removeObserver(view_, PoolLayer::CUE_MOVING);
}

TEST_F(PoolLayerTest, BallsOffTheTableHideAndPocketedBallsShrinkToNothing) {
    Match* match = rack();
    match->getBalls()[7]->setPos(cpv(Ball::OFF_TABLE, Ball::OFF_TABLE));
    // Only the x coordinate is off the table here. A ball counts as gone when both coordinates
    // are, so ball 9 stays visible and is placed like any other.
    match->getBalls()[9]->setPos(cpv(Ball::OFF_TABLE, 500));
    view_->displayBalls(match);
    EXPECT_FALSE(view_->getBallSprite(7)->ball->isVisible());
    EXPECT_TRUE(view_->getBallSprite(9)->ball->isVisible());
    EXPECT_EQ(view_->getBallSprite(9)->ball->getPosition().x, view_->toDisplayPos(cpv(Ball::OFF_TABLE, 500)).x);
    BallSprite* sprite = view_->getBallSprite(3);
    match->getBalls()[3]->setPos(cpv(EIGHT_BALL_CONFIG.pockets[0].x, EIGHT_BALL_CONFIG.pockets[0].y));
    // Each call takes 0.01 off the scale: 0.015 becomes 0.005, and the next call would reach
    // -0.005, which is held at 0.
    sprite->ball->setScale(0.015f);
    view_->animatePocketedBall(match->getBalls()[3]);
    EXPECT_NEAR(sprite->ball->getScale(), 0.005f, 1e-6);
    view_->animatePocketedBall(match->getBalls()[3]);
    EXPECT_EQ(sprite->ball->getScale(), 0.0f) << "never negative";
}

TEST_F(PoolLayerTest, AGuidelineOfAnUnknownKindLeavesNone) {
    for (int type : {-100, 0, 1, 2}) {
        Guideline* made = Guideline::createGuideline(type);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getType(), type);
        // The guideline comes with a reference that belongs to the caller, so it is given back
        // here.
        made->release();
    }
    EXPECT_EQ(Guideline::createGuideline(7), nullptr);
    Match* match = rack();
    match->setGuidelineType(7);
    view_->displayBalls(match);
    view_->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
    EXPECT_EQ(view_->getGuideline(), nullptr);
    // With no guideline on screen, the new kind is only remembered. The explicit display
    // afterwards builds one of kind 1, which shows that the remembered kind replaced the match's
    // 7.
    view_->updateGuideline(1);
    EXPECT_EQ(view_->getGuideline(), nullptr) << "nothing shown, nothing replaced";
    view_->displayGuideline();
    ASSERT_NE(view_->getGuideline(), nullptr);
    EXPECT_EQ(view_->getGuideline()->getType(), 1);
}

}  // namespace
}  // namespace pool::testing
