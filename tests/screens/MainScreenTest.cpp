// The main menu on the headless engine, built from the packaged layouts with sheets of the test's
// own: its controllers' routing, show() against the layer swap and the dialog close, the top bar,
// the broadcast centre's texts, xp bar, countdown and badges, the main layer's row with its house
// ad and badges, and the start-game layer's random-search states.
#include <gtest/gtest.h>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "java/FakeJava.h"
#include "model/Achievement.h"
#include "model/Conference.h"
#include "model/MatchController.h"
#include "model/MiniGame.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerClientFixture.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/InternalAd.h"
#include "screens/competition/AchievementScreenState.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainLayer.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/SettingsScreenState.h"
#include "screens/menu/StartGameLayer.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/StoreScreenState.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"
#include "ui/CreditsUI.h"
#include "ui/ScrollableLayer.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

// The seconds in a day. The tests divide `now` by it to get the day number they store as the last
// day the mini games were entered.
constexpr time_t DAY = 86400;

// Puts the real MainScreenState on sheets made up here, so a frame name that a test needs has to
// be listed in SetUp. Tests that depend on the division, the season, the store type or a house ad
// set them before enter(), because the menu builds its panels and its row from them on the way in.
class MainScreenTest : public testing::ViewFixture {
  protected:
    void SetUp() override {
        // The lambda reads `now` on each call, so a test moves the time by adding to that member.
        // It is installed ahead of the base SetUp, which therefore already runs on the test's
        // time.
        setWallClockForTests([this] { return timeval{now, 0}; });
        ViewFixture::SetUp();
        // The same id that setDivision writes into its reply. If the two differ, the merged name,
        // division and experience no longer belong to the signed-in player.
        ServerRequest::setCurrentUserForTests(7);
        sheetOf("common_components", {"btn_back", "btn_framed_blue_plus"},
                {"cmp_top_banner", "cmp_credits_coin", "cmp_credits_gem", "ball_large_gloss", "cmp_avatar_mask",
                 "cmp_avatar_default", "cmp_avatar_1", "cmp_level_icon_0", "cmp_level_icon_5"});
        sheetOf("nine_patch", {}, {"pa9_credits_field", "pa9_dialog_bg"});
        sheetOf("bg_wallpaper", {}, {"bg_wallpaper"});
        sheetOf("main_menu", {"btn_settings"}, {"cmp_small_logo"});
        sheetOf("broadcast_centre",
                {"btn_bc_player_profile", "btn_bc_achievements", "btn_bc_shop", "btn_bc_facebook", "btn_bc_league"},
                {"cmp_broadcast_panel_left", "cmp_broadcast_panel_right", "cmp_xp_bar_back", "cmp_xp_bar",
                 "cmp_claim_icon"});
        sheetOf("league_icons_large", {}, {"cmp_division_icon_1", "cmp_division_icon_3"});
        sheetOf("main_scrollable", {"btn_challenge", "btn_tournament", "btn_events", "btn_mini_games", "btn_earn_free_coins"},
                {"cmp_games_ready", "cmp_ticket_badge", "cmp_claim_reward"});
        sheetOf("start_game", {"btn_live_game", "btn_friends", "btn_username", "btn_random", "btn_computer", "btn_recent"},
                {"cmp_random_waiting"});
        // The text checks rest on these rows: "New Game" is the title over the start-game layer,
        // and "%1 / %2 XP" gives the text beside the bar, with the current level's experience
        // first and the amount needed second.
        Localiser::db->query(
            "INSERT INTO localised_text (text_name, language, label_text) VALUES ('loc_level', 'en', 'Level %1'), "
            "('loc_league_unlocked_at', 'en', 'League unlocks at'), ('loc_xp', 'en', '%1 / %2 XP'), "
            "('loc_start_game', 'en', 'New Game'), ('loc_season_ends', 'en', 'Season ends in');",
            false);
        // Tests start with a player in the league. Those that need one outside it call
        // setDivision(-1) themselves.
        setDivision(3);
    }

    // Registers a sheet under the short names used above. A button becomes three frames, so
    // "btn_back" gives btn_back_unpressed.png, btn_back_pressed.png and btn_back_disabled.png,
    // while a plain frame only gains its extension. `frames` is taken by value because the button
    // frames are appended to it.
    void sheetOf(const std::string& name, const std::vector<std::string>& buttons, std::vector<std::string> frames) {
        for (const std::string& button : buttons)
            for (const char* state : {"_unpressed.png", "_pressed.png", "_disabled.png"})
                frames.push_back(button + state);
        // The button frames added above already carry the extension, so the search keeps them from
        // ending in ".png.png".
        for (std::string& frame : frames)
            if (frame.find(".png") == std::string::npos)
                frame += ".png";
        sheet(name, frames);
    }

