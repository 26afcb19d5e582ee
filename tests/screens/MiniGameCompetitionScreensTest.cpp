// The timed events' screens on views from the real asset pack: the event list (its geometry, the
// per-second countdown and expiry, the claim badge, where an event leads, a rebuild without
// doubled rows or released events, back while it is held), the reward dialog (the ranked and
// unranked panels, the claim and the refetch after it, a refused claim told over the redrawn
// list), and the details (cost texts, routing by fee, the bands, the ball layout, the expiry).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/JsonHelper.h"
#include "engine/base/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGameCompetition.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "java/desktop/DesktopAds.h"
#include "java/desktop/DesktopVideoClip.h"
#include "net/platform/AdHelper.h"
#include "physics/GameConfig.h"
#include "screens/MenuFixture.h"
#include "screens/NodeQueries.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionAdFailedScreen.h"
#include "screens/minigames/MiniGameCompetitionAdFailedScreenState.h"
#include "screens/minigames/MiniGameCompetitionAdScreenState.h"
#include "screens/minigames/MiniGameCompetitionInformationScreen.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"
#include "screens/minigames/MiniGameCompetitionRewardDialog.h"
#include "screens/minigames/MiniGameCompetitionRewardDialogState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "screens/shop/MoreCoinsScreenState.h"
#include "support/TempDir.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

using List = MiniGameCompetitionSelectionScreen;
using Details = MiniGameCompetitionInformationScreen;
using Reward = MiniGameCompetitionRewardDialog;

// One event of the list reply.
struct Event {
    int id = 1;
    int secondsLeft = 3600;
    int entries = 0;
    // -1 marks an event the player holds no rank in. reply() turns exactly this value into JSON
    // null, and the match id below works the same way.
    int rank = -1;
    int matchId = -1;
    // -255 marks a missing score, because reply() compares with this one value. Any other number,
    // 0 included, goes out as a score.
    int score = -255;
    // The first prize carries both coins (500) and gems (5), so a test can see which of the two a
    // screen prefers. The second band has no best score, which covers the null case.
    std::string bands = R"([{"br": 1, "wr": 1, "c": [500, 0, 5], "s": 41000},
                            {"br": 2, "wr": 10, "c": [150, 0, 0], "s": null}])";
    // The position in the array is the ball's number. The empty object at index 1 is a ball
    // without a place on the table, so balls 0 and 2 are the ones expected to be drawn.
    std::string balls = R"([{"x": 550, "y": 600}, {}, {"x": 1100, "y": 100}])";
};

// Writes the list reply as text. The bands and balls are pasted in as they stand, so a test that
// replaces them must supply valid JSON. No events give {"c": []}, a well-formed empty list.
std::string reply(const std::vector<Event>& events) {
    std::string text = R"({"c": [)";
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        // The marker is passed in because it differs by field: orNull(-1, -1) gives null, while
        // orNull(4, -1) gives 4.
        auto orNull = [](int v, int none) { return v == none ? std::string("null") : std::to_string(v); };
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on one long sum.
        text += i ? "," : "";
        text += R"({"id": )" + std::to_string(e.id);
        // The "ms" value is the same for every event, and it is the 5051 that ends the names of
        // the list buttons and of the details' table picture. Changing it here breaks the lookups
        // by those names.
        text += R"(, "cid": 1, "ms": 5051, "tr": )" + std::to_string(e.secondsLeft);
        text += R"(, "e": )" + std::to_string(e.entries);
        text += R"(, "r": )" + orNull(e.rank, -1);
        text += R"(, "mid": )" + orNull(e.matchId, -1);
        text += R"(, "s": )" + orNull(e.score, -255);
        text += R"(, "rs": )" + e.bands + R"(, "b": )" + e.balls + "}";
    }
    return text + "]}";
}

// A test scripts its events with list(), opens a screen through openList(), openDetails() or
// openReward(), and checks the view it gets back. The controllers are singletons, so a test that
// opens several screens first moves to another state and waits until the old screen is gone.
class MiniGameCompetitionScreensTest : public MenuFixture {
  protected:
    void SetUp() override {
        // The clock reads the member at each call, so a change to now is seen at once. It goes in
        // before the base set-up, so whatever that set-up starts already runs on test time. It is
        // separate from the day clock that the base fixture gives to PesterHelper.
        setWallClockForTests([this] { return timeval{now, 0}; });
        MenuFixture::SetUp();
        // The starting balance the claim tests build on: a refused claim must leave 1000, and a
        // booked one must show the reply's 1500.
        Player::setCredits(1000, CreditType::COINS);
        // The assertions compare with these exact texts. The error entries are named by the code
        // in a 409 reply, so {"error": 11001} is expected to show the text of error_11001.
        for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"pos_event_expired", "Ended"},
                 {"loc_free_entry", "Free"},
                 {"loc_video", "Watch a video"},
                 {"loc_not_entered", "Not entered"},
                 {"loc_top", "Top"},
                 {"loc_ranking_place_1", "1st"},
                 {"error_11000", "This event no longer exists."},
                 {"error_11001", "This event is over."},
                 {"error_11004", "There is nothing to claim in this event."}})
            addText(name, "en", text);
    }
    // The clock holds a pointer to this fixture, so it must be reset before the fixture is
    // destroyed. The base is torn down first and still has the test clock while it does so.
    void TearDown() override {
        MenuFixture::TearDown();
        resetWallClockForTests();
    }
    // Must run before the step that makes the screen fetch, since the request goes out as the list
    // is shown.
    void list(const std::vector<Event>& events) {
        peer.script("GET", "/mini_game_competitions", {200, reply(events)});
    }
    // The clock moves before the frames run, so a countdown updated during those frames already
    // reads the new second.
    void tick() {
        now += 1;
        advance(1.0f);
    }
    // The list view once the fetch has built its entries and given the screen back.
    List* openList(size_t entries) {
        ScreenState::changeState(MiniGameCompetitionSelectionScreenState::getInstance());
        List* view = nullptr;
        // The view is looked up again on each poll, since the current screen changes while frames
        // run. EXPECT is used because gtest's ASSERT macros need a function returning void. After
        // a time-out the result may be null or a view that is not ready, so callers check it.
        EXPECT_TRUE(framesUntil([&] {
            view = dynamic_cast<List*>(BasicScreen::getCurrentScreen());
            // Both conditions matter. The entries may be there while the fetch still holds the
            // input, and with an expected count of 0 a view that is still empty already matches,
            // leaving isEnabled() to carry the wait.
            return view && view->getShownCompetitions().size() == entries && view->isEnabled();
        })) << "on " << ScreenState::getCurrentScreenName();
        return view;
    }
    // Collects the entries from the scroll layer's menu, leaving out children that are not menu
    // items. The tests use the index in this result as the event's index in the list, so it relies
    // on the menu keeping its children in that order.
    static std::vector<engine::MenuItem*> buttons(List* view) {
        std::vector<engine::MenuItem*> items;
        engine::Node* menu = view->getScrollView()->getInternalLayer()->getChildByTag(ScrollableLayer::MENU_TAG);
        for (engine::Node* child : menu->getChildren())
            if (auto* item = dynamic_cast<engine::MenuItem*>(child))
                items.push_back(item);
        return items;
    }
    static std::string text(BasicScreen* view, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(view ? view->getObject(name) : nullptr);
        return label ? label->getString() : "<none>";
    }
    // Picks an entry by index, because all entries here share one name and press() from the base
    // fixture could not tell them apart. The state returned by execute() is made current here, as
    // no view does it on this path.
    static void pressButton(List* view, size_t i) {
        std::vector<engine::MenuItem*> items = buttons(view);
        ASSERT_LT(i, items.size());
        ScreenState::changeState(ScreenState::getCurrentState()->execute(items[i]));
    }
    // Goes the player's way, from the list through its single entry. The event must still be
    // running: one with secondsLeft 0 would open the reward dialog, and this wait would fail.
    Details* openDetails(const Event& event) {
        list({event});
        pressButton(openList(1), 0);
        Details* view = nullptr;
        EXPECT_TRUE(framesUntil([&] {
            view = dynamic_cast<Details*>(BasicScreen::getCurrentScreen());
            // The play button is part of the condition because the callers press it or read its
            // state straight away.
            return view && view->isEnabled() && view->getObject(Details::PLAY_BUTTON);
        }));
        return view;
    }
    // The event must have ended (secondsLeft 0) for the press to lead to the reward. The dialog is
    // a layer on the list's view, so the current screen remains the list while the dialog is up.
    BasicScreen* openReward(const Event& event) {
        list({event});
        List* view = openList(1);
        pressButton(view, 0);
        BasicScreen* dialog = dialogLayer(Reward::DIALOG_LAYER_NAME);
        // The null test comes first, so a dialog that did not appear within dialogLayer()'s 120
        // frames is reported as a failure instead of being dereferenced. The null is still
        // returned, and callers assert on it.
        EXPECT_TRUE(dialog && framesUntil([&] { return dialog->isEnabled() && dialog->getObject(Reward::CLAIM_BUTTON); }));
        return dialog;
    }

    // A fixed start keeps the runs repeatable. The tests depend on how far it moves, which tick()
    // does by one second at a time.
    time_t now = 1700000000;
};

