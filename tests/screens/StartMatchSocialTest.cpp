// Starting a match by name, with a favourite and with a social-network friend, on views from the
// real asset pack against a scripted peer: the name dialog's enabling, its outcomes (the ad before
// the match on the desktop's simulated ad network, the computer's free game) and its error label;
// the favourites' order, their challenge and removal; the friends permission asked at most
// once in two days, the friends' order and rows.
#include <gtest/gtest.h>

#include <thread>

#include "core/ConfigStore.h"
#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "java/FakeJava.h"
#include "java/desktop/DesktopAds.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "model/AdDisplayStrategy.h"
#include "net/platform/AdHelper.h"
#include "screens/SocialFixture.h"
#include "screens/menu/AdScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "screens/social/StartMatchWithFacebookScreen.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"
#include "screens/social/StartMatchWithFriendScreen.h"
#include "screens/social/StartMatchWithFriendScreenState.h"
#include "screens/social/StartMatchWithWhitelistScreen.h"
#include "screens/social/StartMatchWithWhitelistScreenState.h"
#include "ui/CursorTextField.h"
#include "model/MatchState.h"
#include "ui/ScrollableLayer.h"


namespace pool::testing {
namespace {

// A new match between the player and OTHER: an invitation the other answers, or at its toss.
std::string startReply(int state) {
    // The state number lands in "ms", so startReply(101) yields match 41 against opponent 12 with
    // "ms": 101. The id 41 stands both at the top level and in the match entry, and differs from
    // the fixture's MATCH_ID of 40, so a test that finds 41 current knows it came from this reply.
    return R"({"lu": 5, "id": 41, "m": [{"id": 41, "o": 12, "ua": 3, "ms": )" + std::to_string(state) +
           R"(, "cui": 12}]})";
}

class StartMatchSocialTest : public SocialFixture {
  protected:
    // Null when the view is null or when the object under that name is not a menu item.
    static engine::MenuItem* button(BasicScreen* view, const std::string& name) {
        return dynamic_cast<engine::MenuItem*>(view ? view->getObject(name) : nullptr);
    }
    // States are singletons, so the tests compare this pointer directly with a getInstance()
    // result.
    static ScreenState* state() { return ScreenState::getCurrentState(); }
};

// --- by name ---

class ByNameTest : public StartMatchSocialTest {
  protected:
    // The dialog is a layer on the current screen rather than a screen of its own, hence the
    // lookup by DIALOG_LAYER. The result of the wait is not checked here: if the frames run out,
    // the caller gets what the last frame found, which is null or a dialog that is still disabled.
    StartMatchWithFriendScreen* open() {
        ScreenState::changeState(StartMatchWithFriendScreenState::getInstance());
        StartMatchWithFriendScreen* dialog = nullptr;
        // Looked up afresh on each frame, because the current screen may change while the state is
        // being entered and an earlier pointer would then belong to the wrong screen.
        framesUntil([&] {
            BasicScreen* current = BasicScreen::getCurrentScreen();
            dialog = current ? dynamic_cast<StartMatchWithFriendScreen*>(
                                   current->getDialogLayer(StartMatchWithFriendScreen::DIALOG_LAYER))
                             : nullptr;
            return dialog && dialog->isEnabled();
        });
        return dialog;
    }
    // One day throughout: the free games are that day's allowance.
    static void holdTheDay() {
        // One hour into day 20000, which is 1,728,003,600 seconds. The value is constant, so the
        // day cannot turn in the middle of a test and renew the allowance.
        AdDisplayStrategy::setClock([] { return int64_t{20000} * 86400 + 3600; });
    }
    // Goes through the field's own insertion callback, handing over the whole text as one
    // insertion, so that what depends on typing, such as the enabling of the submit button, reacts
    // as it would to a keyboard.
    static void type(StartMatchWithFriendScreen* dialog, const std::string& text) {
        CursorTextField* field = dialog->getTextField();
        field->onTextFieldInsertText(field->getTextField(), text.c_str(), text.size());
    }
};

// Walks one dialog through its life: empty, one character, empty again, a name in flight, and a
// refusal. The steps build on each other, so the long name is typed only after the single
// character has been deleted.
TEST_F(ByNameTest, SubmitFollowsTheFieldAndARefusalShowsInTheDialog) {
    StartMatchWithFriendScreen* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "main_menu") << "over the start-game menu";
    engine::MenuItem* submit = button(dialog, StartMatchWithFriendScreen::SUBMIT_BUTTON);
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(dialog->getObject(StartMatchWithFriendScreen::FAIL_LABEL)->isVisible());
    // Called directly because the disabled button gives no way in: the controller has to refuse an
    // empty name by itself.
    StartMatchWithFriendScreenState::getInstance()->startFriend();
    EXPECT_EQ(requests("POST", "/start_match_with_login"), 0u) << "nothing to send";
    type(dialog, "r");
    EXPECT_TRUE(submit->isEnabled());
    CursorTextField* field = dialog->getTextField();
    // The field holds just "r", so one deletion empties it and the button must go back to
    // disabled.
    field->onTextFieldDeleteBackward(field->getTextField(), nullptr, 0);
    EXPECT_FALSE(submit->isEnabled());

