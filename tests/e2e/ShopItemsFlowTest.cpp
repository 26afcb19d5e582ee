// The store hub and the shops that sell for the balances, in the whole game against the local
// server: a cue bought, equipped and then played with; an avatar bought, chosen and shown; boost
// packages bought into the stock and used in a match; the not-enough-credits paths; and the
// server's refusal of a purchase the device thought affordable.
#include <filesystem>
#include <functional>
#include <string>

#include "core/Localiser.h"
#include "ui/Tutorial.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/ProfileChoice.h"
#include "net/ServerRequest.h"
#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/shop/AvatarScreen.h"
#include "screens/shop/AvatarScreenState.h"
#include "screens/shop/BoostShopScreen.h"
#include "screens/shop/BoostShopScreenState.h"
#include "screens/shop/BuyAvatarScreenState.h"
#include "screens/shop/BuyBoostScreenState.h"
#include "screens/shop/BuyCueScreenState.h"
#include "screens/shop/CueManagementScreen.h"
#include "screens/shop/CueManagementScreenState.h"
#include "screens/shop/CuePopupScreen.h"
#include "screens/shop/CuePopupScreenState.h"
#include "screens/shop/MoreCoinsScreen.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "screens/shop/StoreScreen.h"
#include "screens/shop/StoreScreenState.h"
#include "server/Database.h"
#include "server/MatchStore.h"
#include "support/GameDriver.h"
#include "table/PoolLayer.h"
#include "ui/CreditsUI.h"
#include "ui/QMCheckBox.h"
#include "ui/TutorialDeprecated.h"

namespace pool::testing {
namespace {

class ShopItemsFlowTest : public GameDriver {
  protected:
    void SetUp() override {
        GameDriver::SetUp();
        ASSERT_TRUE(untilStartedUp());
        ASSERT_TRUE(signUp());
        ConfigUpdate::getInstance()->checkConfigUpdates();
        ASSERT_TRUE(until([] { return Cue::getCuesCount() == 12; })) << "the server's catalogue";
        ScreenState::changeState(MainScreenState::getInstance());
        ASSERT_TRUE(untilShown(MainScreenState::SHOP_BUTTON)) << shownNames();
    }

    static long long user() { return ServerRequest::getCurrentUser(); }

    // The bank grants the balances and the experience; the device learns them as it would.
    void fund(int coins, int friendCoins, int gems, int level) {
        int xp = 0;
        while (Player::getLevelFromXp(xp) < level) xp += 10;
        {
            server::Database database(serverDatabasePath());
            server::MatchStore store(database);
            server::Balances balances = store.balances(user());
            balances.credits = {coins, friendCoins, gems};
            balances.xp = xp;
            store.saveBalances(user(), balances);
        }
        ConfigUpdate::getInstance()->checkConfigUpdates();
        ASSERT_TRUE(until([&] { return Player::getCredits(CreditType::COINS) == coins &&
                                       Player::getCredits(CreditType::GEMS) == gems; }));
        Player::getCurrentPlayer()->setXp(xp);
    }

    server::Balances serverBalances() {
        server::Database database(serverDatabasePath());
        return server::MatchStore(database).balances(user());
    }
    server::Profile serverProfile() {
        server::Database database(serverDatabasePath());
        return server::MatchStore(database).profile(user());
    }

    // The main menu's shop button opens the hub; one of its buttons leads on.
    void openFromHub(const char* button) {
        ASSERT_TRUE(press(MainScreenState::SHOP_BUTTON));
        ASSERT_TRUE(until([] { return state() == StoreScreenState::getInstance() && screen() == StoreScreen::SCREEN_NAME &&
                                      view()->isEnabled(); }));
        ASSERT_TRUE(press(button));
    }

