// A knockout tournament as a player plays it from the main menu against the local server: the
// cards, the entry paid through the bank, the ladder filling (another player first, the computer
// taking the seats still empty after the wait), the first round's match on the live table won
// when the other player gives up, the computer's own pair played out by the server, the final
// against the computer's seat given up through the table's forfeit prompt, and the result dialog
// with the runner-up's prize the server credited. Pictures of the cards, the ladder at each round
// and the result. And a tournament against the computer's seats played out shot by shot, each own
// turn coming up with its time.
#include <httplib.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <json/reader.h>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/KnockoutTournament.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "screens/competition/KnockoutTournamentResultScreen.h"
#include "screens/competition/KnockoutTournamentResultScreenState.h"
#include "screens/competition/KnockoutTournamentScreen.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/play/LiveMatchForfeitScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/PlayScreen.h"
#include "server/EightBallRules.h"
#include "server/MatchStore.h"
#include "support/GameDriver.h"
#include "ui/TutorialDeprecated.h"

namespace pool::testing {
namespace {

class TournamentFlowTest : public GameDriver {
  protected:
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        // The computer takes the empty seats once the test has moved the server's clock on.
        settings.match.tournamentFillWait = std::chrono::minutes(10);
        settings.wallClockMs = [this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch() + clockAhead_.load())
                .count();
        };
        settings.match.computerDelay = std::chrono::milliseconds(20);
        settings.match.seed = 45;
    }

    Json::Value otherGets(const std::string& path) {
        httplib::Client client("127.0.0.1", server().port());
        auto reply = client.Get(path.c_str(), {{"api", "20"}, {"auth_token", other_.token}}, httplib::Headers());
        Json::Value answer;
        if (reply)
            Json::Reader().parse(reply->body, answer);
        return answer;
    }
    static KnockoutTournamentScreen* ladder() {
        return state() == KnockoutTournamentScreenState::getInstance()
                   ? dynamic_cast<KnockoutTournamentScreen*>(view())
                   : nullptr;
    }
    static bool atTheTable() {
        return state() == LiveMatchPlayScreenState::getInstance() || state() == LiveMatchWatchingScreenState::getInstance();
    }
    void closeTips() {
        if (isShown(TutorialDeprecated::CLOSE_BUTTON))
            press(TutorialDeprecated::CLOSE_BUTTON);
    }
    static std::string lineOf(int round, int match, int side) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Warray-bounds) on joined temporaries.
        std::string name = KnockoutTournamentScreen::DETAILS_PREFIX;
        name += std::to_string(round);
        name += '_';
        name += std::to_string(match);
        name += '_';
        name += std::to_string(side);
        auto* label = dynamic_cast<engine::Label*>(object(name));
        return label ? label->getString() : "";
    }

    // A new player signed up past the tutorial; the table's physics, the cues and the balances
    // come with the configuration, as at start-up.
    void signUpConfigured() {
        ASSERT_TRUE(untilStartedUp());
        setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
        ASSERT_TRUE(signUp());
        ConfigUpdate::getInstance()->checkConfigUpdates();
        ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";
    }

    OtherPlayer other_;
    std::atomic<std::chrono::milliseconds> clockAhead_{std::chrono::milliseconds(0)};
};

