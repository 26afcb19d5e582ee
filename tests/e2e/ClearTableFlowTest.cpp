// A whole event run as a player plays it against the local game server: the free entry from the
// event's details, shots aimed on the run's table until the server says the table is clear (a
// match-list refresh during the run keeps the run's match), and the result dialog with the time
// and statistics the server counted, then the event list with the run's rank and the event's
// leaderboard with the player's own row at that rank.
#include <cmath>

#include "engine/scene/Label.h"
#include "model/MatchController.h"
#include "model/MiniGameCompetition.h"
#include "physics/GameConfig.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/minigames/ClearTableMatchOverScreen.h"
#include "screens/minigames/ClearTableMatchOverScreenState.h"
#include "screens/minigames/ClearTableScreen.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionInformationScreen.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "server/CompetitionStore.h"
#include "server/ShotTable.h"
#include "support/GameDriver.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

using List = MiniGameCompetitionSelectionScreen;
using Details = MiniGameCompetitionInformationScreen;
using Result = ClearTableMatchOverScreen;
using Board = MiniGameCompetitionLeaderboardScreen;

class ClearTableFlowTest : public GameDriver {
  protected:
    // Every event's table holds the cue ball in the middle and one ball on the line from it to a
    // corner pocket: a shot aimed at the ball's centre clears the table.
    void configure(server::Settings& settings) override {
        GameDriver::configure(settings);
        const pool::Pocket& pocket = server::ShotTable::config().pockets.at(2);
        const double cx = 1100, cy = 600;
        const double dx = cx - pocket.x, dy = cy - pocket.y, length = std::hypot(dx, dy);
        settings.competitionBalls = {{0, cx, cy}, {1, pocket.x + dx / length * 260, pocket.y + dy / length * 260}};
    }
    static List* list() { return dynamic_cast<List*>(BasicScreen::getCurrentScreen()); }
    bool untilListed(size_t entries) {
        return until([entries] {
            return state() == MiniGameCompetitionSelectionScreenState::getInstance() && list() &&
                   list()->getShownCompetitions().size() == entries && list()->isEnabled();
        });
    }
    // Taps the first event of the list and waits for its details to offer the button.
    bool openFirstEvent(const char* button) {
        engine::Node* menu = list()->getScrollView()->getInternalLayer()->getChildByTag(ScrollableLayer::MENU_TAG);
        if (!menu || menu->getChildren().empty())
            return false;
        tap(centreOf(menu->getChildren()[0]));
        return until([button] {
            auto* details = dynamic_cast<Details*>(view());
            return details && details->isEnabled() && isShown(button);
        });
    }
    static Board* board() { return dynamic_cast<Board*>(BasicScreen::getCurrentScreen()); }
    static ClearTableScreen* table() { return dynamic_cast<ClearTableScreen*>(view()); }
    // The run's table waiting for the next shot.
    static bool awaitsShot() {
        ClearTableScreenState* run = ClearTableScreenState::getInstance();
        ClearTableScreen* v = table();
        PoolLayer* pool = v ? v->getPoolLayer() : nullptr;
        return state() == run && v && v->isEnabled() && run->getPendingCompletions() == 0 && pool &&
               pool->isTurnReady() && pool->getCue() && !pool->isRightSidePanelSliding() &&
               !pool->isRightSidePanelShiftedOut();
    }
    static Result* resultDialog() {
        return dynamic_cast<Result*>(view() ? view()->getDialogLayer(Result::DIALOG_LAYER_NAME) : nullptr);
    }
    static std::string text(BasicScreen* v, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(v ? v->getObject(name) : nullptr);
        return label ? label->getString() : "<none>";
    }
};

