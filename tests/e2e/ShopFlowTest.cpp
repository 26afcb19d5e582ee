// The coin and gem shops and the not-enough-credits dialog in the whole game: packs shown with
// the sandbox store's titles and prices, bought by touch through the store and credited by the
// local server, and every way a purchase can end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/scene/Label.h"
#include "host/DesktopGame.h"
#include "host/StoreChoiceDialog.h"
#include "java/desktop/DesktopJava.h"
#include "java/desktop/DesktopStore.h"
#include "model/Player.h"
#include "model/PackageHelper.h"
#include "net/platform/PurchaseHelper.h"
#include "core/Localiser.h"
#include "engine/base/Director.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CreditsShopScreen.h"
#include "screens/shop/CueManagementScreenState.h"
#include "screens/shop/GemShopScreenState.h"
#include "screens/shop/MoreCoinsScreen.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"
#include "support/GameDriver.h"
#include "ui/CreditsUI.h"

namespace pool::testing {
namespace {

using Outcome = java::DesktopStore::Outcome;

class ShopFlowTest : public GameDriver {
  protected:
    void SetUp() override {
        GameDriver::SetUp();
        ASSERT_TRUE(untilStartedUp());
        ASSERT_TRUE(signUp());
        store_ = java::getDesktopStore();
        ASSERT_TRUE(store_ && store_->hasKey());
        // The screen the shops are opened from.
        ScreenState::changeState(ClearTableScreenState::getInstance());
        ASSERT_TRUE(untilShown("btn_back"));
    }
    void TearDown() override {
        store_.reset();
        GameDriver::TearDown();
    }

    // Opens the shop from the clear-table run's least form and waits until its packs show their prices.
    void openShop(CreditsShopScreenState* shop) {
        shop->storeCurrentStateAsPreviousState(ClearTableScreenState::getInstance());
        ScreenState::changeState(shop);
        ASSERT_TRUE(until([&] { return shop->getPackageDetails().size() == 6 && idle(); })) << shownNames();
    }

    static CreditsShopScreen* shopView() { return dynamic_cast<CreditsShopScreen*>(BasicScreen::getCurrentScreen()); }

    // The message dialog is gone and the view takes input again.
    static bool idle() {
        BasicScreen* view = BasicScreen::getCurrentScreen();
        return view && view->isEnabled() && !view->getChildByTag(BasicScreen::DIALOG_TAG);
    }

    static std::string lastDialogText() {
        BasicScreen* view = BasicScreen::getCurrentScreen();
        return view && view->getLastDialog() ? view->getLastDialog()->text : "";
    }

    // Whether the running scene shows a label with exactly this text.
    static bool showsLabel(const std::string& text) {
        std::function<bool(engine::Node*)> search = [&](engine::Node* node) {
            if (!node || !node->isVisible())
                return false;
            if (auto* label = dynamic_cast<engine::Label*>(node); label && label->getString() == text)
                return true;
            for (engine::Node* child : node->getChildren())
                if (search(child))
                    return true;
            return false;
        };
        return search(engine::Director::getInstance()->getRunningScene());
    }

    // The counter of the shop's credits panel.
    static std::string panelCounter(const char* counter) {
        CreditsShopScreen* view = shopView();
        auto* label = view && view->getCreditsPanel()
                          ? dynamic_cast<engine::Label*>(view->getCreditsPanel()->getObject(counter))
                          : nullptr;
        return label ? label->getString() : "";
    }

    // Presses the pack and waits for the purchase to end; the dialog text it ended with.
    std::string buy(const std::string& pack, CreditsShopScreenState* shop) {
        const int dialogs = BasicScreen::getCurrentScreen()->getDialogCount();
        EXPECT_TRUE(press(pack));
        EXPECT_TRUE(until([&] { return BasicScreen::getCurrentScreen()->getDialogCount() > dialogs; }));
        EXPECT_TRUE(until([&] { return !shop->isPurchasing(); }));
        return lastDialogText();
    }

