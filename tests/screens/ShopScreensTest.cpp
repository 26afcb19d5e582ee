// The store hub, the boost and avatar shops, the cue collection's rules and the get-a-cue
// reminder on views from the real asset pack, with the server client pointed at a scripted peer:
// the routing, the slots filled by kind, answers that come before a view is built, the choices
// sent on leaving and kept for a resend when the server refuses them.
#include <json/writer.h>

#include <cstdint>

#include "MenuFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "model/Cue.h"
#include "model/ProfileChoice.h"
#include "net/WebResponse.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/shop/AvatarScreen.h"
#include "screens/shop/AvatarScreenState.h"
#include "screens/shop/BoostShopScreen.h"
#include "screens/shop/BoostShopScreenState.h"
#include "screens/shop/BuyAvatarScreen.h"
#include "screens/shop/BuyAvatarScreenState.h"
#include "screens/shop/BuyBoostScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CueManagementScreen.h"
#include "screens/shop/CueManagementScreenState.h"
#include "screens/shop/CuePopupScreen.h"
#include "screens/shop/CuePopupScreenState.h"
#include "screens/shop/GemShopScreenState.h"
#include "screens/shop/MoreCoinsScreen.h"
#include "screens/shop/ShopPrice.h"
#include "screens/shop/StoreScreen.h"
#include "screens/shop/StoreScreenState.h"
#include "ui/FailedResponse.h"

