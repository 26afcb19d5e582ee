#pragma once

#include <chipmunk/chipmunk.h>

#include <map>
#include <string>
#include <vector>

namespace pool {

// One cushion: a quadrilateral x0, y0, x1, y1, x2, y2, x3, y3 in table units.
struct TableEdge {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

// One pocket: its circle and the two ends of its rim.
struct Pocket {
    double x = 0, y = 0, radius = 0;
    double rim1x = 0, rim1y = 0, rim2x = 0, rim2y = 0;
};

// The eight-ball table and its physics constants, as the game server configures them. Fields
// marked derived are computed by recalibrateGameConfig and are never sent or stored. Boxes are
// left x, bottom y, right x, top y. Plain value; the process-wide record is EIGHT_BALL_CONFIG.
struct GameConfig {
    double gravity = 0;
    double table_size_0 = 0, table_size_1 = 0;
    double breaking_area_0 = 0, breaking_area_1 = 0, breaking_area_2 = 0, breaking_area_3 = 0;
    double playing_area_0 = 0, playing_area_1 = 0, playing_area_2 = 0, playing_area_3 = 0;
    double empty_area_0 = 0, empty_area_1 = 0, empty_area_2 = 0, empty_area_3 = 0;
    double under_table_area_0 = 0, under_table_area_1 = 0, under_table_area_2 = 0,
           under_table_area_3 = 0;  // derived
    std::vector<TableEdge> table_edges;
    int table_edge_count = 0;
    double edge_elasticity = 0, edge_friction = 0;
    std::vector<Pocket> pockets;
    int pocket_count = 0;
    double pocket_elasticity = 0, pocket_friction = 0;
    double ball_radius = 0, ball_mass = 0;
    std::vector<cpVect> ball_positions;
    int ball_position_count = 0;
    double ball_elasticity = 0, ball_friction = 0;
    double linear_deceleration = 0;  // derived
    double ball_table_linear_friction_multiplier = 0;
    double angular_deceleration = 0;  // derived
    double ball_table_angular_friction_multiplier = 0;
    double ball_spin_power_ratio = 0, ball_spin_energy_loss_ratio = 0;
    double lower_gripping_threshold = 0, grip_rate = 0;
    double max_contact_angular_deceleration = 0, ungripped_deceleration_multiplier = 0;
};

// The process-wide configuration of the eight-ball table: all zero and empty until the first
// configuration reply is applied. GUI thread.
extern GameConfig EIGHT_BALL_CONFIG;

// Computes the derived fields and shrinks the areas; built with the physics engine.
void recalibrateGameConfig(GameConfig* config);

// Builds a GameConfig from a flat list of named numbers (the server's "gc" list or the rows of
// the local table). Single names go straight into their field; list and box entries are
// gathered per prefix and turned into records by apply(). Used by the client and the server.
class GameConfigFill {
  public:
    static constexpr const char* TABLE_EDGE_PREFIX = "table_edge";
    static constexpr const char* POCKETS_PREFIX = "pockets";
    static constexpr const char* BALL_POSITIONS_PREFIX = "ball_positions";

    explicit GameConfigFill(GameConfig* config) : config_(config) {}

    // Matches one name; a name the record does not know changes nothing.
    void add(const std::string& name, double value);
    // Sizes, areas and the three lists from the gathered entries only: a missing size or area
    // becomes 0, a missing list becomes empty.
    void apply();

  private:
    GameConfig* config_;
    std::map<std::string, std::map<std::string, double>> prefixMaps_;
};

// The values of the list entries "<prefix>_<k>_<i>" in record order k, component order i; the
// first record k without component 0 ends the list.
std::vector<double> sortConfig(const std::map<std::string, double>& values, const std::string& prefix);

// A configuration value as the local table stores it: six significant digits, as %g writes them.
std::string formatConfigValue(double value);

// Both fills in one step, for the server and for tests: each (name, value) is added in order,
// then the maps are applied. No recalibration.
GameConfig gameConfigFromNamedNumbers(const std::vector<std::pair<std::string, double>>& entries);

}  // namespace pool
