// The skill shot as a player meets it from the main menu against the local server: the choice of
// games, the beginning tip, a shot struck by touch on the power bar, the zone the cue ball stops
// in lit as the server's own simulation of the same strike decides it, the result dialog with the
// prize the server paid, and a ticket pack bought through the sandbox store and credited by the
// server, which lays a fresh table.
#include <sqlite3.h>

#include "core/ConfigStore.h"
#include "java/desktop/DesktopJava.h"
#include "java/desktop/DesktopStore.h"
#include "model/MiniGame.h"
#include "model/Player.h"
#include "model/ReboundShotGame.h"
#include "physics/ReboundTable.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/minigames/MiniGameResultScreen.h"
#include "screens/minigames/MiniGameResultScreenState.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"
#include "screens/minigames/ReboundShotScreen.h"
#include "screens/minigames/ReboundShotScreenState.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

using MiniGameFlowTest = GameDriver;

ReboundShotScreen* skillShot() {
    return dynamic_cast<ReboundShotScreen*>(BasicScreen::getCurrentScreen());
}

ReboundShotGame* game() {
    return ReboundShotScreenState::getInstance()->getGame();
}

// The skill shot's table laid (under its tip, if one is shown), or its no-ticket layer shown.
bool tableReady() {
    ReboundShotScreen* v = skillShot();
    return v && v->isRunning() && !v->getChildByTag(BasicScreen::DIALOG_TAG) &&
           (v->getNotEnoughTicketLayer() || (v->getPoolLayer()->getMatch() && (v->isEnabled() || v->getTutorial())));
}

// The player's coins as the server's bank holds them.
int bankCoins(const std::string& database) {
    sqlite3* db = nullptr;
    int coins = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT coins FROM bank WHERE user_id = ?", -1, &query, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(query, 1, ServerRequest::getCurrentUser());
            if (sqlite3_step(query) == SQLITE_ROW)
                coins = sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return coins;
}

