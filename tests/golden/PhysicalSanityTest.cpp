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

// How far p lies from a cushion's core quadrilateral (0 inside it).
double distanceToCushion(cpVect p, const pool::TableEdge& e) {
    const cpVect corners[4] = {cpv(e.x0, e.y0), cpv(e.x1, e.y1), cpv(e.x2, e.y2), cpv(e.x3, e.y3)};
    double nearest = INFINITY;
    int left = 0, right = 0;
    for (int i = 0; i < 4; ++i) {
        const cpVect a = corners[i], b = corners[(i + 1) % 4];
        const cpVect ab = cpv(b.x - a.x, b.y - a.y), ap = cpv(p.x - a.x, p.y - a.y);
        const double cross = ab.x * ap.y - ab.y * ap.x;
        left += cross > 0;
        right += cross < 0;
        const double t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(ap.x - t * ab.x, ap.y - t * ab.y));
    }
    return left == 0 || right == 0 ? 0 : nearest;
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
            const bool startedOff = !shot.balls.empty() && ball != 0 &&
                                    std::none_of(shot.balls.begin(), shot.balls.end(),
                                                 [&](const auto& b) { return b.first == static_cast<int>(ball); });
            if (p.x == OFF && p.y == OFF) {
                EXPECT_TRUE(startedOff || pocketed(outcome, static_cast<int>(ball)));
                continue;
            }
            EXPECT_FALSE(pocketed(outcome, static_cast<int>(ball)));
            // On the cloth between the cushions, or resting in a pocket's mouth: by the pocket, or
            // against a jaw, clear of every cushion and between the corner pockets.
            const bool onCloth = p.x >= LEFT + RADIUS - 0.5 && p.x <= RIGHT - RADIUS + 0.5 &&
                                 p.y >= BOTTOM + RADIUS - 0.5 && p.y <= TOP - RADIUS + 0.5;
            bool inMouth = false;
            for (const pool::Pocket& pocket : referenceConfig()->pockets) {
                inMouth = inMouth || std::hypot(p.x - pocket.x, p.y - pocket.y) < pocket.radius + RADIUS;
            }
            const auto& cushions = referenceConfig()->table_edges;
            const bool clear = std::all_of(cushions.begin(), cushions.end(), [&](const pool::TableEdge& e) {
                return distanceToCushion(p, e) >= pool::Engine::CUSHION_RADIUS + RADIUS - 0.5;
            });
            const bool withinCorners = p.x > 80 && p.x < 2120 && p.y > 80 && p.y < 1120;
            EXPECT_TRUE(onCloth || inMouth || (clear && withinCorners)) << "at (" << p.x << ", " << p.y << ")";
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

const Shot& playingShot(const std::string& name) {
    const auto shot = std::find_if(playingShots().begin(), playingShots().end(),
                                   [&](const Shot& s) { return s.name == name; });
    EXPECT_NE(shot, playingShots().end()) << name;
    return shot == playingShots().end() ? playingShots().front() : *shot;
}

// The simulation's time until the engine is done, in seconds of table time.
double tableTime(const Outcome& outcome) { return outcome.subSteps * pool::Engine::STEP; }

int railedObjectBalls(const Outcome& outcome) {
    return static_cast<int>(std::count(outcome.railed.begin() + 1, outcome.railed.end(), true));
}

