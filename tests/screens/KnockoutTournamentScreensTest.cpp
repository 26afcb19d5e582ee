// The knockout tournament screens on their real layouts: the cards with their padlocks and the
// coins check, entry held as pending, the ladder's drawing (waiting seats, balls left, winners,
// dimmed losers, flashing highlights, the winner's animation), the ladder controller's timers and
// retries, and the result dialog with its prize added once.
#include <gtest/gtest.h>

#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItem.h"
#include "model/KnockoutTournament.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/platform/JsonPayloadWrapper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "screens/MenuFixture.h"
#include "screens/competition/KnockoutTournamentResultScreen.h"
#include "screens/competition/KnockoutTournamentResultScreenState.h"
#include "screens/competition/KnockoutTournamentScreen.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/competition/KnockoutTournamentSelectionLayer.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"
#include "screens/menu/CreditsScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/shop/MoreCoinsScreenState.h"

namespace pool::testing {
namespace {

// Four offers in card order. A card's index is not its "cid": cards 1 and 2 share cid 1 and differ
// in fee and prizes, which lets the tests tell rules that go by position from rules that go by id.
const char* const OFFERS = R"({"c": [{"cid": 0, "e": 100, "p1": 350, "p2": 150, "rc": 2},
                                     {"cid": 1, "e": 500, "p1": 2500, "p2": 900, "rc": 3},
                                     {"cid": 1, "e": 50, "p1": 90, "p2": 40, "rc": 1},
                                     {"cid": 2, "e": 20, "p1": 9000, "p2": 4000, "rc": 4}]})";

// Scripts the server's answers, opens a real screen through its state and runs frames until the
// expected drawing or request appears. The replies write 7 for the own player where the checks
// expect ME, so the two must stay equal.
class KnockoutTournamentScreensTest : public MenuFixture {
  protected:
    // Texts, players and the offers reply are in place before a test opens a screen, since the
    // screens read them while they are built. "%1" is replaced by the number of balls, as in "1
    // ball left".
    void SetUp() override {
        MenuFixture::SetUp();
        for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
                 {"loc_waiting", "Waiting"}, {"pos_winner", "Winner!"}, {"loc_black_ball_remaining", "Black ball left"},
                 {"loc_ball_remaining", "%1 ball left"}, {"loc_balls_remaining", "%1 balls left"},
                 {"loc_tournament_1st_text", "First!"}, {"loc_tournament_2nd_text", "Second!"}})
            addText(name, "en", text);
        for (int id : {8, 9, 10}) Player::addPlayer(Player::create(id, "P" + std::to_string(id)));
        Player::addPlayer(Player::create(ME, "Me"));
        peer.script("GET", "/knockout_tournaments", {200, OFFERS});
        // Entrant polls answer as pushes do.
        PoolDeviceNotificationHelper::create();
    }
    // A dialog (wait, error) is up on the current screen.
    static bool dialogUp() {
        BasicScreen* view = BasicScreen::getCurrentScreen();
        engine::Node* dialog = view ? view->getChildByTag(BasicScreen::DIALOG_TAG) : nullptr;
        return dialog && dialog->isVisible();
    }

    // Opens the selection and gives frames until the cards from the server's list are there. The
    // wait's result is not checked here, so the layer may be null after a timeout and callers
    // assert it first.
    KnockoutTournamentSelectionLayer* openCards() {
        ScreenState::changeState(KnockoutTournamentSelectionScreenState::getInstance());
        KnockoutTournamentSelectionLayer* layer = nullptr;
        framesUntil([&] {
            MainScreen* menu = MainScreenState::getMainScreen();
            // The main screen may not exist yet in the first frames, and the layer on it may still
            // be another one, in which case the cast gives null and the wait goes on.
            layer = menu ? dynamic_cast<KnockoutTournamentSelectionLayer*>(menu->getLayer()) : nullptr;
            return layer && layer->getCardCount() > 0;
        });
        return layer;
    }
    // The current tournament as "kt" gives it.
    static KnockoutTournament* running(const std::string& kt) {
        KnockoutTournament::updateCurrentKnockoutTournament(parseJson(kt));
        return KnockoutTournament::getCurrentKnockoutTournament();
    }
    // Waits until the ladder layer exists and the view is running. On a timeout the last value
    // seen is returned, possibly null, so callers assert it.
    KnockoutTournamentScreen* openLadder() {
        ScreenState::changeState(KnockoutTournamentScreenState::getInstance());
        KnockoutTournamentScreen* view = nullptr;
        framesUntil([&] {
            view = dynamic_cast<KnockoutTournamentScreen*>(BasicScreen::getCurrentScreen());
            return view && view->getLadderLayer() && view->isRunning();
        });
        return view;
    }
    static std::string line(BasicScreen* view, int round, int match, int side) {
        auto* label = dynamic_cast<engine::Label*>(view->getObject(
            KnockoutTournamentScreen::DETAILS_PREFIX + std::to_string(round) + "_" + std::to_string(match) + "_" +
            std::to_string(side)));
        return label ? label->getString() : "<none>";
    }
    // Counts the layer's direct children that show the given frame. Frames are compared by pointer
    // with the one in the cache. An unknown frame name counts 0, as the null test keeps sprites
    // without a frame from matching.
    static size_t countFrames(engine::Node* layer, const std::string& frame) {
        const engine::SpriteFrame* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame + ".png");
        size_t count = 0;
        for (engine::Node* child : layer->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
                count += wanted && sprite->getSpriteFrame() == wanted;
        return count;
    }
    // Texts of the direct children in child order; labels nested deeper are not seen.
    static std::vector<std::string> labelsOf(engine::Node* layer) {
        std::vector<std::string> texts;
        for (engine::Node* child : layer->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                texts.push_back(label->getString());
        return texts;
    }
    // Null if the layer has no such card or the object is not a menu item.
    static engine::MenuItem* card(KnockoutTournamentSelectionLayer* layer, int i) {
        return dynamic_cast<engine::MenuItem*>(
            layer->getObject(KnockoutTournamentSelectionLayer::CARD_PREFIX + std::to_string(i)));
    }
};

