#include "physics/ReferenceTable.h"

namespace pool {

namespace {

using Entries = std::vector<std::pair<std::string, double>>;

// The playing surface runs from 100 to 2100 along x and from 100 to 1100 along y (length twice
// the width); the cushions' noses lie on those lines and the rails reach out to 0 and 2200 by 0
// and 1200. One table unit is about 1.27 mm of a real table, the ball radius 22.5.
constexpr double BALL_RADIUS = 22.5;
constexpr double POCKET_RADIUS = 48;

// Each cushion is its core quadrilateral (the engine rounds it by 10 units, so the core stands
// 10 inside the nose line), corners in the order outer start, inner start, inner end, outer end:
// P3 -> P0 is the back against the rail, P1 -> P2 the nose, P0 -> P1 and P2 -> P3 the jaws.
// The right cushion is the one that starts low and outside (the right edge).
constexpr double CUSHIONS[][8] = {
    {130, 50, 170, 90, 1040, 90, 1040, 50},            // bottom, left of the side pocket
    {1160, 50, 1160, 90, 2030, 90, 2070, 50},          // bottom, right of the side pocket
    {2150, 130, 2110, 170, 2110, 1030, 2150, 1070},    // right (the right edge)
    {2070, 1150, 2030, 1110, 1160, 1110, 1160, 1150},  // top, right of the side pocket
    {1040, 1150, 1040, 1110, 170, 1110, 130, 1150},    // top, left of the side pocket
    {50, 1070, 90, 1030, 90, 170, 50, 130},            // left
};

// Pockets: centre, radius, and the rim from point 1 clockwise round the back to point 2. The
// rim's ends lie on the jaws' core lines, so the rim closes the pocket behind the jaws. A ball
// drops once its centre comes within the pocket radius of the centre.
constexpr double POCKETS[][7] = {
    {80, 80, POCKET_RADIUS, 120, 40, 40, 120},            // bottom left
    {1100, 70, POCKET_RADIUS, 1160, 70, 1040, 70},        // bottom side
    {2120, 80, POCKET_RADIUS, 2160, 120, 2080, 40},       // bottom right
    {2120, 1120, POCKET_RADIUS, 2080, 1160, 2160, 1080},  // top right
    {1100, 1130, POCKET_RADIUS, 1040, 1130, 1160, 1130},  // top side
    {80, 1120, POCKET_RADIUS, 40, 1080, 120, 1160},       // top left
};

// Start positions by ball number: the cue ball on the head string, the rack's apex on the foot
// spot pointing at it. Balls stand BALL_STEP apart within a row and the rows `rowStep` apart.
constexpr double BALL_STEP = 45.5;
constexpr double FOOT_SPOT_X = 1600;
constexpr double CENTRE_Y = 600;
// Rack rows from the apex back; 8 sits in the middle of the third row, a solid and a stripe in
// the back corners.
constexpr int RACK[5][5] = {{1}, {9, 2}, {10, 8, 3}, {11, 7, 14, 4}, {5, 13, 15, 6, 12}};
// On the reference table rows stand 39 apart, so neighbours are a fraction of a unit apart rather
// than touching: the break does not depend on which of several exact contacts the solver takes
// first.
constexpr double REFERENCE_ROW_STEP = 39;
// On the playing table rows stand 38.75 apart: each ball overlaps its neighbours in the next rows
// by 0.065, less than the solver lets pass uncorrected (0.1), so the rack stands still until
// struck and then takes the blow as one tight rack, which spreads it over all fifteen balls.
constexpr double PLAYING_ROW_STEP = 38.75;

void setRack(Entries* entries, double rowStep);

void addList(Entries* entries, const std::string& prefix, int record, const double* values, int count) {
    for (int i = 0; i < count; ++i) {
        entries->emplace_back(prefix + "_" + std::to_string(record) + "_" + std::to_string(i), values[i]);
    }
}

void addBox(Entries* entries, const std::string& prefix, double left, double bottom, double right,
            double top) {
    entries->emplace_back(prefix + "_0", left);
    entries->emplace_back(prefix + "_1", bottom);
    entries->emplace_back(prefix + "_2", right);
    entries->emplace_back(prefix + "_3", top);
}

Entries build() {
    Entries e;
    e.emplace_back("table_size_0", 2200);
    e.emplace_back("table_size_1", 1200);
    // Where the cue ball may stand: behind the head string for the break, anywhere on the cloth
    // otherwise. The empty area keeps clear of jaws and pockets by more than a ball's width.
    addBox(&e, "breaking_area", 100, 100, 600, 1100);
    addBox(&e, "playing_area", 100, 100, 2100, 1100);
    addBox(&e, "empty_area", 150, 150, 2050, 1050);

    // Decelerations come out as: sliding 1250 units/s^2 (about 0.2 g on real cloth), so a
    // centre hit turns to rolling within a fraction of a second at three quarters of its speed;
    // rolling 156.25 units/s^2 at the ball's surface, so a soft shot of 500 units/s rolls a
    // quarter of the table's length and stops within 2.5 s, and one of 1000 reaches the far end.
    e.emplace_back("gravity", 1250);
    e.emplace_back("ball_mass", 1);
    e.emplace_back("ball_radius", BALL_RADIUS);
    e.emplace_back("ball_elasticity", 0.96875);  // 0.94 ball to ball
    e.emplace_back("ball_friction", 0.25);       // 0.0625 ball to ball
    e.emplace_back("edge_elasticity", 0.8125);   // 0.79 ball to cushion
    e.emplace_back("edge_friction", 0.5);
    e.emplace_back("pocket_elasticity", 0.5);  // the pocket's back soaks up the ball
    e.emplace_back("pocket_friction", 0.5);
    e.emplace_back("ball_table_linear_friction_multiplier", 8);
    e.emplace_back("ball_table_angular_friction_multiplier", 0.125);
    e.emplace_back("ball_spin_power_ratio", 1);
    e.emplace_back("ball_spin_energy_loss_ratio", 0.25);
    // Spin grips fully below 2500 units/s of surface speed, beyond that it slips.
    e.emplace_back("lower_gripping_threshold", 2500);
    e.emplace_back("grip_rate", 1.03125);
    e.emplace_back("max_contact_angular_deceleration", 5);
    e.emplace_back("ungripped_deceleration_multiplier", 4);

    int record = 0;
    for (const auto& cushion : CUSHIONS) {
        addList(&e, "table_edge", record++, cushion, 8);
    }
    record = 0;
    for (const auto& pocket : POCKETS) {
        addList(&e, "pockets", record++, pocket, 7);
    }

    setRack(&e, REFERENCE_ROW_STEP);
    return e;
}

void setRack(Entries* entries, double rowStep) {
    double positions[16][2] = {{FOOT_SPOT_X - 1000, CENTRE_Y}};
    for (int row = 0; row < 5; ++row) {
        for (int k = 0; k <= row; ++k) {
            const int ball = RACK[row][k];
            positions[ball][0] = FOOT_SPOT_X + rowStep * row;
            positions[ball][1] = CENTRE_Y + BALL_STEP * (k - row * 0.5);
        }
    }
    std::erase_if(*entries, [](const auto& entry) { return entry.first.rfind("ball_positions", 0) == 0; });
    for (int ball = 0; ball < 16; ++ball) {
        addList(entries, "ball_positions", ball, positions[ball], 2);
    }
}

// The playing table's cloth, balls and cushions. A sliding ball's travel slows by 132.8 units/s^2
// and its spin by 50.8 units/s^2 at the surface; of the travel speed the cloth takes, it turns
// 13/32 into roll, so a ball struck at its centre keeps sliding and slows by about 130 units/s^2:
// 570 units/s (three tenths of the weakest cue's full power) rests within 4.6 s, 950 within 6.8 s
// after one cushion, and the full 1900 runs three lengths of the table and more. Spin from the cue
// lasts, and after a full hit the cloth turns what is left of it into travel: the cue ball follows
// through or draws back. Ball and cushion grip each other as on the reference (0.0625 x 2, there
// 0.25 x 0.5), balls barely grip each other, so a full hit keeps the cue ball's spin. Balls 1.0 to
// each other, cushions 0.86; the tight rack (PLAYING_ROW_STEP) sends eight balls and more of a
// full-power break to a cushion.
Entries buildPlaying() {
    Entries e = build();
    const std::pair<const char*, double> cloth[] = {
        {"gravity", 250},
        {"ball_friction", 0.0625},
        {"edge_friction", 2},
        {"ball_table_linear_friction_multiplier", 4.25},
        {"ball_table_angular_friction_multiplier", 0.203125},
        {"ball_spin_energy_loss_ratio", 0.59375},
        {"ball_elasticity", 1},
        {"edge_elasticity", 0.859375},
    };
    for (const auto& [name, value] : cloth) {
        for (auto& entry : e) {
            if (entry.first == name) entry.second = value;
        }
    }
    setRack(&e, PLAYING_ROW_STEP);
    return e;
}

}  // namespace

const std::vector<std::pair<std::string, double>>& referenceTableConfig() {
    static const Entries entries = build();
    return entries;
}

const std::vector<std::pair<std::string, double>>& playingTableConfig() {
    static const Entries entries = buildPlaying();
    return entries;
}

}  // namespace pool
