#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LocaliserFixture.h"
#include "engine/base/Ref.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool::testing {

// Matches of the signed-in user ME against OPPONENT on a real configuration store (a match reads
// the equipped cue from it), with the full rack on the table.
class MatchFixture : public LocaliserFixture {
  protected:
    static constexpr int ME = 1;
    static constexpr int OPPONENT = 2;
    static constexpr int MATCH_ID = 10;

    void SetUp() override {
        LocaliserFixture::SetUp();
        ServerRequest::setCurrentUserForTests(ME);
    }

    // A match in the state, with the mover and 16 balls on the table; released with the pointer.
    static engine::RefPtr<Match> makeMatch(const MatchState* state, int mover = ME) {
        Match* match = new Match(MATCH_ID, ME, mover, OPPONENT, state);
        for (int number = 0; number < 16; ++number)
            match->addBall(new Ball(100 + number, number, MATCH_ID, 100.0 + number, 200.0));
        engine::RefPtr<Match> held(match);
        match->release();
        return held;
    }
    static engine::RefPtr<Match> makeMatch(int stateId, int mover = ME) {
        return makeMatch(getStateForInt(stateId), mover);
    }

    static void pocket(Match* match, const std::vector<int>& numbers) {
        for (int number : numbers) match->getBalls()[static_cast<size_t>(number)]->setPos(cpv(Ball::OFF_TABLE, Ball::OFF_TABLE));
    }

    // The last move, with the server's foul type.
    static void setLastMove(Match* match, int foulType) {
        Move* move = new Move(match->getLastMoveNum(), match->getCurrentUserId(), match->getId(), 1);
        move->setFoulType(foulType);
        match->setLastMove(move);
    }

    // The opponent's record: a computer player or a person.
    static void registerOpponent(bool computer) {
        BasicPlayer::addPlayer(Player::create(OPPONENT, "Opponent", "", computer ? -1001 : 5));
    }
};

}  // namespace pool::testing