    static bool idle() {
        BasicScreen* v = view();
        return v && v->isEnabled() && !v->getChildByTag(BasicScreen::DIALOG_TAG);
    }
    static std::string lastDialogText() {
        return view() && view()->getLastDialog() ? view()->getLastDialog()->text : "";
    }
    static bool isChecked(const std::string& name) {
        auto* box = dynamic_cast<QMCheckBox*>(object(name));
        return box && box->isChecked();
    }
    static std::string labelText(const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(view() ? view()->getObject(name) : nullptr);
        return label ? label->getString() : "";
    }
    static bool showsFrame(const engine::Node* node, const std::string& frame) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && sprite->getSpriteFrame() &&
               sprite->getSpriteFrame() == engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    }
    // Whether any sprite under the node shows the frame.
    static bool holdsFrame(const engine::Node* node, const std::string& frame) {
        if (!node)
            return false;
        if (showsFrame(node, frame))
            return true;
        for (const engine::Node* child : node->getChildren())
            if (holdsFrame(child, frame))
                return true;
        return false;
    }

    // A match against the computer on the player's own turn, open on the table.
    Match* playOwnTurn() {
        MatchController* controller = MatchController::getInstance();
        controller->startMatchWithBot();
        EXPECT_TRUE(until([&] { return controller->getCurrentMatch() != nullptr; }));
        Match* match = controller->getCurrentMatch();
        for (int tries = 0; match && !match->isValidAction(MatchAction::PLAY_TURN) && tries < 20; ++tries) {
            controller->updateCurrentMatchFromServer();
            seconds(0.5f);
            match = controller->getCurrentMatch();
        }
        EXPECT_TRUE(match && match->isValidAction(MatchAction::PLAY_TURN));
        EXPECT_TRUE(enter(PlayScreenState::getInstance()));
        while (isShown(TutorialDeprecated::CLOSE_BUTTON)) {
            EXPECT_TRUE(press(TutorialDeprecated::CLOSE_BUTTON));
            frames(2);
        }
        return match;
    }
};

TEST_F(ShopItemsFlowTest, ACueIsBoughtEquippedAndPlayedWith) {
    fund(1000, 0, 5, 3);
    openFromHub(StoreScreen::CUES_BUTTON);
    auto collection = [] { return dynamic_cast<CueManagementScreen*>(view()); };
    ASSERT_TRUE(until([&] { return collection() && collection()->getPanel(1) && idle(); })) << screen();
    EXPECT_EQ(state(), CueManagementScreenState::getInstance());
    // The standard tab first, sorted by level; the default cue owned and equipped; a cue within the
    // player's level for sale, one beyond it locked; the premium tab's popover.
    EXPECT_TRUE(isShown(CueManagementScreen::POPOVER));
    EXPECT_TRUE(isChecked("chk_tick_1_1"));
    EXPECT_TRUE(isShown("btn_framed_blue_2"));
    EXPECT_FALSE(object("btn_framed_blue_8")) << "level 12 is beyond the player";
    EXPECT_FALSE(collection()->getPanel(4)->isVisible()) << "premium cues wait on their tab";
    seconds(0.3f);
    screenshot("cue-collection.png");

    // The premium tab clears the popover for good; the favourites tab is empty yet.
    ASSERT_TRUE(press(CueManagementScreen::PREMIUM_TAB));
    EXPECT_FALSE(Tutorial::shouldShow(CueManagementScreen::PREMIUM_TUTORIAL));
    EXPECT_TRUE(collection()->getPanel(4)->isVisible());
    EXPECT_FALSE(collection()->getPanel(2)->isVisible());
    seconds(0.6f);
    screenshot("cue-collection-premium.png");
    ASSERT_TRUE(press(CueManagementScreen::FAVOURITE_TAB));
    EXPECT_TRUE(isShown(CueManagementScreen::FAVOURITE_MESSAGE));
    screenshot("cue-collection-favourites.png");
    ASSERT_TRUE(press(CueManagementScreen::STANDARD_TAB));

    // Bought: the server's balance, the panel owned and its tick the equipped one, on the server too.
    ASSERT_TRUE(press("btn_framed_blue_2"));
    ASSERT_TRUE(untilShown("loc_buy_cue_buy"));
    EXPECT_EQ(state(), BuyCueScreenState::getInstance());
    seconds(0.2f);
    screenshot("buy-cue.png");
    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(until([] { return Cue::getCue(2)->isAvailable() && state() == CueManagementScreenState::getInstance(); }));
    EXPECT_EQ(Player::getCredits(CreditType::COINS), serverBalances().credits[0]);
    EXPECT_EQ(serverBalances().credits[0], 500);
    EXPECT_EQ(Player::getDefaultCueId(), 2);
    EXPECT_TRUE(isChecked("chk_tick_1_2"));
    EXPECT_FALSE(isChecked("chk_tick_1_1")) << "one cue is equipped";
    EXPECT_FALSE(object("btn_framed_blue_2"));
    EXPECT_TRUE(until([&] { return serverProfile().equippedCue == 2 && !ProfileChoice::hasUnsentCue(); }));
    EXPECT_EQ(lastDialogText(), Localiser::getText(BuyCueScreenState::SUCCESS_TEXT, {Cue::getCue(2)->getName()}));
    auto* coins = dynamic_cast<engine::Label*>(collection()->getCreditsPanel()->getObject(CreditsUI::COINS_COUNTER));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "500");
    screenshot("cue-bought.png");
    ASSERT_TRUE(until(idle));

