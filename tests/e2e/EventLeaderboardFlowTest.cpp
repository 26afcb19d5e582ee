// The event leaderboard as a player meets it against the local game server: thirty-four other
// entrants and the player finished runs (the player's time the 30th), the board opened from the
// event's details shows the first 25 ranks with the player's row pinned at the bottom, the
// player's finger scrolls it down until the next page comes and the player's own row, highlighted,
// is in view, and back returns to the details.
#include <json/json.h>

#include "engine/scene/Label.h"
#include "model/MiniGameCompetition.h"
#include "model/Player.h"
#include "screens/menu/MainScreenState.h"
#include "screens/minigames/MiniGameCompetitionInformationScreen.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreen.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "server/CompetitionStore.h"
#include "support/GameDriver.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

using List = MiniGameCompetitionSelectionScreen;
using Details = MiniGameCompetitionInformationScreen;
using Board = MiniGameCompetitionLeaderboardScreen;
using BoardState = MiniGameCompetitionLeaderboardScreenState;

constexpr int OTHERS = 34;
constexpr int OWN_RANK = 30;

class EventLeaderboardFlowTest : public GameDriver {
  protected:
    static List* list() { return dynamic_cast<List*>(BasicScreen::getCurrentScreen()); }
    static Board* board() { return dynamic_cast<Board*>(BasicScreen::getCurrentScreen()); }
    // The run of the entrant finished in that time, as the run judge records it.
    void finish(long long runId, int milliseconds) {
        server::Database database(serverDatabasePath());
        server::CompetitionStore(database).finishRun(runId, milliseconds);
    }
    // The on-screen y of a row of the list.
    static float onScreen(const engine::Node* row) {
        return row->getPositionY() + board()->getScrollLayer()->getInternalLayer()->getPositionY();
    }
};

TEST_F(EventLeaderboardFlowTest, ThePlayersRankOnTheLeaderboardPagedByTheFinger) {
    enterAsGuest();
    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_events")) << shownNames();
    seconds(1.0f);
    ASSERT_TRUE(press("btn_events"));
    ASSERT_TRUE(until([] {
        return state() == MiniGameCompetitionSelectionScreenState::getInstance() && list() &&
               list()->getShownCompetitions().size() == 3 && list()->isEnabled();
    })) << "on " << screen();
    MiniGameCompetition* event = list()->getShownCompetitions()[0].get();
    const int eventId = event->getId();

    // The entrants: each enters over the wire and finishes a run, a second apart from 40 s on;
    // the player's run is the 30th best.
    std::vector<std::string> names;
    Json::Value entry(Json::objectValue);
    entry["id"] = eventId;
    for (int i = 0; i < OTHERS; ++i) {
        const OtherPlayer other = signUpOtherPlayer();
        ASSERT_NE(other.id, 0);
        int status = 0;
        const Json::Value run = asOtherPlayer(other, "POST", "/mini_game_competitions/enter", entry, &status);
        ASSERT_EQ(status, 200) << run;
        const int rank = i + 1 < OWN_RANK ? i + 1 : i + 2;
        finish(run["id"].asInt64(), 40000 + rank * 1000);
        names.push_back(other.name);
    }
    engine::Node* menu = list()->getScrollView()->getInternalLayer()->getChildByTag(ScrollableLayer::MENU_TAG);
    ASSERT_TRUE(menu && !menu->getChildren().empty());
    seconds(0.3f);
    tap(centreOf(menu->getChildren()[0]));
    ASSERT_TRUE(until([] {
        auto* details = dynamic_cast<Details*>(view());
        return details && details->isEnabled() && isShown(Details::PLAY_BUTTON);
    })) << "on " << screen();

    // The player's own run, entered from the details (the first entry is free).
    seconds(1.0f);
    ASSERT_TRUE(press(Details::PLAY_BUTTON));
    ASSERT_TRUE(until([event] { return event->getMatchId() != MiniGameCompetition::NO_MATCH; })) << "on " << screen();
    finish(event->getMatchId(), 40000 + OWN_RANK * 1000);
    MiniGameCompetitionInformationScreenState::getInstance()->setMiniGameCompetition(event);
    ScreenState::changeState(MiniGameCompetitionInformationScreenState::getInstance());
    ASSERT_TRUE(until([] {
        auto* details = dynamic_cast<Details*>(view());
        return details && details->isEnabled() && isShown(Details::LEADERBOARD_BUTTON);
    })) << "on " << screen();
    seconds(0.5f);

    ASSERT_TRUE(press(Details::LEADERBOARD_BUTTON));
    ASSERT_TRUE(until([] { return board() && board()->isEnabled() && board()->getMaxRank() == 25 && !board()->hasPendingRows(); })) << "on " << screen();
    EXPECT_EQ(board()->getOwnRank(), OWN_RANK);
    EXPECT_EQ(board()->getOwnScore(), 40000 + OWN_RANK * 1000);
    ASSERT_TRUE(board()->getBottomPanelLayer());
    EXPECT_TRUE(board()->getBottomPanelLayer()->isVisible()) << "the player ranks beyond the first page";
    EXPECT_FALSE(board()->getTopPanelLayer()->isVisible());
    seconds(1.0f);
    screenshot("events-leaderboard.png");

    // The finger pulls the list up until the player's own row is in view.
    const engine::Vec2 from(640, 150), to(640, 450);
    for (int i = 0; i < 20 && !(board()->getOwnRowPanel() && board()->getOwnRowHighlight()->isVisible()); ++i) {
        drag(from, to);
        seconds(0.5f);
    }
    ASSERT_TRUE(board()->getOwnRowPanel()) << "the second page came";
    EXPECT_EQ(board()->getMaxRank(), OTHERS + 1);
    EXPECT_TRUE(BoardState::getInstance()->isEndReached());
    EXPECT_TRUE(board()->getOwnRowHighlight()->isVisible());
    EXPECT_FALSE(board()->getBottomPanelLayer()->isVisible());
    EXPECT_FALSE(board()->getTopPanelLayer()->isVisible());
    const float y = onScreen(board()->getOwnRowPanel());
    EXPECT_GT(y, 0);
    EXPECT_LT(y, 580);
    // Rows by rank, each named as the server knows the entrant.
    bool named = false;
    for (engine::Node* child : board()->getScrollLayer()->getInternalLayer()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child))
            named = named || label->getString() == names[OTHERS - 1];
    EXPECT_TRUE(named) << "the last entrant's name";
    screenshot("events-leaderboard-own-row.png");

    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(untilScreen(Details::SCREEN_NAME));
}

}  // namespace
}  // namespace pool::testing