TEST_F(MiniGameCompetitionScreensTest, EntriesAreCentredOnTheMiddleButtonUnlessTheCapStopsThem) {
    struct Case {
        size_t count;
        // The expected x of each entry, from first = 640 - 400 * (count - 1) / 2. Three events
        // start at 640 - 400 = 240. Five would start at 640 - 800 = -160, so the limit puts the
        // first at 220 and the rest follow in steps of 400 up to 1820.
        std::vector<float> xs;
    };
    // The layout: the middle button at x 640, a step of 400, the first never left of 220.
    for (const Case& c : {Case{1, {640}}, Case{3, {240, 640, 1040}}, Case{5, {220, 620, 1020, 1420, 1820}}}) {
        std::vector<Event> events(c.count);
        // Ids run from 1 in list order, so the user data check below proves that each position
        // holds its own event.
        for (size_t i = 0; i < c.count; ++i) events[i].id = static_cast<int>(i + 1);
        list(events);
        List* view = openList(c.count);
        ASSERT_NE(view, nullptr);
        std::vector<engine::MenuItem*> items = buttons(view);
        ASSERT_EQ(items.size(), c.count);
        for (size_t i = 0; i < c.count; ++i) {
            EXPECT_FLOAT_EQ(items[i]->getPositionX(), c.xs[i]) << c.count << " events, entry " << i;
            EXPECT_EQ(items[i]->getName(), "btn_events_selection_5051");
            EXPECT_EQ(static_cast<MiniGameCompetition*>(items[i]->getUserData())->getId(), static_cast<int>(i + 1));
        }
        // Leaves the list so that the next count starts from a newly opened screen. The result of
        // the wait is not checked; if the list stayed, the next openList() would be the one to
        // report it.
        ScreenState::changeState(PesterScreenState::getInstance());
        framesUntil([] { return ScreenState::getCurrentScreenName() != List::SCREEN_NAME; });
    }
}

TEST_F(MiniGameCompetitionScreensTest, TheCountdownTicksEachSecondThenTheExpiryLabelAndTheBadgeShow) {
    Event ending;
    // One second left, so a single tick() carries this event from running to ended while it is on
    // screen.
    ending.secondsLeft = 1;
    ending.rank = 3;
    Event unentered;
    unentered.id = 2;
    // 3661 s is 1 h, 1 min and 1 s. The countdown is split over two labels, "1:01:" and "01", and
    // after one tick only the second changes, to "00".
    unentered.secondsLeft = 3661;
    Event endedUnentered;
    endedUnentered.id = 3;
    // Ended from the start, without a rank or a match. It shows that the expiry label also appears
    // when no countdown ever ran, and that ending alone does not bring the badge.
    endedUnentered.secondsLeft = 0;
    list({ending, unentered, endedUnentered});
    List* view = openList(3);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, "pos_event_timer_hrs_min_offset_0"), "0:00:");
    EXPECT_EQ(text(view, "pos_event_timer_sec_offset_0"), "01");
    EXPECT_EQ(text(view, "pos_event_timer_hrs_min_offset_1"), "1:01:");
    EXPECT_EQ(text(view, "pos_event_timer_sec_offset_1"), "01");
    EXPECT_FALSE(view->getObject("cmp_claim_badge_0")->isVisible()) << "still running";
    // The badge's number is already filled in while the badge is hidden, so the expiry only has to
    // make both visible.
    EXPECT_EQ(text(view, "pos_claim_amount_offset_0"), "1");
    EXPECT_NE(view->getObject("pos_event_expired_2"), nullptr) << "ended before the list was built";
    EXPECT_FALSE(view->getObject("cmp_claim_badge_2")->isVisible()) << "neither a rank nor a run";

    tick();
    // The countdown labels are taken off the view rather than hidden, so a lookup by name must
    // find nothing.
    EXPECT_EQ(view->getObject("pos_event_timer_hrs_min_offset_0"), nullptr);
    EXPECT_EQ(view->getObject("pos_event_timer_sec_offset_0"), nullptr);
    EXPECT_EQ(text(view, "pos_event_expired_0"), "Ended");
    // "Ended" takes the place of "Ends in", which would stand over it.
    EXPECT_FALSE(view->getObject("loc_event_ends_0")->isVisible());
    EXPECT_TRUE(view->getObject("loc_event_ends_1")->isVisible());
    EXPECT_FALSE(view->getObject("loc_event_ends_2")->isVisible());
    EXPECT_TRUE(view->getObject("cmp_claim_badge_0")->isVisible());
    EXPECT_TRUE(view->getObject("pos_claim_amount_offset_0")->isVisible());
    EXPECT_EQ(text(view, "pos_event_timer_hrs_min_offset_1"), "1:01:");
    EXPECT_EQ(text(view, "pos_event_timer_sec_offset_1"), "00");

    // The event that ended while shown opens the reward dialog; a running one its details.
    pressButton(view, 0);
    // The state changes within the press itself, while the dialog's layer loads over later frames.
    // That is why the last check goes through dialogLayer(), which steps frames until it is there.
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionRewardDialogState::getInstance());
    EXPECT_EQ(MiniGameCompetitionRewardDialogState::getInstance()->getMiniGameCompetition()->getId(), 1);
    EXPECT_NE(dialogLayer(Reward::DIALOG_LAYER_NAME), nullptr);
}