    type(dialog, "nobody@example.test");
    // The last argument holds the answer back until releaseHeld(), which leaves time to look at
    // the dialog while the request is pending.
    peer.script("POST", "/start_match_with_login", TestPeer::Reply{422, R"({"error": 10306})", "application/json", true});
    press(dialog, StartMatchWithFriendScreen::SUBMIT_BUTTON);
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/start_match_with_login") == 1; }));
    EXPECT_EQ(parseJson(peer.received("/start_match_with_login").front().body)["login"], "nobody@example.test");
    // back() returns the state to go to, so returning itself means staying. The same call after
    // the refusal, at the end of this test, returns the start-match state instead.
    EXPECT_EQ(StartMatchWithFriendScreenState::getInstance()->back(), StartMatchWithFriendScreenState::getInstance())
        << "the back key waits for the answer";
    peer.releaseHeld();
    ASSERT_TRUE(framesUntil([&] { return dialog->getObject(StartMatchWithFriendScreen::FAIL_LABEL)->isVisible(); }));
    auto* label = dynamic_cast<engine::Label*>(dialog->getObject(StartMatchWithFriendScreen::FAIL_LABEL));
    EXPECT_EQ(label->getString(), "No such player was found.");
    // Waited for separately from the label, since the text may become visible before the dialog
    // accepts input again.
    ASSERT_TRUE(framesUntil([&] { return dialog->isEnabled(); }));
    EXPECT_EQ(dialog->getTextField()->getText(), "nobody@example.test") << "kept for a correction";
    EXPECT_EQ(StartMatchWithFriendScreenState::getInstance()->back(), StartMatchScreenState::getInstance());
}

// The cases share one day and one allowance, so their order matters: the third uses up a free game
// and the fourth drains what is left. A case that needs free games has to stand before the fourth.
TEST_F(ByNameTest, AnInvitationLeadsBackToTheMenuAndAMatchAtItsTossToTheTossAComputerOneForAFreeGame) {
    holdTheDay();
    const struct {
        const char* what;
        int state;
        bool computer;
        bool freeGamesSpent;
        ScreenState* next;
    } cases[] = {
        {"an invitation", 101, false, false, StartMatchScreenState::getInstance()},
        {"at the toss", 201, false, false, FlippingCoinScreenState::getInstance()},
        {"the computer at the toss", 201, true, false, FlippingCoinScreenState::getInstance()},
        {"the computer once the day's free games are spent", 201, true, true, FlippingCoinScreenState::getInstance()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for every case, because the player record outlives the loop pass: without the 4, an
        // opponent made a computer by one case would remain one in the next.
        Player::getPlayer(OTHER)->setAvatarId(c.computer ? -1001 : 4);
        // Drained through the strategy's own counter until it reports none, so the test does not
        // depend on how many games a day allows.
        if (c.freeGamesSpent)
            while (AdDisplayStrategy::getRemainingFreeGameCount() > 0) AdDisplayStrategy::decreaseRemainingFreeGameCount();
        // Read after the draining, so it is the count just before the submit. With n games left
        // the third case expects n - 1; the fourth starts at 0 and expects max(0, -1), which is 0.
        const int freeGames = AdDisplayStrategy::getRemainingFreeGameCount();
        // Earlier cases end in the menu or at the toss. Passing through another state first makes
        // open() enter the dialog's state from the same place each time.
        ScreenState::changeState(LeagueMatchesScreenState::getInstance());
        StartMatchWithFriendScreen* dialog = open();
        ASSERT_NE(dialog, nullptr);
        type(dialog, "Rowan");
        peer.script("POST", "/start_match_with_login", {200, startReply(c.state)});
        press(dialog, StartMatchWithFriendScreen::SUBMIT_BUTTON);
        ASSERT_TRUE(framesUntil([&] { return state() == c.next; }));
        EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), c.computer ? std::max(0, freeGames - 1) : freeGames)
            << "only a match against the computer takes a free game, and never below none";
        // Of the four cases only the invitation comes back to the menu. There the message has to
        // appear on the menu's own screen and the name dialog has to be gone from it.
        if (c.next == StartMatchScreenState::getInstance()) {
            // The state changes first and the message may follow some frames later, so it gets a
            // wait of its own.
            ASSERT_TRUE(framesUntil([] {
                const BasicScreen* current = BasicScreen::getCurrentScreen();
                return current && current->getLastDialog() && current->getLastDialog()->kind == BasicScreen::SUCCESS_DIALOG;
            }));
            EXPECT_EQ(BasicScreen::getCurrentScreen()->getLastDialog()->text, "Challenge sent!");
            EXPECT_EQ(BasicScreen::getCurrentScreen()->getDialogLayer(StartMatchWithFriendScreen::DIALOG_LAYER),
                      nullptr);
        }
    }
}

