#include "server/ComputerOpponent.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace server {
namespace {

struct Position {
    EightBallRules::Turn turn;
    bool ballInHand = false;
};

// Tables as they stand in matches: the computer against itself from the rack, spoiling its aim
// often so that every kind of table comes up (open, groups set, ball in hand, on the black).
std::vector<Position> positionsFromPlay(size_t count) {
    std::vector<Position> positions;
    std::mt19937_64 random(5);
    const CueInfo& cue = *CueCatalogue::find(CueCatalogue::COMPUTER_CUE_ID);
    while (positions.size() < count) {
        Position p;
        p.turn.balls = ShotTable::rack();
        p.turn.breakShot = true;
        for (int shot = 0; shot < 200 && positions.size() < count; ++shot) {
            if (!p.turn.breakShot) positions.push_back(p);
            const Strike s = ComputerOpponent::choose(p.turn, p.ballInHand, cue, 0.5, random).strike;
            const EightBallRules::Decision d = EightBallRules::decide(p.turn, ShotTable::simulate(p.turn.balls, s));
            if (d.gameOver) break;
            Position next;
            next.turn.balls = d.next;
            next.ballInHand = d.nextRule == EightBallRules::BALL_IN_HAND_RULE;
            next.turn.shooterGroup = d.shooterContinues ? d.shooterGroup : d.otherGroup;
            next.turn.otherGroup = d.shooterContinues ? d.otherGroup : d.shooterGroup;
            p = next;
        }
    }
    return positions;
}

// Played true, the computer keeps the table: where the geometry offers a pot it pots a ball of its
// own and stays at the table (or wins) nearly every time, and fouls almost never; it plays out in
// full only a few of the strikes it looks at.
TEST(ComputerOpponentTest, UnspoiledItPotsNearlyEveryOfferedBallAndPlaysOutFewStrikes) {
    const std::vector<Position> positions = positionsFromPlay(80);
    const CueInfo& cue = *CueCatalogue::find(CueCatalogue::COMPUTER_CUE_ID);
    std::mt19937_64 random(9);
    int kept = 0, fouls = 0, simulations = 0;
    for (const Position& p : positions) {
        const ComputerOpponent::Choice choice = ComputerOpponent::choose(p.turn, p.ballInHand, cue, 0.0, random);
        EXPECT_FALSE(choice.missed);
        simulations += choice.simulations;
        const EightBallRules::Decision d = EightBallRules::decide(p.turn, ShotTable::simulate(p.turn.balls, choice.strike));
        if (d.shooterContinues || (d.gameOver && d.shooterWins)) ++kept;
        if (d.foul != EightBallRules::NO_FOUL) ++fouls;
    }
    const double count = static_cast<double>(positions.size());
    EXPECT_GE(kept / count, 0.85) << kept << " of " << positions.size();
    EXPECT_LE(fouls / count, 0.05) << fouls << " of " << positions.size();
    // Before, every turn played out six to twenty-six strikes in full.
    EXPECT_LE(simulations / count, 4.0);
}

// A strike's first seconds on the table, ended once a ball drops, are the whole shot's first
// seconds: the same ball drops first, after the same first contact; and the same strike played
// out twice, with other strikes between, ends the same way to the bit.
TEST(ComputerOpponentTest, ATableLookEndedEarlyAgreesWithTheWholeShot) {
    const std::vector<Position> positions = positionsFromPlay(20);
    const CueInfo& cue = *CueCatalogue::find(CueCatalogue::COMPUTER_CUE_ID);
    std::mt19937_64 random(4);
    int ended = 0;
    for (const Position& p : positions) {
        const Strike s = ComputerOpponent::choose(p.turn, p.ballInHand, cue, 0.0, random).strike;
        const ShotResult whole = ShotTable::simulate(p.turn.balls, s);
        const ShotResult early = ShotTable::simulate(p.turn.balls, s, ShotTable::FULL_SECONDS,
                                                     [](const ShotResult& sofar) { return !sofar.pocketed.empty(); });
        if (!early.settled) {
            ++ended;
            ASSERT_FALSE(early.pocketed.empty());
            ASSERT_LE(early.pocketed.size(), whole.pocketed.size());
            for (size_t i = 0; i < early.pocketed.size(); ++i) EXPECT_EQ(early.pocketed[i], whole.pocketed[i]);
            EXPECT_EQ(early.firstContact, whole.firstContact);
        }
        Strike other = s;
        for (int k = 0; k < 5; ++k) {
            other.forceX *= 0.9;
            ShotTable::simulate(p.turn.balls, other);
        }
        const ShotResult again = ShotTable::simulate(p.turn.balls, s);
        EXPECT_EQ(again.balls, whole.balls);
        EXPECT_EQ(again.pocketed, whole.pocketed);
    }
    EXPECT_GT(ended, 0);
}

}  // namespace
}  // namespace server