TEST_F(MiniGameCompetitionScreensTest, ARunningEventOpensItsDetailsAndBackReturnsToTheList) {
    Event running;
    // An id other than the default 1, so that the details cannot pass by showing an event built
    // with default values.
    running.id = 7;
    Details* details = openDetails(running);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->getMiniGameCompetition()->getId(), 7);
    press(details, "btn_back");
    EXPECT_TRUE(framesUntil([] { return dynamic_cast<List*>(BasicScreen::getCurrentScreen()) != nullptr; }));
}

TEST_F(MiniGameCompetitionScreensTest, ARebuildClearsTheEarlierEntriesAndKeepsNoReleasedEvent) {
    Event a, b;
    b.id = 2;
    list({a, b});
    List* view = openList(2);
    ASSERT_NE(view, nullptr);
    // Takes a reference of the test's own, so the event stays alive once the list lets go of it
    // and its count can be read below.
    engine::RefPtr<MiniGameCompetition> old(view->getShownCompetitions()[0].get());
    Event c;
    c.id = 3;
    // Ten seconds left, so the tick at the end must turn the label to "09". A rebuilt list whose
    // countdown had stopped would still show "10".
    c.secondsLeft = 10;
    list({c});
    // Shown again over its own view (as after a claim): the list is fetched and drawn anew.
    MiniGameCompetitionSelectionScreenState::getInstance()->show();
    ASSERT_TRUE(framesUntil([&] { return view->getShownCompetitions().size() == 1 && view->isEnabled(); }));
    // The rebuild happens inside the same view, which is why entries left over from the first
    // drawing would show up as doubled rows.
    EXPECT_EQ(BasicScreen::getCurrentScreen(), view);
    std::vector<engine::MenuItem*> items = buttons(view);
    ASSERT_EQ(items.size(), 1u) << "no doubled rows";
    EXPECT_EQ(static_cast<MiniGameCompetition*>(items[0]->getUserData())->getId(), 3);
    // Index 1 existed only in the first list of two. If its badge or timer could still be found,
    // the rebuild would have left named objects behind.
    EXPECT_EQ(view->getObject("cmp_claim_badge_1"), nullptr);
    EXPECT_EQ(view->getObject("pos_event_timer_sec_offset_1"), nullptr);
    // A count of 2 or more would mean that the list or one of its buttons still refers to the
    // event of the earlier fetch.
    EXPECT_EQ(old->getReferenceCount(), 1u) << "only the test holds the released event";
    tick();
    EXPECT_EQ(text(view, "pos_event_timer_sec_offset_0"), "09");
}

TEST_F(MiniGameCompetitionScreensTest, BackDoesNothingWhileTheFetchHoldsTheList) {
    // The last argument holds the answer back until releaseHeld(), which keeps the wait dialog up
    // for as long as the test needs it.
    peer.script("GET", "/mini_game_competitions", {200, reply({Event{}}), "application/json", true});
    ScreenState::changeState(MiniGameCompetitionSelectionScreenState::getInstance());
    ASSERT_TRUE(framesUntil([] {
        auto* view = dynamic_cast<List*>(BasicScreen::getCurrentScreen());
        return view && view->getLastDialog() && view->getLastDialog()->kind == BasicScreen::WAIT_DIALOG;
    }));
    // The key is sent to the view while the wait dialog is its last dialog. The same key is sent
    // again after the release, so the two results differ only by the hold.
    BasicScreen::getCurrentScreen()->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionSelectionScreenState::getInstance());
    peer.releaseHeld();
    ASSERT_TRUE(framesUntil([] { return BasicScreen::getCurrentScreen()->isEnabled(); }));
    BasicScreen::getCurrentScreen()->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(ScreenState::getCurrentState(), PesterScreenState::getInstance());
}

TEST_F(MiniGameCompetitionScreensTest, AFailedFetchShowsTheErrorAndNoEntries) {
    // A 409 with an error code is a refusal by the server. The code selects the text, here that of
    // error_11000.
    peer.script("GET", "/mini_game_competitions", {409, R"({"error": 11000})"});
    ScreenState::changeState(MiniGameCompetitionSelectionScreenState::getInstance());
    List* view = nullptr;
    ASSERT_TRUE(framesUntil([&] {
        view = dynamic_cast<List*>(BasicScreen::getCurrentScreen());
        return view && view->getLastDialog() && view->getLastDialog()->kind == BasicScreen::ERROR_DIALOG;
    }));
    EXPECT_EQ(view->getLastDialog()->text, "This event no longer exists.");
    EXPECT_TRUE(buttons(view).empty());
}

TEST_F(MiniGameCompetitionScreensTest, TheRewardDialogShowsTheBandsPrizeOrTheGreyPanel) {
    struct Case {
        // The rank decides the panel. Rank 1 falls in the first band, rank 50 lies beyond the last
        // band's 20 and wins nothing, and -1 is sent as null and shown as "-".
        int rank;
        std::string bands;
        std::string rankText, prize, icon;
    };
    const std::string coinsOnly = R"([{"br": 1, "wr": 1, "c": [500, 0, 0], "s": 41000}, {"br": 2, "wr": 20, "c": [80, 0, 0]}])";
    // A band with both currencies: the dialog must show the 5 gems and not the 500 coins. With
    // coinsOnly the same rank shows the 500 coins.
    const std::string withGems = R"([{"br": 1, "wr": 1, "c": [500, 0, 5], "s": 41000}])";
    const Case cases[] = {{1, coinsOnly, "1", "500", "cmp_coin"},
                          {1, withGems, "1", "5", "cmp_gem"},
                          {50, coinsOnly, "50", "", ""},
                          {-1, coinsOnly, "-", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rankText);
        Event ended;
        ended.secondsLeft = 0;
        ended.rank = c.rank;
        // Set in all cases, so the unranked one is a player who has a run but no rank, unlike an
        // event that was not entered at all.
        ended.matchId = 100000001;
        // Scores are in milliseconds: 52250 reads "0:52:250", and the first band's 41000 reads
        // "0:41:000". The unranked case sends null, shown as "-".
        ended.score = c.rank == -1 ? -255 : 52250;
        ended.bands = c.bands;
        BasicScreen* dialog = openReward(ended);
        ASSERT_NE(dialog, nullptr);
        // The lookup by name finds nothing, so the texts are gathered from all labels in the
        // dialog instead.
        EXPECT_EQ(text(dialog, Reward::FINAL_RANK), "<none>") << "labels are not named objects";
        const std::vector<std::string> shown = labelTexts(dialog);
        EXPECT_TRUE(contains(shown, c.rankText));
        EXPECT_TRUE(contains(shown, "0:41:000")) << "the first band's best";
        EXPECT_TRUE(contains(shown, c.rank == -1 ? "-" : "0:52:250")) << "the player's best";
        const engine::Node* panel = dialog->getObject(Reward::PANEL);
        ASSERT_NE(panel, nullptr);
        if (c.prize.empty()) {
            EXPECT_EQ(panel->getColor().r, 64) << "greyed";
            EXPECT_NE(dialog->getObject("loc_no_reward"), nullptr);
        } else {
            EXPECT_EQ(panel->getColor().r, 255);
            EXPECT_TRUE(contains(shown, c.prize));
            EXPECT_EQ(spritesShowing(dialog, c.icon).size(), 1u) << c.icon;
        }
        // All cases use a list of one event, so without leaving the screen the next openList()
        // could accept the view of the case before.
        ScreenState::changeState(PesterScreenState::getInstance());
        framesUntil([] { return ScreenState::getCurrentScreenName() != List::SCREEN_NAME; });
    }
}