namespace pool::testing {
namespace {

// Runs the shop states against a peer that answers from scripts; some answers travel through the
// client, others are built here and handed straight to a completion method. A test enters a state
// with changeState, lets frames pass until the view is built, then calls execute or back and
// checks the state returned, which becomes current only once it is passed to changeState. Credits,
// cues and unsent choices are static and shared between the classes, so tests set the values they
// rely on. The price event at the end is checked without any screen.
class ShopScreensTest : public MenuFixture {
  protected:
    // Builds a loose button, so a press can be tried even for names the view does not have. The
    // number travels in the bits of the user-data pointer and is never an address to follow.
    static engine::MenuItem* item(const std::string& name, intptr_t userData = 0) {
        auto* menuItem = engine::MenuItem::create();
        menuItem->setName(name);
        menuItem->setUserData(reinterpret_cast<void*>(userData));
        return menuItem;
    }
    // An answer of the server as the client delivers it; the caller releases it.
    static WebResponse* answer(const std::string& body, long status = 200, const std::string& error = "") {
        // The parsed body is a heap value handed to the response; tests release the response and
        // never the body.
        return new WebResponse("", error, new Json::Value(parseJson(body)), WebResponseType::JSON, status);
    }
    // The text of the label standing at the layout point of the key, or empty.
    static std::string labelAt(engine::Node* layer, const std::string& layout, const std::string& key) {
        // Finds a label by place, not by name: its position must equal the layout point, and only
        // direct children are searched. An empty result can therefore mean no label at that point
        // or a label without text.
        const engine::Vec2 at = BasicScreen::getPositionFromDict(
            BasicScreen::getCurrentScreen()->getLayoutPlist(layout), key);
        for (engine::Node* child : layer->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getPosition() == at)
                return label->getString();
        return "";
    }
    // The name alone is not enough, because a screen can be current before its sheets are in; it
    // must also be running and enabled before a test uses it. The screen is read anew each frame,
    // since a switch replaces it.
    bool shownAndBuilt(const std::string& screenName) {
        return framesUntil([&] {
            BasicScreen* view = BasicScreen::getCurrentScreen();
            return view && view->getScreenName() == screenName && view->isRunning() && view->isEnabled();
        });
    }
    // The avatar shop, opened from the main menu by a player with avatar 2 and 40 friend coins,
    // and the purchase of avatar 21 (30 friend coins) pressed in its dialog; the caller scripts
    // the avatars and the purchase's answer.
    void buyAvatar21() {
        // Answers the choice of avatar that follows a purchase. The assertions below leave only
        // this helper when they fail, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        peer.script("PUT", "/users/7", {200, "{}"});
        // Balances are listed as coins, friend coins and gems. The 40 friend coins cover the price
        // of 30, so the purchase goes out and the not-enough dialog stays away.
        Player::updateCredits(parseJson(R"({"cr": [10, 40, 3]})"));
        me()->setAvatarId(2);
        AvatarScreenState* shop = AvatarScreenState::getInstance();
        shop->storeCurrentStateAsPreviousState(PesterScreenState::getInstance());
        ScreenState::changeState(shop);
        ASSERT_TRUE(shownAndBuilt(AvatarScreen::SCREEN_NAME));
        // The avatar is pressed only once the shop has it in its list, since the dialog needs its
        // price and item id.
        ASSERT_TRUE(framesUntil([&] { return shop->getAvatarsById().count(21) > 0; }));
        ScreenState::changeState(shop->execute(item("cmp_avatar_unselected_21", 21)));
        BuyAvatarScreenState* dialog = BuyAvatarScreenState::getInstance();
        ASSERT_EQ(ScreenState::getCurrentState(), dialog);
        ASSERT_TRUE(framesUntil([] { return BasicScreen::getCurrentScreen()->getDialogLayer(BuyAvatarScreen::DIALOG_LAYER) != nullptr; }));
        // Returns with the purchase under way; the caller waits for the answer or leaves before it
        // comes.
        ScreenState::changeState(dialog->execute(item(BuyAvatarScreenState::BUY_BUTTON)));
    }
    // The loop has no early exit, so a later match overwrites an earlier one and the last request
    // wins. With no match the result is a null value, whose fields equal none of the expected
    // ones.
    Json::Value lastBody(const std::string& method, const std::string& path) const {
        Json::Value body;
        for (const auto& request : peer.received())
            if (request.method == method && request.path == path)
                body = parseJson(request.body);
        return body;
    }
};

TEST_F(ShopScreensTest, TheHubRoutesEachShopWithItsWayBack) {
    ScreenState::changeState(StoreScreenState::getInstance());
    ASSERT_TRUE(shownAndBuilt(StoreScreen::SCREEN_NAME));
    StoreScreenState* hub = StoreScreenState::getInstance();
    const struct {
        const char* button;
        ScreenState* next;
    } routes[] = {
        {StoreScreen::COINS_BUTTON, CoinsShopScreenState::getInstance()},
        {StoreScreen::GEMS_BUTTON, GemShopScreenState::getInstance()},
        {StoreScreen::AVATARS_BUTTON, AvatarScreenState::getInstance()},
        {StoreScreen::BOOSTS_BUTTON, BoostShopScreenState::getInstance()},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.button);
        // Puts another state in place first, so finding the hub afterwards proves that execute
        // stored it and that it was not left over in the singleton.
        route.next->storeCurrentStateAsPreviousState(PesterScreenState::getInstance());
        EXPECT_EQ(hub->execute(item(route.button)), route.next);
        EXPECT_EQ(route.next->getPreviousState(), hub) << "the shop returns to the hub";
    }
    // Cleared for the same reason: the hub found below must have been stored by this press.
    ScreenState::storeState(nullptr);
    EXPECT_EQ(hub->execute(item(StoreScreen::CUES_BUTTON)), CueManagementScreenState::getInstance());
    EXPECT_EQ(ScreenState::getStoredState(), hub) << "the collection returns through the stored state";
    // An unknown button is no error: the hub returns itself and stays.
    EXPECT_EQ(hub->execute(item("btn_unknown")), hub);
    EXPECT_EQ(hub->execute(item(StoreScreenState::BACK_BUTTON)), PesterScreenState::getInstance());
    BasicScreen::getCurrentScreen()->setEnabled(false);
    EXPECT_EQ(hub->back(), hub) << "the back key waits while the hub is held";
}

TEST_F(ShopScreensTest, BoostSlotsFillByKindAndAnAnswerBeforeTheViewIsHeld) {
    // The last field holds the reply back, so the empty list from the network cannot replace the
    // answer handed in below.
    peer.script("GET", "/boosts", {200, "[]", "application/json", true});
    ScreenState::changeState(BoostShopScreenState::getInstance());
    BoostShopScreenState* shop = BoostShopScreenState::getInstance();
    // The answer arrives before the view's sheets are in: it waits for the view.
    ASSERT_FALSE(dynamic_cast<BoostShopScreen*>(BasicScreen::getCurrentScreen())->isDisplayed());
    // The packages come out of order, and slots are filled by rising amount within a kind. Kind 0
    // lists 15 before 5, so slots 1 and 2 show 5 and 15. Kind 1 has 40, 5, 15 and 100, so slots 4
    // to 6 take 5, 15 and 40 and the 100 is left out. Kind 2 starts at slot 7.
    WebResponse* early = answer(R"([
        {"i_id": 11, "c": [250, 0, 0], "v": 15, "t": 0}, {"i_id": 12, "c": [100, 0, 0], "v": 5, "t": 0},
        {"i_id": 21, "c": [0, 25, 0], "v": 40, "t": 1}, {"i_id": 22, "c": [150, 0, 0], "v": 5, "t": 1},
        {"i_id": 23, "c": [400, 0, 0], "v": 15, "t": 1}, {"i_id": 24, "c": [900, 0, 0], "v": 100, "t": 1},
        {"i_id": 31, "c": [0, 0, 2], "v": 5, "t": 2}, {"i_id": 99, "c": [1, 0, 0], "v": 7, "t": 3}
    ])");
    shop->onFetchCompleted(early);
    // Released before the view exists, so the shop must keep for itself whatever it needs from the
    // answer.
    early->release();
    ASSERT_TRUE(shownAndBuilt(BoostShopScreen::SCREEN_NAME));
    BasicScreen* view = BasicScreen::getCurrentScreen();
    auto amount = [&](int slot) { return labelAt(view, "boost_shop", BoostShopScreen::slotName("pos_buy_amount", slot)); };
    auto price = [&](int slot) { return labelAt(view, "boost_shop", BoostShopScreen::slotName("pos_boost_cost", slot)); };
    auto button = [&](int slot) { return view->getObject(BoostShopScreen::slotName(BoostShopScreen::BUY_BUTTON, slot)); };
    // Extended: two packages, the third slot left empty; two-ball: its three smallest; rebound: one.
    EXPECT_EQ(amount(1), "5");
    EXPECT_EQ(amount(2), "15");
    EXPECT_EQ(amount(3), "");
    // The button object stays in the view and is only hidden, which is why it can still be pressed
    // further down.
    EXPECT_FALSE(button(3)->isVisible());
    EXPECT_EQ(amount(4), "5");
    EXPECT_EQ(amount(6), "40");
    // The cost is 0, 25, 0: the price shown is the entry that is not zero, wherever it stands in
    // the list.
    EXPECT_EQ(price(6), "25") << "the friend-coin price, not the coins' 0";
    EXPECT_EQ(amount(7), "5");
    EXPECT_EQ(price(7), "2");
    EXPECT_FALSE(button(8)->isVisible());
    // A slot with no package buys nothing, and never the package pressed before.
    ASSERT_EQ(shop->execute(dynamic_cast<engine::MenuItem*>(button(2))), BuyBoostScreenState::getInstance());
    // Slot 2 shows the amount 15, which is item 11, the first in the answer: a press follows the
    // sorted slots and not the order received.
    EXPECT_EQ(BuyBoostScreenState::getInstance()->getBoostToBuy().itemId, 11);
    EXPECT_EQ(shop->execute(dynamic_cast<engine::MenuItem*>(button(3))), shop);
    EXPECT_EQ(shop->execute(item("btn_buy_boost_9", 0)), shop);
    // Lets the held request finish, so none is left waiting at the peer when the test ends.
    peer.releaseHeld();
}