// The server answers 200 but names no match. The dialog must not stay locked waiting for one, nor
// move on to a toss that has no match behind it.
TEST_F(ByNameTest, ASuccessWithoutACurrentMatchEndsTheWaitWithAnError) {
    StartMatchWithFriendScreen* dialog = open();
    ASSERT_NE(dialog, nullptr);
    type(dialog, "Rowan");
    // Cleared before the submit: "{}" sets no current match, so one left from earlier would be
    // taken for the result.
    MatchController::getInstance()->setCurrentMatchId(MatchController::NO_MATCH_ID);
    peer.script("POST", "/start_match_with_login", {200, "{}"});
    press(dialog, StartMatchWithFriendScreen::SUBMIT_BUTTON);
    // The error is looked for on the name dialog itself, not on the menu beneath it, and the state
    // stays that of the dialog.
    ASSERT_TRUE(framesUntil([&] {
        return dialog->getLastDialog() && dialog->getLastDialog()->kind == BasicScreen::ERROR_DIALOG;
    }));
    EXPECT_EQ(dialog->getLastDialog()->text, "The match could not be started.");
    EXPECT_EQ(state(), StartMatchWithFriendScreenState::getInstance());
}

// No state of the table asks for an ad before a match yet: this one does, on top of the state the
// server sent.
class AdBeforeMatchState : public MatchState {
  public:
    // Takes over the rule and mode of the state it stands in for, so apart from the one overridden
    // action it answers as the sent state would.
    explicit AdBeforeMatchState(const MatchState* sent) : MatchState(sent->getRule(), sent->getMode()) {}
    // The ad action is allowed whatever the match; every other action is left to the base class.
    bool isValidAction(const Match* match, MatchAction action) const override {
        return action == MatchAction::SHOW_AD_BEFORE_MATCH || MatchState::isValidAction(match, action);
    }
};

// The ad before the match, on the desktop's simulated network with a clock the test moves.
class ByNameAdTest : public ByNameTest {
  protected:
    void SetUp() override {
        ByNameTest::SetUp();
        java::DesktopAdSettings settings;
        // With these values an ad is loaded after advance(1000) and finished after a further
        // advance(3000), the two steps the test takes.
        settings.loadDelay = std::chrono::milliseconds(1000);
        settings.showDuration = std::chrono::milliseconds(3000);
        // Without a thread of its own the simulated network stands still between calls to
        // advance(), so no ad can load or end while the test is merely stepping frames.
        settings.ownThread = false;
        ads = std::make_shared<java::DesktopAds>(settings);
        java::registerAdAdapters(ads);
        // The networks of the game's own configuration.
        AdHelper::initAd(AD_TYPE_INTERSTITIAL, AdHelper::ADMOB_INTERSTITIAL);
        AdHelper::initAd(AD_TYPE_SHORT_VIDEO, AdHelper::ADMOB_VIDEO);
        AdHelper::initAdStrategies();
        holdTheDay();
        // Ahead of the controller's own observer: the match the reply made current wants an ad.
        engine::NotificationCenter::getInstance()->addObserver(
            &marker,
            [](engine::Ref*) {
                Match* match = MatchController::getInstance()->getCurrentMatch();
                // The observer runs on each update, so a state that is already wrapped is left
                // alone; otherwise every update would wrap it once more. There may also be no
                // current match to wrap.
                if (!match || dynamic_cast<const AdBeforeMatchState*>(match->getState()))
                    return;
                // States live as long as the process, as the table's own do.
                match->setState(new AdBeforeMatchState(match->getState()));
            },
            MatchController::HAS_UPDATED);
    }
    // The marker is a member of the fixture and must leave the notification centre before it is
    // destroyed. The director outlives the test, so it is resumed here in case a failed assertion
    // ended the test while an ad had it paused.
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&marker);
        ads->stop();
        engine::Director::getInstance()->resume();
        ByNameTest::TearDown();
    }

    // Carries no data: its address is the key under which the observer is added and later removed.
    struct Marker : engine::Ref {} marker;
    std::shared_ptr<java::DesktopAds> ads;
};