TEST_F(MiniGameFlowTest, ASkillShotIsStruckJudgedPaidAndPlayedAgainAfterAPackIsBought) {
    ASSERT_TRUE(untilStartedUp());
    setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, false);
    ASSERT_TRUE(signUp());
    auto store = java::getDesktopStore();
    ASSERT_TRUE(store && store->hasKey());
    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_TRUE(untilShown("btn_mini_games")) << shownNames();
    seconds(1.0f);

    ASSERT_TRUE(press("btn_mini_games"));
    ASSERT_TRUE(until([] { return screen() == "mini_game_selection" && isShown("btn_skill_shot"); })) << screen();
    seconds(0.5f);
    screenshot("mini-game-selection.png");

    ASSERT_TRUE(press("btn_skill_shot"));
    ASSERT_TRUE(until([] {
        ReboundShotScreen* v = skillShot();
        return v && v->getTutorial() && v->getPoolLayer()->getMatch();
    })) << "on " << screen();
    EXPECT_EQ(getConfigInt(MiniGame::LAST_ENTER_MINI_GAME_TIME, 0), static_cast<int>(getWallClock().tv_sec / 86400));
    EXPECT_TRUE(Player::hasFreeTickets(MiniGameType::REBOUND_SHOT)) << "a new player's free ticket";
    seconds(0.5f);
    screenshot("skill-shot-tip.png");
    ASSERT_TRUE(press(PoolTutorial::CLOSE_BUTTON));
    ASSERT_TRUE(until(tableReady));
    screenshot("skill-shot-table.png");

    // Shots until one wins a prize: the free ticket first, then the tickets of a bought pack.
    const float pulls[] = {300, 220, 380, 260, 340, 180};
    bool prized = false, bought = false;
    for (float pull : pulls) {
        SCOPED_TRACE(::testing::Message() << "pull " << pull);
        ASSERT_TRUE(until(tableReady)) << shownNames();
        if (skillShot()->getNotEnoughTicketLayer()) {
            // The pack bought on the layer that offers it.
            ASSERT_TRUE(press("btn_framed_blue"));
            ASSERT_TRUE(until([] { return !ReboundShotScreenState::getInstance()->isPurchasing(); }));
            ASSERT_TRUE(until([] { return tableReady() && Player::getTickets(MiniGameType::REBOUND_SHOT) == 5; }));
            bought = true;
            ASSERT_TRUE(until(tableReady));
        }
        if (ReboundShotScreen* v = skillShot(); v->getTutorial() && !v->isEnabled()) {
            ASSERT_TRUE(press(PoolTutorial::CLOSE_BUTTON));
        }
        const int coins = bankCoins(serverDatabasePath());
        PoolLayer* table = skillShot()->getPoolLayer();
        const engine::Vec2 tab = centreOf(table->getObject(table->getPowerBarTabName()));
        drag(tab, tab + engine::Vec2(0, -pull));
        ASSERT_TRUE(until([] { return ReboundShotScreenState::getInstance()->getPendingCompletions() > 0; }))
            << "the strike was sent";
        seconds(2.0f);
        if (!prized)
            screenshot("skill-shot-rolling.png");
        ASSERT_TRUE(until([] { return ReboundShotScreenState::getInstance()->getPendingCompletions() == 0; }, 90));
        const int result = game()->getResultId();
        ReboundShotScreen* v = skillShot();
        if (result == ReboundShotGame::MISSED_RIGHT_EDGE) {
            ASSERT_TRUE(until([] { return skillShot()->getTutorial() && isShown(PoolTutorial::CLOSE_BUTTON); }));
            ASSERT_TRUE(press(PoolTutorial::CLOSE_BUTTON));
            continue;
        }
        // The zone lit where the cue ball stopped is the one the server paid for.
        const cpVect rest = game()->getReboundMatch()->getCueBall()->getPos();
        const int zone = ReboundTable::zoneOf(rest.x, rest.y, EIGHT_BALL_CONFIG);
        if (result != ReboundShotScreenState::LOSS) {
            ASSERT_NE(zone, ReboundTable::NO_ZONE);
            EXPECT_EQ(v->getShownHighlight(), zone);
            const std::vector<MiniGameConfig> configs = game()->getConfigs();
            const size_t index = zone >= ReboundTable::FIRST_POCKET_ZONE ? 0 : static_cast<size_t>(zone) + 1;
            ASSERT_LT(index, configs.size());
            EXPECT_EQ(configs[index].id, result) << "the server's simulation agrees on the zone";
            if (configs[index].rewardType == 0) {
                const int after = bankCoins(serverDatabasePath());
                // A bank without the player's row yet holds the starting balance.
                if (coins >= 0) {
                    EXPECT_EQ(after, coins + configs[index].values[0]) << "paid by the server";
                }
                EXPECT_EQ(Player::getCredits(CreditType::COINS), after) << "as the server says";
            }
            if (!prized)
                screenshot("skill-shot-landed.png");
        }
        ASSERT_TRUE(until([] { return state() == MiniGameResultScreenState::getInstance(); }));
        MiniGameResultScreen* dialog = nullptr;
        ASSERT_TRUE(until([&] {
            BasicScreen* current = BasicScreen::getCurrentScreen();
            dialog = current ? dynamic_cast<MiniGameResultScreen*>(current->getDialogLayer("mini_game_result")) : nullptr;
            return dialog && dialog->getObject(MiniGameResultScreen::TIMER_HOURS);
        }));
        seconds(0.5f);
        if (result != ReboundShotScreenState::LOSS) {
            EXPECT_NE(dialog->getShownAmount(), 0);
            if (!prized)
                screenshot("skill-shot-result.png");
            prized = true;
        }
        if (prized && bought)
            break;
        // Again, or a pack when no ticket is left.
        if (isShown(MiniGameResultScreen::BUY_BUTTON)) {
            if (!bought)
                screenshot("skill-shot-result-buy.png");
            ASSERT_TRUE(press(MiniGameResultScreen::BUY_BUTTON));
            ASSERT_TRUE(until([] { return !MiniGameResultScreenState::getInstance()->isPurchasing(); }));
            ASSERT_TRUE(until([] { return tableReady() && Player::getTickets(MiniGameType::REBOUND_SHOT) == 5; }));
            bought = true;
            if (prized) {
                seconds(0.5f);
                screenshot("ticket-pack-bought.png");
                break;
            }
        } else {
            ASSERT_TRUE(press(MiniGameResultScreen::TRY_AGAIN_BUTTON));
        }
    }
    EXPECT_TRUE(prized) << "one of the shots won a prize";
    EXPECT_TRUE(bought);
    store.reset();

    ASSERT_TRUE(until(tableReady));
    back();
    EXPECT_TRUE(until([] { return state() == MiniGameSelectionScreenState::getInstance(); })) << "on " << screen();
}

}  // namespace
}  // namespace pool::testing