TEST_F(KnockoutTournamentScreensTest, TheCardsStepAlongTheRowWithPadlocksFromTheThird) {
    KnockoutTournamentSelectionLayer* layer = openCards();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getCardCount(), 4);
    EXPECT_FALSE(dialogUp()) << "the list's wait dialog is gone";
    const engine::Vec2 first = card(layer, 0)->getPosition();
    // Equal steps: the third card lies twice as far from the first as the second does.
    EXPECT_FLOAT_EQ(card(layer, 2)->getPositionX() - first.x, 2 * (card(layer, 1)->getPositionX() - first.x));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(layer->getObject("cmp_padlock_" + std::to_string(i)) != nullptr, i >= 2) << i;
    auto* prize = dynamic_cast<engine::Label*>(layer->getObject("pos_reward_amount_1"));
    ASSERT_NE(prize, nullptr);
    // Card 1's "p1" from the offers.
    EXPECT_EQ(prize->getString(), "2500");

    // Leaves the page first, so that coming back asks for the list again. The new reply is
    // scripted before the return.
    ScreenState::changeState(MainScreenState::getInstance());
    peer.script("GET", "/knockout_tournaments", {200, R"({"c": []})"});
    ScreenState::changeState(KnockoutTournamentSelectionScreenState::getInstance());
    // One request came from openCards and the second from coming back.
    ASSERT_TRUE(framesUntil([&] { return peer.count("/knockout_tournaments") == 2; }));
    ASSERT_TRUE(framesUntil([] { return !dialogUp(); }))
        << "an empty list still hides the wait dialog";
    KnockoutTournamentSelectionScreenState::getInstance()->show();
    // Gives a wrongly repeated request a frame to go out before it is counted.
    step();
    EXPECT_EQ(peer.count("/knockout_tournaments"), 2u) << "a page already up is not asked for again";
}

