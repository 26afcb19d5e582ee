// The league as a player meets it on a fresh machine against the local game server: locked until
// level 5, with the league information saying so; from level 5 on, placed in division 1 and
// ranked by the server, a challenge from a ranking row starting a real match; and a season the
// server's switch ends while the league screen is open, its countdown reaching zero and the
// season's result popping up once.
#include <mutex>
#include <vector>

#include "core/ConfigStore.h"
#include "engine/scene/Label.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "screens/competition/LeagueInformationScreen.h"
#include "screens/competition/LeagueLayer.h"
#include "screens/competition/LeagueResultPopUpScreen.h"
#include "screens/competition/LeagueResultPopUpScreenState.h"
#include "screens/competition/LeagueScreen.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/competition/PreviousLeagueScreen.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/start/EntryViewState.h"
#include "screens/start/FirstScreen.h"
#include "screens/start/FirstScreenState.h"
#include "support/GameDriver.h"
#include "ServerProxy.h"

namespace pool::testing {
namespace {

class LeagueFlowTest : public GameDriver {
  protected:
    // Seasons end by the game's clock, which follows game time: a countdown the game runs down
    // in game time ends the server's season at the same moment.
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        settings.wallClock = [] { return static_cast<long long>(getWallClock().tv_sec); };
    }

    // The experience the player's matches have earned, written as the server keeps it.
    void setXp(long long userId, int xp) {
        server::Database database(serverDatabasePath());
        server::MatchStore matches(database);
        server::Balances balances = matches.balances(userId);
        balances.xp = xp;
        matches.saveBalances(userId, balances);
    }

    // A second launch on this machine: the stored session signs in and the sign-in answer brings
    // the division the server has placed the player in.
    void launchAgain() {
        relaunch();
        setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
        ASSERT_TRUE(until([] { return state() == PesterScreenState::getInstance(); }, 60)) << "on " << screen();
    }

    void openMainMenu() {
        ScreenState::changeState(MainScreenState::getInstance());
        ASSERT_TRUE(untilShown("btn_bc_league")) << shownNames();
        seconds(1.0f);
    }

    // The league screen opened from the main menu, its ranking drawn.
    LeagueScreen* openLeague() {
        EXPECT_TRUE(press("btn_bc_league"));
        EXPECT_TRUE(until([] {
            auto* view = dynamic_cast<LeagueScreen*>(BasicScreen::getCurrentScreen());
            return view && view->getShowCount() > 0 && view->isEnabled();
        })) << "on " << screen();
        return dynamic_cast<LeagueScreen*>(BasicScreen::getCurrentScreen());
    }

    // Another player, over plain HTTP: signed up, at level 5 and ranked in division 1.
    long long otherPlayerInTheLeague() {
        httplib::Client client("127.0.0.1", server().port());
        auto signedUp =
            client.Post("/users/sign_up_guest", R"({"api": 20, "user": {"language": "en"}})", "application/json");
        Json::Value account;
        if (signedUp)
            Json::Reader().parse(signedUp->body, account);
        const long long id = account["id"].asInt64();
        EXPECT_GT(id, 0);
        setXp(id, server::LEAGUE_OPENING_XP);
        auto joined = client.Get("/conference/player_current_conference",
                                 httplib::Params{{"api", "20"}, {"auth_token", account["auth_token"].asString()}},
                                 httplib::Headers());
        EXPECT_TRUE(joined && joined->status == 200);
        return id;
    }