// The playing table at the cues' full power: a straight break sends most object balls to a
// cushion, every break sends several, and the breaks pot a ball now and then. Every break of the
// weakest cue (1900) is at rest within ten seconds, of the strongest (2500) within thirteen.
TEST_F(PhysicalSanityTest, FullPowerBreakOpensTheRackAndSettles) {
    int breaks = 0;
    int potted = 0;
    int railed = 0;
    for (const Shot& shot : playingShots()) {
        if (!startsWith(shot.name, "full_break_"))
            continue;
        SCOPED_TRACE(shot.name);
        ++breaks;
        const Outcome outcome = runFine(shot);
        ASSERT_GE(outcome.subSteps, 0);
        const bool strongest = std::hypot(shot.force.x, shot.force.y) > 2000;
        EXPECT_LE(tableTime(outcome), strongest ? 13 : 10);
        EXPECT_GE(railedObjectBalls(outcome), 3) << "of 15 object balls reached a cushion";
        railed += railedObjectBalls(outcome);
        potted += static_cast<int>(outcome.pocketed.size());
    }
    EXPECT_EQ(breaks, 17);
    EXPECT_GE(railed, 7 * breaks) << "object balls reached a cushion in " << breaks << " breaks";
    EXPECT_GE(potted, 3) << "in " << breaks << " breaks";
    for (const char* name : {"full_break_head_1900", "full_break_1900_600", "full_break_2500_600"}) {
        SCOPED_TRACE(name);
        EXPECT_GE(railedObjectBalls(runFine(playingShot(name))), 8) << "of 15 object balls reached a cushion";
    }
}

// On the playing table a full hit with top spin carries the cue ball on after the object ball, one
// with back spin brings it back, and one without spin leaves it where it struck: seen two seconds
// after the contact, before the object ball can come back from the far cushion.
TEST_F(PhysicalSanityTest, FollowAndDrawCarryTheCueBallOnOrBack) {
    const struct {
        const char* name;
        double spinRadius, spinAngle, least, most;
    } cases[] = {{"follow", 0.5, PI / 2, 40, 400}, {"draw", 0.5, -PI / 2, -400, -40}, {"stun", 0, 0, -10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pool::Engine& engine = pool::Engine::getInstance();
        engine.configure(playingConfig());
        const auto balls = engine.configureBalls({cpv(400, 600), cpv(800, 600)}, std::vector<pool::QuaternionDouble>(2));
        cpBody* cue = cpShapeGetBody(balls[0]->getShape());
        engine.hit(cpv(950, 0), 0, c.spinRadius, c.spinAngle, 0.9, cpv(400, 600));
        for (int i = 0; i < 600 && engine.getContactIndex() == -1; ++i) {
            engine.play(1.0f / 60.0f);
        }
        ASSERT_EQ(engine.getContactIndex(), 1);
        const double contact = cpBodyGetPosition(cue).x;
        for (int i = 0; i < 120; ++i) {
            engine.play(1.0f / 60.0f);
        }
        const double moved = cpBodyGetPosition(cue).x - contact;
        EXPECT_GE(moved, c.least);
        EXPECT_LE(moved, c.most);
        EXPECT_EQ(cpBodyGetPosition(cue).y, 600);
    }
}

// A full-power shot of the cue ball alone along the table runs three lengths of it, cushions
// included; across it, where a cushion takes a share of its speed every width, two.
TEST_F(PhysicalSanityTest, FullPowerShotTravelsThreeLengths) {
    const double length = playingConfig()->playing_area_2 - playingConfig()->playing_area_0 + 2 * RADIUS;
    const struct {
        const char* name;
        double lengths;
    } cases[] = {{"full_straight_1900", 3}, {"full_straight_2500", 3}, {"full_straight_across_1900", 2},
                 {"full_straight_across_2500", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runFine(playingShot(c.name));
        ASSERT_GE(outcome.subSteps, 0);
        EXPECT_GE(outcome.cueTravel, c.lengths * length);
        EXPECT_NE(outcome.positions[0].x, OFF);
    }
}

// The weakest cue's straight shot from the head spot rests within five seconds at three tenths
// of its full force and within seven at half of it.
TEST_F(PhysicalSanityTest, SofterShotsRestWithinSeconds) {
    const struct {
        const char* name;
        double seconds;
    } cases[] = {{"straight_570", 5}, {"straight_950", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runShot(playingShot(c.name), playingConfig());
        ASSERT_GE(outcome.subSteps, 0);
        EXPECT_LE(tableTime(outcome), c.seconds);
    }
}

}  // namespace
}  // namespace golden
