/*
 * Checks how a reply's list of name and value pairs reaches both the in-memory EIGHT_BALL_CONFIG
 * and the table game_config, and how the table alone can rebuild that record. The helpers build a
 * reply as JSON, plant rows directly and read the stored rows back. A reply with entries fills the
 * record from those entries, while one with an empty list fills it from the rows, so several tests
 * send a full reply first and an empty one after it. The record is a global, so within a test each
 * step starts from what the step before it left there.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/LocaliserFixture.h"
#include "model/ConfigUpdate.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"

namespace pool {
namespace {

// The game configuration's database half, on the real main database from the seed SQL.
class ConfigUpdateTest : public testing::LocaliserFixture {
  protected:
    static Json::Value reply(const std::string& type,
                             const std::vector<std::pair<std::string, double>>& entries) {
        Json::Value r;
        r["gc"]["cft"] = type;
        // Set explicitly so that a call without entries still yields an empty array; otherwise
        // "cf" would be absent, which is a different kind of reply.
        r["gc"]["cf"] = Json::Value(Json::arrayValue);
        for (const auto& [name, value] : entries) {
            Json::Value e;
            e["n"] = name;
            e["v"] = value;
            r["gc"]["cf"].append(e);
        }
        return r;
    }
    // Ordering by rowid gives the rows in the order they were inserted, so tests can address them
    // by index.
    static DbResult rows() {
        return *Database::getInstance()->query(
            "select game_type, name, value from game_config order by rowid;", true);
    }
    // Goes around saveGameConfig, which takes a float, so that a test can plant text no float
    // would produce, such as "not a number".
    static void row(const std::string& type, const std::string& name, const std::string& value) {
        Database::getInstance()->query(
            "insert into game_config values (" + q(type) + ", " + q(name) + ", " + q(value) + ");", false);
    }
};

TEST_F(ConfigUpdateTest, SavesSixDigitsAndReplacesTheSameRow) {
    ConfigUpdate::saveGameConfig("8ball", "gravity", 9.80665f);
    // The second save must replace the first: two names are saved three times in all, and two rows
    // are expected. Six significant digits turn 2.5e-5f into "2.5e-05".
    ConfigUpdate::saveGameConfig("8ball", "gravity", 2.5e-5f);
    ConfigUpdate::saveGameConfig("o'clock", "ball_mass", 1.5e6f);  // a quote stays text
    const DbResult stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], (DbRow{"8ball", "gravity", "2.5e-05"}));
    EXPECT_EQ(stored[1][0], "o'clock");
    // Parsed back to a number, so the check does not depend on how the exponent is spelled.
    EXPECT_EQ(std::strtod(stored[1][2].c_str(), nullptr), 1.5e6);
}

TEST_F(ConfigUpdateTest, AWriteThatKeepsFailingIsReportedAndTheUpdateGoesOn) {
    // Without the table no save can succeed, yet both values of the reply must still reach the
    // record.
    Database::getInstance()->query("drop table game_config;", false);
    ConfigUpdate::updateGameConfigs(reply("8ball", {{"gravity", 3}, {"ball_mass", 2}}));
    EXPECT_EQ(EIGHT_BALL_CONFIG.gravity, 3);
    EXPECT_EQ(EIGHT_BALL_CONFIG.ball_mass, 2);
}

TEST_F(ConfigUpdateTest, LoadRebuildsFromEveryRowLaterRowsWinning) {
    EIGHT_BALL_CONFIG.grip_rate = 3;  // no row: keeps its value
    row("8ball", "gravity", "9.5");
    // Loading does not filter by game type: this row comes after the 8ball one, so its 12 replaces
    // 9.5 in the same record.
    row("snooker", "gravity", "12");
    row("8ball", "pockets_0_0", "1");
    // Text that is no number is read as 0. It also sits between the pocket's rows, which need not
    // be adjacent.
    row("8ball", "ball_radius", "not a number");
    // Completes pocket 0: indices 1 to 6 get the values 2 to 7, so the last of its seven numbers,
    // rim2y, is 7.
    for (int i = 1; i < 7; ++i) row("8ball", "pockets_0_" + std::to_string(i), std::to_string(i + 1));
    row("8ball", "table_size_1", "500");
    ConfigUpdate::loadGameConfigsFromDb();
    EXPECT_EQ(EIGHT_BALL_CONFIG.gravity, 12);
    EXPECT_EQ(EIGHT_BALL_CONFIG.ball_radius, 0);
    EXPECT_EQ(EIGHT_BALL_CONFIG.grip_rate, 3);
    EXPECT_EQ(EIGHT_BALL_CONFIG.table_size_1, 500);
    ASSERT_EQ(EIGHT_BALL_CONFIG.pocket_count, 1);
    EXPECT_EQ(EIGHT_BALL_CONFIG.pockets[0].rim2y, 7);
}

TEST_F(ConfigUpdateTest, AReplyWithOnlyGravityLeavesTheTableRowsForLater) {
    ConfigUpdate::updateGameConfigs(reply("8ball", referenceTableConfig()));
    ASSERT_EQ(EIGHT_BALL_CONFIG.pocket_count, 6);
    const size_t stored = rows().size();
    EXPECT_EQ(stored, referenceTableConfig().size());

    // A list with a single entry is still the source of the whole fill: table size, pockets, edges
    // and ball positions fall back to zero or empty although their rows stay stored.
    ConfigUpdate::updateGameConfigs(reply("8ball", {{"gravity", 2000}}));
    EXPECT_EQ(EIGHT_BALL_CONFIG.gravity, 2000);
    EXPECT_EQ(EIGHT_BALL_CONFIG.table_size_0, 0);
    // Zero areas, then shrunk by the radius the table still holds.
    EXPECT_EQ(EIGHT_BALL_CONFIG.empty_area_2, -EIGHT_BALL_CONFIG.ball_radius);
    EXPECT_EQ(EIGHT_BALL_CONFIG.pocket_count, 0);
    EXPECT_EQ(EIGHT_BALL_CONFIG.table_edge_count, 0);
    EXPECT_EQ(EIGHT_BALL_CONFIG.ball_position_count, 0);
    EXPECT_EQ(rows().size(), stored);  // gravity's row replaced, no new one

    // An empty list rebuilds everything from the table.
    ConfigUpdate::updateGameConfigs(reply("8ball", {}));
    // The stored row was replaced by the short reply, so the rebuild gives 2000 and not the
    // reference table's gravity.
    EXPECT_EQ(EIGHT_BALL_CONFIG.gravity, 2000);
    EXPECT_EQ(EIGHT_BALL_CONFIG.pocket_count, 6);
    EXPECT_EQ(EIGHT_BALL_CONFIG.table_size_0, 2200);
}

TEST_F(ConfigUpdateTest, AreasAreShrunkOncePerFill) {
    const std::vector<std::pair<std::string, double>> entries = {{"ball_radius", 10},
                                                                 {"empty_area_0", 100},
                                                                 {"empty_area_1", 50},
                                                                 {"empty_area_2", 900},
                                                                 {"empty_area_3", 450}};
    // Round 0 fills from the reply, round 1 from the rows that round 0 stored. The radius of 10
    // moves the low edge from 100 to 110 and the high edge from 450 to 440. Shrinking values that
    // were already shrunk would give 120 and 430 in round 1.
    for (int round = 0; round < 2; ++round) {
        ConfigUpdate::updateGameConfigs(
            reply("8ball", round == 0 ? entries : std::vector<std::pair<std::string, double>>{}));
        SCOPED_TRACE(round);
        EXPECT_EQ(EIGHT_BALL_CONFIG.empty_area_0, 110);
        EXPECT_EQ(EIGHT_BALL_CONFIG.empty_area_3, 440);
        EXPECT_EQ(EIGHT_BALL_CONFIG.under_table_area_1, 100);
    }
}

TEST_F(ConfigUpdateTest, ServerValuesPassThroughSinglePrecision) {
    ConfigUpdate::updateGameConfigs(reply("8ball", {{"edge_friction", 0.1}, {"gravity_x", 4}}));
    EXPECT_EQ(EIGHT_BALL_CONFIG.edge_friction, static_cast<double>(0.1f));
    // The name gravity_x begins with a field's name but must not set that field.
    EXPECT_EQ(EIGHT_BALL_CONFIG.gravity, 0);
    EXPECT_EQ(rows().size(), 2u);  // an unknown name is still stored

    ConfigUpdate::updateGameConfigs(reply("8ball", {}));
    // The reply's value was the float nearest to 0.1, widened to double. Its row holds "0.1",
    // which parses to the double 0.1, so the two sources differ here in the low bits.
    EXPECT_EQ(EIGHT_BALL_CONFIG.edge_friction, 0.1);  // six digits from the table
}

// Every number of the record, derived ones included, in a fixed order.
std::vector<double> numbers(const GameConfig& c) {
    // A field added to GameConfig has to be added here too, or the bitwise comparison below will
    // not notice it.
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
                             c.under_table_area_0,
                             c.under_table_area_1,
                             c.under_table_area_2,
                             c.under_table_area_3,
                             c.edge_elasticity,
                             c.edge_friction,
                             c.pocket_elasticity,
                             c.pocket_friction,
                             c.ball_radius,
                             c.ball_mass,
                             c.ball_elasticity,
                             c.ball_friction,
                             c.linear_deceleration,
                             c.ball_table_linear_friction_multiplier,
                             c.angular_deceleration,
                             c.ball_table_angular_friction_multiplier,
                             c.ball_spin_power_ratio,
                             c.ball_spin_energy_loss_ratio,
                             c.lower_gripping_threshold,
                             c.grip_rate,
                             c.max_contact_angular_deceleration,
                             c.ungripped_deceleration_multiplier};
    // The lists are appended at their actual lengths, so two records with different counts give
    // vectors of different sizes.
    for (const TableEdge& e : c.table_edges)
        v.insert(v.end(), {e.x0, e.y0, e.x1, e.y1, e.x2, e.y2, e.x3, e.y3});
    for (const Pocket& p : c.pockets)
        v.insert(v.end(), {p.x, p.y, p.radius, p.rim1x, p.rim1y, p.rim2x, p.rim2y});
    for (const cpVect& p : c.ball_positions) v.insert(v.end(), {p.x, p.y});
    return v;
}

// The client simulates with the reply's values or, after a reply that repeats nothing, with the
// table's: on the reference table both must be the same bits.
TEST_F(ConfigUpdateTest, TheReferenceTableIsTheSameFromTheReplyAndFromTheTable) {
    ConfigUpdate::updateGameConfigs(reply("8ball", referenceTableConfig()));
    const std::vector<double> fromReply = numbers(EIGHT_BALL_CONFIG);
    ConfigUpdate::updateGameConfigs(reply("8ball", {}));
    const std::vector<double> fromTable = numbers(EIGHT_BALL_CONFIG);
    // Must stop the test on a mismatch, since memcmp below reads the first vector's length from
    // both.
    ASSERT_EQ(fromReply.size(), fromTable.size());
    // Compares bits rather than values, so even 0.0 against -0.0 would fail. It passes only if the
    // reference values survive six digits of text unchanged, which 0.1 in the test above does not.
    EXPECT_EQ(std::memcmp(fromReply.data(), fromTable.data(), fromReply.size() * sizeof(double)), 0);
}

TEST_F(ConfigUpdateTest, MalformedRepliesLoseNothing) {
    ConfigUpdate::updateGameConfigs(reply("8ball", referenceTableConfig()));
    Json::Value bad = reply("8ball", {{"gravity", 77}});
    Json::Value noName;
    noName["v"] = 3;
    Json::Value textValue;
    textValue["n"] = "ball_mass";
    textValue["v"] = "heavy";
    bad["gc"]["cf"].append(noName);
    bad["gc"]["cf"].append(textValue);
    bad["gc"]["cf"].append(Json::Value(5));
    ConfigUpdate::updateGameConfigs(bad);
    EXPECT_EQ(EIGHT_BALL_CONFIG.gravity, 77);
    // A text value in a reply is skipped and leaves the mass at 1, unlike a bad text in a row,
    // which is read as 0.
    EXPECT_EQ(EIGHT_BALL_CONFIG.ball_mass, 1);

    // The gravity reply above emptied the pockets. Null, a bare string and an object without "gc"
    // each count as a reply without entries, so the record is rebuilt from the rows and has six
    // pockets again.
    for (const Json::Value& r : {Json::Value(), Json::Value("text"), Json::Value(Json::objectValue)}) {
        ConfigUpdate::updateGameConfigs(r);
        EXPECT_EQ(EIGHT_BALL_CONFIG.pocket_count, 6);
    }
}

}  // namespace
}  // namespace pool