TEST_F(MiniGameCompetitionScreensTest, AClaimBooksTheBalancesClosesTheDialogAndRedrawsTheList) {
    Event ended;
    ended.secondsLeft = 0;
    ended.rank = 1;
    BasicScreen* dialog = openReward(ended);
    ASSERT_NE(dialog, nullptr);
    // Scripted after the dialog is open, because opening it already used the first list. The next
    // fetch brings this running event in place of the ended one.
    list({Event{}});
    peer.script("POST", "/mini_game_competitions/view_result", {200, R"({"r": [1500, 0, 10]})"});
    // Opening the dialog has already fetched the list, so only a count above this one shows that
    // the claim caused a new fetch.
    const size_t fetches = requests("GET", "/mini_game_competitions");
    press(dialog, Reward::CLAIM_BUTTON);
    EXPECT_FALSE(dialog->isEnabled()) << "held until the reply";
    MiniGameCompetitionRewardDialogState::getInstance()->claim();  // a second claim before the reply sends nothing
    // The dialog lies on the list's view as a layer, so the current screen is the list both before
    // and after the claim.
    auto* view = dynamic_cast<List*>(BasicScreen::getCurrentScreen());
    ASSERT_TRUE(framesUntil([&] { return requests("GET", "/mini_game_competitions") > fetches && view->isEnabled(); }));
    // The old list also had one event, so the count cannot show that the rebuild took place. The
    // last check does: the old event had 0 seconds left, the new one has 3600.
    ASSERT_TRUE(framesUntil([&] { return view->getShownCompetitions().size() == 1 && view->isEnabled(); }));
    EXPECT_EQ(requests("POST", "/mini_game_competitions/view_result"), 1u);
    // The reply carries the new balances, not amounts to add. The 1000 coins become 1500, where
    // adding would give 2500.
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 1500);
    EXPECT_EQ(Player::getCredits(CreditType::GEMS), 10);
    EXPECT_EQ(view->getDialogLayer(Reward::DIALOG_LAYER_NAME), nullptr);
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionSelectionScreenState::getInstance());
    EXPECT_EQ(view->getShownCompetitions()[0]->getSecondsRemaining(), 3600) << "the new fetch's event";
}

TEST_F(MiniGameCompetitionScreensTest, ARefusedClaimClosesTheDialogRedrawsTheListAndSaysWhy) {
    Event ended;
    ended.secondsLeft = 0;
    ended.rank = 1;
    BasicScreen* dialog = openReward(ended);
    ASSERT_NE(dialog, nullptr);
    // The refusal carries no balances, so the 1000 coins from the set-up must remain.
    peer.script("POST", "/mini_game_competitions/view_result", {409, R"({"error": 11004})"});
    press(dialog, Reward::CLAIM_BUTTON);
    auto* view = dynamic_cast<List*>(BasicScreen::getCurrentScreen());
    ASSERT_TRUE(framesUntil([&] {
        return view->getLastDialog() && view->getLastDialog()->kind == BasicScreen::ERROR_DIALOG;
    }));
    EXPECT_EQ(view->getLastDialog()->text, "There is nothing to claim in this event.");
    EXPECT_EQ(view->getDialogLayer(Reward::DIALOG_LAYER_NAME), nullptr);
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 1000);
    EXPECT_EQ(buttons(view).size(), 1u) << "drawn again";
    // Nothing is pressed to close the error dialog. Letting 3.5 s of frames pass is what gives the
    // input back.
    advance(3.5f);
    EXPECT_TRUE(view->isEnabled()) << "the list takes input again";
}

// An answer belongs to the screen that asked: one that comes after the player was taken elsewhere
// (here by the server client's central handling) is still booked, but leads nowhere.
TEST_F(MiniGameCompetitionScreensTest, AClaimOrEntryAnsweredAfterTheScreenWasLeftIsBookedAndLeadsNowhere) {
    Event ended;
    ended.secondsLeft = 0;
    ended.rank = 1;
    BasicScreen* dialog = openReward(ended);
    ASSERT_NE(dialog, nullptr);
    TestPeer::Reply claimed{200, R"({"r": [1500, 0, 10]})"};
    // Held, so that the test can change the screen between the arrival of the request and its
    // answer.
    claimed.held = true;
    peer.script("POST", "/mini_game_competitions/view_result", claimed);
    press(dialog, Reward::CLAIM_BUTTON);
    // The request must have reached the peer before the screen is left, or there would be no held
    // answer to release and the case would not be tested.
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/mini_game_competitions/view_result") == 1; }));
    ScreenState::changeState(recorder_);
    peer.releaseHeld();
    // The new gem balance is the sign that the late answer was handled. Checking the state before
    // that would prove nothing, since the answer might not have arrived yet.
    ASSERT_TRUE(framesUntil([] { return Player::getCredits(CreditType::GEMS) == 10; }));
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 1500);
    EXPECT_EQ(ScreenState::getCurrentState(), recorder_);
    // The controller is shared by all later dialogs. If the mark stayed set after a late answer,
    // the next claim would be taken for a second one and not be sent.
    EXPECT_FALSE(MiniGameCompetitionRewardDialogState::getInstance()->isClaiming());

    // The balances in "cr" are 0 coins and 5 gems. The claim above left 1500 coins, so a drop to 0
    // can only be seen once this answer has been booked.
    TestPeer::Reply entered{200, R"({"id": 100000001, "ms": 5051, "cui": 7, "o": 0, "cs": 0, "cr": [0, 0, 5]})"};
    entered.held = true;
    peer.script("POST", "/mini_game_competitions/enter", entered);
    Details* view = openDetails(Event{});
    ASSERT_NE(view, nullptr);
    press(view, Details::PLAY_BUTTON);
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/mini_game_competitions/enter") == 1; }));
    ScreenState::changeState(recorder_);
    peer.releaseHeld();
    ASSERT_TRUE(framesUntil([] { return Player::getCredits(CreditType::COINS) == 0; }));
    EXPECT_EQ(ScreenState::getCurrentState(), recorder_) << "no run opens over another screen";
}

TEST_F(MiniGameCompetitionScreensTest, TheEntryCostFollowsTheFeeAndARunInProgressShowsNone) {
    struct Case {
        // The fee follows the number of entries made: none is free, 1 (and 2, as the next test
        // shows) costs a video, and 3 costs 100 coins. A match id means a run in progress, which
        // overrides the fee: with 2 entries and a match id no cost is shown.
        int entries, matchId;
        std::string cost;
        bool coin;
    };
    for (const Case& c : {Case{0, -1, "Free", false}, Case{1, -1, "Watch a video", false},
                          Case{3, -1, "100", true}, Case{2, 100000001, "", false}}) {
        SCOPED_TRACE(c.entries);
        Event event;
        event.entries = c.entries;
        event.matchId = c.matchId;
        Details* view = openDetails(event);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(text(view, Details::ENTRY_COST), c.cost);
        // The top prize shows the gem; a coin is the entry cost's.
        EXPECT_EQ(view->getObject("cmp_coin") != nullptr, c.coin);
        ScreenState::changeState(PesterScreenState::getInstance());
        framesUntil([] { return ScreenState::getCurrentScreenName() != Details::SCREEN_NAME; });
    }
}