    static std::string labelText(const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(object(name));
        return label ? label->getString() : "<none>";
    }
};

TEST_F(LeagueFlowTest, TheLeagueOpensAtLevelFiveWithARankingTheServerComputedAndChallengesStartMatches) {
    ASSERT_NO_FATAL_FAILURE(enterAsGuest());
    const long long me = ServerRequest::getCurrentUser();
    ASSERT_NO_FATAL_FAILURE(openMainMenu());
    EXPECT_TRUE(isTextShown("League unlocks at")) << "a new player is told where the league opens";
    EXPECT_FALSE(isShown(LeagueScreen::TIMER_HOURS));

    // Before level 5 the league button explains the league.
    ASSERT_TRUE(press("btn_bc_league"));
    ASSERT_TRUE(until([] {
        return screen() == LeagueInformationScreen::SCREEN_NAME && view()->isEnabled() &&
               isShown(LeagueInformationScreen::DETAIL);
    })) << "on " << screen() << "; shown:" << shownNames();
    EXPECT_EQ(labelText(LeagueInformationScreen::LEVEL_TEXT), "Level 5");
    EXPECT_EQ(labelText(LeagueInformationScreen::MIN_LEVEL_TEXT), "The league opens at level 5: you start in Bronze.");
    EXPECT_EQ(labelText(LeagueInformationScreen::DETAIL), "Bronze: 300") << "the server's reward, first place's share";
    seconds(0.5f);
    screenshot("league-info-locked.png");
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(until([] { return state() == MainScreenState::getInstance(); })) << "on " << screen();

    // Level 5 reached (as matches would earn it), another player ranked in division 1.
    const long long rival = otherPlayerInTheLeague();
    setXp(me, server::LEAGUE_OPENING_XP);
    ASSERT_NO_FATAL_FAILURE(launchAgain());
    EXPECT_EQ(Player::getCurrentPlayer()->getLevel(), Player::LEAGUE_LEVEL) << "the server's opening is the game's level";
    EXPECT_EQ(Player::getCurrentPlayer()->getDivisionId(), 1);
    ASSERT_NO_FATAL_FAILURE(openMainMenu());
    EXPECT_TRUE(isShown(LeagueScreen::TIMER_HOURS)) << "the main menu's countdown of a player in a division";

    LeagueScreen* view = openLeague();
    ASSERT_NE(view, nullptr);
    LeagueLayer* ranking = view->getRankingLayer();
    EXPECT_EQ(ranking->getRowsAdded(), 2);
    EXPECT_TRUE(ranking->isOwnRowAdded()) << "the player is ranked in the division";
    EXPECT_TRUE(isShown(LeagueScreen::TIMER_HOURS));
    EXPECT_EQ(getConfigInt(Conference::VIEWED_SEASON_KEY, 0), Conference::getCurrentSeasonNum());
    seconds(1.0f);
    screenshot("league.png");

    // A challenge from the rival's row: the server starts a real match between the two.
    const std::string challenge = LeagueLayer::CHALLENGE_PREFIX + std::to_string(rival);
    ASSERT_TRUE(press(challenge));
    ASSERT_TRUE(until([&] {
        const BasicScreen::Dialog* dialog = view->getLastDialog();
        return view->isEnabled() && dialog && dialog->kind == BasicScreen::SUCCESS_DIALOG;
    })) << "on " << screen();
    EXPECT_EQ(view->getLastDialog()->text, "Challenge sent!");
    auto* button = dynamic_cast<engine::MenuItem*>(object(challenge));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "one challenge a visit";
    server::Database database(serverDatabasePath());
    const std::vector<server::MatchRecord> matches = server::MatchStore(database).matchesOf(me, 10);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].kind, server::MatchRecord::KIND_PLAYERS);
    EXPECT_TRUE((matches[0].players == std::array<long long, 2>{me, rival}) ||
                (matches[0].players == std::array<long long, 2>{rival, me}));

    seconds(1.5f);
    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(until([] { return state() != LeagueScreenState::getInstance(); })) << "on " << screen();
}

