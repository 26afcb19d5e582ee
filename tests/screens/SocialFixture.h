#pragma once

#include <sstream>
#include <string>

#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "screens/MenuFixture.h"

namespace pool::testing {

// The social screens' tests: the menu fixture with the game's own English texts and fonts of the
// social screens (and the shared ones: ages, dialogs), the signed-in player and an opponent.
class SocialFixture : public MenuFixture {
  protected:
    static constexpr int OTHER = 12;
    static constexpr int MATCH_ID = 40;

    void SetUp() override {
        MenuFixture::SetUp();
        for (const char* file : {"assets/sql/display-texts.sql", "assets/sql/display-texts-social.sql",
                                 "assets/sql/display-texts-league.sql", "assets/sql/display-texts-match-errors.sql"})
            runFile(file);
        Player::addPlayer(Player::create(ME, "Me", "", 3));
        Player::addPlayer(Player::create(OTHER, "Rowan", "", 4));
    }

    // Registered and made current.
    static Match* addMatch(int opponent = OTHER, int id = MATCH_ID) {
        auto* match = new Match(id, ME, ME, opponent, nullptr);
        MatchController::getInstance()->setMatch(match);
        MatchController::getInstance()->setCurrentMatchId(id);
        return match;
    }
};

}  // namespace pool::testing