TEST_F(MiniGameCompetitionScreensTest, PlayNowGoesByTheFee) {
    // A video entry, and a fee the coins cannot cover, send nothing.
    Event video;
    // Two entries still ask for a video, so the press must leave the details as the current state
    // while the video's controller works behind them.
    video.entries = 2;
    Details* view = openDetails(video);
    ASSERT_NE(view, nullptr);
    press(view, Details::PLAY_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionInformationScreenState::getInstance())
        << "the video's controller never becomes current: the details wait under its dialog";
    // Both the video controller and the paid fallback are given the event at the press, so the
    // fallback can open later without asking the details for it.
    EXPECT_EQ(MiniGameCompetitionAdScreenState::getInstance()->getMiniGameCompetition()->getEntryCount(), 2);
    EXPECT_EQ(MiniGameCompetitionAdFailedScreenState::getInstance()->getMiniGameCompetition()->getEntryCount(), 2);

    // One coin short of the fee of 100. Later the balance is exactly 100, so the two halves pin
    // the limit from both sides.
    Player::setCredits(99, CreditType::COINS);
    Event paid;
    paid.entries = 3;
    view = openDetails(paid);
    ASSERT_NE(view, nullptr);
    press(view, Details::PLAY_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), MoreCoinsScreenState::getInstance());
    EXPECT_EQ(requests("POST", "/mini_game_competitions/enter"), 0u);
    // Closing the dialog comes back to the details.
    BasicScreen* dialog = dialogLayer("more_coins_dialog");
    ASSERT_NE(dialog, nullptr);
    // Returning to the details, and not to the list, shows that the coins dialog remembers which
    // screen opened it.
    press(dialog, "btn_framed_red_sml");
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionInformationScreenState::getInstance());

    // With the coins (or a run in progress, whatever the fee) the entry is asked for and the run follows.
    Player::setCredits(100, CreditType::COINS);
    peer.script("POST", "/mini_game_competitions/enter",
                {200, R"({"id": 100000001, "ms": 5051, "cui": 7, "o": 0, "cs": 0, "cr": [0, 0, 5]})"});
    // The details are opened anew through the list, so the press works on a newly built view with
    // 100 coins on the account.
    view = openDetails(paid);
    press(view, Details::PLAY_BUTTON);
    EXPECT_FALSE(view->isEnabled()) << "held until the reply";
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentState() == ClearTableScreenState::getInstance(); }));
    // The 0 is the balance in the reply's "cr", which matches the 100 coins less the fee of 100.
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 0);
    // The event was sent without a match id, so this number can only have come from the entry's
    // reply.
    EXPECT_EQ(ClearTableScreenState::getInstance()->getMiniGameCompetition()->getMatchId(), 100000001);
}

TEST_F(MiniGameCompetitionScreensTest, ARefusedEntryShowsWhyAndGivesTheScreenBack) {
    peer.script("POST", "/mini_game_competitions/enter", {409, R"({"error": 11001})"});
    Details* view = openDetails(Event{});
    ASSERT_NE(view, nullptr);
    press(view, Details::PLAY_BUTTON);
    // Sent straight after the press, before any frame has run, so the request is certain to be
    // still open.
    view->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionInformationScreenState::getInstance())
        << "the back key does nothing while the request holds the screen";
    ASSERT_TRUE(framesUntil([&] { return view->getLastDialog() && view->getLastDialog()->kind == BasicScreen::ERROR_DIALOG; }));
    EXPECT_EQ(view->getLastDialog()->text, "This event is over.");
    advance(3.5f);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionInformationScreenState::getInstance());
}

TEST_F(MiniGameCompetitionScreensTest, TheDetailsShowBandsRanksAndTheBallLayoutOnTheTable) {
    // The table's height, as the server's configuration sets it.
    const GameConfig saved = EIGHT_BALL_CONFIG;
    // The configuration is a global shared by all tests. The value feeds the scale computed below
    // and is put back by the guard that follows.
    EIGHT_BALL_CONFIG.table_size_1 = 1200;
    // Restores the configuration in its destructor, so it also happens when a failed ASSERT leaves
    // the test early.
    struct Restore {
        GameConfig config;
        ~Restore() { EIGHT_BALL_CONFIG = config; }
    } restore{saved};
    Event event;
    event.rank = 4;
    event.score = 83456;
    // Each band is labelled by its "wr": 1 gives "1st", 3 gives "Top 3" and 10 gives "Top 10". The
    // last band has no score, so its row must show no time and no dash.
    event.bands = R"([{"br": 1, "wr": 1, "c": [500, 0, 5], "s": 41000}, {"br": 2, "wr": 3, "c": [300, 0, 0], "s": 52000},
                      {"br": 4, "wr": 10, "c": [150, 0, 0], "s": null}])";
    Details* view = openDetails(event);
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> shown = labelTexts(view);
    // The first band's prize is its gems, not its coins.
    for (const char* t : {"1st", "Top 3", "Top 10", "5", "300", "150", "0:41:000", "0:52:000", "1:23:456", "4"})
        EXPECT_TRUE(contains(shown, t)) << t;
    // Shows that the coins of the first band are left out when it also has gems, as in the reward
    // dialog.
    EXPECT_FALSE(contains(shown, "500"));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "-"), 0) << "a band without a score shows none";
    EXPECT_EQ(spritesShowing(view, "cmp_gem").size(), 2u) << "the top prize's and the first band's";
    EXPECT_EQ(spritesShowing(view, "cmp_coin").size(), 2u) << "the other bands'";

    // Ball 0 at (550, 600) and ball 2 at (1100, 100); ball 1 is off the table and not drawn.
    const engine::Node* table = view->getObject("cmp_event_table_5051");
    ASSERT_NE(table, nullptr);
    const engine::Rect box = table->getBoundingBox();
    // The table picture has a border of 6.266 on each side, so 12.532 comes off its height before
    // dividing by the table size of 1200. The same scale is used for x and y. Ball 0 at y 600
    // therefore sits halfway up the inner height, above the lower border.
    const double scale = static_cast<double>(static_cast<float>(box.getMaxY() - box.getMinY() - 12.532) /
                                             static_cast<float>(EIGHT_BALL_CONFIG.table_size_1));
    // Keyed by picture name, so the size counts the different balls drawn. All 16 names are tried,
    // which would also reveal a ball that should not be there.
    std::map<std::string, engine::Vec2> balls;
    for (int i = 0; i < 16; ++i)
        for (engine::Sprite* sprite : spritesShowing(view, "cmp_ball_" + std::to_string(i)))
            balls["cmp_ball_" + std::to_string(i)] = sprite->getPosition();
    ASSERT_EQ(balls.size(), 2u);
    // Checked before the lookups because operator[] on a map inserts a missing key, and a missing
    // ball would then be compared as a default position.
    ASSERT_TRUE(balls.count("cmp_ball_0") && balls.count("cmp_ball_2"));
    EXPECT_NEAR(balls["cmp_ball_0"].x, scale * 550 + box.getMinX() + 6.266, 1e-3);
    EXPECT_NEAR(balls["cmp_ball_0"].y, scale * 600 + box.getMinY() + 6.266, 1e-3);
    EXPECT_NEAR(balls["cmp_ball_2"].x, scale * 1100 + box.getMinX() + 6.266, 1e-3);
    EXPECT_NEAR(balls["cmp_ball_2"].y, scale * 100 + box.getMinY() + 6.266, 1e-3);
}

