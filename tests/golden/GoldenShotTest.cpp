#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "GoldenShot.h"

namespace golden {
namespace {

// One line per shot: name, hash, first contact, cushion contacts, pocketed balls in order
// ("-" for none), then the final position of every ball as x,y with all digits.
std::string formatOutcome(const std::string& name, const Outcome& outcome) {
    std::ostringstream line;
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, outcome.hash);
    line << name << ' ' << hash << ' ' << outcome.contact << ' ' << outcome.cushions << ' ';
    if (outcome.pocketed.empty()) {
        line << '-';
    }
    for (size_t i = 0; i < outcome.pocketed.size(); ++i) {
        line << (i == 0 ? "" : ",") << outcome.pocketed[i];
    }
    for (const cpVect& p : outcome.positions) {
        char text[64];
        std::snprintf(text, sizeof text, " %.17g,%.17g", p.x, p.y);
        line << text;
    }
    return line.str();
}

// Each table with its shots and the file of their checked-in results.
struct Table {
    const char* name;
    pool::GameConfig* config;
    const std::vector<Shot>& shots;
    const char* file;
};

std::vector<Table> tables() {
    return {{"reference", referenceConfig(), goldenShots(), GOLDEN_SHOTS_FILE},
            {"playing", playingConfig(), playingShots(), PLAYING_SHOTS_FILE}};
}

const Shot& shotNamed(const std::vector<Shot>& shots, const std::string& name) {
    for (const Shot& shot : shots) {
        if (shot.name == name) {
            return shot;
        }
    }
    ADD_FAILURE() << "no shot " << name;
    return shots.front();
}

std::map<std::string, std::string> loadExpected(const char* file) {
    std::map<std::string, std::string> expected;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        expected[line.substr(0, line.find(' '))] = line;
    }
    return expected;
}

class GoldenShotTest : public testing::Test {
  protected:
    void SetUp() override { pool::Engine::resetForTests(); }
    void TearDown() override { pool::Engine::resetForTests(); }
};

// Every shot ends in the checked-in bits of its table. With POOL_GOLDEN_REGENERATE=1 the files
// are written afresh instead (review the summary it prints before checking them in).
TEST_F(GoldenShotTest, ShotsEndInTheCheckedInState) {
    for (const Table& table : tables()) {
        SCOPED_TRACE(table.name);
        const bool regenerate = std::getenv("POOL_GOLDEN_REGENERATE") != nullptr;
        const auto expected = loadExpected(table.file);
        std::ostringstream written;
        written << "# name hash first-contact cushion-contacts pocketed positions-by-ball-number\n";
        for (const Shot& shot : table.shots) {
            SCOPED_TRACE(shot.name);
            const Outcome outcome = runShot(shot, table.config);
            ASSERT_GE(outcome.subSteps, 0) << "still moving after a minute of table time";
            const std::string line = formatOutcome(shot.name, outcome);
            written << line << '\n';
            if (regenerate) {
                std::printf("%-26s placed (%.1f, %.1f) steps %5d contact %2d cushions %2d pocketed",
                            shot.name.c_str(), outcome.placed.x, outcome.placed.y, outcome.subSteps,
                            outcome.contact, outcome.cushions);
                for (int ball : outcome.pocketed) {
                    std::printf(" %d", ball);
                }
                std::printf("\n   cue at (%.1f, %.1f)\n", outcome.positions[0].x, outcome.positions[0].y);
                continue;
            }
            const auto found = expected.find(shot.name);
            ASSERT_NE(found, expected.end()) << "no checked-in result";
            EXPECT_EQ(found->second, line);
        }
        if (regenerate) {
            std::ofstream(table.file) << written.str();
        }
    }
}

// The frame times only pace the animation: the same shot stepped with frames of 1/28 s, 1/60 s
// and irregular lengths ends in the same bits.
TEST_F(GoldenShotTest, FrameTimesDoNotChangeTheResult) {
    for (const Table& table : tables()) {
        for (const char* name :
             {"break_centre", "straight_draw", "cushion_with_side", "scratch_corner", "cut_with_follow"}) {
            SCOPED_TRACE(std::string(table.name) + " " + name);
            const Shot& shot = shotNamed(table.shots, name);
            const Outcome at60 = runShot(shot, table.config, [] { return 1.0f / 60.0f; });
            const Outcome at28 = runShot(shot, table.config, [] { return 1.0f / 28.0f; });
            const float irregular[] = {0.013f, 0.0051f, 0.041f, 0.0009f, 0.1f, 0.005f, 0.027f};
            int frame = 0;
            const Outcome atRandom = runShot(shot, table.config, [&] { return irregular[frame++ % 7]; });
            EXPECT_EQ(at60.hash, at28.hash);
            EXPECT_EQ(at60.hash, atRandom.hash);
            EXPECT_EQ(at60.pocketed, atRandom.pocketed);
        }
    }
}

}  // namespace
}  // namespace golden