TEST_F(TournamentFlowTest, APlayerEntersPlaysTheRoundsAndIsPaidTheRunnerUpsPrize) {
    ASSERT_NO_FATAL_FAILURE(signUpConfigured());
    const int me = ServerRequest::getCurrentUser();

    // Another player is in the open tournament first.
    other_ = signUpOtherPlayer();
    Json::Value entry(Json::objectValue);
    entry["id"] = 0;
    const Json::Value otherEntered = asOtherPlayer(other_, "POST", "/knockout_tournaments/enter", entry);
    ASSERT_TRUE(otherEntered["id"].isIntegral()) << otherEntered;

    // The cards from the main menu's tournament button.
    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_tournament")) << shownNames();
    seconds(1.0f);
    ASSERT_TRUE(press("btn_tournament"));
    ASSERT_TRUE(untilShown("btn_tournament_selection_0")) << shownNames();
    EXPECT_TRUE(isShown("btn_tournament_selection_2"));
    EXPECT_NE(object("cmp_padlock_2"), nullptr);
    seconds(1.0f);
    screenshot("tournament-cards.png");
    const int coinsBefore = Player::getCredits(CreditType::COINS);

    // Entered: the seat next to the other player, paid through the bank.
    ASSERT_TRUE(press("btn_tournament_selection_0"));
    ASSERT_TRUE(until([] { return ladder() && ladder()->isRunning(); })) << "on " << screen();
    KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament();
    ASSERT_NE(tournament, nullptr);
    EXPECT_EQ(tournament->getId(), otherEntered["id"].asInt());
    EXPECT_EQ(Player::getCredits(CreditType::COINS), coinsBefore - 100);
    EXPECT_EQ(tournament->getUserIds(0).at(1), me);
    seconds(0.5f);
    screenshot("tournament-ladder-waiting.png");

    // The computer takes the empty seats after the wait; the entrant poll brings them.
    clockAhead_ = std::chrono::minutes(11);
    ASSERT_TRUE(until([&] { return tournament->canStartRound(); }, 30.0f)) << "the seats never filled";
    ASSERT_TRUE(until([] { return ladder() && ladder()->getHighlightNames().empty(); }));
    screenshot("tournament-ladder-round-1.png");

    // The round's match: the toss, then the live table. The other player gives it up.
    ASSERT_TRUE(until([&] {
        closeTips();
        return atTheTable();
    }, 60.0f)) << "on " << screen();
    const Json::Value first = otherGets("/knockout_tournaments/get_match");
    ASSERT_TRUE(first["id"].isIntegral()) << first;
    EXPECT_NE(first["id"].asInt(), 1) << "the no-match id is never a match";
    asOtherPlayer(other_, "PUT", "/forfeit/" + first["id"].asString());

    // Back on the ladder: the round counted, the win animated, and once the computer's own pair
    // has been played out, the final.
    ASSERT_TRUE(until([&] {
        closeTips();
        return ladder() != nullptr;
    }, 60.0f)) << "on " << screen();
    EXPECT_EQ(tournament, KnockoutTournament::getCurrentKnockoutTournament());
    EXPECT_EQ(tournament->getCurrentRound(), 1);
    EXPECT_TRUE(tournament->isActive());
    ASSERT_TRUE(until([&] { return tournament->canStartRound(); }, 120.0f)) << "the computer's pair never ended";
    ASSERT_TRUE(until([] { return ladder() && lineOf(0, 0, 2) == Localiser::getText("pos_winner"); }));
    screenshot("tournament-ladder-final.png");
    const int finalist = tournament->getUserIds(1).at(1);
    EXPECT_NE(finalist, KnockoutTournament::EMPTY_SLOT);

    // The final against the computer's seat, given up through the table's forfeit prompt.
    ASSERT_TRUE(until([&] {
        closeTips();
        return atTheTable() && view() && view()->isEnabled();
    }, 60.0f)) << "on " << screen();
    seconds(1.0f);
    back();
    ASSERT_TRUE(untilShown(ForfeitScreenState::FORFEIT_BUTTON)) << shownNames();
    ASSERT_TRUE(press(ForfeitScreenState::FORFEIT_BUTTON));

    // The result once the winner's line has grown and shrunk: second, with the server's prize.
    ASSERT_TRUE(until([] {
        return state() == KnockoutTournamentResultScreenState::getInstance() && view() &&
               view()->getDialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
    }, 60.0f)) << "on " << screen();
    EXPECT_TRUE(tournament->isComplete());
    EXPECT_EQ(tournament->getWinningUserId(), finalist);
    seconds(1.0f);
    screenshot("tournament-result.png");
    BasicScreen* dialog = view()->getDialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
    bool second = false, prize = false;
    for (engine::Node* child : dialog->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) {
            second = second || label->getString() == Localiser::getText(KnockoutTournamentResultScreen::SECOND_TEXT);
            prize = prize || label->getString() == "150";
        }
    EXPECT_TRUE(second);
    EXPECT_TRUE(prize);
    {
        server::Database database(serverDatabasePath());
        server::MatchStore store(database);
        EXPECT_EQ(store.balances(me).credits[0], coinsBefore - 100 + 150) << "the server credited the prize";
    }
    EXPECT_EQ(Player::getCredits(CreditType::COINS), coinsBefore - 100 + 150);

    // On to the cards: the finished tournament is left, and start-up has none to return to.
    ASSERT_TRUE(press(KnockoutTournamentResultScreenState::CONTINUE_BUTTON));
    ASSERT_TRUE(until([] { return state() == KnockoutTournamentSelectionScreenState::getInstance(); }));
    EXPECT_EQ(KnockoutTournament::getCurrentKnockoutTournament(), nullptr);
}

