// The guideline's nodes on the table view: the rebound shaped by the force chosen on the power
// bar while aiming and while pulling, and the object path drawn as a gradient bar or as a cone
// seen through its three masks, red for a wrong ball.
#include <algorithm>
#include <cmath>

#include "TableViewFixture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "model/EightBallGameRule.h"
#include "table/Guideline.h"

namespace pool::testing {
namespace {

using engine::Vec2;

class GuidelineViewTest : public TableViewFixture {
  protected:
    // Only the cue ball and the given balls on the table, cue 5 (greatest force 2500), the
    // cue aimed along a table direction.
    Match* table(int guidelineType, cpVect cue, const std::map<int, cpVect>& balls, cpVect direction) {
        Match* match = rack(5);
        match->setCurrentUserGroup(EightBallGameRule::SOLID);
        match->setGuidelineType(guidelineType);
        for (Ball* ball : match->getBalls()) {
            const auto found = balls.find(ball->getBallNum());
            ball->setPos(found != balls.end() ? found->second : cpv(Ball::OFF_TABLE, Ball::OFF_TABLE));
        }
        match->getCueBall()->setPos(cue);
        view_->displayBalls(match);
        view_->displayCue(0, PoolLayer::toDisplayAngle(static_cast<float>(std::atan2(direction.y, direction.x))));
        return match;
    }
    // The slope of a cone from its quadrilateral mask: its far corner stands s·L + W/2 off the axis.
    static double slopeOf(const GuidelineFanNodes& fan, float halfWidth) {
        float far = 0, top = 0;
        for (const engine::Vertex& v : fan.fanStencil->getTriangles()) {
            far = std::max(far, v.x);
            top = std::max(top, v.y);
        }
        return far > 0 ? (top - halfWidth) / far : 0;
    }
    static float radiusOf(const engine::DrawNode* circle) {
        float r = 0;
        for (const engine::Vertex& v : circle->getTriangles()) r = std::max(r, std::hypot(v.x, v.y));
        return r;
    }
    void pull(float distance) {
        const Vec2 start = onScreen(view_->getObject(view_->getPowerBarTabName()));
        touches_.began(0, start);
        touches_.moved(0, Vec2(start.x, start.y - distance));
    }
};

TEST_F(GuidelineViewTest, TheReboundSpreadsLessTheHarderThePowerBarIsPulled) {
    // Down and right onto the bottom cushion, nothing in the way.
    table(Guideline::REBOUND, cpv(1500, 600), {}, cpv(0.6, -0.8));
    Guideline* guideline = view_->getGuideline();
    ASSERT_NE(guideline, nullptr);
    const GuidelineFanNodes& fan = guideline->getReboundFan();
    const double friction = EIGHT_BALL_CONFIG.ball_friction;
    const int len = Cue::getCue(5)->getGuidelineLength(nullptr);

    // Before any pull the force is 0: the widest cone.
    EXPECT_EQ(view_->getForceMagnitude(), 0);
    ASSERT_TRUE(fan.outer->isVisible());
    EXPECT_FALSE(guideline->getDeflectionBar()->isVisible());
    EXPECT_FALSE(fan.outer->isInverted());
    EXPECT_NEAR(slopeOf(fan, 2), friction, 1e-4);
    EXPECT_LE(fan.gradient->getContentSize().width, static_cast<float>(len));
    EXPECT_NEAR(radiusOf(fan.ballStencil), EIGHT_BALL_CONFIG.ball_radius, 0.01);
    EXPECT_NEAR(radiusOf(fan.outerStencil), fan.gradient->getContentSize().width, 0.01);
    ASSERT_TRUE(guideline->getGhost()->isVisible());
    EXPECT_EQ(fan.outer->getPosition().x, guideline->getGhost()->getPosition().x) << "the cone stands at the ghost";
    EXPECT_EQ(fan.outer->getPosition().y, guideline->getGhost()->getPosition().y);

    // Each step of the pull redraws it for the new force.
    for (float distance : {60.0f, 200.0f}) {
        pull(distance);
        const double F = view_->getForceMagnitude();
        ASSERT_GT(F, 0);
        ASSERT_LT(F, 2500);
        EXPECT_NEAR(slopeOf(fan, 2), (2500 - F) / 2500 * friction, 1e-4) << distance;
        touches_.cancelled(0);
    }
    // Full power: the plain bar of at most the guideline length, the cone gone.
    pull(1000);
    EXPECT_EQ(view_->getForceMagnitude(), 2500);
    EXPECT_FALSE(fan.outer->isVisible());
    engine::LayerColor* bar = guideline->getDeflectionBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_LE(bar->getContentSize().width, static_cast<float>(len));
    EXPECT_EQ(bar->getContentSize().height, 4);
    // Off the bottom cushion: up and to the right, (0.6, 0.8); a bar turns by its near end's
    // bearing from its far end.
    EXPECT_NEAR(bar->getRotation(), PoolLayer::toDisplayAngle(static_cast<float>(std::atan2(-0.8, -0.6))), 1e-3);
    touches_.cancelled(0);
}

TEST_F(GuidelineViewTest, TheObjectPathIsABarOrAMaskedConeAndTurnsRedForAWrongBall) {
    // A full hit has no spread: a gradient bar, the masks passing everything.
    table(Guideline::STANDARD, cpv(600, 600), {{3, cpv(1000, 600)}}, cpv(1, 0));
    Guideline* guideline = view_->getGuideline();
    const GuidelineFanNodes& path = guideline->getObjectPathFan();
    ASSERT_TRUE(path.outer->isVisible());
    EXPECT_TRUE(path.outer->isInverted() && path.fan->isInverted() && path.ball->isInverted());
    EXPECT_TRUE(path.outerStencil->getTriangles().empty() && path.fanStencil->getTriangles().empty());
    EXPECT_EQ(path.gradient->getContentSize().height, 10);
    EXPECT_EQ(path.outer->getPosition().x, view_->toDisplayPos(cpv(1000 + 22.5, 600)).x) << "from the ball's far side";
    EXPECT_EQ(path.gradient->getStartColor().r, 230);
    EXPECT_EQ(path.gradient->getStartOpacity(), 200);
    EXPECT_EQ(path.gradient->getEndOpacity(), 50);
    EXPECT_TRUE(guideline->getCuePathBar()->isVisible());
    EXPECT_TRUE(guideline->getDeflectionBar()->isVisible());
    EXPECT_EQ(guideline->getCuePathBar()->getContentSize().height, 10);

    // A cut of about 45 degrees spreads: a cone around the ball, seen through its masks.
    view_->displayCue(0, PoolLayer::toDisplayAngle(static_cast<float>(std::atan2(31.8, 400.0))));
    ASSERT_TRUE(path.outer->isVisible());
    EXPECT_FALSE(path.outer->isInverted() || path.fan->isInverted());
    EXPECT_TRUE(path.ball->isInverted());
    EXPECT_GT(slopeOf(path, 5), 0);
    EXPECT_EQ(path.outer->getPosition().x, view_->toDisplayPos(cpv(1000, 600)).x) << "at the ball's centre";
    const float L = path.gradient->getContentSize().width;
    EXPECT_FLOAT_EQ(path.gradient->getContentSize().height, 2 * L + 10);
    EXPECT_NEAR(radiusOf(path.outerStencil), L, 0.01);

    // A stripe for a solids player: red fading to nothing, the cross at the ghost.
    table(Guideline::STANDARD, cpv(600, 600), {{11, cpv(1000, 600)}}, cpv(1, 0));
    guideline = view_->getGuideline();
    EXPECT_EQ(guideline->getObjectPathFan().gradient->getStartColor().r, 255);
    EXPECT_EQ(guideline->getObjectPathFan().gradient->getStartColor().g, 0);
    EXPECT_EQ(guideline->getObjectPathFan().gradient->getEndOpacity(), 0);
    ASSERT_TRUE(guideline->getCross()->isVisible());
    EXPECT_EQ(guideline->getCross()->getPosition().x, view_->toDisplayPos(cpv(955, 600)).x);
    // A right ball again: the colours come back, the faded end stays.
    table(Guideline::STANDARD, cpv(600, 600), {{3, cpv(1000, 600)}}, cpv(1, 0));
    EXPECT_EQ(guideline->getObjectPathFan().gradient->getStartColor().g, 230);
    EXPECT_EQ(guideline->getObjectPathFan().gradient->getEndOpacity(), 0);
    EXPECT_FALSE(guideline->getCross()->isVisible());

    guideline->clearGuideline();
    for (engine::Node* child : guideline->getChildren()) EXPECT_FALSE(child->isVisible());
}

}  // namespace
}  // namespace pool::testing