    // Short of the price: the not-enough-credits dialog over the collection, and back to it.
    ASSERT_TRUE(press("btn_framed_blue_6"));
    ASSERT_TRUE(untilShown("loc_buy_cue_buy"));
    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(untilShown(MoreCoinsScreen::CLOSE_BUTTON));
    EXPECT_EQ(state(), MoreCoinsScreenState::getInstance());
    screenshot("cue-not-enough-credits.png");
    ASSERT_TRUE(press(MoreCoinsScreen::CLOSE_BUTTON));
    ASSERT_TRUE(until([] { return state() == CueManagementScreenState::getInstance() && idle(); }));

    // The device believes it can pay, the server knows better: refused, nothing owned, and the
    // balances shown come back to the server's.
    Player::setCredits(5000, CreditType::COINS);
    ASSERT_TRUE(press("btn_framed_blue_6"));
    ASSERT_TRUE(untilShown("loc_buy_cue_buy"));
    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(until([] { return state() == CueManagementScreenState::getInstance() &&
                                  view()->getLastDialog() && view()->getLastDialog()->kind == BasicScreen::ERROR_DIALOG; }));
    EXPECT_FALSE(Cue::getCue(6)->isAvailable());
    EXPECT_TRUE(isShown("btn_framed_blue_6"));
    EXPECT_TRUE(until([] { return Player::getCredits(CreditType::COINS) == 500; }));
    ASSERT_TRUE(until(idle));

    // A favourite is kept on the device and listed on its tab.
    ASSERT_TRUE(press("chk_tick_2_2"));
    EXPECT_TRUE(until([] { return Cue::getCue(2)->isFavourite(); }));
    ASSERT_TRUE(press(CueManagementScreen::FAVOURITE_TAB));
    EXPECT_TRUE(collection()->getPanel(2)->isVisible());
    EXPECT_FALSE(isShown(CueManagementScreen::FAVOURITE_MESSAGE));