TEST_F(ShopScreensTest, AvatarCellsFollowTheirIdsAndTheChoiceIsSentOnLeavingAndKeptWhenRefused) {
    // Held back, so only the list handed in below fills the cells during the first visit.
    peer.script("GET", "/avatars", {200, "[]", "application/json", true});
    me()->setAvatarId(2);
    AvatarScreenState* shop = AvatarScreenState::getInstance();
    shop->storeCurrentStateAsPreviousState(PesterScreenState::getInstance());
    ScreenState::changeState(shop);
    // Id 9 comes first, to show that the place in the answer does not matter. Ids 0 and -3 are
    // present and must get no cell.
    WebResponse* early = answer(R"([
        {"id": 9, "i_id": 1009, "c": [0, 0, 12], "a": true}, {"id": 2, "i_id": 1002, "c": [0, 0, 0], "a": true},
        {"id": 0, "i_id": 1000, "c": [5, 0, 0]}, {"id": -3, "i_id": 997, "c": [5, 0, 0]},
        {"id": 6, "i_id": 1006, "c": [0, 30, 0], "a": false}
    ])");
    shop->onFetchCompleted(early);
    early->release();
    ASSERT_TRUE(shownAndBuilt(AvatarScreen::SCREEN_NAME));
    auto* view = dynamic_cast<AvatarScreen*>(BasicScreen::getCurrentScreen());
    auto cell = [&](int id) { return view->getObject("cmp_avatar_unselected_" + std::to_string(id)); };
    // Guards the position checks below, which use these cells without testing them again.
    ASSERT_TRUE(cell(2) && cell(9) && cell(6));
    EXPECT_FALSE(cell(0)) << "no social picture without a social-network id";
    EXPECT_FALSE(cell(-3)) << "no negative cell";
    // Id 9 is the fourth of the second row, whatever its place in the answer.
    EXPECT_EQ(AvatarScreen::cellOf(9, 0), (std::pair<int, int>{3, 1}));
    // Both results fit an index of id - 1 plus the shift, over rows of five. Id 9 unshifted gives
    // 8, so column 3 of row 1; id 5 shifted by one gives 5, so column 0 of row 1.
    EXPECT_EQ(AvatarScreen::cellOf(5, 1), (std::pair<int, int>{0, 1})) << "moved on by the social picture";
    EXPECT_FLOAT_EQ(cell(9)->getPositionY(), cell(6)->getPositionY());
    // The vertical axis points up, so a cell in the second row has the smaller value.
    EXPECT_LT(cell(9)->getPositionY(), cell(2)->getPositionY());
    EXPECT_TRUE(view->getObject("pos_coin_6")) << "the friend-coin price with its icon";
    // The marker stands on the avatar in use before anything has been pressed.
    EXPECT_EQ(view->getObject(AvatarScreen::MARKER)->getPosition(), cell(2)->getPosition());

    // The one in use chosen again: leaving sends nothing.
    EXPECT_EQ(shop->execute(item("cmp_avatar_unselected_2", 2)), shop);
    EXPECT_EQ(shop->back(), PesterScreenState::getInstance());
    // The choice equals the avatar the player already has, so there is nothing to tell the server.
    EXPECT_EQ(requests("PUT", "/users/7"), 0u);

    // Another owned one, refused by the server: the refusal shows and the choice waits to be sent.
    ScreenState::changeState(shop);
    ASSERT_TRUE(shownAndBuilt(AvatarScreen::SCREEN_NAME));
    // Entering the shop again fetches again, so a new reply is needed; this list holds only the
    // avatar about to be chosen.
    peer.script("GET", "/avatars", {200, R"([{"id": 9, "i_id": 1009, "c": [0, 0, 12], "a": true}])"});
    // Two replies used in turn: the first request is refused, and the resend near the end is
    // accepted.
    peer.script("PUT", "/users/7", {{422, R"({"error": 10309})"}, {200, "{}"}});
    ASSERT_TRUE(framesUntil([&] { return shop->getAvatarsById().count(9) > 0; }));
    EXPECT_EQ(shop->execute(item("cmp_avatar_unselected_9", 9)), shop);
    // Leaving is what sends the choice. The returned state is not entered, so the refusal is
    // looked for on the screen still current.
    ASSERT_EQ(shop->back(), PesterScreenState::getInstance());
    // The request is counted before its answer has been handled, so the dialog must be awaited as
    // well.
    ASSERT_TRUE(framesUntil([&] { return requests("PUT", "/users/7") == 1 && BasicScreen::getCurrentScreen()->getLastDialog(); }));
    EXPECT_EQ(lastBody("PUT", "/users/7")["avatar_id"], 9);
    EXPECT_EQ(lastBody("PUT", "/users/7")["use_fb_avatar"], false);
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getLastDialog()->kind, BasicScreen::ERROR_DIALOG);
    EXPECT_TRUE(ProfileChoice::hasUnsentAvatar());
    EXPECT_EQ(me()->getAvatarId(), 9) << "the player's choice stands on the device";
    // A player record from the server does not undo a choice it has not taken yet.
    Player::updatePlayers(parseJson(R"({"u": [{"id": 7, "n": "Ann", "a": 2}]})"), false);
    // The record names the signed-in player with avatar 2, yet 9 stands for as long as the choice
    // is unsent.
    EXPECT_EQ(me()->getAvatarId(), 9);
    ProfileChoice::resendUnsent();
    // The mark is cleared only by an accepted answer, so this waits for the second reply and not
    // just for the request.
    ASSERT_TRUE(framesUntil([] { return !ProfileChoice::hasUnsentAvatar(); }));
    EXPECT_EQ(requests("PUT", "/users/7"), 2u);
    peer.releaseHeld();
}