    // Goes through the same merge as a server reply with a single user, -1 standing for no
    // division. Each call also writes the experience back to 30, so a test that changes the
    // experience must do so after its last call.
    static void setDivision(int division) {
        Json::Value reply;
        reply["u"][0]["id"] = 7;
        reply["u"][0]["n"] = "Ann";
        reply["u"][0]["did"] = division;
        reply["u"][0]["xp"] = 30;
        Player::updatePlayers(reply, false);
    }

    // The main menu shown from another screen, its sheets loaded and its layer added.
    MainScreen* enter() {
        // The state change alone does not finish the menu: loading takes further frames, of which
        // at most ten are run. If that is not enough, the result may be null or a view still
        // without its layer, which is why callers assert on it before going on.
        ScreenState::changeState(MainScreenState::getInstance());
        for (int i = 0; i < 10 && !(screen() && screen()->getLayer()); ++i) step();
        return screen();
    }

    static MainScreen* screen() { return MainScreenState::getMainScreen(); }

    // Null means either that no object has this name or that it is of another type, so a failed
    // check on the result does not tell the two apart.
    template <class T>
    T* find(BasicScreen* view, const std::string& name) {
        return dynamic_cast<T*>(view->getObject(name));
    }
    std::string text(BasicScreen* view, const std::string& name) {
        auto* label = find<engine::Label>(view, name);
        return label ? label->getString() : "<none>";
    }
    // A bare item with only a name is enough for execute(), which routes by name. This lets a test
    // press buttons that the shown layer does not hold.
    static engine::MenuItem* item(const std::string& name) {
        auto* menuItem = engine::MenuItem::create();
        menuItem->setName(name);
        return menuItem;
    }

    // One hour into day 20000, so `now / DAY` is 20000 and short steps forward stay within the
    // same day.
    time_t now = 20000 * DAY + 3600;
};

TEST_F(MainScreenTest, EnteringBuildsTheMenuWithTheMainLayerAndTheLogo) {
    int completed = 0;
    // The observer has to be in place before enter(), because the entry completes during the
    // frames run there. The count of 1 also shows that completion is reported once and not for
    // each frame.
    LeagueMatchesScreenState::getInstance()->observeStateChange(MainScreenState::getInstance(), [&] { ++completed; });
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(completed, 1);
    ASSERT_NE(view->getLayer(), nullptr);
    EXPECT_EQ(view->getLayer()->getScreenName(), "main_scrollable");
    EXPECT_TRUE(view->getObject("btn_settings")->isVisible());
    EXPECT_FALSE(view->getObject("btn_back")->isVisible());
    EXPECT_TRUE(view->getObject("cmp_small_logo")->isVisible());
    ASSERT_NE(view->getCreditsPanel(), nullptr);
    EXPECT_EQ(view->getCreditsPanel()->getLocalZOrder(), MainScreen::CREDITS_Z_ORDER);

    // The row: four items and the house-ad slot, left empty without a house ad.
    MenuLayer* layer = view->getLayer();
    EXPECT_EQ(layer->getButtonNames(),
              (std::vector<std::string>{"btn_challenge", "btn_tournament", "btn_events", "btn_mini_games", "qm_ad"}));
    ASSERT_NE(layer->getScrollView(), nullptr);
    EXPECT_EQ(layer->getScrollView()->getLocalZOrder(), MenuLayer::SCROLL_Z_ORDER);
    EXPECT_EQ(layer->getScrollView()->getPadding(), MenuLayer::ROW_PADDING);
    EXPECT_EQ(layer->getObject("qm_ad"), nullptr);
    EXPECT_EQ(layer->getObject("qm_ad_text"), nullptr);
    engine::Node* events = layer->getObject("btn_events");
    ASSERT_NE(events, nullptr);
    // The item's parent is the menu and the menu's parent is the scrolled layer, hence the two
    // steps up. An item hung anywhere else would not move with the row.
    EXPECT_EQ(events->getParent()->getParent(), layer->getScrollView()->getInternalLayer()) << "on the row's menu";
    EXPECT_FLOAT_EQ(layer->getObject("btn_tournament")->getPositionX() - layer->getObject("btn_challenge")->getPositionX(),
                    250);
}

