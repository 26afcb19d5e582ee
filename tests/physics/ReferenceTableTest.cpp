/*
 * Checks that the numbers of the reference table form a playable layout: the cloth's proportions,
 * the winding of the cushions, the starting places of the balls and the rims of the pockets. Each
 * test reads a config converted from named numbers and recomputes the geometry from its
 * coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"

namespace pool {
namespace {

// Positive for a left turn from o through a to b with y up, negative for a right turn and 0 on a
// straight line: (0,0), (0,1), (1,1) gives 0 * 1 - 1 * 1 = -1.
double cross(cpVect o, cpVect a, cpVect b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

class ReferenceTableTest : public ::testing::Test {
  protected:
    const GameConfig config = gameConfigFromNamedNumbers(referenceTableConfig());
};

TEST_F(ReferenceTableTest, IsAnEightBallTableOfRealProportions) {
    EXPECT_EQ(config.playing_area_2 - config.playing_area_0,
              2 * (config.playing_area_3 - config.playing_area_1));
    EXPECT_EQ(config.table_edge_count, 6);
    EXPECT_EQ(config.pocket_count, 6);
    EXPECT_EQ(config.ball_position_count, 16);
    EXPECT_GT(config.ball_radius, 0);
    EXPECT_GT(config.ball_mass, 0);
    for (const Pocket& p : config.pockets) EXPECT_GT(p.radius, config.ball_radius);
}

TEST_F(ReferenceTableTest, CushionsAreConvexClockwiseAndOneIsTheRightEdge) {
    int rightEdges = 0;
    for (const TableEdge& e : config.table_edges) {
        const cpVect p[4] = {cpv(e.x0, e.y0), cpv(e.x1, e.y1), cpv(e.x2, e.y2), cpv(e.x3, e.y3)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_LT(cross(p[i], p[(i + 1) % 4], p[(i + 2) % 4]), 0) << "corner " << i + 1;
        }
        // The right edge is told by its corner order alone: the first corner lies below the fourth
        // and to the right of the second.
        if (p[0].y < p[3].y && p[0].x > p[1].x)
            ++rightEdges;
    }
    EXPECT_EQ(rightEdges, 1);
}

TEST_F(ReferenceTableTest, RackedBallsStandApartOnTheCloth) {
    const double r = config.ball_radius;
    for (int i = 0; i < 16; ++i) {
        const cpVect a = config.ball_positions[i];
        EXPECT_GE(a.x - r, config.playing_area_0);
        EXPECT_LE(a.x + r, config.playing_area_2);
        EXPECT_GE(a.y - r, config.empty_area_1);
        EXPECT_LE(a.y + r, config.empty_area_3);
        for (int j = i + 1; j < 16; ++j) {
            const cpVect b = config.ball_positions[j];
            EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 2 * r) << i << " and " << j;
        }
    }
    // The cue ball may be put down for the break where it starts.
    const cpVect cue = config.ball_positions[0];
    EXPECT_GE(cue.x, config.breaking_area_0);
    EXPECT_LE(cue.x, config.breaking_area_2);
}

TEST_F(ReferenceTableTest, PocketRimsCloseTheBackAndLeaveRoomToDrop) {
    const double r = config.ball_radius;
    for (const Pocket& p : config.pockets) {
        const double rim = std::hypot(p.rim1x - p.x, p.rim1y - p.y);
        EXPECT_DOUBLE_EQ(std::hypot(p.rim2x - p.x, p.rim2y - p.y), rim);
        // Inside the rim (rounded by 10) a ball's centre gets within the sensor circle.
        EXPECT_GT(rim - 10 - r, 0);
        // The ball radius cancels out, so this caps the rim at the pocket's radius plus 12.5.
        EXPECT_LE(rim - 10 - r, p.radius - r + 2.5);
        // The rim runs half a turn round the side away from the cloth's middle.
        const double a0 = std::atan2(p.rim1y - p.y, p.rim1x - p.x);
        const double a1 = std::atan2(p.rim2y - p.y, p.rim2x - p.x);
        double sweep = a0 - a1;
        // atan2 jumps between pi and -pi, so a half turn from -pi/2 down to pi/2 first comes out
        // as -pi; adding 2 pi gives pi.
        if (sweep < 0)
            sweep += 2 * M_PI;
        EXPECT_NEAR(sweep, M_PI, 1e-12);
        const double mid = a0 - sweep / 2;
        const cpVect back = cpv(p.x + rim * std::cos(mid), p.y + rim * std::sin(mid));
        EXPECT_GT(std::hypot(back.x - 1100, back.y - 600), std::hypot(p.x - 1100, p.y - 600));
    }
}

}  // namespace
}  // namespace pool