TEST_F(ShopScreensTest, TheCueListRulesStarsOrderAndARefusedEquipKeptForAResend) {
    const struct {
        int rating;
        std::vector<std::string> stars;
    } ratings[] = {
        {0, {"cmp_star_empty", "cmp_star_empty", "cmp_star_empty", "cmp_star_empty", "cmp_star_empty"}},
        {1, {"cmp_star_half", "cmp_star_empty", "cmp_star_empty", "cmp_star_empty", "cmp_star_empty"}},
        {2, {"cmp_star_full", "cmp_star_empty", "cmp_star_empty", "cmp_star_empty", "cmp_star_empty"}},
        {7, {"cmp_star_full", "cmp_star_full", "cmp_star_full", "cmp_star_half", "cmp_star_empty"}},
        {9, {"cmp_star_full", "cmp_star_full", "cmp_star_full", "cmp_star_full", "cmp_star_half"}},
        {10, {"cmp_star_full", "cmp_star_full", "cmp_star_full", "cmp_star_full", "cmp_star_full"}},
    };
    // A rating counts half stars: 7 gives three full stars, one half and one empty, always five in
    // all.
    for (const auto& r : ratings) EXPECT_EQ(CueManagementScreen::starsOf(r.rating), r.stars) << r.rating;

    // Lower level first; at one level the localised names, a prefix before the longer name.
    addText("cue_name_2", "en", "Club Cue");
    addText("cue_name_9", "en", "Club");
    // Cues 2 and 9 share level 2, so only their names can order them; cue 1 at level 1 comes
    // before both.
    Cue::onUpdateCompleted(parseJson(R"({"cl": [
        {"id": 1, "i_id": 101, "ct": 1, "ml": 1, "c": [0, 0, 0], "a": true},
        {"id": 9, "i_id": 109, "ct": 2, "ml": 2, "c": [0, 0, 20]},
        {"id": 2, "i_id": 102, "ct": 1, "ml": 2, "c": [500, 0, 0]}], "lu": 1})"));
    Cue* one = Cue::getCue(1);
    Cue* two = Cue::getCue(2);
    Cue* nine = Cue::getCue(9);
    ASSERT_TRUE(one && two && nine);
    // Makes sure that the localised names are in use, since the order below depends on them.
    ASSERT_EQ(nine->getName(), "Club");
    EXPECT_TRUE(CueManagementScreen::cueComparator(one, nine));
    EXPECT_TRUE(CueManagementScreen::cueComparator(nine, two));
    EXPECT_FALSE(CueManagementScreen::cueComparator(two, nine));
    // A cue never comes before itself. A standard sort requires this of its comparator, and
    // breaking it is undefined behaviour.
    EXPECT_FALSE(CueManagementScreen::cueComparator(two, two));

    // The equip refused: shown, kept for a resend, and the sign-in's cue does not undo it.
    peer.script("PUT", "/users/7", {{422, R"({"error": 10305})"}, {200, "{}"}});
    QuillmoorScreen* host = hostScreen("host");
    // The callback captures the host as a plain pointer, so the host must still exist when the
    // refusal arrives.
    ProfileChoice::sendEquippedCue(2, [host](WebResponse* failed) { FailedResponse::show(host, failed); });
    ASSERT_TRUE(framesUntil([&] { return host->getLastDialog() != nullptr; }));
    EXPECT_EQ(lastBody("PUT", "/users/7")["equipped_cue_id"], 2);
    EXPECT_TRUE(ProfileChoice::hasUnsentCue());
    Player::setDefaultCueId(2, false);
    // The sign-in data names cue 1 while the choice of cue 2 is still unsent; the unsent choice
    // must win.
    Player::updatePlayers(parseJson(R"({"u": [], "cid": 1})"), false);
    EXPECT_EQ(Player::getDefaultCueId(), 2);
    ProfileChoice::resendUnsent();
    // The resend uses up the second scripted reply, whose success clears the mark.
    ASSERT_TRUE(framesUntil([] { return !ProfileChoice::hasUnsentCue(); }));
}

