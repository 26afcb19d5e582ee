// The table view drawn headless at 1280x720 by the SDL renderer: at rest after the rack, in the
// middle of a break and after a pot, probed where the table, the balls and the cue belong. Each
// frame is kept as table_view_<test>.actual.png beside the test binary.
#include <cmath>

#include "TableViewFixture.h"
#include "engine/scene/Sprite.h"
#include "model/EightBallGameRule.h"
#include "table/Guideline.h"
#include "table/GuidelineDrawing.h"

namespace pool::testing {
namespace {

using engine::Vec2;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class TableViewScreenshotTest : public TableViewFixture {
  protected:
    void shootNow() {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        shoot("table_view_" + name + ".actual.png", pixels_);
    }
    Rgb at(const Vec2& p) const {
        const int x = static_cast<int>(p.x), y = H - 1 - static_cast<int>(p.y);
        const uint8_t* px = &pixels_[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4];
        return {px[0], px[1], px[2]};
    }
    static bool isCloth(const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 20; }
    // A ball's colour shows at its centre: far from the cloth's (the 6 is green too).
    void expectBallAt(int n, const Vec2& p) const {
        const Rgb c = at(p), cloth = at(view_->toDisplayPos(cpv(600, 300)));
        EXPECT_GT(std::abs(c.r - cloth.r) + std::abs(c.g - cloth.g) + std::abs(c.b - cloth.b), 40) << "ball " << n << " at (" << p.x << "," << p.y << ") shows (" << c.r << "," << c.g
                                 << "," << c.b << ")";
    }
    void expectClothAt(const Vec2& p) const {
        const Rgb c = at(p);
        EXPECT_TRUE(isCloth(c)) << "(" << p.x << "," << p.y << ") shows (" << c.r << "," << c.g << "," << c.b << ")";
    }
    // The cue: a point along its shaft, beyond the tip.
    Vec2 alongCue(float distance) const {
        engine::Sprite* stick = view_->getCue();
        const float r = stick->getRotation() * 0.017453292f;
        return stick->getPosition() + Vec2(std::cos(r), -std::sin(r)) * distance;
    }
    void pullAndRelease(float pull) {
        engine::Node* tab = view_->getObject(view_->getPowerBarTabName());
        const Vec2 start = tab->getParent()->convertToWorldSpace(tab->getPosition());
        touches_.began(0, start);
        touches_.moved(0, Vec2(start.x, start.y - pull));
        touches_.ended(0, Vec2(start.x, start.y - pull));
    }
    std::vector<uint8_t> pixels_;
};

// The guideline drawn on the view for the cue aimed at the apex: the ghost where the drawing
// predicts it, the cross when the apex is not the mover's group, nothing after clearing.
TEST_F(TableViewScreenshotTest, TheGuidelineShowsTheGhostAndTheCrossForAWrongBall) {
    struct Case {
        const char* name;
        int group;
        bool cross;
    } cases[] = {{"right ball", EightBallGameRule::SOLID, false}, {"wrong ball", EightBallGameRule::STRIPE, true}};
    for (const Case& c : cases) {
        Match* match = rack();
        match->setCurrentUserGroup(c.group);
        match->setGuidelineType(Guideline::STANDARD);
        view_->displayBalls(match);
        view_->displayCue(1, PoolLayer::UNINITIALISED_CUE_ROTATION);
        view_->displayGuideline();
        Guideline* guideline = view_->getGuideline();
        ASSERT_NE(guideline, nullptr) << c.name;
        EXPECT_EQ(guideline->getGuidelineType(), Guideline::STANDARD);
        const cpVect cue = match->getCueBall()->getPos(), apex = match->getBalls()[1]->getPos();
        GuidelineAim aim;
        aim.length = Cue::getCue(1)->getGuidelineLength(match);
        aim.displayScale = view_->getDisplayScale();
        const GuidelineDrawing d = computeGuidelineDrawing(match, cpvnormalize(cpvsub(apex, cue)), aim);
        ASSERT_TRUE(d.ghost.shown || d.dottedGhost.shown) << c.name;
        engine::Sprite* ghost = d.ghost.shown ? guideline->getGhost() : guideline->getDottedGhost();
        const cpVect ghostAt = d.ghost.shown ? d.ghost.pos : d.dottedGhost.pos;
        EXPECT_TRUE(ghost->isVisible()) << c.name;
        EXPECT_NEAR(ghost->getPosition().x, view_->toDisplayPos(ghostAt).x, 0.5f) << c.name;
        EXPECT_NEAR(ghost->getPosition().y, view_->toDisplayPos(ghostAt).y, 0.5f) << c.name;
        EXPECT_EQ(guideline->getCross()->isVisible(), c.cross) << c.name;
        if (c.cross) {
            shootNow();
            // The cue path between the cue ball and the ghost lightens the cloth it crosses.
            const Vec2 mid = (view_->toDisplayPos(cue) + view_->toDisplayPos(ghostAt)) * 0.5f;
            const Rgb line = at(mid), beside = at(mid + Vec2(0, 30));
            EXPECT_GT(line.r + line.g + line.b, beside.r + beside.g + beside.b + 120);
        }
        guideline->clearGuideline();
        EXPECT_FALSE(guideline->getGhost()->isVisible() || guideline->getDottedGhost()->isVisible() ||
                     guideline->getCross()->isVisible()) << c.name;
    }
}

TEST_F(TableViewScreenshotTest, TheRackAtRestWithTheCueAimedAtTheApex) {
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    shootNow();
    for (int n = 0; n < 16; ++n)
        expectBallAt(n, view_->toDisplayPos(match->getBalls()[static_cast<size_t>(n)]->getPos()));
    // Cloth between the cue ball and the rack (beside the guideline drawn there), and the
    // table's middle.
    const Vec2 cue = view_->toDisplayPos(match->getCueBall()->getPos());
    const Vec2 apex = view_->toDisplayPos(match->getBalls()[1]->getPos());
    expectClothAt((cue + apex) * 0.5f + Vec2(0, 30));
    expectClothAt(view_->toDisplayPos(cpv(600, 300)));
    // The cue's shaft behind the cue ball, not the cloth.
    const Rgb shaft = at(alongCue(80));
    EXPECT_FALSE(isCloth(shaft)) << shaft.r << "," << shaft.g << "," << shaft.b;
}

TEST_F(TableViewScreenshotTest, MidShotTheBallsStandWhereTheirBodiesAre) {
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    pullAndRelease(500);
    // Past the cue ball's contact with the rack: the balls spread.
    for (int i = 0; i < 75; ++i) step();
    ASSERT_FALSE(Engine::getInstance().isDone());
    shootNow();
    EXPECT_FALSE(view_->getCue()->isVisible()) << "the stick is gone once struck";
    for (Ball* ball : match->getBalls())
        if (!ball->isPocketed())
            expectBallAt(ball->getBallNum(), view_->toDisplayPos(ball->getPos()));
    // Where the cue ball started is cloth now.
    expectClothAt(view_->toDisplayPos(EIGHT_BALL_CONFIG.ball_positions[0]));
}

TEST_F(TableViewScreenshotTest, AfterAPotThePocketedBallIsGoneFromTheCloth) {
    Match* match = rack();
    // The 3 alone near the upper right corner pocket, the cue ball behind it on the line.
    for (int n = 1; n < 16; ++n)
        if (n != 3)
            match->getBalls()[static_cast<size_t>(n)]->setPos(cpv(Ball::OFF_TABLE, Ball::OFF_TABLE));
    const Pocket& pocket = EIGHT_BALL_CONFIG.pockets[2];
    const cpVect p = cpv(pocket.x, pocket.y);
    const cpVect ball = cpv(p.x > 1200 ? p.x - 300 : p.x + 300, p.y > 600 ? p.y - 300 : p.y + 300);
    const cpVect cueAt = cpv(ball.x + (ball.x - p.x), ball.y + (ball.y - p.y));
    match->getBalls()[3]->setPos(ball);
    match->getCueBall()->setPos(cueAt);
    view_->displayBalls(match);
    view_->displayCue(3, PoolLayer::UNINITIALISED_CUE_ROTATION);
    pullAndRelease(250);
    ASSERT_GT(runUntil(PoolLayer::COMPLETED_TURN), 0);
    ASSERT_TRUE(match->getBalls()[3]->isPocketed()) << "the 3 went in";
    shootNow();
    expectClothAt(view_->toDisplayPos(ball));
    const Rgb hole = at(view_->toDisplayPos(p));
    EXPECT_LT(hole.r + hole.g + hole.b, 200) << "the pocket is dark";
    expectBallAt(0, view_->toDisplayPos(match->getCueBall()->getPos()));
    expectSpritesOnBodies(match);
}

TEST_F(TableViewScreenshotTest, TheSpinSelectorOpenWithItsSpotDraggedUpAndLeft) {
    Match* match = rack();
    view_->displayBalls(match);
    view_->displayCue(1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    touches_.began(0, onScreen(view_->getObject("cmp_cue_tab")));
    touches_.cancelled(0);
    engine::Node* disc = view_->getObject("cmp_cueball_target");
    const Vec2 o = disc->getPosition();
    const float R = disc->getBoundingBox().size.width / 2;
    const Vec2 to = o + Vec2(-0.5f, 0.5f) * R;
    touches_.began(0, o);
    touches_.moved(0, to);
    touches_.ended(0, to);
    shootNow();
    const Rgb spot = at(to), face = at(o + Vec2(0.5f, -0.5f) * R);
    EXPECT_GT(spot.r, spot.g + 100) << "the red spot where the finger left it";
    EXPECT_GT(face.r + face.g + face.b, 600) << "the disc's light face around it";
    const Rgb marker = at(view_->getObject("cmp_cue_spin_target")->getParent()->convertToWorldSpace(
        view_->getObject("cmp_cue_spin_target")->getPosition()));
    EXPECT_GT(marker.r, marker.g + 100) << "the marker on the cue tab's ball";
}

TEST_F(TableViewScreenshotTest, BallInHandWithTheCueBallCarriedOntoTheTable) {
    Match* match = rack(1, 202);
    view_->displayBalls(match);
    view_->displayCue(1, PoolLayer::UNINITIALISED_CUE_ROTATION);
    const Vec2 ball = view_->getBallSprite(0)->gloss->getPosition();
    const Vec2 to = view_->toDisplayPos(cpv(900, 300));
    touches_.began(0, ball);
    touches_.moved(0, to);
    for (int i = 0; i < 20; ++i) step();
    shootNow();
    expectBallAt(0, to);
    expectClothAt(ball + Vec2(0, 30));
    // The large ball under the finger covers the cloth a little beyond the ball's own rim.
    const float radius = static_cast<float>(EIGHT_BALL_CONFIG.ball_radius) * view_->getDisplayScale();
    const Rgb rim = at(to + Vec2(radius + 6, 0));
    EXPECT_GT(rim.r + rim.g + rim.b, 350) << rim.r << "," << rim.g << "," << rim.b;
    touches_.ended(0, to);
}

}  // namespace
}  // namespace pool::testing