    std::shared_ptr<java::DesktopStore> store_;
};

TEST_F(ShopFlowTest, CoinPacksAreBoughtThroughTheStoreAndCreditedByTheServerOnce) {
    CoinsShopScreenState* shop = CoinsShopScreenState::getInstance();
    openShop(shop);
    // The store's titles up to their first blank, and its prices.
    EXPECT_TRUE(showsLabel("1,000"));
    EXPECT_TRUE(showsLabel("80,000"));
    EXPECT_TRUE(showsLabel("€0.99"));
    EXPECT_TRUE(showsLabel("€99.99"));
    EXPECT_TRUE(isShown("cmp_best_value"));
    // The desktop's offer wall opens and closes at once; the shop stays.
    ASSERT_TRUE(press(CreditsShopScreen::OFFER_WALL_BUTTON));
    EXPECT_EQ(ScreenState::getCurrentState(), shop);
    EXPECT_TRUE(isPressable(CreditsUI::GEMS_PLUS));
    EXPECT_FALSE(object(CreditsUI::COINS_PLUS));
    screenshot("coins-shop.png");

    // A small pack, then a large one: each time the balance the server gave.
    buy("btn_coin_shop_image_1", shop);
    EXPECT_FALSE(shop->getIsLargePackage());
    const int before = Player::getCredits(CreditType::COINS);
    ASSERT_TRUE(until(idle));
    const std::string success = buy("btn_coin_shop_image_5", shop);
    EXPECT_TRUE(shop->getIsLargePackage());
    EXPECT_EQ(shop->getPurchaseProductId(), "com.quillmoor.pool.credits0_4");
    const int afterLarge = Player::getCredits(CreditType::COINS);
    EXPECT_EQ(afterLarge, before + 30000);
    EXPECT_NE(success.find(std::to_string(afterLarge)), std::string::npos) << success;
    EXPECT_EQ(panelCounter(CreditsUI::COINS_COUNTER), getCreditsDescription(afterLarge));
    seconds(0.2f);
    screenshot("coins-shop-bought.png");
    ASSERT_TRUE(until(idle));

    // Cancelled in the store: the wait closes with no message, and the next pack buys afresh.
    store_->setOutcome(Outcome::CANCEL);
    const int dialogs = BasicScreen::getCurrentScreen()->getDialogCount();
    buy("btn_coin_shop_image_1", shop);
    EXPECT_TRUE(until(idle));
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getDialogCount(), dialogs + 1) << "only the wait";
    EXPECT_EQ(Player::getCredits(CreditType::COINS), afterLarge);

    // The store's failure and a replayed receipt: the balance stays, each says why for 5 s.
    store_->setOutcome(Outcome::FAIL);
    EXPECT_EQ(buy("btn_coin_shop_image_2", shop), Localiser::getText("msg_purchase_failed"));
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getLastDialog()->duration, 5.0f);
    ASSERT_TRUE(until(idle));
    store_->setOutcome(Outcome::REPLAY);
    EXPECT_EQ(buy("btn_coin_shop_image_5", shop), Localiser::getText("msg_purchase_verify"));
    EXPECT_EQ(Player::getCredits(CreditType::COINS), afterLarge);
    EXPECT_EQ(panelCounter(CreditsUI::COINS_COUNTER), getCreditsDescription(afterLarge));
    seconds(0.2f);
    screenshot("coins-shop-replay-refused.png");
    ASSERT_TRUE(until(idle));

    // The server credited the replay nothing: a new pack lands on the old balance.
    store_->setOutcome(Outcome::SUCCEED);
    buy("btn_coin_shop_image_2", shop);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), afterLarge + 2500);
    ASSERT_TRUE(until(idle));

    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(untilScreen("gameplay_clear_table"));
}