    // Back through the hub, and on the next table the bought cue plays.
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(until([] { return state() == StoreScreenState::getInstance() && idle(); }));
    Match* match = playOwnTurn();
    ASSERT_NE(match, nullptr);
    PlayScreenState* turn = PlayScreenState::getInstance();
    ASSERT_NE(turn->getWorkingMatch(), nullptr);
    EXPECT_EQ(turn->getWorkingMatch()->getCurrentCueId(), 2);
    auto* play = dynamic_cast<PlayScreen*>(view());
    ASSERT_TRUE(play && play->getPoolLayer());
    PoolLayer* table = play->getPoolLayer();
    if (match->isValidAction(MatchAction::PLACE_CUE_BALL_FOR_BREAK)) {
        BallSprite* cueBall = table->getBallSprite(0);
        ASSERT_NE(cueBall, nullptr);
        const engine::Vec2 at = cueBall->ball->getParent()->convertToWorldSpace(cueBall->ball->getPosition());
        drag(at, at + engine::Vec2(-60, 20));
        frames(5);
    }
    const int movesBefore = match->getLastMoveNum();
    engine::Node* tab = table->getObject(table->getPowerBarTabName());
    ASSERT_NE(tab, nullptr);
    const engine::Vec2 start = centreOf(tab);
    drag(start, start + engine::Vec2(0, -160));
    ASSERT_TRUE(until([&] { return turn->isUpdating() || turn->getPendingCompletions() > 0; }, 5));
    ASSERT_TRUE(until([&] { return turn->getPendingCompletions() == 0 && !turn->isUpdating(); }, 40));
    screenshot("cue-played.png");
    Match* after = MatchController::getInstance()->getCurrentMatch();
    ASSERT_NE(after, nullptr);
    ASSERT_GT(after->getLastMoveNum(), movesBefore);
    ASSERT_NE(after->getLastMove(), nullptr);
    EXPECT_EQ(after->getLastMove()->getCurrentCueId(), 2) << "the shot was struck with the bought cue";
    server::Database database(serverDatabasePath());
    const std::vector<server::MoveRecord> moves =
        server::MatchStore(database).moves(after->getId(), movesBefore + 1, movesBefore + 1);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves.front().cueId, 2) << "and judged by the server with it";
}

