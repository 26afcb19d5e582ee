// A match against the computer through the screens, against a server whose answers to the
// player's shot fail: the shot stays queued on the device; the reconnect's refresh sends it again
// and asks for the list at once, and the list, carrying the match whole but only as new as the
// device's copy (the server never got the shot), is answered first while the re-send is held; then
// the re-send fails too. The queued shot must outlive that list, so that the next refresh sends it
// once more; then the server holds the shot, the computer plays its turn and the player is back at
// the table where the server put the balls.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/ServerUnreachableScreen.h"
#include "server/MatchStore.h"
#include "support/GameDriver.h"
#include "ServerProxy.h"

namespace pool::testing {
namespace {

class QueuedShotFlowTest : public GameDriver {
  protected:
    // The player wins the toss and breaks.
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.match.seed = 7;
    }
    void SetUp() override {
        GameDriver::SetUp();
        proxy_ = std::make_unique<ServerProxy>(server().port());
        baseUrl = proxy_->url();
        relaunch();
    }
    void TearDown() override {
        GameDriver::TearDown();
        proxy_.reset();
    }

    // The shots the device keeps queued for the server.
    static int queuedShots() {
        auto rows = Database::getInstance()->query("select count(*) from update_match;", true);
        return rows && !rows->empty() ? Database::toInt(rows->front(), 0) : -1;
    }

    // What the server holds of the match: its last move's number, and the moves themselves.
    int serverMoves(int matchId) {
        server::Database database(serverDatabasePath());
        const std::optional<server::MatchRecord> record = server::MatchStore(database).findMatch(matchId);
        return record ? record->lastMoveNum : -1;
    }
    std::vector<server::MoveRecord> serverMoveRecords(int matchId, int from, int to) {
        server::Database database(serverDatabasePath());
        return server::MatchStore(database).moves(matchId, from, to);
    }

    // The message that the server does not answer, its reconnect button taking presses.
    bool untilUnreachableShown() {
        return until([] {
            return screen() == ServerUnreachableScreen::SCREEN_NAME && view() && view()->isEnabled() &&
                   isPressable(ServerUnreachableScreen::BUTTON);
        });
    }