// The same tournament with the computer in every other seat, played through to its result with
// a shot struck in every own turn: each own turn comes up with most of its time left, though the
// server counts the turns by its own clock (here the game's time) and the computer plays its
// shots at once.
class ComputerSeatsTournamentTest : public TournamentFlowTest {
  protected:
    void configure(server::Settings& settings) override {
        TournamentFlowTest::configure(settings);
        serverClockOnGameTime(settings);
        // The player, shooting at the nearest ball, wins the first round with these (any outcome
        // would do, but the final is then played too).
        settings.match.computerMissRate = 0.8;
        settings.match.seed = 3;
    }

    static bool resultShown() {
        return state() == KnockoutTournamentResultScreenState::getInstance() && view() &&
               view()->getDialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
    }
};

TEST_F(ComputerSeatsTournamentTest, EveryOwnTurnOfEveryRoundComesUpWithItsTimeAndIsPlayed) {
    ASSERT_NO_FATAL_FAILURE(signUpConfigured());
    const int me = ServerRequest::getCurrentUser();
    ScreenState::changeState(KnockoutTournamentSelectionScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_tournament_selection_0")) << shownNames();
    seconds(0.5f);
    ASSERT_TRUE(press("btn_tournament_selection_0"));
    ASSERT_TRUE(until([] { return ladder() && ladder()->isRunning(); })) << "on " << screen();
    KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament();
    ASSERT_NE(tournament, nullptr);
    clockAhead_ = std::chrono::minutes(11);

    // Each own turn by its match and the move before it: the seconds its timer showed first and
    // once the table took the shot.
    LiveTurnWatch watch;
    std::map<std::pair<int, int>, int> aimed;
    std::set<int> matches;
    double movedAt = idleTime();
    // The result: the dialog once the tournament is over, or the ladder for a player out before
    // the final.
    while (!resultShown() && !(ladder() && !tournament->isActive() && !tournament->isComplete())) {
        ASSERT_LT(idleTime() - movedAt, 90) << "the tournament stands still on " << screen() << " in round "
                                            << tournament->getCurrentRound() << (tournament->isActive() ? "" : ", out")
                                            << " after " << aimed.size() << " own shots";
        closeTips();
        auto* own = LiveMatchPlayScreenState::getInstance();
        PlayScreen* play = tableAwaitingShot(own);
        const Match* turn = own->getWorkingMatch();
        if (play && turn && !aimed.count({turn->getId(), turn->getLastMoveNum()})) {
            matches.insert(turn->getId());
            aimed[{turn->getId(), turn->getLastMoveNum()}] = LiveTurnWatch::ownTurnSeconds();
            ASSERT_TRUE(strikeAt(play->getPoolLayer(), chooseTarget(turn), [own] {
                return own->isUpdating() || state() != own;
            })) << "own shot " << aimed.size();
            movedAt = idleTime();
            continue;
        }
        const size_t seen = watch.shown().size();
        const ScreenState* before = state();
        frames(1);
        if (watch.shown().size() != seen || state() != before)
            movedAt = idleTime();
    }
    EXPECT_EQ(matches.size(), 2u) << "both rounds played";
    EXPECT_EQ(watch.shown().size(), aimed.size()) << "a shot in every own turn";
    for (const auto& [key, seconds] : watch.shown()) {
        EXPECT_GE(seconds, 25) << "match " << key.first << " after move " << key.second << " first showed";
        EXPECT_GE(aimed[key], 24) << "match " << key.first << " after move " << key.second << " when aimed";
    }
    // The server gave up none of the player's turns.
    server::Database database(serverDatabasePath());
    server::MatchStore store(database);
    for (int id : matches) {
        const std::optional<server::MatchRecord> m = store.findMatch(id);
        ASSERT_TRUE(m.has_value());
        for (const server::MoveRecord& move : store.moves(id, 1, m->lastMoveNum))
            EXPECT_FALSE(move.userId == me && move.foul == server::EightBallRules::TURN_NOT_PLAYED)
                << "match " << id << " move " << move.moveNum << " timed out";
    }
}

}  // namespace
}  // namespace pool::testing