TEST_F(ShopFlowTest, ThePlayerChoosesInTheStoresOwnSheetHowAPurchaseEnds) {
    // The built package (<build>/tests/<suite> -> <build>/assets) holds the sheet's font.
    const std::string font = (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                              "assets" / host::DesktopGame::STORE_SHEET_FONT)
                                 .string();
    store_->setChooser([font](const java::DesktopStore::Product& product,
                              std::function<void(java::DesktopStore::Outcome)> answer) {
        host::showStoreChoiceDialog(product, font, std::move(answer));
    });
    GemShopScreenState* gems = GemShopScreenState::getInstance();
    openShop(gems);
    const int before = Player::getCredits(CreditType::GEMS);
    ASSERT_TRUE(press("btn_gem_shop_image_2"));
    ASSERT_TRUE(untilShown(host::STORE_SHEET_BUY_BUTTON));
    EXPECT_TRUE(showsLabel("25 Gems"));
    EXPECT_TRUE(showsLabel("€4.99"));
    screenshot("store-sheet.png");
    ASSERT_TRUE(press(host::STORE_SHEET_CANCEL_BUTTON));
    ASSERT_TRUE(until([&] { return !gems->isPurchasing() && idle(); }));
    EXPECT_FALSE(isShown(host::STORE_SHEET_BUY_BUTTON));
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), before);

    ASSERT_TRUE(press("btn_gem_shop_image_2"));
    ASSERT_TRUE(untilShown(host::STORE_SHEET_DECLINE_BUTTON));
    ASSERT_TRUE(press(host::STORE_SHEET_DECLINE_BUTTON));
    ASSERT_TRUE(until([&] { return !gems->isPurchasing(); }));
    EXPECT_EQ(lastDialogText(), Localiser::getText("msg_purchase_failed"));
    ASSERT_TRUE(until(idle));

    ASSERT_TRUE(press("btn_gem_shop_image_2"));
    ASSERT_TRUE(untilShown(host::STORE_SHEET_BUY_BUTTON));
    ASSERT_TRUE(press(host::STORE_SHEET_BUY_BUTTON));
    ASSERT_TRUE(until([&] { return !gems->isPurchasing(); }));
    // The server's balance, which the game had not heard of before, with the pack on it.
    const int after = Player::getCredits(CreditType::GEMS);
    EXPECT_GE(after, before + 25);
    EXPECT_EQ(lastDialogText(), Localiser::getText("msg_purchase_success", std::to_string(after)));
    store_->setChooser(nullptr);
}

TEST_F(ShopFlowTest, TheGemShopIsReachedByThePlusButtonAndLeadsBackPastTheCoinShop) {
    openShop(CoinsShopScreenState::getInstance());
    ASSERT_TRUE(press(CreditsUI::GEMS_PLUS));
    GemShopScreenState* gems = GemShopScreenState::getInstance();
    ASSERT_TRUE(until([&] { return ScreenState::getCurrentScreenName() == "gem_shop" && idle() &&
                                   gems->getPackageDetails().size() == 6; }));
    EXPECT_TRUE(showsLabel("800"));
    EXPECT_TRUE(isPressable(CreditsUI::COINS_PLUS));
    EXPECT_FALSE(object(CreditsUI::GEMS_PLUS));
    screenshot("gem-shop.png");

    buy("btn_gem_shop_image_1", gems);
    ASSERT_TRUE(until(idle));
    const int before = Player::getCredits(CreditType::GEMS);
    buy("btn_gem_shop_image_6", gems);
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), before + 800);
    EXPECT_EQ(panelCounter(CreditsUI::GEMS_COUNTER), getCreditsDescription(before + 800));
    ASSERT_TRUE(until(idle));

    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(untilScreen("gameplay_clear_table")) << "not back to the coin shop";
}

TEST_F(ShopFlowTest, DetailsThatFailOrComeLateReachNoOtherView) {
    CoinsShopScreenState* shop = CoinsShopScreenState::getInstance();
    openShop(shop);
    const size_t children = BasicScreen::getCurrentScreen()->getChildrenCount();

    // The store's details failing: back to where the shop was opened from, the store's failure
    // text over it for 3 s.
    shop->detailsFetchFailed();
    ASSERT_TRUE(untilScreen("gameplay_clear_table"));
    ASSERT_TRUE(until([] { return BasicScreen::getCurrentScreen()->getLastDialog(); }));
    EXPECT_EQ(lastDialogText(), PurchaseHelper::getInstance()->getFailureMessage());
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getLastDialog()->duration, 3.0f);
    ASSERT_TRUE(until(idle));

    // Late details, or a late failure, while another screen is current change nothing there.
    BasicScreen* chat = BasicScreen::getCurrentScreen();
    const size_t chatChildren = chat->getChildrenCount();
    shop->creditsDetailsFetched(shop->getPackageDetails());
    shop->detailsFetchFailed();
    frames(3);
    EXPECT_EQ(BasicScreen::getCurrentScreen(), chat);
    EXPECT_EQ(chat->getChildrenCount(), chatChildren);
    EXPECT_EQ(ScreenState::getCurrentState(), ClearTableScreenState::getInstance());
    EXPECT_GT(children, 0u);
}