TEST_F(ShopScreensTest, TheReminderClosesOnlyByItsButtonIntoTheReportStep) {
    ScreenState::changeState(CuePopupScreenState::getInstance());
    BasicScreen* dialog = dialogLayer(CuePopupScreen::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "main_menu") << "over the main menu";
    // The reminder writes the customise prompt's own date as well as the general one, so showing
    // it also restarts that prompt's wait.
    EXPECT_EQ(getConfigInt(CustomiseAccountScreenState::PESTER_DATE, 0), today());
    EXPECT_EQ(getConfigInt(PesterHelper::LAST_PESTER_DATE, 0), today());
    CuePopupScreenState* reminder = CuePopupScreenState::getInstance();
    // A button the reminder does not know leaves it open, as the state returns itself.
    EXPECT_EQ(reminder->execute(item("btn_framed_blue")), reminder);
    dialog->setEnabled(false);
    EXPECT_EQ(reminder->back(), reminder) << "held by a message";
    dialog->setEnabled(true);
    EXPECT_EQ(reminder->execute(item(CuePopupScreen::CLOSE_BUTTON)), ReportScreenState::getInstance());
    EXPECT_TRUE(ReportScreenState::getInstance()->shouldForceShow());
    // Execute takes the layer down itself: it is already gone, although the report step was only
    // returned and not entered.
    EXPECT_FALSE(BasicScreen::getCurrentScreen()->getDialogLayer(CuePopupScreen::DIALOG_LAYER));
}