TEST_F(ClearTableFlowTest, AWholeRunIsPlayedToTheServersResult) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(enterFirstScreen());
    setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
    ASSERT_TRUE(press(FirstScreen::WIDE_BUTTON));
    ASSERT_TRUE(until([] { return state() == PesterScreenState::getInstance(); })) << "on " << screen();
    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_events")) << shownNames();
    seconds(1.0f);

    ASSERT_TRUE(press("btn_events"));
    ASSERT_TRUE(untilListed(3)) << "on " << screen();
    seconds(0.5f);
    ASSERT_TRUE(openFirstEvent(Details::PLAY_BUTTON)) << "on " << screen();
    seconds(1.0f);
    ASSERT_TRUE(press(Details::PLAY_BUTTON));
    ASSERT_TRUE(until(awaitsShot)) << "on " << screen() << " state " << typeid(*state()).name() << " enabled "
                                   << (table() && table()->isEnabled()) << " ready "
                                   << (table() && table()->getPoolLayer()->isTurnReady()) << " cue "
                                   << (table() && table()->getPoolLayer()->getCue()) << shownNames();
    MiniGameCompetition* event = ClearTableScreenState::getInstance()->getMiniGameCompetition();
    const int runId = event->getMatchId();
    EXPECT_GT(runId, server::CompetitionStore::RUN_ID_BASE);
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), runId);
    seconds(1.5f);
    EXPECT_NE(text(table(), ClearTableScreen::TIMER_SECONDS), "-") << "the timer runs";
    screenshot("clear-table-run.png");

    // A refresh of the match list, which never names the run, keeps the run's match.
    MatchController::getInstance()->forceInvalidate();
    MatchController::getInstance()->updateDataFromServer();
    seconds(1.0f);
    ASSERT_NE(event->getMatch(), nullptr);

    int shots = 0;
    while (!resultDialog()) {
        ASSERT_LT(shots, 8) << "the table is not clear after " << shots << " shots";
        ASSERT_TRUE(until([] { return awaitsShot() || resultDialog(); }, 60)) << "on " << screen() << shownNames();
        if (resultDialog())
            break;
        ClearTableScreen* v = table();
        ASSERT_TRUE(strikeAt(v->getPoolLayer(), 1, [] {
            return ClearTableScreenState::getInstance()->getPendingCompletions() > 0;
        }));
        ++shots;
        if (shots == 1) {
            seconds(0.3f);
            screenshot("clear-table-shot.png");
        }
        ASSERT_TRUE(until([] { return awaitsShot() || resultDialog(); }, 60)) << "on " << screen();
    }
    ASSERT_TRUE(until([] { return resultDialog() && resultDialog()->isEnabled(); }));
    EXPECT_EQ(state(), ClearTableMatchOverScreenState::getInstance());
    Result* dialog = resultDialog();
    EXPECT_FALSE(dialog->isExpired());

    // What the dialog shows is what the server decided.
    server::Database database(serverDatabasePath());
    server::CompetitionStore store(database);
    const std::optional<server::CompetitionRun> kept = store.run(runId);
    ASSERT_TRUE(kept && kept->score);
    EXPECT_EQ(event->getScore(), *kept->score);
    EXPECT_EQ(text(dialog, Result::TIME), event->getScoreText(*kept->score));
    EXPECT_EQ(text(dialog, Result::RANK), "1");
    EXPECT_EQ(text(dialog, Result::SHOTS), std::to_string(store.runStats(runId).shots));
    EXPECT_EQ(store.runStats(runId).shots, shots);
    EXPECT_EQ(text(dialog, Result::BALLS), "1");
    EXPECT_TRUE(dialog->getObject(Result::PERSONAL_BEST)->isVisible()) << "the first run is the best";
    seconds(1.0f);
    screenshot("clear-table-result.png");

    ASSERT_TRUE(press(Result::CLOSE_BUTTON));
    ASSERT_TRUE(untilListed(3)) << "on " << screen();
    const MiniGameCompetition* listed = list()->getShownCompetitions()[0].get();
    EXPECT_EQ(listed->getRanking(), 1);
    EXPECT_EQ(listed->getScore(), *kept->score);
    EXPECT_EQ(listed->getMatchId(), MiniGameCompetition::NO_MATCH) << "no run in progress";

    // The event's leaderboard, opened from its details, ranks the played run first.
    seconds(0.5f);
    ASSERT_TRUE(openFirstEvent(Details::LEADERBOARD_BUTTON)) << "on " << screen();
    seconds(0.5f);
    ASSERT_TRUE(press(Details::LEADERBOARD_BUTTON));
    ASSERT_TRUE(until([] { return board() && board()->isEnabled() && board()->getMaxRank() == 1 && !board()->hasPendingRows(); }))
        << "on " << screen();
    EXPECT_EQ(board()->getOwnRank(), 1);
    EXPECT_EQ(board()->getOwnScore(), *kept->score);
    ASSERT_TRUE(board()->getOwnRowPanel());
    EXPECT_TRUE(board()->getOwnRowHighlight()->isVisible());
    seconds(1.0f);
    screenshot("clear-table-leaderboard.png");
}

}  // namespace
}  // namespace pool::testing