TEST_F(KnockoutTournamentScreensTest, ACardEntersAfterTheCoinsCheckAndOnlyASuccessMakesTheTournamentCurrent) {
    KnockoutTournamentSelectionLayer* layer = openCards();
    ASSERT_NE(layer, nullptr);
    auto* cards = KnockoutTournamentSelectionScreenState::getInstance();
    // execute returns the state to go to and the test reads that value. The enter count below
    // shows that this card sent nothing.
    EXPECT_EQ(cards->execute(card(layer, 3)), ComingSoonDialogState::getInstance()) << "id 2 without a padlock";
    EXPECT_EQ(peer.count("/knockout_tournaments/enter"), 0u);

    // Card 2 costs 50, so 49 is the largest amount that must fail.
    Player::setCredits(49, CreditType::COINS);
    EXPECT_EQ(cards->execute(card(layer, 2)), MoreCoinsScreenState::getInstance()) << "too few coins";
    // The selection is stored as the state to come back to after the shop, and nothing is pending
    // because no entry was sent.
    EXPECT_EQ(ScreenState::getStoredState(), cards);
    EXPECT_EQ(KnockoutTournament::getPendingKnockoutTournament(), nullptr);

    Player::setCredits(50, CreditType::COINS);
    peer.script("POST", "/knockout_tournaments/enter", {422, R"({"error": 10902})"});
    // The state stays the same while the request is under way. The entry is held as pending until
    // the answer comes.
    EXPECT_EQ(cards->execute(card(layer, 2)), cards) << "a padlocked id 1 is entered; coins equal to the fee do";
    ASSERT_TRUE(framesUntil([&] { return peer.count("/knockout_tournaments/enter") == 1; }));
    // The request count rises before the answer is handled, so the cleared pending entry is what
    // marks the refusal as processed.
    ASSERT_TRUE(framesUntil([] { return !KnockoutTournament::getPendingKnockoutTournament(); }));
    EXPECT_EQ(KnockoutTournament::getCurrentKnockoutTournament(), nullptr) << "a refused entry";
    EXPECT_EQ(ScreenState::getCurrentState(), cards);

    // The same request is scripted again, now with a success. The reply lists two players, which
    // fills this card's tournament.
    peer.script("POST", "/knockout_tournaments/enter",
                {200, R"({"id": 61, "cr": [0, 0, 5], "ids": [7, 8]})"});
    peer.script("GET", "/player_details", {200, R"({"u": [{"id": 8, "n": "P8"}]})"});
    peer.script("GET", "/knockout_tournaments/get_match", {200, R"({"id": null})"});
    // Set again so that the coins check passes whatever the refused entry left behind.
    Player::setCredits(50, CreditType::COINS);
    cards->execute(card(layer, 2));
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentState() == KnockoutTournamentScreenState::getInstance(); }));
    ASSERT_NE(KnockoutTournament::getCurrentKnockoutTournament(), nullptr);
    EXPECT_EQ(KnockoutTournament::getCurrentKnockoutTournament()->getId(), 61);
    // The entry filled the last seat: the match is asked for 2 s after the ladder is shown.
    ASSERT_TRUE(framesUntil([] { return dynamic_cast<KnockoutTournamentScreen*>(BasicScreen::getCurrentScreen()); }));
    // Just short of the 2 s. The wait after it allows one more second, so the request must fall
    // between 1.8 s and 2.8 s.
    advance(1.8f);
    EXPECT_EQ(peer.count("/knockout_tournaments/get_match"), 0u);
    ASSERT_TRUE(framesUntil([&] { return peer.count("/knockout_tournaments/get_match") == 1; }, 1.0f));
}