TEST_F(MainScreenTest, TheOfferWallAddsASixthItemAndAHouseAdFillsTheLastSlot) {
    // Store type 1 is what brings the offer wall into the row. It must be registered before
    // enter(), since the row is laid out while the menu is being built.
    java::registerValue(java::classPath("QMActivity"), "getStoreType", "()I", int32_t(1));
    // The ad is never handed to the menu. Creating it and giving it a picture is enough for the
    // row to find it, as the button's user data confirms below.
    auto* ad = new InternalAd("other_game", "com.example.other", 0);
    ad->setImage(InternalAd::Bytes{'S', 'O', 'L', 'I', 'D', ' ', '6', '4', ' ', '6', '4'});
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    MenuLayer* layer = view->getLayer();
    // The free-coins item goes in at index 4 and pushes the house-ad slot from index 4 to 5, so
    // the ad stays last.
    ASSERT_EQ(layer->getButtonNames().size(), 6u);
    EXPECT_EQ(layer->getButtonNames()[4], "btn_earn_free_coins");
    auto* button = find<engine::MenuItem>(layer, "qm_ad");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getUserData(), ad);
    EXPECT_NE(layer->getObject("qm_ad_text"), nullptr);

    java::JavaRegistry::getInstance().setRecording(true);
    java::registerValue(java::classPath("QMActivity"), "showAppStore", "(Ljava/lang/String;)V", java::JValue{});
    EXPECT_EQ(MainScreenState::getInstance()->execute(button), MainScreenState::getInstance());
    // Looks for the application's id as a substring of every string argument of every recorded
    // call, so the check holds whether the id is passed alone or inside a longer address.
    bool opened = false;
    for (const auto& call : java::JavaRegistry::getInstance().calls())
        for (const auto& argument : call.args)
            if (const auto* textArgument = std::get_if<std::string>(&argument))
                opened = opened || textArgument->find("com.example.other") != std::string::npos;
    EXPECT_TRUE(opened) << "the store page of the ad's application";
}

TEST_F(MainScreenTest, ShowOnTheShownMenuClosesTheDialogOrSwapsOnlyTheLayer) {
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    MenuLayer* mainLayer = view->getLayer();
    view->showDialog("wait", BasicScreen::WAIT_DIALOG, 0, 0);
    EXPECT_FALSE(view->isEnabled());
    // Registered only after the menu is up, so the entry itself is not counted. The count stays 0
    // when show() merely closes the dialog and reaches 1 when show() later has to bring the main
    // layer back.
    int completed = 0;
    LeagueMatchesScreenState::getInstance()->observeStateChange(MainScreenState::getInstance(), [&] { ++completed; });
    MainScreenState::getInstance()->show();
    EXPECT_TRUE(view->isEnabled()) << "the dialog is gone";
    EXPECT_EQ(view->getLayer(), mainLayer);
    EXPECT_EQ(completed, 0) << "nothing new to wait for";

    // Added twice on purpose: the second layer must take the place of the first, and the count of
    // hosted menu layers below would be 2 if the old one stayed on the view.
    view->addLayer(StartGameLayer::create());
    view->addLayer(StartGameLayer::create());
    int hosted = 0;
    for (engine::Node* child : view->getChildren()) hosted += dynamic_cast<MenuLayer*>(child) != nullptr;
    EXPECT_EQ(hosted, 1);
    EXPECT_FALSE(view->getObject("btn_settings")->isVisible());
    EXPECT_TRUE(view->getObject("btn_back")->isVisible());
    EXPECT_FALSE(view->getObject("cmp_small_logo")->isVisible());
    EXPECT_EQ(text(view, "pos_main_title"), "New Game");

    // Now another layer is up, so show() swaps the main layer back in on the same view and reports
    // completion, where the earlier call did neither.
    MainScreenState::getInstance()->show();
    EXPECT_EQ(screen(), view) << "the same view";
    EXPECT_EQ(view->getLayer()->getScreenName(), "main_scrollable");
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(view->getObject("pos_main_title")->isVisible());
    EXPECT_TRUE(view->getObject("cmp_small_logo")->isVisible());
}

