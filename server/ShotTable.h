#pragma once

#include <array>
#include <functional>
#include <vector>

#include "physics/GameConfig.h"

namespace server {

// A point on the table in table units; (-12345, -12345) is a ball off the table.
struct TablePoint {
    double x = 0;
    double y = 0;
    bool operator==(const TablePoint& other) const { return x == other.x && y == other.y; }
};

constexpr int BALL_COUNT = 16;
constexpr double OFF_TABLE = -12345;
using BallLayout = std::array<TablePoint, BALL_COUNT>;

inline bool isOffTable(const TablePoint& p) { return p.x == OFF_TABLE && p.y == OFF_TABLE; }

// One strike as the client sends it.
struct Strike {
    double forceX = 0, forceY = 0;
    double cueAngle = 0;
    double spinRadius = 0;
    double spinAngle = 0;
    TablePoint cueBall;  // where the cue ball stands when struck
    double maxSpin = 0;  // of the cue used
};

// What the table did with a strike.
struct ShotResult {
    BallLayout balls;            // final positions, off-table balls at (-12345, -12345)
    std::vector<int> pocketed;   // ball numbers in pocketing order
    int firstContact = -1;       // ball number the cue ball hit first, -1 none
    int cushionContacts = 0;     // ball-to-cushion contacts
    bool settled = true;         // false when the balls were still moving after a minute
    double seconds = 0;          // table time from the strike until the balls rested (or the end)
};

// The server's eight-ball table: the playing table exactly as the configuration answer sends
// it (each value in single precision, as the client reads it), and the simulation of one strike
// with pool-physics. Each thread simulates on its own engine, so request threads and the
// computer's worker never share one.
class ShotTable {
public:
    // The configuration, recalibrated once; lives for the process.
    static const pool::GameConfig& config();
    // The configuration's named numbers in the form the configuration answer carries them.
    static const std::vector<std::pair<std::string, float>>& configEntries();
    // The rack at the start of a match.
    static BallLayout rack();

    // A minute of table time in one-second frames: far beyond any shot.
    static constexpr int FULL_SECONDS = 60;
    // The strike on `start`, played for at most `seconds` of table time: what stands then, with
    // `settled` false while balls still roll (a shorter time is a cheaper look at how a strike
    // begins; what happened by then is what the whole shot does up to then).
    static ShotResult simulate(const BallLayout& start, const Strike& strike, int seconds = FULL_SECONDS);
    // The same, ended early once `enough` says so of the shot as it stands after a second.
    static ShotResult simulate(const BallLayout& start, const Strike& strike, int seconds,
                               const std::function<bool(const ShotResult& sofar)>& enough);

    // Placement questions on the given layout (the cue ball itself does not count).
    static bool isValidCueBallPosition(const BallLayout& layout, TablePoint p, bool breaking);
    // A free spot for the cue ball near p, inside the breaking or the empty area.
    static TablePoint nearestValidCueBallPosition(const BallLayout& layout, TablePoint p, bool breaking);
};

}  // namespace server
