/*
 * Checks how lists of named numbers become the fields and record lists of a GameConfig, and how
 * its values survive being stored as text. Test input is assembled as name and value pairs by two
 * small helpers, then converted in one call, or through a GameConfigFill whose add() calls are
 * followed by apply(). The last two tests send numbers down two routes, widened single precision
 * and six-digit text, and compare the resulting doubles. The tests share no state, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"

namespace pool {
namespace {

using Entries = std::vector<std::pair<std::string, double>>;

// Each value is base plus its component index, so a result shows which record and component it
// came from: pocketRecord(2, 200) yields pockets_2_0 = 200 up to pockets_2_6 = 206.
Entries pocketRecord(int k, double base) {
    Entries e;
    for (int i = 0; i < 7; ++i) {
        e.emplace_back("pockets_" + std::to_string(k) + "_" + std::to_string(i), base + i);
    }
    return e;
}

// Keeps the order of the arguments and drops nothing, so a name given twice would appear twice.
Entries joined(std::initializer_list<Entries> parts) {
    Entries all;
    for (const Entries& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(GameConfigTest, SingleNamesGoStraightIntoTheirFields) {
    const GameConfig c = gameConfigFromNamedNumbers({{"gravity", 9.5},
                                                     {"ball_radius", 10},
                                                     {"grip_rate", 1.5},
                                                     {"ball_table_linear_friction_multiplier", 8},
                                                     {"gravity_x", 1},  // a suffix is another name
                                                     {"unknown", 3}});
    // gravity_x follows gravity in the input with the value 1, so matching by prefix would show up
    // here as 1 instead of 9.5.
    EXPECT_EQ(c.gravity, 9.5);
    EXPECT_EQ(c.ball_radius, 10);
    EXPECT_EQ(c.grip_rate, 1.5);
    EXPECT_EQ(c.ball_table_linear_friction_multiplier, 8);
    EXPECT_EQ(c.linear_deceleration, 0);  // derived fields are never filled
}

TEST(GameConfigTest, SizesAndAreasComeFromTheirPrefixes) {
    const GameConfig c = gameConfigFromNamedNumbers({{"table_size_0", 1000},
                                                     {"table_size_1", 500},
                                                     {"table_size_2", 7},  // gathered, never read
                                                     {"empty_area_0", 100},
                                                     {"empty_area_3", 450},
                                                     {"playing_area_1", 50},
                                                     {"breaking_area_2", 300}});
    EXPECT_EQ(c.table_size_0, 1000);
    EXPECT_EQ(c.table_size_1, 500);
    EXPECT_EQ(c.empty_area_0, 100);
    EXPECT_EQ(c.empty_area_1, 0);  // missing from its map
    EXPECT_EQ(c.empty_area_3, 450);
    EXPECT_EQ(c.playing_area_1, 50);
    EXPECT_EQ(c.breaking_area_2, 300);
}

// Two kinds of hole behave differently. A record number with no entries ends the list, while a
// record that is present but lacks a component is skipped and reading goes on to the next one.
TEST(GameConfigTest, ListsStopAtTheFirstMissingRecord) {
    struct Case {
        const char* what;
        Entries entries;
        int pockets;
    };
    Entries record3Only = pocketRecord(3, 300);
    Entries oversized = pocketRecord(0, 0);
    oversized.emplace_back("pockets_0_7", 99);
    Entries incomplete = pocketRecord(1, 100);
    // Removes pockets_1_4, leaving six of the seven components, so record 1 still exists but
    // cannot be filled.
    incomplete.erase(incomplete.begin() + 4);
    const Case cases[] = {
        {"two whole records", joined({pocketRecord(0, 0), pocketRecord(1, 100)}), 2},
        {"record 3 after a gap is not read", joined({pocketRecord(0, 0), pocketRecord(1, 100), record3Only}),
         2},
        {"no record 0", record3Only, 0},
        {"an incomplete record is left out", joined({pocketRecord(0, 0), incomplete, pocketRecord(2, 200)}),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GameConfig config = gameConfigFromNamedNumbers(c.entries);
        // The count and the vector are separate fields that must agree. ASSERT leaves the test on
        // a mismatch, which also keeps the pockets[1] reads further down from running past the end
        // of a shorter list.
        ASSERT_EQ(config.pocket_count, c.pockets);
        ASSERT_EQ(static_cast<int>(config.pockets.size()), c.pockets);
    }
    // Later records keep their own values: one malformed record shifts nothing.
    const GameConfig config =
        gameConfigFromNamedNumbers(joined({pocketRecord(0, 0), incomplete, pocketRecord(2, 200)}));
    // Index 1 holds record 2, because positions close up over the skipped record. Its first
    // component is 200 + 0 and its seventh, rim2y, is 200 + 6. Values left over from record 1
    // would show as numbers in the 100s.
    EXPECT_EQ(config.pockets[1].x, 200);
    EXPECT_EQ(config.pockets[1].rim2y, 206);
}

TEST(GameConfigTest, RecordsFillTheirComponentsInOrder) {
    Entries e;
    // The value is the component index plus one, so y1, the fourth component, must be 4 and y3,
    // the eighth, must be 8.
    for (int i = 0; i < 8; ++i) e.emplace_back("table_edge_0_" + std::to_string(i), i + 1);
    e.emplace_back("ball_positions_0_0", 250);
    e.emplace_back("ball_positions_0_1", 125);
    e.emplace_back("ball_positions_1_0", 750);
    e.emplace_back("ball_positions_1_1", 375);
    const GameConfig c = gameConfigFromNamedNumbers(e);
    ASSERT_EQ(c.table_edge_count, 1);
    EXPECT_EQ(c.table_edges[0].x0, 1);
    EXPECT_EQ(c.table_edges[0].y1, 4);
    EXPECT_EQ(c.table_edges[0].y3, 8);
    ASSERT_EQ(c.ball_position_count, 2);
    EXPECT_EQ(c.ball_positions[1].x, 750);
    EXPECT_EQ(c.ball_positions[1].y, 375);
}

TEST(GameConfigTest, EachFillReplacesTheListsWhole) {
    GameConfig config;
    GameConfigFill first(&config);
    for (const auto& [name, value] : joined({pocketRecord(0, 0), pocketRecord(1, 100)}))
        first.add(name, value);
    first.apply();
    GameConfigFill second(&config);
    second.add("gravity", 2);
    second.apply();
    // The second fill names no pockets, yet the two from the first fill must be gone, from the
    // count as well as from the vector.
    EXPECT_EQ(config.pocket_count, 0);
    EXPECT_TRUE(config.pockets.empty());
    EXPECT_EQ(config.gravity, 2);
}

TEST(GameConfigTest, SortConfigReadsRecordsInOrderUntilAGap) {
    const std::map<std::string, double> values = {
        {"pockets_0_0", 1},  {"pockets_0_1", 2}, {"pockets_1_0", 3},
        {"pockets_10_0", 9}, {"pockets_3_0", 5}, {"pockets_0_2", 4},
    };
    // Numeric, not textual, order: pockets_10 would sort before pockets_3 as text.
    EXPECT_EQ(sortConfig(values, "pockets"), (std::vector<double>{1, 2, 4, 3}));
    // A prefix without any records gives an empty list, not an error.
    EXPECT_TRUE(sortConfig(values, "table_edge").empty());
}

// The cases sit on both sides of each switch of notation: 0.0001 stays plain while 2.5e-05 takes
// an exponent, and 123456 fits while 1234567 is rounded to 1.23457e+06. The 0.1f case widens to
// slightly more than 0.1, and six digits hide the excess.
TEST(GameConfigTest, StoredValuesHaveSixSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"},         {1250, "1250"},
        {2.5e-05, "2.5e-05"}, {1.5e+06, "1.5e+06"},
        {123456, "123456"},   {1234567, "1.23457e+06"},
        {0.0001, "0.0001"},   {-12345, "-12345"},
        {0.1f, "0.1"},        {0, "0"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatConfigValue(value), text) << value;
    }
}

// The server sends single-precision values, the local table keeps six-digit text of them: the
// reference table must give the client and the server the same doubles either way.
TEST(GameConfigTest, ReferenceTableGivesTheSameDoublesFromTheServerAndFromTheTable) {
    Entries fromServer;
    Entries fromTable;
    for (const auto& [name, value] : referenceTableConfig()) {
        const float single = static_cast<float>(value);
        fromServer.emplace_back(name, static_cast<double>(single));
        const std::string text = formatConfigValue(static_cast<double>(single));
        fromTable.emplace_back(name, std::strtod(text.c_str(), nullptr));
        // Both checks are needed. 0.1 fails this one, whereas 1234567 is exact in single precision
        // but fails the next, as its text reads back as 1234570. EXPECT lets the loop go on and
        // name each offending entry.
        EXPECT_EQ(static_cast<double>(single), value) << name << " is not exact in single precision";
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << name << " loses digits as " << text;
    }
    const GameConfig a = gameConfigFromNamedNumbers(fromServer);
    const GameConfig b = gameConfigFromNamedNumbers(fromTable);
    const GameConfig exact = gameConfigFromNamedNumbers(referenceTableConfig());

    // Flattens a config into one vector so that whole configs can be compared at once. A field
    // missing from this list is not compared, so a new input field has to be added here; derived
    // ones such as linear_deceleration are not included.
    auto scalars = [](const GameConfig& c) {
        std::vector<double> v = {c.gravity,
                                 c.table_size_0,
                                 c.table_size_1,
                                 c.breaking_area_0,
                                 c.breaking_area_1,
                                 c.breaking_area_2,
                                 c.breaking_area_3,
                                 c.playing_area_0,
                                 c.playing_area_1,
                                 c.playing_area_2,
                                 c.playing_area_3,
                                 c.empty_area_0,
                                 c.empty_area_1,
                                 c.empty_area_2,
                                 c.empty_area_3,
                                 c.edge_elasticity,
                                 c.edge_friction,
                                 c.pocket_elasticity,
                                 c.pocket_friction,
                                 c.ball_radius,
                                 c.ball_mass,
                                 c.ball_elasticity,
                                 c.ball_friction,
                                 c.ball_table_linear_friction_multiplier,
                                 c.ball_table_angular_friction_multiplier,
                                 c.ball_spin_power_ratio,
                                 c.ball_spin_energy_loss_ratio,
                                 c.lower_gripping_threshold,
                                 c.grip_rate,
                                 c.max_contact_angular_deceleration,
                                 c.ungripped_deceleration_multiplier};
        for (const TableEdge& e : c.table_edges) {
            v.insert(v.end(), {e.x0, e.y0, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3});
        }
        for (const Pocket& p : c.pockets) {
            v.insert(v.end(), {p.x, p.y, p.radius, p.rim1x, p.rim1y, p.rim2x, p.rim2y});
        }
        for (const cpVect& p : c.ball_positions) {
            v.insert(v.end(), {p.x, p.y});
        }
        return v;
    };
    const std::vector<double> va = scalars(a);
    const std::vector<double> vb = scalars(b);
    // Has to come before memcmp, which reads va.size() doubles from both buffers and would overrun
    // a shorter vb.
    ASSERT_EQ(va.size(), vb.size());
    // Compares bits rather than values, so even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(va.data(), vb.data(), va.size() * sizeof(double)), 0);
    // With a and b already identical, comparing one of them to the unconverted values covers both
    // routes.
    EXPECT_EQ(va, scalars(exact));
}

// A value that is not dyadic takes a different double on each path: why the reference table
// keeps to dyadic values.
TEST(GameConfigTest, ServerAndTableFormsOfPointOneDiffer) {
    // Widening keeps the single-precision error, about 0.0000000015 above 0.1. The text form "0.1"
    // drops it, so parsing gives the double nearest to 0.1 instead.
    const double fromServer = static_cast<double>(0.1f);
    const double fromTable = std::strtod(formatConfigValue(fromServer).c_str(), nullptr);
    EXPECT_EQ(fromTable, 0.1);
    EXPECT_NE(fromServer, fromTable);
}

}  // namespace
}  // namespace pool