TEST_F(KnockoutTournamentScreensTest, TheFirstRoundWaitsForItsEntrantsWithFlashingHighlights) {
    // The ids are seats in pairs: 7 meets the empty seat -1 in match 0, and 8 meets 9 in match 1.
    running(R"({"cid": 0, "e": 100, "p1": 350, "p2": 150, "rc": 2, "cr": 0, "id": 5, "uids": [7, -1, 8, 9]})");
    peer.script("GET", "/player_details", {200, R"({"u": []})"});
    // "ids" is a string that itself holds JSON, here an empty list, so this poll brings no new
    // entrant.
    peer.script("GET", "/knockout_tournaments/polling_new_players", {200, R"({"t": "i", "i": "e", "ids": "[]"})"});
    KnockoutTournamentScreen* view = openLadder();
    ASSERT_NE(view, nullptr);
    engine::Node* ladder = view->getLadderLayer();
    // Match 0, side 2 is the seat with -1.
    EXPECT_EQ(line(view, 0, 0, 2), "Waiting");
    EXPECT_EQ(line(view, 0, 1, 1), "") << "balls unknown";
    // One empty seat in this round plus the two seats of the final, which nobody has reached yet.
    EXPECT_EQ(countFrames(ladder, "cmp_avatar_unknown"), 3u) << "the empty seat and the next round's two";
    EXPECT_EQ(view->getHighlightNames(), (std::vector<std::string>{"highlight_0_0"}));
    EXPECT_EQ(countFrames(ladder, "cmp_player_highlight"), 1u) << "the own avatar";
    for (const std::string& text : labelsOf(ladder)) EXPECT_NE(text, "P8") << "no names in the first round";
    EXPECT_FALSE(view->getObject(KnockoutTournamentScreen::BACK_BUTTON)->isVisible()) << "still in it";
    // Redraws first, because the count below needs the fade to start from full alpha.
    view->displayTournamentLadder();
    // 17 calls take the alpha from 255 to 0, which is 15 a call for an even fade. Another 17 bring
    // it back to 255, so the direction turns at the end.
    for (int i = 0; i < 17; ++i) view->flashingWaitHighligh(0);
    EXPECT_EQ(view->getHighlightAlpha(), 0);
    for (int i = 0; i < 17; ++i) view->flashingWaitHighligh(0);
    EXPECT_EQ(view->getHighlightAlpha(), 255);

    // The entrant poll runs once 3 s after the ladder is shown; the first message brings the
    // details of the entrants "kt" restored, a message of known entrants asks for none and arms
    // the next poll.
    advance(2.9f);
    EXPECT_EQ(peer.count("/knockout_tournaments/polling_new_players"), 0u);
    ASSERT_TRUE(framesUntil([&] { return peer.count("/knockout_tournaments/polling_new_players") == 1; }, 1.0f));
    ASSERT_TRUE(framesUntil([&] { return peer.count("/knockout_tournaments/polling_new_players") == 2; }, 4.0f));
    // Two polls have been answered by now, but the details were requested once.
    EXPECT_EQ(peer.count("/player_details"), 1u);

    // A pushed entrant without a slot takes his place in the list; the full round starts 2 s on.
    peer.script("GET", "/player_details", {200, R"({"u": [{"id": 10, "n": "P10"}]})"});
    // The match request is refused, so the start of the full round leads straight into the retries
    // checked at the end.
    peer.script("GET", "/knockout_tournaments/get_match", {422, R"({"error": 10903})"});
    // Player 7 is already seated, 10 comes without a slot and 11 names slot 9, which lies outside
    // the four seats. The inner quotes are escaped because "ids" is a string.
    Json::Value push = parseJson(R"({"t": "i", "i": "e", "ids": "[{\"id\": 7, \"i\": 0}, {\"id\": 10}, {\"id\": 11, \"i\": 9}]"})");
    NotificationQueue::pushNotification(PoolDeviceNotificationHelper::TOURNAMENT_NOTIFICATION_RECEIVED,
                                        JsonPayloadWrapper::copyOf(push), true);
    // The line changes from "Waiting" to empty once the seat is taken.
    ASSERT_TRUE(framesUntil([&] { return line(view, 0, 0, 2) == ""; }));
    // Seat 1 held the -1, so player 10 landed in the first empty place.
    EXPECT_EQ(KnockoutTournament::getCurrentKnockoutTournament()->getUserIds(0).at(1), 10);
    // No seat is empty any more, so nothing is left to flash.
    EXPECT_TRUE(view->getHighlightNames().empty());
    ASSERT_TRUE(framesUntil([&] { return peer.count("/knockout_tournaments/get_match") == 1; }, 2.5f));

    // A failed match answer is asked again with back-off, silently at first.
    ASSERT_TRUE(framesUntil([] { return KnockoutTournamentScreenState::getInstance()->getRetryDelay() == 8.0f; }, 10.0f));
    // The first request plus three retries.
    EXPECT_EQ(peer.count("/knockout_tournaments/get_match"), 4u) << "after 1, 2 and 4 s";
    ASSERT_NE(view->getLastDialog(), nullptr);
    EXPECT_EQ(view->getLastDialog()->kind, BasicScreen::ERROR_DIALOG) << "the last quick try failed: the error shows";
}

TEST_F(KnockoutTournamentScreensTest, LaterRoundsShowBallsWinnersAndDimmedLosersAndTheWinnerAnimates) {
    // "cr" is 1, so the first round is being finished and the ladder shows results instead of
    // waiting seats.
    KnockoutTournament* t = running(R"({"cid": 0, "p1": 350, "p2": 150, "rc": 2, "cr": 1, "id": 5, "uids": [7, 8, 9, 10]})");
    peer.script("GET", "/player_details", {200, R"({"u": []})"});
    // Match 0 is won by 7. Match 1 is open: seven balls listed for the first player leave him the
    // black, and six for the second leave 7 - 6 = 1.
    peer.script("GET", "/knockout_tournaments/show",
                {200, R"({"lu": 3, "m": [{"rn": 0, "wui": 7, "upb": [], "opb": [9]}, {"rn": 0, "wui": null, "upb": [1, 2, 3, 4, 5, 6, 7], "opb": [9, 10, 11, 12, 13, 14]}]})"});
    KnockoutTournamentScreen* view = openLadder();
    ASSERT_NE(view, nullptr);
    // Set before the statistics arrive, since the redraw they cause is what starts this player's
    // animation.
    view->setWinner(ME);
    // Asks for the statistics at once instead of waiting for the poll timer.
    KnockoutTournamentScreenState::getInstance()->updateMatchStats(0);
    ASSERT_TRUE(framesUntil([&] { return line(view, 0, 0, 1) == "Winner!"; }));
    EXPECT_EQ(line(view, 0, 0, 2), "") << "the loser has no line";
    EXPECT_EQ(line(view, 0, 1, 1), "Black ball left");
    EXPECT_EQ(line(view, 0, 1, 2), "1 ball left");
    // The loser's round avatar darkens itself: no dark square stands around it.
    int darkened = 0, squares = 0;
    for (engine::Node* child : view->getLadderLayer()->getChildren()) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && sprite->getColor() == engine::Color3B(77, 77, 77))
            ++darkened;
        squares += dynamic_cast<engine::LayerColor*>(child) != nullptr;
    }
    // Only match 0 is decided, so player 8 is the one loser. Match 1 has no winner and neither of
    // its players is dimmed.
    EXPECT_EQ(darkened, 1) << "the one loser's avatar";
    EXPECT_EQ(squares, 0);
    // The id is reset when the animation starts, so later redraws do not play it again.
    EXPECT_EQ(view->getWinner(), -1) << "animated once";
    auto* winner = view->getObject("pos_player_details_0_0_1");
    ASSERT_NE(winner, nullptr);
    // The winner of match 0 moves to seat 0 of the next round.
    EXPECT_EQ(t->getUserIds(1).at(0), ME);
    EXPECT_TRUE(view->getObject(KnockoutTournamentScreen::BACK_BUTTON) && !view->getObject("btn_back")->isVisible());

    int finished = 0;
    // Serves as the observer's identity, under which it is added here and removed below.
    struct Target : engine::Ref {} target;
    engine::NotificationCenter::getInstance()->addObserver(
        &target, [&](engine::Ref*) { ++finished; }, KnockoutTournamentScreen::WINNER_ANIMATION_FINISHED);
    // One second in, the line has grown to about double its size.
    advance(1.0f);
    EXPECT_NEAR(winner->getScaleX(), 2.0f, 0.1f);
    // 1.0 + 1.5 = 2.5 s have passed, just before the end. The next wait reaches at most 2.8 s and
    // so brackets the 2.6 s.
    advance(1.5f);
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(framesUntil([&] { return finished == 1; }, 0.3f)) << "2.6 s in all";
    // The observer holds references to locals of this test, so it is removed before they go out of
    // scope.
    engine::NotificationCenter::getInstance()->removeAllObservers(&target);

    // Statistics are polled every 3 s while the round cannot start.
    const size_t asked = peer.count("/knockout_tournaments/show");
    ASSERT_TRUE(framesUntil([&] { return peer.count("/knockout_tournaments/show") == asked + 1; }, 3.5f));

    // Out of the tournament: the back button shows, and leaving the ladder leaves the tournament.
    t->setIsActive(false);
    // The button's visibility is decided while the ladder is drawn, so the changed flag shows
    // after a redraw.
    view->displayTournamentLadder();
    EXPECT_TRUE(view->getObject(KnockoutTournamentScreen::BACK_BUTTON)->isVisible());
    press(view, KnockoutTournamentScreen::BACK_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), KnockoutTournamentSelectionScreenState::getInstance());
    // Leaving gives up the current tournament, so t is not used after this point.
    EXPECT_EQ(KnockoutTournament::getCurrentKnockoutTournament(), nullptr);
}