TEST_F(MiniGameCompetitionScreensTest, NotEnteredAndTheExpiryKeepPlayNowDisabled) {
    Event event;
    event.secondsLeft = 2;
    Details* view = openDetails(event);
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> shown = labelTexts(view);
    // The event has neither a rank nor a score, and the text is expected twice.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Not entered"), 2);
    EXPECT_EQ(text(view, Details::TIMER_HOURS), "0:00:");
    EXPECT_EQ(text(view, Details::TIMER_SECONDS), "02");
    // The pointer is kept through the expiry, so the later checks look at the same button and not
    // at a replacement.
    auto* play = dynamic_cast<engine::MenuItem*>(view->getObject(Details::PLAY_BUTTON));
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isEnabled());
    ASSERT_NE(view->getObject(Details::ENDS_TEXT), nullptr);
    EXPECT_TRUE(view->getObject(Details::ENDS_TEXT)->isVisible());
    // Two ticks use up the two seconds, which is the moment the countdown labels give way to the
    // expiry label.
    tick();
    tick();
    EXPECT_EQ(view->getObject(Details::TIMER_HOURS), nullptr);
    ASSERT_NE(view->getObject(Details::EXPIRED), nullptr);
    EXPECT_FALSE(view->getObject(Details::ENDS_TEXT)->isVisible()) << "\"Ended\" stands in its place";
    // Half a second in, the label is larger than normal. By two seconds it must be back at exactly
    // 1, which shows that the pulse does not repeat.
    advance(0.5f);
    EXPECT_GT(view->getObject(Details::EXPIRED)->getScale(), 1.0f) << "pulsing";
    advance(1.5f);
    EXPECT_FLOAT_EQ(view->getObject(Details::EXPIRED)->getScale(), 1.0f) << "once";
    EXPECT_FALSE(play->isEnabled());
    // Turning the whole view off and on is what happens around a request or a dialog. It must not
    // bring the play button back for an event that is over.
    view->setEnabled(false);
    view->setEnabled(true);
    EXPECT_FALSE(play->isEnabled()) << "no seconds remain";

    // press() asserts that the button is enabled, so this also shows that the expiry blocks
    // playing but not the way to the leaderboard.
    press(view, "btn_leaderboard");
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionLeaderboardScreenState::getInstance());
}

// The entry by video on the desktop's simulated ad network, whose clock the test moves: the video's
// completion is reported to the scripted peer (as to the game server) and its id sent with the entry.
class EventVideoEntryTest : public MiniGameCompetitionScreensTest {
  protected:
    void SetUp() override {
        MiniGameCompetitionScreensTest::SetUp();
        addText("msg_loading", "en", "Loading...");
        addText("error_11003", "en", "Watch the video to enter again.");
        // By default each report of a watched video is accepted. A test that needs the report to
        // fail scripts another answer over it.
        peer.script("POST", "/ad_rewards", {200, "{}"});
        // Registers the ad adapters before the ad helper is initialised, so the calls that follow
        // find the simulated network in place.
        startAds({});
        AdHelper::initAd(AD_TYPE_VIDEO, "Vungle");
        AdHelper::initAdStrategies();
    }
    // The director is paused while a clip plays. A test that stops in the middle of one would
    // leave it paused for the next test, so it is resumed here in any case.
    void TearDown() override {
        ads->stop();
        engine::Director::getInstance()->resume();
        MiniGameCompetitionScreensTest::TearDown();
    }
    // Can be called again within a test to change which networks fail. The earlier instance is
    // stopped first, then the new one is registered in its place.
    void startAds(const std::set<std::string>& failing) {
        if (ads)
            ads->stop();
        java::DesktopAdSettings settings;
        // The two durations are what loadAds() and watch() move the clock by, so a change here
        // must be made there too.
        settings.loadDelay = std::chrono::milliseconds(1000);
        settings.showDuration = std::chrono::milliseconds(3000);
        settings.failingNetworks = failing;
        // Without a thread of its own the network stands still until a test calls advance(). Game
        // time and ad time are thus independent, which lets the time-out pass while a video is
        // still loading.
        settings.ownThread = false;
        settings.rewardServerUrl = peer.url();
        settings.rewardKeyFile = keys.path() + "/ads.key";
        ads = std::make_shared<java::DesktopAds>(settings);
        java::registerAdAdapters(ads);
    }
    // Moves exactly the load delay and then runs a frame in which the game hears the result. For a
    // network set to fail, the same call delivers the failure.
    void loadAds() {
        ads->advance(std::chrono::milliseconds(1000));
        step();
    }
    // The video played to its end and closed; the frames after it.
    void watch() {
        ads->advance(std::chrono::milliseconds(3000));
        step();
        step();
    }
    static MiniGameCompetitionAdScreenState* video() { return MiniGameCompetitionAdScreenState::getInstance(); }
    static ScreenState* state() { return ScreenState::getCurrentState(); }
    // A body that does not parse still takes its place in the result, so the size equals the
    // number of requests received on the path.
    std::vector<Json::Value> bodies(const std::string& path) const {
        std::vector<Json::Value> found;
        for (const auto& r : peer.received(path)) {
            Json::Value body;
            parseJsonText(r.body, body);
            found.push_back(body);
        }
        return found;
    }
    static std::string lastDialogKind(BasicScreen* view) {
        return view && view->getLastDialog() ? view->getLastDialog()->kind : "";
    }
    // One entry made, which is the case whose fee is a video. The id stays 1, the number the held
    // token and the reward's custom data are checked against.
    static Event videoEvent() {
        Event event;
        event.entries = 1;
        return event;
    }
    static std::string run() { return R"({"id": 100000001, "ms": 5051, "cui": 7, "o": 0, "cs": 0, "cr": [1000, 0, 5]})"; }

    // Declared before the network, so it is destroyed after the fixture's hold on it, and the
    // key's directory is there for as long as that lasts.
    TempDir keys;
    std::shared_ptr<java::DesktopAds> ads;
};