TEST_F(ShopFlowTest, TheNotEnoughCreditsDialogLeadsToTheCoinShopOrBackByScreenName) {
    MoreCoinsScreenState* dialog = MoreCoinsScreenState::getInstance();
    // Over the cue collection: closing returns to its controller, its view still current.
    ScreenState::changeState(CueManagementScreenState::getInstance());
    ASSERT_TRUE(untilScreen("cue_management"));
    BasicScreen* cues = BasicScreen::getCurrentScreen();
    CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
    ScreenState::changeState(dialog);
    ASSERT_TRUE(untilShown(MoreCoinsScreen::SHOP_BUTTON));
    EXPECT_FALSE(cues->isEnabled());
    seconds(0.2f);
    screenshot("more-coins.png");
    ASSERT_TRUE(press(MoreCoinsScreen::CLOSE_BUTTON));
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() == CueManagementScreenState::getInstance(); }));
    EXPECT_EQ(BasicScreen::getCurrentScreen(), cues);
    EXPECT_FALSE(cues->getDialogLayer(MoreCoinsScreen::DIALOG_LAYER));
    EXPECT_TRUE(cues->isEnabled());

    // Over a screen with a route of its own (as the avatar shop, boost shop and event details
    // register theirs), and over one without: there closing only removes the dialog.
    ScreenState::changeState(MiniGameCompetitionLeaderboardScreenState::getInstance());
    ASSERT_TRUE(untilScreen("events_leaderboard"));
    dialog->setReturnRoute("events_leaderboard", [] { return ClearTableScreenState::getInstance(); });
    ScreenState::changeState(dialog);
    ASSERT_TRUE(untilShown(MoreCoinsScreen::CLOSE_BUTTON));
    // The back key while the dialog is covered by a message does nothing.
    BasicScreen* layer = BasicScreen::getCurrentScreen()->getDialogLayer(MoreCoinsScreen::DIALOG_LAYER);
    ASSERT_TRUE(layer);
    layer->setEnabled(false);
    EXPECT_EQ(dialog->back(), dialog);
    layer->setEnabled(true);
    ASSERT_TRUE(press(MoreCoinsScreen::CLOSE_BUTTON));
    EXPECT_TRUE(untilScreen("gameplay_clear_table"));
    dialog->setReturnRoute("events_leaderboard", nullptr);
    ScreenState::changeState(MiniGameCompetitionLeaderboardScreenState::getInstance());
    ASSERT_TRUE(untilScreen("events_leaderboard"));
    CoinsShopScreenState::getInstance()->storeCurrentStateAsPreviousState(nullptr);
    ScreenState::changeState(dialog);
    ASSERT_TRUE(untilShown(MoreCoinsScreen::CLOSE_BUTTON));
    ASSERT_TRUE(press(MoreCoinsScreen::CLOSE_BUTTON));
    EXPECT_TRUE(until([] { return !isShown(MoreCoinsScreen::CLOSE_BUTTON); }));
    EXPECT_EQ(ScreenState::getCurrentState(), dialog);

    // To the coin shop, whose way back is where the dialog was opened.
    dialog->setShouldForceShow(true);
    ScreenState::changeState(dialog);
    ASSERT_TRUE(untilShown(MoreCoinsScreen::SHOP_BUTTON));
    ASSERT_TRUE(press(MoreCoinsScreen::SHOP_BUTTON));
    ASSERT_TRUE(until([] { return ScreenState::getCurrentScreenName() == "coins_shop" && idle(); }));
    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(untilScreen("events_leaderboard"));
}

}  // namespace
}  // namespace pool::testing