TEST_F(MainScreenTest, TheMenuAndTheSharedButtonsRouteByName) {
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    // execute() only answers with the next state, and the test never makes that state current. The
    // menu therefore stays up, and one view serves all the presses below.
    MainScreenState* menu = MainScreenState::getInstance();
    EXPECT_EQ(menu->execute(item("loc_xp")), menu) << "an unlisted name changes nothing";
    EXPECT_EQ(menu->execute(item("btn_challenge")), LeagueMatchesScreenState::getInstance());
    EXPECT_EQ(menu->execute(item("btn_settings")), SettingsScreenState::getInstance());

    EXPECT_EQ(menu->execute(item("btn_bc_shop")), StoreScreenState::getInstance());
    EXPECT_EQ(ScreenState::getStoredState(), menu);
    // Clears what the shop button stored. Otherwise the null check after the league button would
    // see the menu left over from here.
    ScreenState::storeState(nullptr);
    EXPECT_EQ(menu->execute(item("btn_framed_blue_plus_1")), CoinsShopScreenState::getInstance());
    EXPECT_EQ(CoinsShopScreenState::getInstance()->getPreviousState(), menu);

    EXPECT_EQ(menu->execute(item("btn_bc_league")), LeagueScreenState::getInstance());
    EXPECT_EQ(ScreenState::getStoredState(), nullptr) << "a player in the league stores nothing";
    // The same league button now leads to the information screen, and this time the menu is stored
    // as the way back.
    setDivision(-1);
    EXPECT_EQ(menu->execute(item("btn_bc_league")), LeagueInformationScreenState::getInstance());
    EXPECT_EQ(ScreenState::getStoredState(), menu);

    ScreenState::storeState(nullptr);
    EXPECT_EQ(menu->execute(item("btn_bc_achievements")), AchievementScreenState::getInstance());
    EXPECT_EQ(ScreenState::getStoredState(), menu);
    EXPECT_EQ(menu->execute(item("btn_framed_blue_friend")), StartMatchWithFacebookScreenState::getInstance());

    // Free coins without the offer wall: the more-apps page, the event, and the menu stays.
    java::JavaRegistry::getInstance().setRecording(true);
    // The method is registered with the signature that takes the event's name as its second
    // argument, which is why the loop below reads args[1] and first checks that there are at least
    // two.
    java::registerValue(java::classPath("analytics/AnalyticsAdapter"), "log", "(ILjava/lang/String;)V", java::JValue{});
    EXPECT_EQ(menu->execute(item("btn_earn_free_coins")), menu);
    bool logged = false;
    for (const auto& call : java::JavaRegistry::getInstance().callsTo("log"))
        logged = logged || (call.args.size() > 1 && std::get<std::string>(call.args[1]) == "tapjoy_clicked");
    EXPECT_TRUE(logged);

    // Kept for last because this press leaves the view disabled.
    EXPECT_EQ(menu->execute(item("btn_mini_games")), MiniGameSelectionScreenState::getInstance());
    EXPECT_FALSE(view->isEnabled()) << "left disabled while the mini games build their view";
}

TEST_F(MainScreenTest, TheBackKeyEndsTheGameOnlyWithoutADialog) {
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    view->showDialog("wait", BasicScreen::WAIT_DIALOG, 0, 0);
    // back() answers with the menu both under a dialog and without one, so the returned state
    // cannot tell the cases apart. Only the director's ending flag does.
    EXPECT_EQ(MainScreenState::getInstance()->back(), MainScreenState::getInstance());
    EXPECT_FALSE(engine::Director::getInstance()->isEnding()) << "nothing happens under a dialog";
    view->hideDialog(0);
    EXPECT_EQ(MainScreenState::getInstance()->back(), MainScreenState::getInstance());
    EXPECT_TRUE(engine::Director::getInstance()->isEnding());
}