// Follows one ad through its three phases, loading, playing and finished, and checks at each which
// state is current, which is stored and how often an ad was shown.
TEST_F(ByNameAdTest, AnAdDueBeforeTheMatchPlaysOverTheMenuThenTheTossFollowsWithoutAFreeGame) {
    Player::getPlayer(OTHER)->setAvatarId(-1001);
    // Taken before the submit, to show at the end that the allowance was not touched even though
    // the opponent is the computer.
    const int freeGames = AdDisplayStrategy::getRemainingFreeGameCount();
    // The start-game menu under the dialog gets the ad ready.
    StartMatchWithFriendScreen* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Kept so that the later comparison can prove the very same menu screen is still there during
    // the wait, not a new one of the same kind.
    BasicScreen* menu = BasicScreen::getCurrentScreen();
    type(dialog, "Rowan");
    peer.script("POST", "/start_match_with_login", {200, startReply(201)});
    press(dialog, StartMatchWithFriendScreen::SUBMIT_BUTTON);

    // Against the computer the ad waits for the network; the name dialog's controller stays
    // current and the menu waits behind the loading dialog.
    ASSERT_TRUE(framesUntil([] { return AdScreenState::getInstance()->isRunning(); }));
    // The toss is only stored so far: it is where the flow goes once the ad is over, while the
    // name dialog's state remains current.
    EXPECT_EQ(ScreenState::getStoredState(), FlippingCoinScreenState::getInstance());
    EXPECT_EQ(state(), StartMatchWithFriendScreenState::getInstance());
    EXPECT_EQ(BasicScreen::getCurrentScreen(), menu);
    ASSERT_NE(menu->getLastDialog(), nullptr);
    EXPECT_EQ(menu->getLastDialog()->kind, BasicScreen::WAIT_DIALOG);
    // The network's clock has not moved yet, so the ad cannot have loaded and nothing may be
    // shown.
    EXPECT_EQ(javaCalls("show"), 0u);

    // Exactly the load delay, which makes the ad ready and lets the waiting flow show it.
    ads->advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(framesUntil([] { return javaCalls("show") == 1; }));
    const auto shown = java::JavaRegistry::getInstance().callsTo("show").front().args;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::get<std::string>(shown[0]), AdHelper::ADMOB_VIDEO) << "the short video the menu got ready";
    EXPECT_TRUE(engine::Director::getInstance()->isPaused()) << "the game stands still while the ad plays";
    EXPECT_EQ(state(), StartMatchWithFriendScreenState::getInstance());

    // Exactly the show duration. The end of the ad is what releases the stored toss state.
    ads->advance(std::chrono::milliseconds(3000));
    ASSERT_TRUE(framesUntil([] { return state() == FlippingCoinScreenState::getInstance(); }));
    EXPECT_FALSE(AdScreenState::getInstance()->isRunning());
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), 41);
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), freeGames) << "the ad pays for the match";
    // Still one call after the toss has begun, so the ad was not shown a second time on the way.
    EXPECT_EQ(javaCalls("show"), 1u);
}

// --- favourites ---