// The result poll goes through a proxy that refuses the first one, so that the game's second ask
// (no sooner than 31 s later) brings the result.
class LeagueSeasonEndFlowTest : public LeagueFlowTest {
  protected:
    void SetUp() override {
        GameDriver::SetUp();
        proxy_ = std::make_unique<ServerProxy>(server().port());
        proxy_->setRule([this](const std::string& method, const std::string& path) {
            ServerProxy::Verdict verdict;
            if (method == "GET" && path == std::string("/") + Conference::PREVIOUS_RESULT_PATH) {
                std::lock_guard<std::mutex> lock(mutex_);
                asked_.push_back(gameTime());
                if (asked_.size() == 1)
                    verdict.failWith = 409;
            }
            return verdict;
        });
        baseUrl = proxy_->url();
        relaunch();
    }
    void TearDown() override {
        GameDriver::TearDown();
        proxy_.reset();
    }
    std::vector<double> asked() {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

    std::unique_ptr<ServerProxy> proxy_;
    std::mutex mutex_;
    std::vector<double> asked_;
};

TEST_F(LeagueSeasonEndFlowTest, TheCountdownReachesZeroAndTheSeasonsResultPopsUpOnce) {
    ASSERT_NO_FATAL_FAILURE(enterAsGuest());
    const long long me = ServerRequest::getCurrentUser();
    otherPlayerInTheLeague();
    setXp(me, server::LEAGUE_OPENING_XP);
    ASSERT_NO_FATAL_FAILURE(launchAgain());
    ASSERT_NO_FATAL_FAILURE(openMainMenu());
    // The switch: the running season ends a few seconds from now.
    server().endLeagueSeasonIn(6);
    LeagueScreen* league = openLeague();
    ASSERT_NE(league, nullptr);
    EXPECT_LE(Conference::getSeasonSecondsRemaining(), 6);
    EXPECT_TRUE(asked().empty()) << "no result is asked for while the season runs";

    ASSERT_TRUE(until([] { return Conference::getSeasonSecondsRemaining() == 0; }, 15));
    seconds(1.0f);
    EXPECT_EQ(labelText(LeagueScreen::TIMER_HOURS) + " " + labelText(LeagueScreen::TIMER_SECONDS), "0:00: 00");
    // The ask leaves at zero; the proxy hears it once it has crossed the loopback, which a busy
    // machine may take longer than a frame for.
    ASSERT_TRUE(until([this] { return !asked().empty(); }, 2)) << "asked at zero";
    ASSERT_EQ(asked().size(), 1u);

    // The refused ask is repeated no sooner than 31 s later, and that answer opens the pop-up.
    ASSERT_TRUE(until([] {
        return state() == LeagueResultPopUpScreenState::getInstance() &&
               BasicScreen::getCurrentScreen()->getDialogLayer(LeagueResultPopUpScreen::DIALOG_LAYER);
    }, 60)) << "on " << screen();
    const std::vector<double> times = asked();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], Conference::RESULT_POLL_SECONDS - 0.1);
    seconds(1.5f);
    screenshot("league-complete-popup.png");

    // Closed, it returns to the league screen, now of the next season; the previous season shows
    // the ranking the server closed.
    ASSERT_TRUE(press(LeagueResultPopUpScreenState::PREVIOUS_BUTTON));
    ASSERT_TRUE(until([] {
        auto* previous = dynamic_cast<PreviousLeagueScreen*>(BasicScreen::getCurrentScreen());
        return previous && previous->isDrawn() && previous->isEnabled();
    })) << "on " << screen();
    EXPECT_EQ(dynamic_cast<PreviousLeagueScreen*>(view())->getRankingLayer()->getRowsAdded(), 2);
    seconds(1.0f);
    screenshot("league-previous-season.png");
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(until([] { return state() == LeagueScreenState::getInstance() && view()->isEnabled(); }));
    EXPECT_GT(Conference::getSeasonSecondsRemaining(), 6) << "the next season runs";

    // A second visit in that season shows no pop-up.
    ASSERT_TRUE(press("btn_back"));
    // On the way the level-up dialog greets level 5.
    ASSERT_TRUE(until([] {
        return (state() == MainScreenState::getInstance() && view()->isEnabled()) ||
               state() == LevelUpDialogScreenState::getInstance();
    })) << "on " << screen();
    if (state() == LevelUpDialogScreenState::getInstance()) {
        seconds(1.0f);
        ASSERT_TRUE(press(LevelUpDialogScreenState::CLOSE_BUTTON));
        ASSERT_TRUE(until([] { return state() == MainScreenState::getInstance() && view()->isEnabled(); }))
            << "on " << screen();
    }
    ASSERT_NO_FATAL_FAILURE(openMainMenu());
    ASSERT_NE(openLeague(), nullptr);
    seconds(5.0f);
    EXPECT_EQ(state(), LeagueScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
