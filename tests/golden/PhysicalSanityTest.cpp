#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "GoldenShot.h"

namespace golden {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double OFF = pool::Engine::OFF_TABLE;
// The cloth between the cushions' noses, and the ball radius, of the reference table.
constexpr double LEFT = 100, RIGHT = 2100, BOTTOM = 100, TOP = 1100, RADIUS = 22.5;

class PhysicalSanityTest : public testing::Test {
  protected:
    void SetUp() override { pool::Engine::resetForTests(); }
    void TearDown() override { pool::Engine::resetForTests(); }
};

bool pocketed(const Outcome& outcome, int ball) {
    return std::find(outcome.pocketed.begin(), outcome.pocketed.end(), ball) != outcome.pocketed.end();
}

// How the table plays, one shot per case, checked on where the balls end.
TEST_F(PhysicalSanityTest, ShotsPlayLikeARealTable) {
    const Shot straight{.name = "straight", .force = {1200, 0}, .cuePos = {900, 600}, .balls = {{2, {1300, 600}}}};
    struct Case {
        const char* name;
        Shot shot;
        std::function<void(const Outcome&)> check;
    };
    Shot draw = straight;
    draw.force = cpv(2000, 0);
    draw.spinRadius = 0.3;
    draw.spinAngle = -PI / 2;
    Shot follow = straight;
    follow.force = cpv(2000, 0);
    follow.spinRadius = 0.6;
    follow.spinAngle = PI / 2;
    Shot soft{.name = "soft", .force = {400, 0}, .cuePos = {600, 600}, .balls = {{3, {1800, 1000}}}};
    Shot pot{.name = "pot", .force = {0, 0}, .cuePos = {1400, 400}, .balls = {{1, {1760, 760}}}};
    pot.force = cpv(1200 * std::sqrt(0.5), 1200 * std::sqrt(0.5));
    const cpVect contact{1300 - 2 * RADIUS, 600};
    const Case cases[] = {
        {"stun: the cue ball stops where it met the ball, which runs on", straight,
         [&](const Outcome& o) {
             EXPECT_EQ(o.contact, 2);
             EXPECT_NEAR(o.positions[0].x, contact.x, 30);
             EXPECT_GT(o.positions[2].x, 1500);
         }},
        {"draw returns the cue ball", draw,
         [&](const Outcome& o) {
             EXPECT_EQ(o.contact, 2);
             EXPECT_LT(o.positions[0].x, contact.x - 50);
         }},
        {"follow carries it on", follow,
         [&](const Outcome& o) {
             EXPECT_EQ(o.contact, 2);
             EXPECT_GT(o.positions[0].x, contact.x + 100);
         }},
        {"a soft shot rolls and stops on the cloth", soft,
         [&](const Outcome& o) {
             EXPECT_GT(o.positions[0].x, 700);
             EXPECT_LT(o.positions[0].x, 1500);
             EXPECT_EQ(o.positions[0].y, 600);
             EXPECT_EQ(o.cushions, 0);
         }},
        {"a ball aimed at a pocket drops", pot,
         [&](const Outcome& o) {
             EXPECT_EQ(o.pocketed, std::vector<int>{1});
             EXPECT_NE(o.positions[0].x, OFF);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runShot(c.shot);
        ASSERT_GE(outcome.subSteps, 0);
        c.check(outcome);
    }
}

// A centre hit first slides without spin, then the cloth turns it to rolling (top spin about
// the axis across the shot), and it stops.
TEST_F(PhysicalSanityTest, CentreHitSlidesThenRollsAndStops) {
    pool::Engine& engine = pool::Engine::getInstance();
    engine.configure(referenceConfig());
    engine.configureBalls({cpv(600, 600)}, {pool::QuaternionDouble{}});
    engine.hit(cpv(700, 0), 0, 0, 0, 1, cpv(600, 600));
    pool::PhysicalObject* cue = engine.getCueBall();
    EXPECT_EQ(cue->spinSpeed, 0);
    engine.play(0.0051f);
    const double slidingSpeed = cue->getLinearVelocity().x;
    for (int i = 0; i < 30; ++i) {
        engine.play(1.0f / 60.0f);
    }
    EXPECT_GT(cue->spinSpeed, 0);
    EXPECT_NEAR(cue->spinAxis.y, 1, 1e-6);
    EXPECT_LT(cue->getLinearVelocity().x, slidingSpeed);
    for (int i = 0; i < 3600 && !engine.isDone(); ++i) {
        engine.play(1.0f / 60.0f);
    }
    ASSERT_TRUE(engine.isDone());
    const cpVect end = cpBodyGetPosition(cpShapeGetBody(cue->getShape()));
    EXPECT_GT(end.x, 1000);
    EXPECT_LT(end.x, 2100 - 22.5) << "stops before the far cushion";
    EXPECT_EQ(end.y, 600);
    EXPECT_EQ(engine.getEdgeContactCount(), 0);
}

// In a straight stun hit the object ball takes over the cue ball's motion.
TEST_F(PhysicalSanityTest, StraightHitHandsTheMomentumOver) {
    pool::Engine& engine = pool::Engine::getInstance();
    engine.configure(referenceConfig());
    const auto balls = engine.configureBalls({cpv(1200, 600), cpv(1300, 600)},
                                             std::vector<pool::QuaternionDouble>(2));
    engine.hit(cpv(1500, 0), 0, 0, 0, 1, cpv(1200, 600));
    cpVect before{0, 0};
    for (int i = 0; i < 100 && engine.getContactIndex() == -1; ++i) {
        before = cpBodyGetVelocity(cpShapeGetBody(balls[0]->getShape()));
        engine.play(0.0051f);
    }
    ASSERT_EQ(engine.getContactIndex(), 1);
    engine.play(0.0051f);
    const double cue = cpBodyGetVelocity(cpShapeGetBody(balls[0]->getShape())).x;
    const double object = cpBodyGetVelocity(cpShapeGetBody(balls[1]->getShape())).x;
    EXPECT_GT(object, 0.85 * before.x);
    EXPECT_LT(std::fabs(cue), 0.15 * before.x);
    EXPECT_NEAR(cue + object, before.x, 0.1 * before.x) << "momentum kept, equal masses";
}

// Across every golden shot no ball leaves the cloth except through a pocket.
TEST_F(PhysicalSanityTest, NothingLeavesTheTableExceptThroughAPocket) {
    for (const Shot& shot : goldenShots()) {
        SCOPED_TRACE(shot.name);
        const Outcome outcome = runShot(shot);
        for (size_t ball = 0; ball < outcome.positions.size(); ++ball) {
            SCOPED_TRACE(ball);
            const cpVect p = outcome.positions[ball];
            const bool startedOff = !shot.balls.empty() && ball != 0 &&
                                    std::none_of(shot.balls.begin(), shot.balls.end(),
                                                 [&](const auto& b) { return b.first == static_cast<int>(ball); });
            if (p.x == OFF && p.y == OFF) {
                EXPECT_TRUE(startedOff || pocketed(outcome, static_cast<int>(ball)));
                continue;
            }
            EXPECT_FALSE(pocketed(outcome, static_cast<int>(ball)));
            // On the cloth between the cushions, or resting in a pocket's mouth.
            const bool onCloth = p.x >= LEFT + RADIUS - 0.5 && p.x <= RIGHT - RADIUS + 0.5 &&
                                 p.y >= BOTTOM + RADIUS - 0.5 && p.y <= TOP - RADIUS + 0.5;
            bool inMouth = false;
            for (const pool::Pocket& pocket : referenceConfig()->pockets) {
                inMouth = inMouth || std::hypot(p.x - pocket.x, p.y - pocket.y) < pocket.radius + RADIUS;
            }
            EXPECT_TRUE(onCloth || inMouth) << "at (" << p.x << ", " << p.y << ")";
        }
    }
}

}  // namespace
}  // namespace golden
