/*
 * Plays shots on the physics engine and checks that the balls behave plausibly, mostly within
 * tolerances rather than to exact bits. Tests that judge a finished shot call runShot and read its
 * Outcome; two others drive the shared pool::Engine by hand to see speed and spin while a ball
 * still moves. By hand the order is configure, configureBalls, hit, then play frame by frame. The
 * engine is a single instance, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "GoldenShot.h"

namespace golden {
namespace {

constexpr double PI = 3.14159265358979323846;
// A ball with both coordinates at this value is off the table, either pocketed or not part of the
// shot.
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
    // Both balls share y = 600, so the hit is dead straight; draw and follow are copies with more
    // force and some spin.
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
    // The balls lie on a 45 degree line that ends in the corner: 1760 + 340 = 2100 and 760 + 340 =
    // 1100. The factor on both axes keeps the total force at 1200.
    pot.force = cpv(1200 * std::sqrt(0.5), 1200 * std::sqrt(0.5));
    // Centre of the cue ball when it touches the object ball, two radii short of it: 1300 - 45 =
    // 1255.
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
             // Nothing pushes the ball sideways, so y must keep its starting value exactly.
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
        // A negative count means the balls were still moving at the time limit, so their positions
        // would prove nothing.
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
    // One short frame gets the ball under way while it still slides; its speed is the mark that
    // friction must later bring it below.
    engine.play(0.0051f);
    const double slidingSpeed = cue->getLinearVelocity().x;
    for (int i = 0; i < 30; ++i) {
        engine.play(1.0f / 60.0f);
    }
    EXPECT_GT(cue->spinSpeed, 0);
    EXPECT_NEAR(cue->spinAxis.y, 1, 1e-6);
    EXPECT_LT(cue->getLinearVelocity().x, slidingSpeed);
    // The limit is a minute of table time, so a ball that never stops fails the assertion below
    // instead of hanging the test.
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
    // The velocity is read before each frame, so after the loop it is the one from just before the
    // frame with the contact.
    for (int i = 0; i < 100 && engine.getContactIndex() == -1; ++i) {
        before = cpBodyGetVelocity(cpShapeGetBody(balls[0]->getShape()));
        engine.play(0.0051f);
    }
    ASSERT_EQ(engine.getContactIndex(), 1);
    engine.play(0.0051f);
    const double cue = cpBodyGetVelocity(cpShapeGetBody(balls[0]->getShape())).x;
    const double object = cpBodyGetVelocity(cpShapeGetBody(balls[1]->getShape())).x;
    // For a speed of 1000 before the hit, the object ball must exceed 850, the cue ball stay below
    // 150 either way, and the sum lie within 900 to 1100.
    EXPECT_GT(object, 0.85 * before.x);
    EXPECT_LT(std::fabs(cue), 0.15 * before.x);
    EXPECT_NEAR(cue + object, before.x, 0.1 * before.x) << "momentum kept, equal masses";
}

// Across every golden shot of both tables no ball leaves the cloth except through a pocket.
TEST_F(PhysicalSanityTest, NothingLeavesTheTableExceptThroughAPocket) {
    std::vector<std::pair<const Shot*, pool::GameConfig*>> all;
    for (const Shot& shot : goldenShots()) all.emplace_back(&shot, referenceConfig());
    for (const Shot& shot : playingShots()) all.emplace_back(&shot, playingConfig());
    for (const auto& [played, table] : all) {
        const Shot& shot = *played;
        SCOPED_TRACE(shot.name);
        const Outcome outcome = runShot(shot, table);
        for (size_t ball = 0; ball < outcome.positions.size(); ++ball) {
            SCOPED_TRACE(ball);
            const cpVect p = outcome.positions[ball];
            // A shot that lists its balls leaves the unlisted ones off the table from the start.
            // With an empty list no ball has that excuse, so one that is off must have been
            // pocketed.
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
            // The centre may lie nearer to a pocket than the two radii together, which is where
            // the ball overlaps the pocket's circle.
            bool inMouth = false;
            for (const pool::Pocket& pocket : referenceConfig()->pockets) {
                inMouth = inMouth || std::hypot(p.x - pocket.x, p.y - pocket.y) < pocket.radius + RADIUS;
            }
            EXPECT_TRUE(onCloth || inMouth) << "at (" << p.x << ", " << p.y << ")";
        }
    }
}

// Frames short enough that a ball running into a cushion is seen beside it.
Outcome runFine(const Shot& shot) {
    // GoldenShotTest expects the same final bits for different frame times, so short frames refine
    // what is observed on the way, not how the shot ends.
    return runShot(shot, playingConfig(), [] { return 1.0f / 240.0f; });
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The playing table at the cues' full power: every break sends most object balls to a cushion,
// and the breaks pot a ball now and then.
TEST_F(PhysicalSanityTest, FullPowerBreakOpensTheRack) {
    int breaks = 0;
    int potted = 0;
    for (const Shot& shot : playingShots()) {
        if (!startsWith(shot.name, "full_break_"))
            continue;
        SCOPED_TRACE(shot.name);
        ++breaks;
        const Outcome outcome = runFine(shot);
        ASSERT_GE(outcome.subSteps, 0);
        // Index 0 is the cue ball, which is left out of the count.
        const int railed =
            static_cast<int>(std::count(outcome.railed.begin() + 1, outcome.railed.end(), true));
        EXPECT_GE(railed, 8) << "of 15 object balls reached a cushion";
        potted += static_cast<int>(outcome.pocketed.size());
    }
    // Without this count, renamed shots would leave the loop with nothing to check.
    EXPECT_EQ(breaks, 16);
    EXPECT_GE(potted, 3) << "in " << breaks << " breaks";
}

// A full-power shot of the cue ball alone, along and across the table, runs three lengths of it.
TEST_F(PhysicalSanityTest, FullPowerShotTravelsThreeLengths) {
    // The playing area is taken to bound ball centres, so one radius per end is added to measure
    // from nose to nose.
    const double length = playingConfig()->playing_area_2 - playingConfig()->playing_area_0 + 2 * RADIUS;
    for (const char* name : {"full_straight_1900", "full_straight_across_1900", "full_straight_2500"}) {
        SCOPED_TRACE(name);
        const auto shot = std::find_if(playingShots().begin(), playingShots().end(),
                                       [&](const Shot& s) { return s.name == name; });
        // A missing name must stop the test here, before the iterator is dereferenced.
        ASSERT_NE(shot, playingShots().end());
        const Outcome outcome = runFine(*shot);
        ASSERT_GE(outcome.subSteps, 0);
        EXPECT_GE(outcome.cueTravel, 3 * length);
        EXPECT_NE(outcome.positions[0].x, OFF);
    }
}

}  // namespace
}  // namespace golden