TEST_F(MainScreenTest, TheBroadcastCentreShowsThePlayerAndCountsTheSeasonDown) {
    // The current conference gets an empty update and only the previous one an end time, so the
    // 100 hours seen below must come from the previous one. 100 * 3600 seconds read "100:00:" and
    // "00": the hours run past 24 and are not turned into days.
    Conference::getCurrentConference()->updateConference(Json::Value(Json::objectValue));
    Json::Value season;
    season["det"] = 100 * 3600;
    Conference::getPreviousConference()->updateConference(season);
    setDivision(3);
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, "pos_player_name"), "Ann");
    // The expected text and scale are worked out from the player's own figures, so the test does
    // not depend on where the levels begin.
    Player* player = Player::getCurrentPlayer();
    EXPECT_EQ(text(view, "loc_xp"), std::to_string(player->getXpForCurrentLevel()) + " / " +
                                         std::to_string(player->getXpRequiredToLevelUp()) + " XP");
    EXPECT_FLOAT_EQ(view->getObject("cmp_xp_bar")->getScaleX(),
                    static_cast<float>(player->getXpForCurrentLevel()) / player->getXpRequiredToLevelUp());
    EXPECT_EQ(text(view, "pos_league_timer_hrs_min"), "100:00:");
    EXPECT_EQ(text(view, "pos_league_timer_sec"), "00");
    // A result's experience comes with a list merged after the menu was built: the bar follows.
    const int earned = player->getXp() + 7;
    Json::Value list = pool::testing::parseJson(R"({"u": [{"id": 0, "n": "Ann", "did": 3}]})");
    // The 0 in the literal is replaced by the player's real id, so the list updates this player.
    // Name and division repeat the present values, which leaves the experience as the only change:
    // 30 + 7 = 37.
    list["u"][0]["id"] = player->getServerId();
    list["u"][0]["xp"] = earned;
    Player::updatePlayers(list, false);
    advance(0.1f);
    EXPECT_EQ(text(view, "loc_xp"), std::to_string(player->getXpForCurrentLevel()) + " / " +
                                         std::to_string(player->getXpRequiredToLevelUp()) + " XP");
    EXPECT_EQ(player->getXp(), earned);
    EXPECT_FLOAT_EQ(view->getObject("cmp_xp_bar")->getScaleX(),
                    static_cast<float>(player->getXpForCurrentLevel()) / player->getXpRequiredToLevelUp());
    // Five seconds past the end: 360000 - 360005 would leave -5, which has to show as zero. The
    // frame run after it lets the countdown read the moved clock.
    now += 100 * 3600 + 5;
    advance(1.0f);
    EXPECT_EQ(text(view, "pos_league_timer_hrs_min"), "0:00:") << "never below 0";
    EXPECT_EQ(text(view, "pos_league_timer_sec"), "00");
}

TEST_F(MainScreenTest, APlayerWithoutADivisionSeesWhereTheLeagueOpens) {
    setDivision(-1);
    // The next test uses this same season with a player in division 3 and does get a badge, so its
    // absence here comes from the missing division and not from the season.
    Conference::setCurrentSeasonNum(4);
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    bool unlock = false, level = false;
    // The labels are looked up by their text among the direct children of the right panel, so the
    // test relies on no object name for them.
    for (engine::Node* child : view->getBroadcastRight()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) {
            unlock = unlock || label->getString() == "League unlocks at";
            level = level || label->getString() == "LEVEL 5";
        }
    EXPECT_TRUE(unlock);
    EXPECT_TRUE(level);
    EXPECT_EQ(view->getObject("pos_league_timer_hrs_min"), nullptr) << "no countdown";
    EXPECT_EQ(view->getObject("pos_claim_league"), nullptr) << "no new-season badge without a division";
}

TEST_F(MainScreenTest, TheBadgesCountNewAchievementsAndANewSeason) {
    Conference::setCurrentSeasonNum(4);
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, "pos_claim_league"), "!");
    EXPECT_EQ(view->getObject("pos_claim_achievements"), nullptr);

    // Three claimable achievements arrive through a reply.
    auto* response = new WebResponse("achievements", "", new Json::Value(testing::parseJson(
        R"({"lu": 1, "ac": {"na": [{"id": 3, "t": 3, "c": 1, "p": 1, "v": 1}, {"id": 4, "t": 3, "c": 1, "p": 1, "v": 1},
        {"id": 5, "t": 3, "c": 1, "p": 1, "v": 1}]}})")), WebResponseType::JSON, 200);
    Achievement::handleResponse(response);
    // Gives up the reference the test holds from creating the response, once the handler is done
    // with it.
    response->release();
    step();
    EXPECT_EQ(text(view, "pos_claim_achievements"), "3");
    for (Achievement* a : Achievement::getAchievements()) a->setHasShown(true);
    // Marking the achievements as shown does not by itself announce anything, so the update is
    // pushed by hand. With nothing new to count, the badge must keep its last number and not drop
    // to "0".
    NotificationQueue::pushEvent(Achievement::HAS_UPDATED, nullptr, false);
    step();
    EXPECT_EQ(text(view, "pos_claim_achievements"), "3") << "0 new leaves the badge";
}