TEST_F(ShopItemsFlowTest, AnAvatarIsBoughtChosenAtOnceAndShown) {
    fund(300, 0, 5, 1);
    AvatarScreenState* shop = AvatarScreenState::getInstance();
    openFromHub(StoreScreen::AVATARS_BUTTON);
    ASSERT_TRUE(until([&] { return dynamic_cast<AvatarScreen*>(view()) && shop->getAvatarsById().size() >= 30 &&
                                   object("cmp_avatar_unselected_36") && idle(); }));
    // Each cell by its id; the prices first non-zero with their currency, none on owned ones.
    EXPECT_FALSE(object("pos_avatar_cost_3"));
    EXPECT_EQ(labelText("pos_avatar_cost_7"), "200");
    EXPECT_TRUE(showsFrame(object("pos_coin_7"), "cmp_coin.png"));
    EXPECT_TRUE(showsFrame(object("pos_coin_21"), "cmp_friend_coin.png"));
    EXPECT_TRUE(showsFrame(object("pos_coin_30"), "cmp_gem.png")) << "a gem price shows its currency too";
    seconds(0.3f);
    screenshot("avatar-shop.png");

    // An owned one chosen, then the one in use again: leaving would send nothing.
    ASSERT_TRUE(press("cmp_avatar_unselected_3"));
    EXPECT_TRUE(until([&] { return shop->getSelectedAvatarId() == 3; }));
    // One not owned: the dialog; short of coins: the not-enough-credits dialog, back to the shop.
    ASSERT_TRUE(press("cmp_avatar_unselected_15"));
    ASSERT_TRUE(untilShown("loc_buy_avatar_buy"));
    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(untilShown(MoreCoinsScreen::CLOSE_BUTTON));
    ASSERT_TRUE(press(MoreCoinsScreen::CLOSE_BUTTON));
    ASSERT_TRUE(until([&] { return state() == shop && idle(); }));
    EXPECT_EQ(shop->getSelectedAvatarId(), 3) << "the shop kept its view and choice";

    // Bought with coins: the server's balance, the price gone, the marker on it.
    ASSERT_TRUE(press("cmp_avatar_unselected_7"));
    ASSERT_TRUE(untilShown("loc_buy_avatar_buy"));
    EXPECT_EQ(state(), BuyAvatarScreenState::getInstance());
    seconds(0.2f);
    screenshot("buy-avatar.png");
    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(until([&] { return state() == shop && shop->getAvatarsById().at(7).owned; }));
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 100);
    EXPECT_EQ(serverBalances().credits[0], 100);
    EXPECT_FALSE(object("pos_avatar_cost_7"));
    EXPECT_EQ(shop->getSelectedAvatarId(), 7);
    EXPECT_EQ(object(AvatarScreen::MARKER)->getPosition(), object("cmp_avatar_unselected_7")->getPosition());
    EXPECT_EQ(Player::getCurrentPlayer()->getAvatarId(), 7) << "paid for, it is the player's at once";
    EXPECT_TRUE(until([&] { return serverProfile().avatarId == 7 && !ProfileChoice::hasUnsentAvatar(); }));
    screenshot("avatar-bought.png");
    ASSERT_TRUE(until(idle));

    // Leaving keeps it; the server holds it and the main menu shows it.
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(until([] { return state() == StoreScreenState::getInstance(); }));
    EXPECT_EQ(Player::getCurrentPlayer()->getAvatarId(), 7);
    EXPECT_EQ(serverProfile().avatarId, 7);
    ASSERT_TRUE(until(idle));
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(until([] { return screen() == MainScreen::SCREEN_NAME && idle(); }));
    EXPECT_TRUE(until([] { return holdsFrame(view(), "cmp_avatar_7.png"); })) << "the menu's player panel";
    seconds(0.3f);
    screenshot("avatar-in-menu.png");

    // On the table the player's picture is the bought one too.
    playOwnTurn();
    EXPECT_TRUE(until([] { return holdsFrame(view(), "cmp_avatar_7.png"); })) << "the table's player panel";
    screenshot("avatar-on-table.png");

    // Another player, with a match against the buyer, sees it in that match's row of their list.
    // The device's record of the buyer goes back to the picture before the purchase, as the other
    // player's device knew it: the row can only show the bought one from the server's answer.
    const int buyer = static_cast<int>(user());
    ASSERT_TRUE(enterFirstScreen());
    ASSERT_TRUE(until([] { return !ServerRequest::isLoggedIn(); }));
    ASSERT_NE(Player::getPlayer(buyer), nullptr);
    Player::getPlayer(buyer)->setAvatarId(0);
    ASSERT_TRUE(signUp());
    ASSERT_NE(user(), buyer);
    MatchController::getInstance()->startMatchWithId(buyer);
    ASSERT_TRUE(until([] { return MatchController::getInstance()->getCurrentMatch() != nullptr; }));
    const int matchId = MatchController::getInstance()->getCurrentMatchId();
    MatchController::getInstance()->forceInvalidate();
    ScreenState::changeState(LeagueMatchesScreenState::getInstance());
    ASSERT_TRUE(untilMatchList()) << screen();
    const std::string box = LeagueMatchesLayer::BOX_PREFIX + LeagueMatchesLayer::suffixOf(matchId);
    ASSERT_TRUE(untilShown(box)) << shownNames();
    // The row's picture lies within its box on screen.
    auto rowAvatar = [&](const std::string& frame) {
        engine::Node* boxNode = object(box);
        if (!boxNode || !boxNode->getParent() || !view())
            return false;
        const engine::Rect local = boxNode->getBoundingBox();
        const engine::Vec2 low = boxNode->getParent()->convertToWorldSpace(engine::Vec2(local.getMinX(), local.getMinY()));
        const engine::Vec2 high = boxNode->getParent()->convertToWorldSpace(engine::Vec2(local.getMaxX(), local.getMaxY()));
        std::function<bool(const engine::Node*)> within = [&](const engine::Node* node) {
            if (showsFrame(node, frame) && node->getParent()) {
                const engine::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
                if (at.x >= low.x && at.x <= high.x && at.y >= low.y && at.y <= high.y)
                    return true;
            }
            for (const engine::Node* child : node->getChildren())
                if (within(child))
                    return true;
            return false;
        };
        return within(view());
    };
    EXPECT_TRUE(until([&] { return rowAvatar("cmp_avatar_7.png"); })) << "the buyer's row in the other's list";
    EXPECT_EQ(Player::getPlayer(buyer)->getAvatarId(), 7);
    seconds(0.3f);
    screenshot("avatar-in-match-list.png");
}