class FavouritesTest : public StartMatchSocialTest {
  protected:
    // Unlike the name dialog, this view is the current screen itself. The list is part of the
    // condition because the tests read row positions as soon as this returns.
    StartMatchWithWhitelistScreen* open() {
        hostScreen("main_menu");
        ScreenState::changeState(StartMatchWithWhitelistScreenState::getInstance());
        StartMatchWithWhitelistScreen* view = nullptr;
        framesUntil([&] {
            view = dynamic_cast<StartMatchWithWhitelistScreen*>(BasicScreen::getCurrentScreen());
            return view && view->getList() && view->isEnabled();
        });
        return view;
    }
    static void favourites(const std::vector<int>& ids) {
        Json::Value reply;
        // Made an array explicitly: a default Json::Value is null, so an empty id list would
        // otherwise be sent as null instead of as an empty array.
        reply["wl"] = Json::Value(Json::arrayValue);
        for (int id : ids) reply["wl"].append(id);
        BasicPlayer::updateWhitelist(&reply);
    }
    // A missing object gives -1. Two missing rows are then equal, so a strict comparison between
    // them fails instead of passing unnoticed.
    static float y(BasicScreen* view, const std::string& name) {
        engine::Node* node = view->getObject(name);
        return node ? node->getPositionY() : -1;
    }
};

TEST_F(FavouritesTest, MissingRecordsAreFetchedAndRowsGoInByteOrder) {
    for (const auto& [id, name] : {std::pair{21, "anna"}, {22, "Bob"}})
        Player::addPlayer(Player::create(id, name));
    // 21 and 22 have records from the loop above and 23 has none, which is what makes the view ask
    // for player details.
    favourites({21, 22, 23});
    peer.script("GET", "/player_details", {200, R"({"u": [{"id": 23, "n": "bob"}]})"});
    StartMatchWithWhitelistScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(requests("GET", "/player_details"), 1u);
    // Upper case sorts before lower case in bytes: 'B' is 0x42, 'a' 0x61 and 'b' 0x62. A larger y
    // is higher up, so Bob must have the largest.
    const float bob = y(view, "pos_favorite_player_name_22"), anna = y(view, "pos_favorite_player_name_21"),
                lower = y(view, "pos_favorite_player_name_23");
    EXPECT_GT(bob, anna) << "Bob, anna, bob";
    EXPECT_GT(anna, lower);
    EXPECT_EQ(StartMatchWithWhitelistScreenState::getInstance()->back(), StartMatchScreenState::getInstance());
}

TEST_F(FavouritesTest, AChallengedFavouriteStaysDisabledAndARemovedOneTakesItsLevelAlong) {
    // Known on the device: in the registry and the player table.
    for (const auto& [id, name] : {std::pair{21, "Ada"}, {22, "Ben"}, {23, "Cy"}}) {
        Player* player = Player::create(id, name);
        Player::addPlayer(player);
        player->save(false);
    }
    favourites({21, 22, 23});
    peer.script("GET", "/player_details", {200, R"({"u": []})"});
    StartMatchWithWhitelistScreen* view = open();
    ASSERT_NE(view, nullptr);

    // State 101 is an invitation, so the view stays open and its buttons can still be examined
    // afterwards.
    peer.script("POST", "/quick_start_match_with_id", {200, startReply(101)});
    press(view, "btn_framed_blue_sml_22");
    ASSERT_TRUE(framesUntil([&] { return view->getLastDialog() && view->getLastDialog()->kind == BasicScreen::SUCCESS_DIALOG; }));
    EXPECT_EQ(parseJson(peer.received("/quick_start_match_with_id").front().body)["id"], 22);
    ASSERT_TRUE(framesUntil([&] { return view->isEnabled(); }, 2));
    EXPECT_FALSE(button(view, "btn_framed_blue_sml_22")->isEnabled()) << "not twice from this view";
    EXPECT_TRUE(button(view, "btn_framed_blue_sml_21")->isEnabled());
    // Enabling the whole view must not bring back the one button that was used, so the view has to
    // remember the challenge beyond the button's own flag.
    view->setEnabled(false);
    view->setEnabled(true);
    EXPECT_FALSE(button(view, "btn_framed_blue_sml_22")->isEnabled()) << "also after re-enabling";

    // rfind with position 0 can match only at the start, so this counts the names beginning with
    // "off_level". A row contributes two of them, hence the drop by 2 after one removal.
    auto levelIcons = [&] {
        int count = 0;
        for (const std::string& name : view->getObjectNames()) count += name.rfind("off_level", 0) == 0;
        return count;
    };
    const int icons = levelIcons();
    // Positions and height are read before the removal, since afterwards the second row is gone
    // and the third has moved.
    const float third = y(view, "cmp_player_panel_23"), second = y(view, "cmp_player_panel_22"),
                first = y(view, "cmp_player_panel_21");
    const float height = view->getList()->getContentSize().height;
    peer.script("POST", "/update_user_relationship", {200, "{}"});
    press(view, "btn_framed_red_remove_22");
    // The row is checked before the request is waited for at the end of the test: the view removes
    // it without depending on the server's answer.
    EXPECT_EQ(view->getObject("cmp_player_panel_22"), nullptr);
    EXPECT_EQ(view->getObject("btn_framed_red_remove_22"), nullptr);
    EXPECT_EQ(levelIcons(), icons - 2) << "its level icon and number go too";
    EXPECT_FLOAT_EQ(y(view, "cmp_player_panel_23"), second) << "the third row moves up one step";
    // Guards the comparison above: had both rows shared one position from the start, it would hold
    // without anything having moved.
    EXPECT_NE(third, second);
    EXPECT_FLOAT_EQ(y(view, "cmp_player_panel_21"), first);
    EXPECT_FLOAT_EQ(view->getList()->getContentSize().height, height);
    EXPECT_EQ(BasicPlayer::getWhitelistUserIds(), (std::set<int>{21, 23}));
    EXPECT_EQ(view->getLastDialog()->text, "Ben is no longer a favourite.");
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/update_user_relationship") == 1; }));
}