TEST_F(KnockoutTournamentScreensTest, TheFinalsWinnerLineStaysOnItsPanelAndClearOfTheNames) {
    // "rc" and "cr" are both 2: the two rounds are over and the final has a result.
    running(R"({"cid": 0, "p1": 350, "p2": 150, "rc": 2, "cr": 2, "id": 5, "uids": [)" + std::to_string(ME) +
            R"(, 8, 9, 10]})");
    peer.script("GET", "/player_details", {200, R"({"u": []})"});
    // Two matches of round 0, won by the own player and by 9, and the final in round 1, won by the
    // own player. The final therefore shows "Me" against "P9".
    peer.script("GET", "/knockout_tournaments/show",
                {200, R"({"lu": 3, "m": [{"rn": 0, "wui": )" + std::to_string(ME) +
                          R"(, "upb": [], "opb": []}, {"rn": 0, "wui": 9, "upb": [], "opb": []}, {"rn": 1, "wui": )" +
                          std::to_string(ME) + R"(, "upb": [], "opb": []}]})"});
    KnockoutTournamentScreen* view = openLadder();
    ASSERT_NE(view, nullptr);
    KnockoutTournamentScreenState::getInstance()->updateMatchStats(0);
    // Round 1, match 0, side 1 is the own player's line in the final.
    ASSERT_TRUE(framesUntil([&] { return line(view, 1, 0, 1) == "Winner!"; }));
    engine::Node* winner = view->getObject("pos_player_details_1_0_1");
    ASSERT_NE(winner, nullptr);
    // The panel is recognised by its sprite frame, fetched once before the loop over the children.
    const engine::SpriteFrame* panelFrame =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("cmp_round_panel_1.png");
    engine::Rect panel;
    std::vector<engine::Rect> names;
    for (engine::Node* child : view->getLadderLayer()->getChildren()) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && sprite->getSpriteFrame() == panelFrame)
            panel = sprite->getBoundingBox();
        // The first round shows no names, so these two texts stand for the finalists.
        if (auto* label = dynamic_cast<engine::Label*>(child); label && (label->getString() == "Me" || label->getString() == "P9"))
            names.push_back(label->getBoundingBox());
    }
    // A default rectangle has no height, so this fails if the panel was not found and keeps the
    // comparisons below meaningful.
    ASSERT_GT(panel.size.height, 0);
    ASSERT_EQ(names.size(), 2u);
    const engine::Rect box = winner->getBoundingBox();
    // Containment is checked vertically, by the lower and the upper edge. The overlap with the
    // names is checked in both directions.
    EXPECT_GE(box.getMinY(), panel.getMinY());
    EXPECT_LE(box.getMaxY(), panel.getMaxY());
    for (const engine::Rect& name : names) EXPECT_FALSE(box.intersectsRect(name)) << "covers a name";
}