TEST_F(ShopItemsFlowTest, BoostPackagesAreBoughtIntoTheStockAndUsedInAMatch) {
    fund(1000, 0, 10, 1);
    BoostShopScreenState* shop = BoostShopScreenState::getInstance();
    openFromHub(StoreScreen::BOOSTS_BUTTON);
    ASSERT_TRUE(until([&] { return dynamic_cast<BoostShopScreen*>(view()) && shop->getBoostPackages().size() == 9 &&
                                   isShown("btn_buy_boost_9") && idle(); }));
    const int stock = Player::getBoosts(BoostType::EXTENDED, false);
    EXPECT_EQ(labelText("pos_aim_amount"), std::to_string(stock));
    seconds(0.3f);
    screenshot("boost-shop.png");

    // Bought: the stock and the balances from the server's answer, only that kind's label redone.
    ASSERT_TRUE(press("btn_buy_boost_1"));
    ASSERT_TRUE(untilShown("loc_buy_boost_buy"));
    EXPECT_EQ(state(), BuyBoostScreenState::getInstance());
    EXPECT_EQ(BuyBoostScreenState::getInstance()->getBoostToBuy().amount, 5) << "the smallest extended package";
    seconds(0.2f);
    screenshot("buy-boost.png");
    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(until([&] { return state() == shop && Player::getBoosts(BoostType::EXTENDED, false) == stock + 5; }));
    EXPECT_EQ(labelText("pos_aim_amount"), std::to_string(stock + 5));
    EXPECT_EQ(serverBalances().boosts[0], stock + 5);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 900);
    screenshot("boost-bought.png");
    ASSERT_TRUE(until(idle));

    // The friend-coin package without friend coins: not enough, back to the shop.
    ASSERT_TRUE(press("btn_buy_boost_6"));
    ASSERT_TRUE(untilShown("loc_buy_boost_buy"));
    ASSERT_TRUE(press("btn_framed_blue"));
    ASSERT_TRUE(untilShown(MoreCoinsScreen::CLOSE_BUTTON));
    ASSERT_TRUE(press(MoreCoinsScreen::CLOSE_BUTTON));
    ASSERT_TRUE(until([&] { return state() == shop && idle(); }));

    // In a match the bought stock is spent on the server.
    ASSERT_TRUE(press("btn_back"));
    ASSERT_TRUE(until([] { return state() == StoreScreenState::getInstance() && idle(); }));
    playOwnTurn();
    ASSERT_TRUE(untilShown(GamePlayScreen::AIM_BUTTON)) << shownNames();
    ASSERT_TRUE(press(GamePlayScreen::AIM_BUTTON));
    EXPECT_TRUE(until([&] { return serverBalances().boosts[0] == stock + 4; })) << "one boost used";
    EXPECT_TRUE(until([&] { return Player::getBoosts(BoostType::EXTENDED, false) == stock + 4; }));
    screenshot("boost-used.png");
}

TEST_F(ShopItemsFlowTest, TheGetACueReminderLiesOverTheMainMenuAndClosesIntoIt) {
    ScreenState::changeState(CuePopupScreenState::getInstance());
    ASSERT_TRUE(untilShown(CuePopupScreen::CLOSE_BUTTON));
    EXPECT_EQ(screen(), MainScreen::SCREEN_NAME);
    seconds(0.3f);
    screenshot("cue-reminder.png");
    ASSERT_TRUE(press(CuePopupScreen::CLOSE_BUTTON));
    EXPECT_TRUE(until([] { return screen() == MainScreen::SCREEN_NAME && state() != CuePopupScreenState::getInstance() &&
                                  !view()->getDialogLayer(CuePopupScreen::DIALOG_LAYER) && idle(); }));
}

}  // namespace
}  // namespace pool::testing