// The dialog's panel is opaque: the avatar stands over it. Every price shows its currency, gems too.
TEST_F(ShopScreensTest, TheBuyAvatarDialogShowsTheAvatarOverItsPanelAndThePricesCurrency) {
    // The dialog needs a screen beneath it. Hosting one under the shop's name avoids entering the
    // shop and fetching its list.
    hostScreen(AvatarScreen::SCREEN_NAME);
    const struct {
        std::vector<int> cost;
        const char* icon;
    } cases[] = {{{40, 0, 0}, "cmp_coin"}, {{0, 30, 0}, "cmp_friend_coin"}, {{0, 0, 12}, "cmp_gem"}};
    for (const auto& c : cases) {
        // Set before show, which builds the dialog from it. Only one entry of the cost is above
        // zero, and its place decides the icon.
        BuyAvatarScreenState::getInstance()->setAvatarToBuy({9, 1009, c.cost, false});
        BuyAvatarScreenState::getInstance()->show();
        BasicScreen* dialog = dialogLayer(BuyAvatarScreen::DIALOG_LAYER);
        ASSERT_NE(dialog, nullptr) << c.icon;
        step();
        engine::Node* picture = dialog->getObject(BuyAvatarScreen::PICTURE);
        engine::Node* panel = dialog->getObject(BuyAvatarScreen::PANEL);
        ASSERT_TRUE(picture && panel) << c.icon;
        EXPECT_GT(picture->getLocalZOrder(), panel->getLocalZOrder()) << "drawn over the panel";
        auto* icon = dynamic_cast<engine::Sprite*>(dialog->getObject(BuyAvatarScreen::COIN));
        ASSERT_NE(icon, nullptr) << c.icon;
        // Compares the frame itself with the one in the cache, so the right picture is proved and
        // not just that some icon is there.
        EXPECT_EQ(icon->getSpriteFrame(),
                  engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(c.icon) + ".png"));
        EXPECT_EQ(BuyAvatarScreenState::getInstance()->back(), AvatarScreenState::getInstance());
        // The layer has to be gone before the next round, or the lookup there could find this
        // round's dialog.
        EXPECT_FALSE(BasicScreen::getCurrentScreen()->getDialogLayer(BuyAvatarScreen::DIALOG_LAYER));
    }
}