TEST_F(KnockoutTournamentScreensTest, TheResultShowsThePlaceAndAddsThePrizeOnce) {
    // The winner's id with the text and prize expected for the own player: first place pays "p1",
    // 350, and a loss to player 8 pays "p2", 150.
    struct Case {
        int winner;
        const char* text;
        int prize;
    };
    for (const Case& c : {Case{ME, "First!", 350}, Case{8, "Second!", 150}}) {
        SCOPED_TRACE(c.text);
        // The ids differ between the cases, 40 + 7 = 47 and 40 + 8 = 48, because the prize is
        // added once per tournament and the second case must earn its own.
        KnockoutTournament* t = running(R"({"cid": 0, "p1": 350, "p2": 150, "rc": 1, "cr": 1, "id": )" +
                                        std::to_string(40 + c.winner) + R"(, "uids": [7, 8]})");
        ASSERT_TRUE(t->isComplete());
        peer.script("GET", "/knockout_tournaments/show",
                    {200, R"({"m": [{"rn": 0, "wui": )" + std::to_string(c.winner) + R"(}]})"});
        KnockoutTournamentScreen* ladder = openLadder();
        ASSERT_NE(ladder, nullptr);
        KnockoutTournamentScreenState::getInstance()->updateMatchStats(0);
        // The place and the prize depend on the winner, so the result may be opened only after the
        // statistics have brought him.
        ASSERT_TRUE(framesUntil([&] { return t->getWinningUserId() == c.winner; }));
        // Set right before the dialog opens, so the total afterwards is 1350 for the winner and
        // 1150 for the runner-up.
        Player::setCredits(1000, CreditType::COINS);
        auto* result = KnockoutTournamentResultScreenState::getInstance();
        ScreenState::changeState(result);
        BasicScreen* dialog = dialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(labelsOf(dialog).size() >= 2, true);
        std::vector<std::string> texts = labelsOf(dialog);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(c.prize)), texts.end());
        EXPECT_EQ(Player::getCredits(CreditType::COINS), 1000 + c.prize);

        // Closed, the ladder is current again; shown again (a new dialog), nothing more is added.
        EXPECT_EQ(result->execute(dynamic_cast<engine::MenuItem*>(dialog->getObject("btn_framed_close"))),
                  KnockoutTournamentScreenState::getInstance());
        ScreenState::changeState(KnockoutTournamentScreenState::getInstance());
        ScreenState::changeState(result);
        // Fetched again, since the pointer from before belongs to the dialog that was closed.
        dialog = dialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Player::getCredits(CreditType::COINS), 1000 + c.prize) << "once per tournament";
        // While the dialog is disabled, back returns the result state itself, so the key leads
        // nowhere.
        dialog->setEnabled(false);
        EXPECT_EQ(result->back(), result) << "a disabled dialog keeps the key";
        dialog->setEnabled(true);
        // Unlike the close button, this one goes to the cards and leaves the tournament, so the
        // next case starts without a current one.
        EXPECT_EQ(result->execute(dynamic_cast<engine::MenuItem*>(dialog->getObject("btn_framed_blue_wide"))),
                  KnockoutTournamentSelectionScreenState::getInstance());
        EXPECT_EQ(KnockoutTournament::getCurrentKnockoutTournament(), nullptr) << "the finished tournament is left";
    }
}