TEST_F(MainScreenTest, TheReadyMatchesAndTicketBadgesFollowTheirCounts) {
    // Yesterday, day 19999, together with free tickets gives the ticket badge. Both are set before
    // enter() because the main layer decides on the badge while it is built.
    setConfigInt(MiniGame::LAST_ENTER_MINI_GAME_TIME, static_cast<int>(now / DAY) - 1, false);
    Player::setHasFreeTickets(true);
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    MenuLayer* layer = view->getLayer();
    EXPECT_FALSE(layer->getObject("pos_games_ready")->isVisible());
    EXPECT_FALSE(layer->getObject("cmp_games_ready")->isVisible());
    MatchController::getInstance()->setReadyMatchesCount(2);
    // Setting the count does not touch the badge here. The notification makes the layer read it
    // again, and the frame after it gives the layer the chance to do so.
    NotificationQueue::pushNotification(MatchController::HAS_UNUPDATED_MATCH, nullptr, false);
    step();
    EXPECT_EQ(text(layer, "pos_games_ready"), "2");
    EXPECT_TRUE(layer->getObject("cmp_games_ready")->isVisible());

    bool ticket = false;
    // Searching the scrolled layer's own children, and not only asking by name, shows that the
    // badge moves along with the row.
    for (engine::Node* child : layer->getScrollView()->getInternalLayer()->getChildren())
        ticket = ticket || child->getName() == "cmp_ticket_badge";
    EXPECT_TRUE(ticket);

    struct Case {
        int lastDay;
        bool free, badge;
    };
    // The badge needs both free tickets and a last visit before today. Day 0 with tickets shows
    // it, day 20000 with tickets does not because the visit was today, and day 19999 without
    // tickets does not either.
    for (const Case& c : {Case{0, true, true}, Case{static_cast<int>(now / DAY), true, false},
                          Case{static_cast<int>(now / DAY) - 1, false, false}}) {
        SCOPED_TRACE(c.lastDay);
        setConfigInt(MiniGame::LAST_ENTER_MINI_GAME_TIME, c.lastDay, false);
        Player::setHasFreeTickets(c.free);
        // A new layer for each case, as the badge is settled on creation. It is never added to the
        // view, since looking up the object is enough.
        MainLayer* fresh = MainLayer::create();
        EXPECT_EQ(fresh->getObject("cmp_ticket_badge") != nullptr, c.badge);
    }
}

TEST_F(MainScreenTest, TheStartGameLayerSwapsTheRandomButtonForTheSearch) {
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    // Queued before the layer is created, so the layer starts out in its search state. The random
    // button still exists then and is merely hidden.
    Player::setIsQueued(true);
    StartGameLayer* layer = StartGameLayer::create();
    view->addLayer(layer);
    auto* random = find<engine::MenuItem>(layer, "btn_random");
    ASSERT_NE(random, nullptr);
    EXPECT_FALSE(random->isVisible());
    EXPECT_FALSE(layer->getObject("loc_start_game_random_title")->isVisible());
    EXPECT_TRUE(layer->getObject("loc_start_game_random_search_title")->isVisible());
    EXPECT_TRUE(layer->getObject("cmp_random_waiting")->isVisible());

    // Enabling the view reaches the layer's buttons as well, so this pair checks that the random
    // button is held back during a search while the row becomes usable again.
    view->setEnabled(false);
    view->setEnabled(true);
    EXPECT_FALSE(random->isEnabled()) << "still queued";
    EXPECT_TRUE(layer->getScrollView()->isEnabled());

    Player::setIsQueued(false);
    view->setEnabled(false);
    EXPECT_FALSE(layer->getScrollView()->isEnabled()) << "disabling stops the row";
    view->setEnabled(true);
    EXPECT_TRUE(random->isEnabled());
    EXPECT_FALSE(random->isVisible()) << "hidden until the state is applied";
    // Whether the button is enabled follows the queue flag the next time the view is enabled, but
    // what is visible changes only with this call. Code that changes the flag has to call it to
    // bring the button and its title back and hide the waiting sign.
    layer->updateRandomButton();
    EXPECT_TRUE(random->isVisible());
    EXPECT_TRUE(layer->getObject("loc_start_game_random_title")->isVisible());
    EXPECT_FALSE(layer->getObject("cmp_random_waiting")->isVisible());
}

}  // namespace
}  // namespace pool