TEST_F(EventVideoEntryTest, AVideoReadyFromTheDetailsPlaysAtOnceAndItsCloseEntersWithTheNetworksToken) {
    Details* view = openDetails(videoEvent());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(video()->getPendingAdName(), "Vungle") << "the details prepare the video";
    loadAds();
    EXPECT_EQ(video()->getReadyAdName(), "Vungle");
    // The load ends before play is pressed. A video prepared ahead must wait for the press and not
    // start by itself.
    EXPECT_EQ(ads->getClip(), nullptr) << "a preparation with no entry asked for shows nothing";

    peer.script("POST", "/mini_game_competitions/enter", {200, run()});
    press(view, Details::PLAY_BUTTON);
    EXPECT_EQ(state(), MiniGameCompetitionInformationScreenState::getInstance());
    EXPECT_EQ(video()->back(), video()) << "back does nothing";
    EXPECT_FALSE(video()->isTimeOutScheduled()) << "a ready video needs no time-out";
    ASSERT_NE(ads->getClip(), nullptr) << "the clip plays over the details";
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    EXPECT_EQ(video()->getReadyAdName(), "") << "shown, the video is used up";
    // Half of the 3000 ms a clip lasts, so the clip is still up and the entry must not have been
    // sent.
    ads->advance(std::chrono::milliseconds(1500));
    step();
    EXPECT_EQ(ads->getClip()->getFrame(), 6) << "the clip moves on the network's clock";
    EXPECT_EQ(requests("POST", "/mini_game_competitions/enter"), 0u) << "nothing before the close";

    // Adds a full 3000 ms to the 1500 already passed, which carries the clock beyond the clip's
    // end and closes it.
    watch();
    ASSERT_TRUE(framesUntil([] { return state() == ClearTableScreenState::getInstance(); }));
    EXPECT_EQ(ads->getClip(), nullptr);
    const std::vector<Json::Value> rewards = bodies("/ad_rewards");
    ASSERT_EQ(rewards.size(), 1u);
    Json::Value record;
    // The report holds its record as JSON text inside a JSON field, so it takes a second parse.
    // The transaction id in it is what the entry must send as its video token.
    ASSERT_TRUE(parseJsonText(rewards[0]["data"].asString(), record));
    EXPECT_EQ(record["custom_data"], "1") << "watched for this event";
    EXPECT_FALSE(rewards[0]["signature"].asString().empty());
    const std::vector<Json::Value> entries = bodies("/mini_game_competitions/enter");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["has_watched_video"], true) << "the flag is still sent";
    EXPECT_EQ(entries[0]["video_token"], record["transaction_id"]) << "beside the completion's id";
    EXPECT_EQ(video()->getMiniGameCompetition(), nullptr) << "cleared once the entry is sent";
    // The token is held by event id. Once an entry is accepted it must be gone, or the next entry
    // would go out without a new video.
    EXPECT_EQ(video()->getHeldToken(1), "") << "spent";
}

TEST_F(EventVideoEntryTest, APendingPreparationIsAwaitedWithAFreshTimeOutAndANewVideoIsPreparedAfterAShownOne) {
    Details* view = openDetails(videoEvent());
    ASSERT_NE(view, nullptr);
    // Counted after the details are open, because opening them starts a preparation. The press
    // must join that one and leave the count as it is.
    const size_t prepared = javaCalls("prepare");
    press(view, Details::PLAY_BUTTON);
    EXPECT_EQ(javaCalls("prepare"), prepared) << "the details' preparation is still under way";
    EXPECT_TRUE(video()->isTimeOutScheduled());
    EXPECT_EQ(lastDialogKind(view), BasicScreen::WAIT_DIALOG);
    // The time-out is 5 s. After 4 s the second attempt starts it again, and 4 s more make 8 s in
    // total, which stays within the limit only if it was restarted. These calls move game time
    // alone, so the video remains unloaded.
    advance(4.0f);
    video()->show();
    EXPECT_EQ(javaCalls("prepare"), prepared) << "a second attempt starts none either";
    advance(4.0f);
    EXPECT_EQ(state(), MiniGameCompetitionInformationScreenState::getInstance()) << "the time-out began afresh";

    loadAds();
    ASSERT_NE(ads->getClip(), nullptr) << "ready within the time-out, the video plays";
    EXPECT_FALSE(video()->isTimeOutScheduled());
    peer.script("POST", "/mini_game_competitions/enter", {200, run()});
    watch();
    ASSERT_TRUE(framesUntil([] { return state() == ClearTableScreenState::getInstance(); }));

    // The next entry by video prepares a video of its own.
    view = openDetails(videoEvent());
    ASSERT_NE(view, nullptr);
    // The new details have already started their own preparation, so the count is taken here and
    // must not rise at the press.
    const size_t before = javaCalls("prepare");
    loadAds();
    press(view, Details::PLAY_BUTTON);
    EXPECT_NE(ads->getClip(), nullptr);
    EXPECT_EQ(javaCalls("prepare"), before);
}