// The not-enough dialog serves every currency: a friend-coin shortfall is not told it lacks coins.
TEST_F(ShopScreensTest, AShortfallInFriendCoinsOpensADialogThatNamesNoSingleCurrency) {
    // Loads the shop's display texts, as the checks below are about their wording.
    runFile("assets/sql/display-texts-shop.sql");
    hostScreen(AvatarScreen::SCREEN_NAME);
    // Coins are plentiful, while 10 friend coins fall 20 short of the price of 30, so only the
    // friend coins can open the dialog.
    Player::setCredits(500, CreditType::COINS);
    Player::setCredits(10, CreditType::FRIEND_COINS);
    BuyAvatarScreenState::getInstance()->setAvatarToBuy({9, 1009, {0, 30, 0}, false});
    ScreenState::changeState(BuyAvatarScreenState::getInstance());
    ASSERT_NE(dialogLayer(BuyAvatarScreen::DIALOG_LAYER), nullptr);
    ScreenState::changeState(BuyAvatarScreenState::getInstance()->buy());
    BasicScreen* dialog = dialogLayer(MoreCoinsScreen::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    auto* title = dynamic_cast<engine::Label*>(dialog->getObject("loc_more_coins_title"));
    ASSERT_NE(title, nullptr);
    // An empty title would pass the search below without proving anything.
    EXPECT_FALSE(title->getString().empty());
    EXPECT_EQ(title->getString().find("coins"), std::string::npos) << title->getString();
    auto* detail = dynamic_cast<engine::Label*>(dialog->getObject("loc_more_coins_detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getString().find("more coins"), std::string::npos) << detail->getString();
}

TEST_F(ShopScreensTest, ABoughtAvatarLogsItsSpendingAndABoughtBoostNothing) {
    // Both completions return to a shop, which asks for its list again; empty lists are enough
    // here.
    peer.script("GET", "/avatars", {200, "[]"});
    peer.script("GET", "/boosts", {200, "[]"});
    // One body serves both purchases. It carries the new balances, the boost counts and the item
    // now owned.
    const std::string answerBody = R"({"cr": [10, 0, 3], "bt": [9, 3, 3], "i": [{"id": 1021, "a": true}]})";
    BuyAvatarScreenState::getInstance()->setAvatarToBuy({21, 1021, {0, 30, 0}, false});
    WebResponse* avatarBought = answer(answerBody);
    // Called directly with a ready answer, so no purchase request is needed.
    BuyAvatarScreenState::getInstance()->buyCompletion(avatarBought);
    avatarBought->release();
    EXPECT_EQ(ScreenState::getCurrentState(), AvatarScreenState::getInstance());
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 10) << "the server's balances";
    const std::vector<std::string> afterAvatar = customEvents();
    ASSERT_FALSE(afterAvatar.empty());
    // The cost 0, 30, 0 is logged as one price with the currency of its place. The content id is
    // the avatar's 21 and not its item id 1021.
    EXPECT_EQ(afterAvatar.back(),
              "spent_credits af_content_id=21 af_content_type=avatar af_currency=friend_coins af_price=30");

    Boost boost;
    boost.itemId = 2001;
    boost.cost = {100, 0, 0};
    boost.amount = 5;
    BuyBoostScreenState::getInstance()->setBoostToBuy(boost);
    WebResponse* boostBought = answer(answerBody);
    BuyBoostScreenState::getInstance()->buyCompletion(boostBought);
    boostBought->release();
    EXPECT_EQ(ScreenState::getCurrentState(), BoostShopScreenState::getInstance());
    // The first of the three boost counts in the answer belongs to this type.
    EXPECT_EQ(Player::getBoosts(BoostType::EXTENDED, false), 9);
    // Compared with the count taken after the avatar, so one more event from the boost would show.
    EXPECT_EQ(customEvents().size(), afterAvatar.size()) << "boosts log no analytics";
}

// A bought avatar is the player's from the purchase on: the shop, rebuilt after a visit to the
// coin shop, starts from it and the server has heard it.
TEST_F(ShopScreensTest, ABoughtAvatarStaysChosenThroughAVisitToTheCoinShop) {
    // Two replies in turn: the list before the purchase shows avatar 21 as not owned, and the next
    // one as owned.
    peer.script("GET", "/avatars",
                std::vector<TestPeer::Reply>{
                    {200, R"([{"id": 2, "i_id": 1002, "c": [0, 0, 0], "a": true}, {"id": 21, "i_id": 1021, "c": [0, 30, 0], "a": false}])"},
                    {200, R"([{"id": 2, "i_id": 1002, "c": [0, 0, 0], "a": true}, {"id": 21, "i_id": 1021, "c": [0, 30, 0], "a": true}])"}});
    peer.script("PUT", "/buy_item/1021", {200, R"({"cr": [10, 0, 3]})"});
    AvatarScreenState* shop = AvatarScreenState::getInstance();
    ASSERT_NO_FATAL_FAILURE(buyAvatar21());
    ASSERT_TRUE(framesUntil([&] { return ScreenState::getCurrentState() == shop && shop->getAvatarsById().at(21).owned; }));
    EXPECT_EQ(me()->getAvatarId(), 21);
    // The choice must have reached the server before the shop is left, so that the count at the
    // end can tell whether leaving sends it again.
    ASSERT_TRUE(framesUntil([] { return !ProfileChoice::hasUnsentAvatar(); }));
    EXPECT_EQ(lastBody("PUT", "/users/7")["avatar_id"], 21);

    ScreenState* coins = shop->execute(item(AvatarScreenState::COINS_PLUS));
    ASSERT_EQ(coins, CoinsShopScreenState::getInstance());
    ScreenState::changeState(coins);
    // Waits for the old view to go. Otherwise the check for a built avatar shop further down could
    // be met by the view that is being left.
    ASSERT_TRUE(framesUntil([] { return BasicScreen::getCurrentScreen()->getScreenName() != AvatarScreen::SCREEN_NAME; }));
    ScreenState::changeState(coins->getPreviousState());
    ASSERT_TRUE(shownAndBuilt(AvatarScreen::SCREEN_NAME));
    // Checked before waiting for any cell, as the selection comes from the player and not from the
    // list.
    EXPECT_EQ(shop->getSelectedAvatarId(), 21);
    // The cells appear only with the list, so the marker is compared once there is a cell to
    // compare it with.
    ASSERT_TRUE(framesUntil([] { return BasicScreen::getCurrentScreen()->getObject("cmp_avatar_unselected_21") != nullptr; }));
    BasicScreen* view = BasicScreen::getCurrentScreen();
    EXPECT_EQ(view->getObject(AvatarScreen::MARKER)->getPosition(), view->getObject("cmp_avatar_unselected_21")->getPosition());
    EXPECT_EQ(shop->back(), PesterScreenState::getInstance());
    // The purchase sent the choice; leaving with the same avatar adds no second request.
    EXPECT_EQ(requests("PUT", "/users/7"), 1u) << "sent once";
}

// A purchase answered once a central switch took the dialog away: the server's balances and the
// bought avatar are kept, and the answer does not pull the player back into the shop.
TEST_F(ShopScreensTest, APurchaseAnsweredAfterLeavingIsKeptAndShowsNothing) {
    peer.script("GET", "/avatars",
                {200, R"([{"id": 2, "i_id": 1002, "c": [0, 0, 0], "a": true}, {"id": 21, "i_id": 1021, "c": [0, 30, 0], "a": false}])"});
    // Held, so the test decides that the answer comes only after the player has left the shop.
    peer.script("PUT", "/buy_item/1021", {200, R"({"cr": [10, 0, 3]})", "application/json", true});
    AvatarScreenState* shop = AvatarScreenState::getInstance();
    ASSERT_NO_FATAL_FAILURE(buyAvatar21());
    // The request must have reached the peer first, or the switch below would not happen during a
    // purchase.
    ASSERT_TRUE(framesUntil([&] { return requests("PUT", "/buy_item/1021") == 1; }));

    StoreScreenState* hub = StoreScreenState::getInstance();
    ScreenState::changeState(hub);
    ASSERT_TRUE(shownAndBuilt(StoreScreen::SCREEN_NAME));
    peer.releaseHeld();
    // Zero is the server's figure: taking the price of 30 from 40 on the device would leave 10. It
    // also shows that the answer has been handled.
    ASSERT_TRUE(framesUntil([] { return Player::getCredits(CreditType::FRIEND_COINS) == 0; }));
    // Checked first, because at() throws for an id that is not in the map.
    ASSERT_EQ(shop->getAvatarsById().count(21), 1u);
    // The only list sent says the avatar is not owned, so this value comes from the purchase's
    // answer.
    EXPECT_TRUE(shop->getAvatarsById().at(21).owned);
    EXPECT_EQ(me()->getAvatarId(), 21);
    // A few more frames, so that a switch back to the shop that comes late would still be seen.
    for (int frame = 0; frame < 5; ++frame) step();
    EXPECT_EQ(ScreenState::getCurrentState(), hub);
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getScreenName(), StoreScreen::SCREEN_NAME);
}

TEST(ShopPriceTest, SpentCreditsLogsThePriceShownAndItsCurrency) {
    const struct {
        std::vector<int> cost;
        int price;
        const char* currency;
    } cases[] = {{{500, 0, 0}, 500, "coins"}, {{0, 50, 0}, 50, "friend_coins"}, {{0, 0, 120}, 120, "gems"}};
    for (const auto& c : cases) {
        // The place of the entry above zero gives both price and currency: 0, 50, 0 becomes 50 in
        // friend coins. The id and the type are passed through unchanged.
        const Json::Value event = ShopPrice::spentCredits(c.cost, 4, "cue");
        EXPECT_EQ(event["af_price"], c.price);
        EXPECT_EQ(event["af_currency"], c.currency);
        EXPECT_EQ(event["af_content_id"], 4);
        EXPECT_EQ(event["af_content_type"], "cue");
    }
}

}  // namespace
}  // namespace pool::testing