TEST_F(FavouritesTest, NoFavouritesSendNothingAndAFailedFetchLeavesForTheMenu) {
    StartMatchWithWhitelistScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(peer.received().size(), 0u);

    // Player 30 has no record, so this time a fetch is needed, and it is answered with an error.
    favourites({30});
    peer.script("GET", "/player_details", {422, R"({"error": 10100})"});
    // Leaving and entering again makes the controller start over with the new list of favourites.
    ScreenState::changeState(LeagueMatchesScreenState::getInstance());
    ScreenState::changeState(StartMatchWithWhitelistScreenState::getInstance());
    EXPECT_TRUE(framesUntil([] { return state() == StartMatchScreenState::getInstance(); }));
}

// --- social-network friends ---

class FriendsTest : public StartMatchSocialTest {
  protected:
    void SetUp() override {
        StartMatchSocialTest::SetUp();
        const std::string adapter = java::classPath("web/FacebookAdapter");
        java::registerValue(adapter, "isLoggedIn", "()Z", true);
        java::registerValue(adapter, "getAccessToken", "()Ljava/lang/String;", std::string("token-7"));
        // Stays false for the whole test, even after a grant, so the friends list can only come
        // from the answer given through answerPermission().
        java::registerValue(adapter, "hasPermission", "(Ljava/lang/String;)Z", false);
        java::registerValue(adapter, "requestPermission", "(Ljava/lang/String;)V", {});
        java::registerValue(adapter, "logout", "()V", {});
        Player::addPlayer(Player::create(ME, "Me", "fb-me", 3));
    }
    // Waits for an enabled view but not for its list, because the list comes only after the
    // permission is granted and the friends are fetched.
    StartMatchWithFacebookScreen* open() {
        hostScreen("main_menu");
        ScreenState::changeState(StartMatchWithFacebookScreenState::getInstance());
        StartMatchWithFacebookScreen* view = nullptr;
        framesUntil([&] {
            view = dynamic_cast<StartMatchWithFacebookScreen*>(BasicScreen::getCurrentScreen());
            return view && view->isEnabled();
        });
        return view;
    }
    // The answer arrives on a thread other than the test's. Joining means the call has returned
    // before the test goes on, but its effect is looked for only after further frames have run.
    static void answerPermission(bool granted) {
        std::thread java([granted] {
            Java_com_quillmoor_common_web_FacebookAdapter_facebookPermissionRequestedDelegate(nullptr, nullptr, granted);
        });
        java.join();
    }
};

