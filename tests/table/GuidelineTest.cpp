// Aim guidelines on the reference table: the searches with their tie and strictness rules, the
// first contact, what each kind draws, and the first contact against the physics' own.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "physics/Engine.h"
#include "physics/ReferenceTable.h"
#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "table/GuidelineDrawing.h"
#include "table/GuidelineGeometry.h"
#include "table/MatchFixture.h"

namespace pool {
namespace {

using G = GuidelineGeometry;
// The ball radius from which the expected positions are worked out. Two balls touch at 2 * R = 45
// between centres, so a full hit on a ball at x = 1000 puts the ghost at 955.
constexpr double R = 22.5;
constexpr int LEN = 300;

// The geometry reads the global EIGHT_BALL_CONFIG, so the fixture swaps it for the reference table
// and puts it back afterwards. Tests may therefore change the configuration freely.
class GuidelineTest : public testing::MatchFixture {
  protected:
    void SetUp() override {
        MatchFixture::SetUp();
        // Must come before the next line overwrites the global, or there would be nothing to
        // restore.
        saved_ = EIGHT_BALL_CONFIG;
        EIGHT_BALL_CONFIG = gameConfigFromNamedNumbers(referenceTableConfig());
        recalibrateGameConfig(&EIGHT_BALL_CONFIG);
        Engine::resetForTests();
        match_ = makeMatch(getStateByRuleAndMode(NormalPlayRule::getRule(), NormalPlayMode::getMode()));
        // The wrong-ball cases rest on this: for a player on solids, 3 and 5 are right, and 11 and
        // 12 are wrong.
        match_->setCurrentUserGroup(EightBallGameRule::SOLID);
    }
    // Undoes SetUp() with the base class last, so the fixture below is still complete while the
    // engine and the configuration are put back.
    void TearDown() override {
        Engine::resetForTests();
        EIGHT_BALL_CONFIG = saved_;
        MatchFixture::TearDown();
    }

    // Only the cue ball at `cue` and the given balls stand on the table, in the match and in
    // the engine alike.
    void place(cpVect cue, const std::map<int, cpVect>& balls) {
        // All 16 balls start off the table, so a second place() in the same test leaves nothing
        // behind from the first.
        std::vector<cpVect> positions(16, cpv(Engine::OFF_TABLE, Engine::OFF_TABLE));
        positions[0] = cue;
        for (const auto& [number, pos] : balls) positions[static_cast<size_t>(number)] = pos;
        for (int n = 0; n < 16; ++n) ball(n)->setPos(positions[static_cast<size_t>(n)]);
        // The table is configured before the balls are set, and again on each call, so a
        // configuration changed by a test reaches the engine with its next place().
        Engine::getInstance().configure(&EIGHT_BALL_CONFIG);
        Engine::getInstance().configureBalls(positions, std::vector<QuaternionDouble>(16));
    }
    Ball* ball(int n) const { return match_->getBalls()[static_cast<size_t>(n)]; }
    // Worked out from the configuration at the time of the call, so a test that changes the table
    // gets the changed area.
    cpBB area() const { return G::emptyArea(EIGHT_BALL_CONFIG); }

    GuidelineDrawing drawing(int type, cpVect direction, double force = 1000, float slope = 0) {
        GuidelineAim aim;
        aim.type = type;
        aim.length = LEN;
        // A scale of 1 keeps the drawn lengths in table units, so they can be compared with
        // positions directly.
        aim.displayScale = 1;
        aim.force = force;
        // The spread is the same whatever value it is asked for. With the default 0 the object
        // path is a straight bar; any other slope turns it into a cone.
        aim.spread = [slope](double) { return slope; };
        return computeGuidelineDrawing(match_.get(), direction, aim);
    }