TEST_F(EventVideoEntryTest, WithoutAVideoThePaidEntryIsOfferedForTheEntrysCoins) {
    const struct {
        const char* what;
        bool failing;
    } cases[] = {{"no video within 5 s", false}, {"the preparation failed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts a new network for each case, so the second one fails although the first did not.
        startAds(c.failing ? std::set<std::string>{"Vungle"} : std::set<std::string>{});
        Details* view = openDetails(videoEvent());
        ASSERT_NE(view, nullptr);
        press(view, Details::PLAY_BUTTON);
        // The two ways to the same dialog: the failure arrives with the network's clock, the
        // time-out with game time. The 5.1 s lie just beyond the 5 s allowed.
        if (c.failing)
            loadAds();
        else
            advance(5.1f);
        EXPECT_EQ(state(), MiniGameCompetitionAdFailedScreenState::getInstance());
        BasicScreen* dialog = dialogLayer(MiniGameCompetitionAdFailedScreen::DIALOG_LAYER_NAME);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(framesUntil([&] { return dialog->isEnabled() && dialog->getObject("btn_framed_blue"); }));
        // The offer names the same 100 coins that a paid entry costs in the details.
        EXPECT_EQ(text(dialog, MiniGameCompetitionAdFailedScreen::COST), "100");
        EXPECT_FALSE(video()->isTimeOutScheduled());
        EXPECT_FALSE(engine::Director::getInstance()->isPaused());
        // Closing it (its button or the back key) returns to the details.
        press(dialog, MiniGameCompetitionAdFailedScreen::CLOSE_BUTTON);
        EXPECT_EQ(state(), MiniGameCompetitionInformationScreenState::getInstance());
        EXPECT_EQ(view->getDialogLayer(MiniGameCompetitionAdFailedScreen::DIALOG_LAYER_NAME), nullptr);
        EXPECT_TRUE(view->isEnabled());
        ScreenState::changeState(PesterScreenState::getInstance());
        framesUntil([] { return ScreenState::getCurrentScreenName() != Details::SCREEN_NAME; });
    }
}

TEST_F(EventVideoEntryTest, ThePaidEntryWithTooFewCoinsLeadsToTheCoinsDialogAndWithEnoughEntersWithoutTheFlag) {
    // The poorer case runs first on purpose: the peer keeps its record across the loop, so the
    // expected counts are 0 requests and then 1.
    for (int coins : {99, 100}) {
        SCOPED_TRACE(coins);
        Player::setCredits(coins, CreditType::COINS);
        Details* view = openDetails(videoEvent());
        ASSERT_NE(view, nullptr);
        press(view, Details::PLAY_BUTTON);
        advance(5.1f);
        BasicScreen* dialog = dialogLayer(MiniGameCompetitionAdFailedScreen::DIALOG_LAYER_NAME);
        ASSERT_TRUE(dialog && framesUntil([&] { return dialog->isEnabled() && dialog->getObject("btn_framed_blue"); }));
        MiniGameCompetitionAdFailedScreenState* paid = MiniGameCompetitionAdFailedScreenState::getInstance();
        // Holds the dialog by hand to test the back key in that state. A controller that returns
        // itself from back() asks for no change of screen.
        dialog->setEnabled(false);
        EXPECT_EQ(paid->back(), paid) << "the back key does nothing while the dialog is held";
        dialog->setEnabled(true);
        if (coins < 100) {
            press(dialog, MiniGameCompetitionAdFailedScreen::BUY_BUTTON);
            EXPECT_EQ(state(), MoreCoinsScreenState::getInstance());
            EXPECT_EQ(view->getDialogLayer(MiniGameCompetitionAdFailedScreen::DIALOG_LAYER_NAME), nullptr);
            EXPECT_EQ(requests("POST", "/mini_game_competitions/enter"), 0u);
            ScreenState::changeState(PesterScreenState::getInstance());
            framesUntil([] { return ScreenState::getCurrentScreenName() != Details::SCREEN_NAME; });
            continue;
        }
        peer.script("POST", "/mini_game_competitions/enter", {200, run()});
        press(dialog, MiniGameCompetitionAdFailedScreen::BUY_BUTTON);
        ASSERT_TRUE(framesUntil([] { return state() == ClearTableScreenState::getInstance(); }));
        const std::vector<Json::Value> entries = bodies("/mini_game_competitions/enter");
        ASSERT_EQ(entries.size(), 1u);
        // An entry paid in coins must not claim a watched video, so both fields have to be absent
        // and not merely empty.
        EXPECT_FALSE(entries[0].isMember("has_watched_video"));
        EXPECT_FALSE(entries[0].isMember("video_token"));
    }
}

TEST_F(EventVideoEntryTest, AFailedEntryAfterAVideoEndsTheWaitOnTheErrorAndIsTriedAgainWithTheSameVideo) {
    Details* view = openDetails(videoEvent());
    ASSERT_NE(view, nullptr);
    loadAds();
    // The two replies are given in order: the first attempt is refused, the second accepted.
    peer.script("POST", "/mini_game_competitions/enter",
                std::vector<TestPeer::Reply>{{409, R"({"error": 11001})"}, {200, run()}});
    press(view, Details::PLAY_BUTTON);
    watch();
    ASSERT_TRUE(framesUntil([&] { return lastDialogKind(view) == BasicScreen::ERROR_DIALOG; }))
        << "no 600 s wait: the failure shows";
    EXPECT_EQ(view->getLastDialog()->text, "This event is over.");
    advance(3.5f);
    EXPECT_TRUE(view->isEnabled());
    // This refusal says nothing against the video, so the token is kept. Contrast the refusal with
    // 11003 in the next test, after which it is dropped.
    EXPECT_FALSE(video()->getHeldToken(1).empty()) << "the video watched is kept for the event";

    // Tried again, the entry goes at once with the same video; no second one plays.
    const size_t prepared = javaCalls("prepare");
    press(view, Details::PLAY_BUTTON);
    EXPECT_EQ(ads->getClip(), nullptr);
    ASSERT_TRUE(framesUntil([] { return state() == ClearTableScreenState::getInstance(); }));
    EXPECT_EQ(javaCalls("prepare"), prepared);
    const std::vector<Json::Value> entries = bodies("/mini_game_competitions/enter");
    ASSERT_EQ(entries.size(), 2u);
    // Equal tokens show that the second entry reused the first video. The single report below
    // confirms that no other was watched.
    EXPECT_EQ(entries[1]["video_token"], entries[0]["video_token"]);
    EXPECT_EQ(entries[1]["has_watched_video"], true);
    EXPECT_EQ(bodies("/ad_rewards").size(), 1u);
}

TEST_F(EventVideoEntryTest, AVideoTheServerDoesNotKnowIsDroppedSoTheNextAttemptPlaysAnother) {
    // The network could not report it: the entry carries the flag alone, which the server refuses.
    peer.script("POST", "/ad_rewards", {503, "{}"});
    Details* view = openDetails(videoEvent());
    ASSERT_NE(view, nullptr);
    // The video loads and plays as usual. Only its report to the server fails, so there is no id
    // to send with the entry.
    loadAds();
    peer.script("POST", "/mini_game_competitions/enter", {409, R"({"error": 11003})"});
    press(view, Details::PLAY_BUTTON);
    watch();
    ASSERT_TRUE(framesUntil([&] { return lastDialogKind(view) == BasicScreen::ERROR_DIALOG; }));
    EXPECT_EQ(view->getLastDialog()->text, "Watch the video to enter again.");
    const std::vector<Json::Value> entries = bodies("/mini_game_competitions/enter");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["has_watched_video"], true);
    // The flag goes out without a token, which sets this first attempt apart from the second one,
    // where the report succeeds and only the entry is refused.
    EXPECT_FALSE(entries[0].isMember("video_token"));
    advance(3.5f);

    // A token refused the same way is dropped too.
    peer.script("POST", "/ad_rewards", {200, "{}"});
    // Nothing is held after the first refusal, so this press waits for a new video, which
    // loadAds() then delivers and watch() plays to its end.
    press(view, Details::PLAY_BUTTON);
    loadAds();
    watch();
    ASSERT_TRUE(framesUntil([&] { return bodies("/mini_game_competitions/enter").size() == 2u; }));
    ASSERT_TRUE(framesUntil([&] { return lastDialogKind(view) == BasicScreen::ERROR_DIALOG; }));
    EXPECT_EQ(video()->getHeldToken(1), "");
    advance(3.5f);
    press(view, Details::PLAY_BUTTON);
    // Either sign will do: a running time-out means the new video is awaited, a clip means it was
    // ready and already plays. In both cases the number of entries sent must stay at 2.
    EXPECT_TRUE(video()->isTimeOutScheduled() || ads->getClip()) << "a new video is asked for";
    EXPECT_EQ(bodies("/mini_game_competitions/enter").size(), 2u);
}

TEST_F(EventVideoEntryTest, OnlyTheShowRightAfterTheOptionsIsARewardedVideo) {
    list({});
    ASSERT_NE(openList(0), nullptr) << "a running scene the clip would cover";
    // The options name the user and the event the reward would be for. They apply to the next show
    // alone, even one that fails.
    AdHelper::setRewardOptions(7, "1");
    // This failed show uses up the options. The one that succeeds below must therefore be a plain
    // ad, with no report to the server and no token to collect.
    EXPECT_FALSE(AdHelper::show("Vungle")) << "nothing loaded";
    AdHelper::prepare("Vungle");
    loadAds();
    ASSERT_TRUE(AdHelper::show("Vungle"));
    EXPECT_EQ(ads->getClip(), nullptr) << "a plain ad, not the reward's clip";
    watch();
    EXPECT_EQ(peer.count("/ad_rewards"), 0u);
    EXPECT_EQ(AdHelper::takeRewardToken(), "");
}

}  // namespace
}  // namespace pool::testing