    std::unique_ptr<ServerProxy> proxy_;
};

TEST_F(QueuedShotFlowTest, AReSendThatFailsAfterTheListCameIsSentAgainAndTheMatchGoesOn) {
    ASSERT_TRUE(untilStartedUp());
    setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(throughPromptChain());
    ASSERT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";
    ASSERT_TRUE(press("btn_challenge"));
    ASSERT_TRUE(untilMatchList());
    ASSERT_TRUE(press(LeagueMatchesScreenState::NEW_GAME_BUTTON));
    ASSERT_TRUE(until([] { return isPressable("btn_computer"); })) << shownNames();
    ASSERT_TRUE(press("btn_computer"));
    ASSERT_NE(untilToss(), nullptr) << shownNames();
    const int matchId = MatchController::getInstance()->getCurrentMatchId();
    const std::string shotPath = "/play/" + std::to_string(matchId);
    ASSERT_TRUE(untilOwnTurn(120)) << "on " << screen() << "; shown:" << shownNames();

    // The break's answer fails: the shot stays queued on the device, the server never saw it.
    proxy_->setRule([shotPath](const std::string& method, const std::string& path) {
        ServerProxy::Verdict verdict;
        if (method == "PUT" && path == shotPath)
            verdict.failWith = 503;
        return verdict;
    });
    ASSERT_TRUE(playShotAt(chooseTarget()));
    ASSERT_TRUE(untilUnreachableShown()) << "on " << screen() << "; shown:" << shownNames();
    EXPECT_EQ(proxy_->count(shotPath), 1);
    EXPECT_EQ(queuedShots(), 1) << "the unanswered shot is queued";
    EXPECT_EQ(serverMoves(matchId), 0);
    screenshot("queued-shot-unreachable.png");

    // Reconnected, the game refreshes its matches: the queued shot is sent again beside the list's
    // request. The re-send is held until the list has been answered and merged, then fails too.
    auto listMerged = std::make_shared<std::atomic<bool>>(false);
    proxy_->setRule([shotPath, listMerged](const std::string& method, const std::string& path) {
        ServerProxy::Verdict verdict;
        if (method == "PUT" && path == shotPath) {
            verdict.holdUntil = [listMerged] { return listMerged->load(); };
            verdict.failWith = 503;
        }
        return verdict;
    });
    // The list carries a match whole when it changed after the device's stamp of its last list:
    // with a stamp from before the match started (a list missed meanwhile), the server's record,
    // only as new as the device's copy since it never got the shot, comes whole.
    setConfigInt(MatchController::LAST_UPDATE_KEY, 0, false);
    const int listsBefore = proxy_->count("/matches");
    ASSERT_TRUE(press(ServerUnreachableScreen::BUTTON));
    ASSERT_TRUE(until([&] { return proxy_->count(shotPath) == 2; })) << "not sent again; on " << screen();
    ASSERT_TRUE(until([&] {
        return proxy_->count("/matches") > listsBefore && proxy_->inFlight("/matches") == 0 &&
               MatchController::getInstance()->getStatus() != MatchController::UPDATING;
    })) << "the list was not answered while the re-send was held";
    EXPECT_EQ(queuedShots(), 1) << "the list, as new as the device's copy, took the queued shot";
    *listMerged = true;
    ASSERT_TRUE(untilUnreachableShown()) << "on " << screen() << "; shown:" << shownNames();
    EXPECT_EQ(queuedShots(), 1) << "the failed re-send left its row";
    EXPECT_EQ(serverMoves(matchId), 0);

    // The server answers again: the next reconnect sends the shot once more and the server holds it.
    proxy_->setRule({});
    ASSERT_TRUE(press(ServerUnreachableScreen::BUTTON));
    ASSERT_TRUE(until([&] { return serverMoves(matchId) >= 1; })) << "the queued shot was never sent again";
    EXPECT_GE(proxy_->count(shotPath), 3);
    {
        const std::vector<server::MoveRecord> moves = serverMoveRecords(matchId, 1, 1);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves.front().userId, ServerRequest::getCurrentUser()) << "the break is the player's";
    }

    // The match goes on through the screens: from the list, the computer's turn is replayed and the
    // player is back at the table where the server put the balls (or at the result).
    ASSERT_TRUE(throughPromptChain());
    ASSERT_TRUE(settlePushes());
    ASSERT_TRUE(press("btn_challenge"));
    ASSERT_TRUE(untilMatchList());
    const std::string box = std::string(LeagueMatchesLayer::BOX_PREFIX) + LeagueMatchesLayer::suffixOf(matchId);
    ASSERT_TRUE(untilShown(box)) << shownNames();
    // The list newer than the device's copy ends the queue (a shot sent once more meanwhile is
    // one the server has applied already, and refuses).
    EXPECT_TRUE(until([] { return queuedShots() == 0; })) << "the row stays after the server took the shot";
    ASSERT_TRUE(press(box));
    ASSERT_TRUE(until([] { return tableAwaitingShot() || isResultShown(); }, 120))
        << "on " << screen() << " (" << typeid(*state()).name() << "); shown:" << shownNames();
    if (PlayScreen* play = tableAwaitingShot()) {
        EXPECT_TRUE(tableAsServerDecided(play->getPoolLayer(), matchId, serverMoves(matchId), "own turn"));
    }
    {
        const std::vector<server::MoveRecord> moves = serverMoveRecords(matchId, 1, 2);
        ASSERT_FALSE(moves.empty());
        EXPECT_TRUE(moves.size() < 2 || moves[1].userId != ServerRequest::getCurrentUser())
            << "the break was applied twice";
    }
    screenshot("queued-shot-own-turn.png");
}

}  // namespace
}  // namespace pool::testing