    GameConfig saved_;
    engine::RefPtr<Match> match_;
};

void expectNear(cpVect actual, cpVect expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// The ghost is where the moving ball's centre is 45 from the other centre. In the graze the ball
// lies 45 off the line, so the way back from it is the root of 45² - 45² = 0 and the ghost stands
// at x = 1000. For the ball behind, 955 and 1045 both touch, and 1045 is nearer to the start at
// 1100.
TEST(GuidelineGeometryTest, BallGhostIsTheNearerContactAheadAndBehind) {
    struct Case {
        cpVect start, dir, ball, ghost;
    } cases[] = {
        {cpv(500, 600), cpv(1, 0), cpv(1000, 600), cpv(955, 600)},   // full ball ahead
        {cpv(500, 600), cpv(1, 0), cpv(1000, 645), cpv(1000, 600)},  // exact graze
        {cpv(1100, 600), cpv(1, 0), cpv(1000, 600), cpv(1045, 600)}, // ball behind: nearer contact
        {cpv(500, 600), cpv(0, -1), cpv(500, 300), cpv(500, 345)},
    };
    for (const Case& c : cases)
        expectNear(G::findBallGhostPos(c.start, c.dir, c.ball, R), c.ghost, "ghost");
    // A ball 100 off the line is never touched. The result is then NaN and not an empty value, so
    // a caller has to test for it before using the position.
    EXPECT_TRUE(std::isnan(G::findBallGhostPos(cpv(500, 600), cpv(1, 0), cpv(1000, 700), R).x));
}

// The dotted band lies on both sides of the right angle: a cut well past 90 degrees is solid
// again. The tiny offsets keep the cases clear of the exact limit, where rounding would decide.
TEST(GuidelineGeometryTest, ThinCutsWithinFifteenDegreesOfARightAngleAreDotted) {
    struct Case {
        double cut;
        bool solid;
    } cases[] = {
        {0, true},
        {M_PI / 2 - G::THIN_CUT - 1e-12, true},
        {M_PI / 2 - G::THIN_CUT + 1e-9, false},
        {M_PI / 2, false},
        {M_PI / 2 + G::THIN_CUT - 1e-9, false},
        {M_PI / 2 + G::THIN_CUT + 1e-9, true},
    };
    for (const Case& c : cases) EXPECT_EQ(G::isSolidCut(c.cut), c.solid) << c.cut;
}

// The edge's middle two points form the nose. A level nose turns y round and an upright one turns
// x round. A slanted nose turns both, so the line goes straight back the way it came.
TEST(GuidelineGeometryTest, ReboundMirrorsTheComponentAcrossTheCushion) {
    struct Case {
        TableEdge edge;
        cpVect dir, reflected;
    } cases[] = {
        {TableEdge{130, 50, 170, 90, 1040, 90, 1040, 50}, cpv(0.6, -0.8), cpv(0.6, 0.8)},        // bottom
        {TableEdge{2150, 130, 2110, 170, 2110, 1030, 2150, 1070}, cpv(0.6, -0.8), cpv(-0.6, -0.8)},  // right
        {TableEdge{0, 0, 0, 0, 100, 100, 0, 0}, cpv(0.6, -0.8), cpv(-0.6, 0.8)},                 // slanted
    };
    for (const Case& c : cases) expectNear(reflectGuideline(c.dir, c.edge), c.reflected, "reflection");
}

// In the tie rows both balls lie 20 off the line at the same distance. Swapping their sides still
// gives 3, so the number decides and not the side. An offset of 45 is a miss and 44.9 is a hit, so
// an exact graze does not count.
TEST_F(GuidelineTest, ClosestBallKeepsTheLowerNumberOnTiesAndHitsOnlyStrictlyWithinTwoRadii) {
    struct Case {
        std::string name;
        std::map<int, cpVect> balls;
        int pocketed;  // -1: none
        int expected;  // -1: none
    } cases[] = {
        {"nearer wins", {{5, cpv(1000, 600)}, {3, cpv(1200, 600)}}, -1, 5},
        {"tie: lower number", {{5, cpv(1000, 620)}, {3, cpv(1000, 580)}}, -1, 3},
        {"tie: lower number, mirrored", {{3, cpv(1000, 620)}, {5, cpv(1000, 580)}}, -1, 3},
        {"exactly two radii off the line", {{4, cpv(1000, 645)}}, -1, -1},
        {"just within two radii", {{4, cpv(1000, 644.9)}}, -1, 4},
        {"behind the cue ball", {{4, cpv(300, 600)}}, -1, -1},
        {"pocketed ball", {{4, cpv(1000, 600)}, {6, cpv(1500, 600)}}, 4, 6},
        {"no balls", {}, -1, -1},
    };
    for (const Case& c : cases) {
        place(cpv(600, 600), c.balls);
        // The ball is moved after place() and only in the match, which is what the search reads.
        // The engine still has it on the table.
        if (c.pocketed >= 0)
            ball(c.pocketed)->setPos(cpv(Ball::OFF_TABLE, Ball::OFF_TABLE));
        Ball* found = G::findClosestBall(match_.get(), ball(0), cpv(1, 0));
        EXPECT_EQ(found ? found->getBallNum() : -1, c.expected) << c.name;
    }
    // From an object ball the search skips that ball and the cue ball ahead of it.
    place(cpv(1300, 600), {{2, cpv(1000, 600)}, {7, cpv(1600, 600)}});
    // The cue ball at 1300 is nearer than ball 7 and right on the line, so returning 7 shows that
    // it was skipped.
    EXPECT_EQ(G::findClosestBall(match_.get(), ball(2), cpv(1, 0)), ball(7));
}

TEST_F(GuidelineTest, EdgeGhostIsTheLastValidPositionInUnitSteps) {
    place(cpv(600, 600), {});
    // The area bounds where a ball's centre may be, not the cloth: its right side is already one
    // radius short of the cushion.
    const cpBB a = area();
    // Right nose core at 2110 less the cushion's rounding of 10 and one radius.
    const auto free = G::findEdgeGhostPos(cpv(600, 600), cpv(1, 0), a);
    // A search without result gives an empty optional, so this has to stop the test before the
    // value is read.
    ASSERT_TRUE(free);
    expectNear(*free, cpv(2077.5, 600), "open line");
    // A ball just beyond the boundary point: the first step outward is invalid.
    place(cpv(600, 600), {{3, cpv(a.r + 0.5 + 2 * R, 600)}});
    // At a.r the distance to ball 3 is 45.5, which is free. One unit further it is 44.5, an
    // overlap, so the walk ends where it began.
    expectNear(*G::findEdgeGhostPos(cpv(600, 600), cpv(1, 0), a), cpv(a.r, 600), "first step blocked");
    // A ball overlapping the boundary point: one unit before it.
    place(cpv(600, 600), {{3, cpv(a.r + 2 * R - 1, 600)}});
    // At a.r the distance is 44, so the walk goes inwards instead. One unit back it is exactly 45,
    // and touching counts as free.
    expectNear(*G::findEdgeGhostPos(cpv(600, 600), cpv(1, 0), a), cpv(a.r - 1, 600), "boundary blocked");
    // Along y when the x boundary point lies outside the area.
    place(cpv(600, 600), {});
    expectNear(*G::findEdgeGhostPos(cpv(600, 600), cpv(0, 1), a), cpv(600, 1077.5), "upwards");
}

// Covers the two ways to get no ghost at all: a walk that runs into its cap and a direction of
// zero length. The drawing must then stay empty for each type and not use a missing position.
TEST_F(GuidelineTest, EdgeWalkThatNeverEndsOnTheTableFindsNoGhostAndDrawsNothing) {
    // Nothing bounds the cloth: without the cap the walk would go on for ever.
    EIGHT_BALL_CONFIG.playing_area_0 = EIGHT_BALL_CONFIG.playing_area_1 = -1e12;
    EIGHT_BALL_CONFIG.playing_area_2 = EIGHT_BALL_CONFIG.playing_area_3 = 1e12;
    // The edges have to go as well as the bounds, since either could stop the walk. The list and
    // its count are separate fields and are cleared together.
    EIGHT_BALL_CONFIG.table_edges.clear();
    EIGHT_BALL_CONFIG.table_edge_count = 0;
    place(cpv(600, 600), {});
    EXPECT_FALSE(G::findEdgeGhostPos(cpv(600, 600), cpv(1, 0), area()));
    for (int type : {-100, 0, 1, 2}) {
        const GuidelineDrawing d = drawing(type, cpv(1, 0));
        EXPECT_FALSE(d.cuePath.shown || d.ghost.shown || d.dottedGhost.shown) << type;
    }
    // A direction without length finds nothing either.
    EXPECT_FALSE(G::findEdgeGhostPos(cpv(600, 600), cpv(0, 0), area()));
}

// The bottom left nose ends at x = 1040. A ghost at 1039 finds it and one at exactly 1040 does
// not, so neither the end of a nose nor a pocket opening returns an edge.
TEST_F(GuidelineTest, ClosestEdgeNeedsTheGhostStrictlyWithinASegment) {
    struct Case {
        std::string name;
        cpVect from, dir;
        int edge;  // index in the configuration, -1: the all-zero edge
    } cases[] = {
        {"right", cpv(600, 600), cpv(1, 0), 2},
        {"left", cpv(600, 600), cpv(-1, 0), 5},
        {"top right", cpv(1500, 600), cpv(0, 1), 3},
        {"bottom left", cpv(1039, 600), cpv(0, -1), 0},
        {"at the end of a nose", cpv(1040, 600), cpv(0, -1), -1},
        {"into the side pocket", cpv(1100, 600), cpv(0, -1), -1},
    };
    for (const Case& c : cases) {
        place(c.from, {});
        const TableEdge e = G::findClosestEdge(match_.get(), ball(0), c.dir);
        if (c.edge < 0) {
            // A miss is told by an edge whose coordinates are all zero, not by a null pointer, so
            // callers must ask isZeroEdge() before they use the result.
            EXPECT_TRUE(G::isZeroEdge(e)) << c.name;
        } else {
            const TableEdge& want = EIGHT_BALL_CONFIG.table_edges[static_cast<size_t>(c.edge)];
            EXPECT_TRUE(e.x0 == want.x0 && e.y1 == want.y1 && e.x3 == want.x3 && e.y3 == want.y3) << c.name;
        }
    }
    // Despite its name this copy holds the full configuration, taken before the count is cleared,
    // and puts it back at the end.
    GameConfig none = EIGHT_BALL_CONFIG;
    // Only the count goes to zero while the list keeps its entries, so the search has to be
    // bounded by the count and not by the size of the list.
    EIGHT_BALL_CONFIG.table_edge_count = 0;
    EXPECT_TRUE(G::isZeroEdge(G::findClosestEdge(match_.get(), ball(0), cpv(1, 0))));
    EIGHT_BALL_CONFIG = none;
}

TEST_F(GuidelineTest, FirstContactFallsBackToTheCushionWhenTheGhostIsOnOrBehindOne) {
    place(cpv(600, 600), {{3, cpv(1000, 600)}});
    GuidelineContact c = G::findFirstContact(match_.get(), cpv(1, 0));
    EXPECT_EQ(c.ball, ball(3));
    expectNear(*c.ghost, cpv(955, 600), "ball contact");

    place(cpv(600, 600), {});
    c = G::findFirstContact(match_.get(), cpv(1, 0));
    // A null ball stands for a cushion contact. The ghost is filled in both cases, so the ball is
    // what tells them apart.
    EXPECT_EQ(c.ball, nullptr);
    expectNear(*c.ghost, cpv(2077.5, 600), "no balls");

    // A ball in the side pocket's mouth: its ghost lies against the jaw.
    place(cpv(1300, 100), {{3, cpv(1100, 100)}});
    // Contact with ball 3 would put the ghost at 1100 + 45 = 1145. The cue ball cannot stand
    // there, so the ball is dropped and the search for the cushion decides.
    c = G::findFirstContact(match_.get(), cpv(-1, 0));
    EXPECT_EQ(c.ball, nullptr);
    expectNear(*c.ghost, *G::findEdgeGhostPos(cpv(1300, 100), cpv(-1, 0), area()), "ghost on the jaw");
}

TEST_F(GuidelineTest, PathLengthsByGuidelineType) {
    // Full-ball hit: cs = 1, the path runs along +x and the deflection along -y.
    const cpVect g = cpv(955, 600), s = cpv(1022.5, 600), d0 = cpv(955, 600 - R);
    // Type 0 runs on to the last place where a ball fits: 2077.5 on the right and 122.5 at the
    // bottom. The others stop LEN after their start, at 1022.5 + 300 = 1322.5 and 577.5 - 300 =
    // 277.5.
    struct Case {
        int type;
        cpVect pathEnd, deflectionEnd;
        float width;
    } cases[] = {
        {-100, cpv(1022.5 + LEN, 600), cpv(955, 600 - R - LEN), 10},
        {0, cpv(2077.5, 600), cpv(955, 122.5), 10},
        {1, cpv(1022.5 + LEN, 600), cpv(955, 600 - R - LEN), 4},
        {2, cpv(1022.5 + LEN, 600), cpv(955, 600 - R - LEN), 4},
    };
    for (const Case& c : cases) {
        place(cpv(600, 600), {{3, cpv(1000, 600)}});
        const GuidelineDrawing d = drawing(c.type, cpv(1, 0));
        const std::string name = "type " + std::to_string(c.type);
        // The values below mean something only for shapes that are shown, so a missing one ends
        // the test here.
        ASSERT_TRUE(d.objectPath.shown && d.deflection.shown && d.cuePath.shown) << name;
        expectNear(d.objectPath.start, s, name);
        expectNear(d.objectPath.end, c.pathEnd, name);
        expectNear(d.objectPath.anchor, s, name);
        // Measured from the ball's far side and not from its centre: 2077.5 - 1022.5 = 1055 for
        // type 0 and 300 for the rest.
        EXPECT_FLOAT_EQ(d.objectPath.length, static_cast<float>(c.pathEnd.x - s.x)) << name;
        expectNear(d.deflection.from, d0, name);
        expectNear(d.deflection.to, c.deflectionEnd, name);
        EXPECT_EQ(d.objectPath.width, c.width) << name;
        EXPECT_EQ(d.deflection.width, c.width) << name;
        EXPECT_EQ(d.cuePath.width, c.width) << name;
        // The cue path joins the rims and not the centres: from 600 + 22.5 to 955 - 22.5, so it
        // does not run into the cue ball or the ghost.
        expectNear(d.cuePath.from, cpv(600 + R, 600), name);
        expectNear(d.cuePath.to, cpv(955 - R, 600), name);
        EXPECT_TRUE(d.ghost.shown && !d.dottedGhost.shown) << name;
        expectNear(d.ghost.pos, g, name);
        // One right ball and nothing behind it: the two-ball shapes and the cross must stay
        // hidden, for type 1 too.
        EXPECT_FALSE(d.firstObjectPath.shown || d.secondGhost.shown || d.cross) << name;
    }
}

// The sine of the cut is the offset over 45. An offset of 40 gives about 63 degrees and is solid;
// 44 gives about 78 degrees, which is past the limit of 75, and is dotted.
TEST_F(GuidelineTest, ThinCutShowsTheDottedGhostAndAShortStandardPath) {
    struct Case {
        double offset;  // of the ball from the aim line
        bool solid;
    } cases[] = {{0, true}, {40, true}, {44, false}, {44.99, false}};
    for (const Case& c : cases) {
        place(cpv(600, 600), {{3, cpv(1000, 600 + c.offset)}});
        const GuidelineDrawing d = drawing(-100, cpv(1, 0));
        EXPECT_EQ(d.ghost.shown, c.solid) << c.offset;
        EXPECT_EQ(d.dottedGhost.shown, !c.solid) << c.offset;
        // The standard path and the deflection shrink with the cosine of the cut.
        const cpVect ghost = *G::findFirstContact(match_.get(), cpv(1, 0)).ghost;
        // The aim is along +x, so the x part of the unit vector from ghost to ball is the cosine
        // of the cut. At offset 44 it is about 0.21, which shortens the path from 300 to about 63.
        const double cs = G::normalised(cpvsub(ball(3)->getPos(), ghost)).x;
        EXPECT_TRUE(d.objectPath.shown && d.deflection.shown) << c.offset;
        EXPECT_NEAR(d.objectPath.length, cs * LEN, 1e-3) << c.offset;
        EXPECT_NEAR(d.deflection.length, cs * LEN, 1e-3) << c.offset;
    }
}

TEST_F(GuidelineTest, SpreadDrawsAConeAroundTheBall) {
    place(cpv(600, 600), {{3, cpv(1000, 600)}});
    const GuidelineDrawing d = drawing(-100, cpv(1, 0), 1000, 0.25f);
    // An exact comparison is fine here because 0.25 has the same value as a float and as a double.
    EXPECT_EQ(d.objectPath.slope, 0.25);
    expectNear(d.objectPath.anchor, cpv(1000, 600), "cone at the ball");
    // The cone starts at the ball's centre, so one radius is added: 22.5 + 300 ends at x = 1322.5,
    // the same place as the straight bar.
    EXPECT_FLOAT_EQ(d.objectPath.length, static_cast<float>(R + LEN));
}

TEST_F(GuidelineTest, CushionContactDrawsOnlyTheCuePathAndTheGhost) {
    // Type 2 is left out because it also draws what happens after the cushion; the next test
    // covers it.
    for (int type : {-100, 0, 1}) {
        place(cpv(600, 600), {});
        const GuidelineDrawing d = drawing(type, cpv(1, 0));
        EXPECT_TRUE(d.cuePath.shown && d.ghost.shown) << type;
        EXPECT_FALSE(d.objectPath.shown || d.deflection.shown || d.dottedGhost.shown || d.rebound.shown) << type;
    }
    // So close to the ball that no cue path fits.
    place(cpv(600, 600), {{3, cpv(640, 600)}});
    // The centres are 40 apart, less than the 45 of two touching balls, so the ghost at 640 - 45 =
    // 595 would lie behind the cue ball and the path would run backwards.
    EXPECT_FALSE(drawing(-100, cpv(1, 0)).cuePath.shown);
}

TEST_F(GuidelineTest, ReboundLineByForceAndCushion) {
    // Fixes the value behind the expected fan: at half power the slope is half of this friction,
    // 0.1, and at full power it is 0. It is set before place() so that the engine is given the
    // same configuration.
    EIGHT_BALL_CONFIG.ball_friction = 0.2;
    struct Case {
        std::string name;
        cpVect cue, dir;
        double force;
        bool bar, fan, dotted;
        double slope;
    } cases[] = {
        {"full power: plain bar", cpv(1500, 600), cpv(0.6, -0.8), 2500, true, false, false, 0},
        {"half power: fan", cpv(1500, 600), cpv(0.6, -0.8), 1250, false, true, false, 0.1},
        {"into the side pocket: dotted ghost", cpv(1100, 600), cpv(0, -1), 1250, false, false, true, 0},
    };
    for (const Case& c : cases) {
        place(c.cue, {});
        const GuidelineDrawing d = drawing(2, c.dir, c.force);
        // The plain bar after a cushion is returned in the deflection field, while the fan has its
        // own field, rebound. With no edge found, as at the side pocket, neither is shown and the
        // ghost is dotted.
        EXPECT_EQ(d.deflection.shown, c.bar) << c.name;
        EXPECT_EQ(d.rebound.shown, c.fan) << c.name;
        EXPECT_EQ(d.dottedGhost.shown, c.dotted) << c.name;
        EXPECT_EQ(d.ghost.shown, !c.dotted) << c.name;
        if (c.bar) {
            // An upper limit and not an equality, so the test leaves room for a shorter line.
            EXPECT_LE(d.deflection.length, LEN) << c.name;
            // Reflected off the bottom cushion: upwards to the right.
            const cpVect way = G::normalised(cpvsub(d.deflection.to, d.deflection.from));
            expectNear(way, cpv(0.6, 0.8), c.name);
        }
        if (c.fan) {
            EXPECT_NEAR(d.rebound.slope, c.slope, 1e-12) << c.name;
            EXPECT_LE(d.rebound.length, LEN) << c.name;
            // The fan opens from the ghost at the cushion, so both must come from the same first
            // contact.
            expectNear(d.rebound.anchor, *G::findFirstContact(match_.get(), c.dir).ghost, c.name);
        }
    }
}

// Type 1 follows ball 3 to a second ball. Its ghost stands at 1400 - 45 = 1355, and the first
// object path joins the rims from 1022.5 to 1332.5. The object path then belongs to the second
// ball and starts at its far side.
TEST_F(GuidelineTest, TwoBallShowsTheSecondContactAndRedForAWrongBall) {
    struct Case {
        std::string name;
        int second;  // ball number behind the first, on its path
        bool wrong;
    } cases[] = {{"right ball", 5, false}, {"wrong ball", 12, true}};
    for (const Case& c : cases) {
        place(cpv(600, 600), {{3, cpv(1000, 600)}, {c.second, cpv(1400, 600)}});
        const GuidelineDrawing d = drawing(1, cpv(1, 0));
        EXPECT_EQ(d.secondBall, ball(c.second)) << c.name;
        EXPECT_TRUE(d.firstObjectPath.shown) << c.name;
        expectNear(d.firstObjectPath.from, cpv(1000 + R, 600), c.name);
        expectNear(d.firstObjectPath.to, cpv(1355 - R, 600), c.name);
        EXPECT_TRUE(d.secondGhost.shown) << c.name;
        expectNear(d.secondGhost.pos, cpv(1355, 600), c.name);
        // The second ball's path: cs2 = 1 times the length beyond its far side.
        expectNear(d.objectPath.end, cpv(1400 + R + LEN, 600), c.name);
        EXPECT_EQ(d.objectPath.wrongBall, c.wrong) << c.name;
        EXPECT_EQ(d.cross, c.wrong) << c.name;
        // The cross stands at the first ghost, x = 955, even though it is the second ball that is
        // wrong.
        if (c.wrong)
            expectNear(d.crossPos, cpv(955, 600), c.name);
    }
    // A wrong first ball in the normal guideline: red and the cross at the ghost.
    place(cpv(600, 600), {{11, cpv(1000, 600)}});
    // For the normal guideline the first ball itself is judged, so a stripe is enough for the red
    // path and the cross without a second ball.
    const GuidelineDrawing d = drawing(-100, cpv(1, 0));
    EXPECT_TRUE(d.objectPath.wrongBall && d.cross);
}

// The ball (or -1 for a cushion) the cue ball touches first when struck along `direction`.
int physicsFirstContact(cpVect cue, cpVect direction) {
    Engine& engine = Engine::getInstance();
    // Counts cushion events during the shot. Its address also serves as the key under which the
    // observer is added and removed.
    int cushion = 0;
    engine.addObserver(&cushion, [&cushion](EngineEvent event, void*) {
        if (event == EngineEvent::CUE_TO_TABLE_COLLISION || event == EngineEvent::CUE_TO_RIGHT_EDGE_COLLISION)
            ++cushion;
    });
    engine.hit(cpvmult(direction, 3000), 0, 0, 0, 1, cue);
    int contact = -1;
    // The cap of 600 frames of 1/60 second, ten seconds of play, ends the loop even if neither a
    // contact nor a stop is ever reported.
    for (int frame = 0; frame < 600 && !engine.isDone(); ++frame) {
        engine.play(1.0f / 60);
        contact = engine.getContactIndex();
        // Stops at the first touch of either kind. Playing on would let the cue ball reach a ball
        // after a cushion, and that ball would be taken for the first contact.
        if (contact != -1 || cushion > 0)
            break;
    }
    // Has to happen before the return: the observer refers to the local counter, which is gone
    // once the function ends, while the engine lives on.
    engine.removeObserver(&cushion);
    return contact;
}

TEST_F(GuidelineTest, PredictedFirstContactIsThePhysicsFirstContact) {
    const cpVect cue = cpv(600, 600);
    const std::map<int, cpVect> balls = {
        {1, cpv(1200, 600)}, {2, cpv(1000, 350)}, {9, cpv(900, 850)}, {14, cpv(1700, 700)}, {6, cpv(350, 400)}};
    int checked = 0;
    // 720 aims make steps of half a degree round the whole circle, so balls, cushions and pocket
    // openings all come up.
    for (int i = 0; i < 720; ++i) {
        const double a = i * 2 * M_PI / 720;
        const cpVect dir = cpv(std::cos(a), std::sin(a));
        // Leave out aims that pass within a hair of a graze on any ball.
        bool nearGraze = false;
        for (const auto& [n, pos] : balls) {
            const cpVect rel = cpvsub(pos, cue);
            // With a direction of length 1 the cross product is the distance of the ball's centre
            // from the aim line. Aims with 44.5 < off < 45.5 are skipped, but only for balls ahead
            // of the cue ball.
            const double off = std::fabs(rel.x * dir.y - rel.y * dir.x);
            if (cpvdot(rel, dir) > 0 && std::fabs(off - 2 * R) < 0.5)
                nearGraze = true;
        }
        if (nearGraze)
            continue;
        // Repeated for each aim, since the shot before it moved the balls in the engine.
        place(cue, balls);
        const GuidelineContact predicted = G::findFirstContact(match_.get(), dir);
        ASSERT_TRUE(predicted.ghost);
        const int expected = predicted.ball ? predicted.ball->getBallNum() : -1;
        EXPECT_EQ(physicsFirstContact(cue, dir), expected) << "aim " << a;
        ++checked;
    }
    // Guards the filter above: if it ever skipped most aims, the comparison would pass while
    // checking almost nothing.
    EXPECT_GT(checked, 600);
}

}  // namespace
}  // namespace pool