// The result dialog closed, the ladder is current again and goes on polling its statistics.
TEST_F(KnockoutTournamentScreensTest, TheLadderPollsOnAfterTheResultDialogCloses) {
    // A single round that is already over, won by player 7, so the result can be shown on top of
    // the ladder.
    running(R"({"cid": 0, "p1": 350, "p2": 150, "rc": 1, "cr": 1, "id": 61, "uids": [7, 8]})");
    peer.script("GET", "/knockout_tournaments/show", {200, R"({"m": [{"rn": 0, "wui": 7}]})"});
    ASSERT_NE(openLadder(), nullptr);
    auto* result = KnockoutTournamentResultScreenState::getInstance();
    ScreenState::changeState(result);
    BasicScreen* dialog = dialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    // Counted with the dialog already open, so requests made by opening the ladder are not
    // included.
    const size_t asked = peer.count("/knockout_tournaments/show");
    // Changes to the state that the close button returns, as a press on it would lead to.
    ScreenState::changeState(result->execute(dynamic_cast<engine::MenuItem*>(dialog->getObject("btn_framed_close"))));
    ASSERT_EQ(ScreenState::getCurrentState(), KnockoutTournamentScreenState::getInstance());
    // Two more requests are needed: the first is sent on the return itself and would not show that
    // the timer runs again. The 3.5 s cover that one and the poll at 3 s.
    EXPECT_TRUE(framesUntil([&] { return peer.count("/knockout_tournaments/show") >= asked + 2; }, 3.5f))
        << "fetched on closing and 3 s later";
}

}  // namespace
}  // namespace pool::testing