// Day 20000 asks and is refused, 20001 is one day later and stays silent, 20002 is two days later
// and asks again. The stored day drives this, so the three visits must run in this order.
TEST_F(FriendsTest, ThePermissionIsAskedAtMostOnceInTwoDaysAndFriendsComeMostRecentFirst) {
    setDay(20000);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(javaCalls("requestPermission"), 1u);
    EXPECT_EQ(getConfigInt(StartMatchWithFacebookScreenState::PERMISSION_PESTER_KEY, 0), 20000);
    answerPermission(false);
    // The condition is false on purpose: the frames run for the full 0.2 s, giving an unwanted
    // request time to show up before the count is checked.
    framesUntil([] { return false; }, 0.2f);
    EXPECT_EQ(requests("POST", "/friends_last_action_time"), 0u) << "refused: nothing fetched";

    // Yesterday's refusal: not asked again.
    setDay(20001);
    ScreenState::changeState(LeagueMatchesScreenState::getInstance());
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(javaCalls("requestPermission"), 1u);

    setDay(20002);
    // The friends come in the reverse of the expected order, so the rows are right only if the
    // view sorts them. A "lp" of 7200 seconds reads "2h ago", 30 reads "just now", and the third
    // friend has no "lp" at all.
    peer.script("POST", "/friends_last_action_time", {200, R"({"u": [
        {"id": 31, "n": "Late", "fb": "fb-31", "lp": 7200},
        {"id": 32, "n": "Now", "fb": "fb-32", "lp": 30},
        {"id": 33, "n": "Never", "fb": "fb-33"}]})"});
    ScreenState::changeState(LeagueMatchesScreenState::getInstance());
    StartMatchWithFacebookScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(javaCalls("requestPermission"), 2u);
    answerPermission(true);
    ASSERT_TRUE(framesUntil([&] { return view->getList() != nullptr && view->isEnabled(); }));
    EXPECT_EQ(parseJson(peer.received("/friends_last_action_time").front().body)["fb_access_token"], "token-7");
    // The challenge button stands for its row: its name is the button's name, an underscore and
    // the friend's social id, as in "btn_framed_blue_sml_fb-32".
    auto rowY = [&](const char* socialId) {
        engine::Node* node = view->getObject(std::string(StartMatchWithFacebookScreen::CHALLENGE_BUTTON) + "_" + socialId);
        return node ? node->getPositionY() : -1.0f;
    };
    EXPECT_GT(rowY("fb-33"), rowY("fb-32")) << "no last action sorts first";
    EXPECT_GT(rowY("fb-32"), rowY("fb-31"));
    // The labels are collected straight from the list's inner layer, so the check does not depend
    // on how they are named or in which order they were added.
    std::vector<std::string> texts;
    for (engine::Node* child : view->getList()->getInternalLayer()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child))
            texts.push_back(label->getString());
    for (const char* expected : {"just now", "2h ago", "Never"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;

    peer.script("POST", "/start_match_with_facebook", {200, startReply(101)});
    press(view, "btn_framed_blue_sml_fb-32");
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/start_match_with_facebook") == 1 && view->isEnabled(); }));
    EXPECT_EQ(parseJson(peer.received("/start_match_with_facebook").front().body)["facebook"], "fb-32");
    EXPECT_EQ(state(), StartMatchWithFacebookScreenState::getInstance()) << "an invitation stays on the list";
    ASSERT_NE(view->getLastDialog(), nullptr);
    EXPECT_EQ(view->getLastDialog()->kind, BasicScreen::SUCCESS_DIALOG) << "and says it was sent";
    EXPECT_EQ(view->getLastDialog()->text, "Challenge sent!");
    auto challenge = [&](const char* socialId) {
        return dynamic_cast<engine::MenuItem*>(
            view->getObject(std::string(StartMatchWithFacebookScreen::CHALLENGE_BUTTON) + "_" + socialId));
    };
    // Both buttons are confirmed to exist first, as the lookup gives null for a missing one and
    // the next lines dereference it.
    ASSERT_TRUE(challenge("fb-32") && challenge("fb-31"));
    EXPECT_FALSE(challenge("fb-32")->isEnabled()) << "not twice from this view";
    EXPECT_TRUE(challenge("fb-31")->isEnabled());
    view->setEnabled(false);
    view->setEnabled(true);
    EXPECT_FALSE(challenge("fb-32")->isEnabled()) << "also after re-enabling";

    // Back: to the start-game menu only when it stored itself.
    ScreenState::storeState(StartMatchScreenState::getInstance());
    // back() depends on the stored state: with the start-match state stored it returns there, and
    // with nothing stored it falls back to the league matches.
    EXPECT_EQ(StartMatchWithFacebookScreenState::getInstance()->back(), StartMatchScreenState::getInstance());
    ScreenState::storeState(nullptr);
    EXPECT_EQ(StartMatchWithFacebookScreenState::getInstance()->back(), LeagueMatchesScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
