/*
 * Turns flat lists of named numbers into a GameConfig and formats single values as text.
 * GameConfigFill::add writes a single field at once but only collects size, area and list entries
 * by prefix; apply then builds those parts, so it must follow the last add. Names are looked up by
 * counting record and component numbers upwards, which makes the order of the input irrelevant
 * except for repeated names, where the last value wins. Derived fields are not filled here.
 */
#include "physics/GameConfig.h"

#include <cstdio>
#include <utility>

namespace pool {

GameConfig EIGHT_BALL_CONFIG;

namespace {

// Pairs a name with a pointer to a double member, so add can write any of these fields through one
// expression. A new single number needs only a row in the table below.
struct SingleName {
    const char* name;
    double GameConfig::*field;
};

// Compared in this order; a name equal to one of these goes straight into its field.
constexpr SingleName SINGLE_NAMES[] = {
    {"gravity", &GameConfig::gravity},
    {"edge_elasticity", &GameConfig::edge_elasticity},
    {"edge_friction", &GameConfig::edge_friction},
    {"pocket_friction", &GameConfig::pocket_friction},
    {"pocket_elasticity", &GameConfig::pocket_elasticity},
    {"ball_radius", &GameConfig::ball_radius},
    {"ball_mass", &GameConfig::ball_mass},
    {"ball_elasticity", &GameConfig::ball_elasticity},
    {"ball_friction", &GameConfig::ball_friction},
    {"lower_gripping_threshold", &GameConfig::lower_gripping_threshold},
    {"grip_rate", &GameConfig::grip_rate},
    {"max_contact_angular_deceleration", &GameConfig::max_contact_angular_deceleration},
    {"ungripped_deceleration_multiplier", &GameConfig::ungripped_deceleration_multiplier},
    {"ball_spin_power_ratio", &GameConfig::ball_spin_power_ratio},
    {"ball_spin_energy_loss_ratio", &GameConfig::ball_spin_energy_loss_ratio},
    {"ball_table_angular_friction_multiplier", &GameConfig::ball_table_angular_friction_multiplier},
    {"ball_table_linear_friction_multiplier", &GameConfig::ball_table_linear_friction_multiplier},
};

// These prefixes are both the match text and the keys of prefixMaps_. No prefix in the list begins
// another, and "pocket_friction" does not begin with "pockets", so single names stay out of the
// lists.
constexpr const char* TABLE_SIZE_PREFIX = "table_size";
constexpr const char* BREAKING_AREA_PREFIX = "breaking_area";
constexpr const char* PLAYING_AREA_PREFIX = "playing_area";
constexpr const char* EMPTY_AREA_PREFIX = "empty_area";

// Tested in this order; the first prefix a name begins with takes it.
constexpr const char* PREFIXES[] = {TABLE_SIZE_PREFIX,
                                    BREAKING_AREA_PREFIX,
                                    PLAYING_AREA_PREFIX,
                                    EMPTY_AREA_PREFIX,
                                    GameConfigFill::POCKETS_PREFIX,
                                    GameConfigFill::TABLE_EDGE_PREFIX,
                                    GameConfigFill::BALL_POSITIONS_PREFIX};

// Components per record. They must agree with the indices apply reads from r, since wholeRecords
// guarantees exactly this many values and no more.
constexpr int TABLE_EDGE_SIZE = 8;
constexpr int POCKET_SIZE = 7;
constexpr int BALL_POSITION_SIZE = 2;

using NamedValues = std::map<std::string, double>;

// For example, ("pockets", 2, 1) gives "pockets_2_1".
std::string entryName(const std::string& prefix, int record, int component) {
    return prefix + "_" + std::to_string(record) + "_" + std::to_string(component);
}

double valueOr0(const NamedValues& values, const std::string& name) {
    const auto found = values.find(name);
    return found == values.end() ? 0.0 : found->second;
}

void readBox(const NamedValues& values, const std::string& prefix, double* left, double* bottom,
             double* right, double* top) {
    *left = valueOr0(values, prefix + "_0");
    *bottom = valueOr0(values, prefix + "_1");
    *right = valueOr0(values, prefix + "_2");
    *top = valueOr0(values, prefix + "_3");
}

// The whole records of one list, in record order; the first record without component 0 ends
// it, as in sortConfig. A record that lacks one of its components is left out and extra
// components are ignored, so one malformed record cannot shift the values of all that follow.
std::vector<std::vector<double>> wholeRecords(const NamedValues& values, const std::string& prefix,
                                              int size) {
    std::vector<std::vector<double>> records;
    // Counting k gives numeric order; walking the map would put "ball_positions_10" before
    // "ball_positions_2".
    for (int k = 0; values.count(entryName(prefix, k, 0)) != 0; ++k) {
        std::vector<double> record;
        for (int i = 0; i < size; ++i) {
            const auto found = values.find(entryName(prefix, k, i));
            if (found == values.end()) {
                break;
            }
            record.push_back(found->second);
        }
        // A dropped record closes the gap: if record 1 is incomplete, record 2 ends up at index 1
        // of the result.
        if (static_cast<int>(record.size()) == size) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

}  // namespace

// Runs both searches independently, one for single fields and one for prefixes. Names of derived
// fields such as "linear_deceleration" match neither and are ignored.
void GameConfigFill::add(const std::string& name, double value) {
    for (const SingleName& single : SINGLE_NAMES) {
        if (name == single.name) {
            config_->*single.field = value;
            break;
        }
    }
    for (const char* prefix : PREFIXES) {
        if (name.starts_with(prefix)) {
            prefixMaps_[prefix][name] = value;
            break;
        }
    }
}

// Rebuilds sizes, areas and lists from everything gathered so far. The maps are not emptied, so a
// second call gives the same result, and entries added in between join the earlier ones. Single
// fields are left alone.
void GameConfigFill::apply() {
    GameConfig& c = *config_;
    // Indexing creates an empty map for a prefix never seen, which then reads as zeros or an empty
    // list. The reference stays valid because inserting into a std::map does not move its
    // elements.
    const NamedValues& sizes = prefixMaps_[TABLE_SIZE_PREFIX];
    c.table_size_0 = valueOr0(sizes, std::string(TABLE_SIZE_PREFIX) + "_0");
    c.table_size_1 = valueOr0(sizes, std::string(TABLE_SIZE_PREFIX) + "_1");
    readBox(prefixMaps_[BREAKING_AREA_PREFIX], BREAKING_AREA_PREFIX, &c.breaking_area_0, &c.breaking_area_1,
            &c.breaking_area_2, &c.breaking_area_3);
    readBox(prefixMaps_[PLAYING_AREA_PREFIX], PLAYING_AREA_PREFIX, &c.playing_area_0, &c.playing_area_1,
            &c.playing_area_2, &c.playing_area_3);
    readBox(prefixMaps_[EMPTY_AREA_PREFIX], EMPTY_AREA_PREFIX, &c.empty_area_0, &c.empty_area_1,
            &c.empty_area_2, &c.empty_area_3);

    c.table_edges.clear();
    for (const auto& r : wholeRecords(prefixMaps_[TABLE_EDGE_PREFIX], TABLE_EDGE_PREFIX, TABLE_EDGE_SIZE)) {
        c.table_edges.push_back(TableEdge{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]});
    }
    // Counts the records kept, not those named in the input, so it always matches the vector just
    // built.
    c.table_edge_count = static_cast<int>(c.table_edges.size());

    c.pockets.clear();
    for (const auto& r : wholeRecords(prefixMaps_[POCKETS_PREFIX], POCKETS_PREFIX, POCKET_SIZE)) {
        c.pockets.push_back(Pocket{r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
    }
    c.pocket_count = static_cast<int>(c.pockets.size());

    c.ball_positions.clear();
    for (const auto& r :
         wholeRecords(prefixMaps_[BALL_POSITIONS_PREFIX], BALL_POSITIONS_PREFIX, BALL_POSITION_SIZE)) {
        c.ball_positions.push_back(cpv(r[0], r[1]));
    }
    c.ball_position_count = static_cast<int>(c.ball_positions.size());
}

// Unlike wholeRecords, this keeps incomplete records and returns one flat list. With entries 0_0,
// 0_1, 0_3 and 1_0 it yields the values of 0_0, 0_1 and 1_0: the gap at 0_2 ends record 0 but not
// the list.
std::vector<double> sortConfig(const NamedValues& values, const std::string& prefix) {
    std::vector<double> list;
    for (int k = 0; values.count(entryName(prefix, k, 0)) != 0; ++k) {
        for (int i = 0;; ++i) {
            const auto found = values.find(entryName(prefix, k, i));
            if (found == values.end()) {
                break;
            }
            list.push_back(found->second);
        }
    }
    return list;
}

// Precision can be lost: 1234567 becomes "1.23457e+06", while 0.984375 keeps all its digits. The
// longest %g results fit easily in 32 characters.
std::string formatConfigValue(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

GameConfig gameConfigFromNamedNumbers(const std::vector<std::pair<std::string, double>>& entries) {
    GameConfig config;
    // fill keeps a pointer to config, so config has to outlive it; both live until the return.
    GameConfigFill fill(&config);
    for (const auto& [name, value] : entries) {
        fill.add(name, value);
    }
    fill.apply();
    return config;
}

}  // namespace pool
