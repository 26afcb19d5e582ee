// A whole match against the computer through the screens, against the local server: started from
// the start-game menu, the toss over the table, the player's own shots aimed and struck on the
// table, the computer's turns played by the server and replayed here, until the result popup,
// which shows the outcome the server decided. Every turn's table is compared with the server's
// record on the way (see playMatchToEnd). Played once with a seed that gives the player the break
// and once with one that gives it to the computer. Pictures of the toss and the result.
#include <optional>
#include <string>

#include "engine/scene/Label.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/Player.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchOverScreen.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "server/MatchStore.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

// The server's seed decides the toss: the computer breaks with some, the player with others.
struct Toss {
    unsigned long long seed;
    bool computerBreaks;
};

class WholeMatchFlowTest : public GameDriver, public ::testing::WithParamInterface<Toss> {
  protected:
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.match.seed = GetParam().seed;
    }

    static bool showsText(const engine::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<const engine::Label*>(node); label && label->getString() == text)
            return true;
        for (const engine::Node* child : node->getChildren())
            if (showsText(child, text))
                return true;
        return false;
    }
};

TEST_P(WholeMatchFlowTest, AMatchAgainstTheComputerFromTheTossToTheResult) {
    ASSERT_TRUE(untilStartedUp());
    bool signedUp = false;
    ServerRequest::signupGuest([&](WebResponse* response) { signedUp = response->getError().empty(); });
    ASSERT_TRUE(until([&] { return signedUp; }));
    ConfigUpdate::getInstance()->checkConfigUpdates();
    ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";

    // The start-game menu starts the match against the computer with the toss over its table.
    StartMatchScreenState::getInstance()->setShouldForceShow(true);
    ScreenState::changeState(StartMatchScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_computer"));
    ASSERT_TRUE(press("btn_computer"));
    FlippingCoinScreen* toss = untilToss();
    ASSERT_NE(toss, nullptr) << shownNames();
    EXPECT_TRUE(dynamic_cast<PlayScreen*>(view())) << "the toss is shown over the table";
    MatchController* controller = MatchController::getInstance();
    const int matchId = controller->getCurrentMatchId();
    {
        server::Database database(serverDatabasePath());
        server::MatchStore store(database);
        const std::optional<server::MatchRecord> started = store.findMatch(matchId);
        ASSERT_TRUE(started.has_value());
        EXPECT_EQ(started->breaker != ServerRequest::getCurrentUser(), GetParam().computerBreaks)
            << "seed " << GetParam().seed << " no longer gives the break it is listed for";
    }
    seconds(0.9f);
    screenshot("match-toss-" + std::to_string(GetParam().seed) + ".png");

    ASSERT_TRUE(playMatchToEnd());
    seconds(0.6f);
    screenshot("match-result-" + std::to_string(GetParam().seed) + ".png");

    // The popup tells the outcome the server decided, with its league points (none here).
    server::Database database(serverDatabasePath());
    server::MatchStore store(database);
    const std::optional<server::MatchRecord> record = store.findMatch(matchId);
    ASSERT_TRUE(record.has_value());
    ASSERT_NE(record->winner, -1) << "the server ended the match";
    const bool won = record->winner == ServerRequest::getCurrentUser();
    BasicScreen* popup = view()->getDialogLayer(MatchOverScreen::DIALOG_LAYER_NAME);
    EXPECT_EQ(popup->getObject("loc_you_won") != nullptr, won);
    EXPECT_EQ(popup->getObject("loc_you_lost") != nullptr, !won);
    EXPECT_TRUE(showsText(popup, "0")) << "the league counts no points against the computer";
    Match* match = controller->getMatch(matchId);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getWinningUserId(), record->winner);
    EXPECT_FALSE(match->isValidAction(MatchAction::ARCHIVE)) << "the result was acknowledged";

    ASSERT_TRUE(press(MatchOverScreen::CLOSE_BUTTON));
    EXPECT_TRUE(until([] { return state() != MatchOverScreenState::getInstance(); }));

    // The menu's experience bar agrees with the result: the experience the server now holds.
    const int xp = store.balances(ServerRequest::getCurrentUser()).xp;
    ASSERT_GT(xp, 0) << "the match earned experience";
    const std::string expected = std::to_string(Player::getCurrentXpLevelFromXp(xp)) + " / " +
                                 std::to_string(Player::getXpRequiredToLevelUpFromXp(xp));
    EXPECT_TRUE(until([&] {
        auto* label = dynamic_cast<engine::Label*>(object(MainScreen::XP_TEXT));
        return label && label->getString().find(expected) != std::string::npos;
    })) << "the menu shows " << [] {
        auto* label = dynamic_cast<engine::Label*>(object(MainScreen::XP_TEXT));
        return label ? label->getString() : std::string("no experience text");
    }() << ", the server holds " << xp;
    EXPECT_EQ(Player::getCurrentPlayer()->getXp(), xp);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeMatchFlowTest,
                         ::testing::Values(Toss{7, false}, Toss{1, true}),
                         [](const ::testing::TestParamInfo<Toss>& info) { return "seed" + std::to_string(info.param.seed); });

}  // namespace
}  // namespace pool::testing
