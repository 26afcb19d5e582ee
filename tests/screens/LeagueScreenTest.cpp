// The league screen and its ranking layer: the season's rewards and top three, the countdown,
// the zone panels, rows made in batches with the own row pinned, a ranking without the player,
// a rebuild on a second conference reply, and challenges from the rows.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "screens/MenuFixture.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LeagueLayer.h"
#include "screens/competition/LeagueScreen.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/competition/LeagueResultPopUpScreen.h"
#include "screens/competition/LeagueResultPopUpScreenState.h"
#include "core/NotificationQueue.h"
#include "screens/competition/PreviousLeagueScreen.h"
#include "screens/competition/PreviousLeagueScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

// A division-3 conference of `count` players (ids 100 on, rank i + 1, points falling), the
// signed-in player at `own` (none when own < 0), and their player records.
constexpr int SIGNED_IN = 7;  // the fixture's user

// Besides building the reply, this registers the player records, so it must run after SetUp. The
// own row gets the fixture's user id and no record of its own here. The default of 100 hours lies
// above the 48-hour limit at which the zone panels change.
Json::Value conference(int count, int own, int secondsLeft = 100 * 3600) {
    // Rewards are er times the factors in m, so 3.0 gives 300 and 1.2 gives 120. The list puc
    // names only two players, which leaves the third place of the top three to the unavailable
    // text.
    Json::Value object = parseJson(R"({"did": 3, "sn": 4, "er": 100, "ps": 3, "ss": 5, "pi": 4, "ri": 2,
        "m": {"0": 0.5, "1": 3.0, "2": 2.0, "3": 1.5, "100": 1.2, "200": 1.0, "300": 0.333},
        "puc": [{"n": "Bea"}, {"n": "Cid"}]})");
    object["det"] = secondsLeft;
    object["pc"] = count;
    Json::Value rows(Json::arrayValue);
    Json::Value players(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        Json::Value row;
        // With own at -1 no index matches, and the ranking holds only ids from 100 on.
        row["uid"] = i == own ? SIGNED_IN : 100 + i;
        // Points fall to 1 at the last row and ranks start at 1. For 25 players the first row has
        // 25 points and rank 1, the last 1 point and rank 25.
        row["pts"] = count - i;
        row["rk"] = i + 1;
        rows.append(row);
        if (i != own) {
            Json::Value player;
            player["id"] = 100 + i;
            // Appended, not "P" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
            // before a temporary string.
            player["n"] = std::string("P").append(std::to_string(i));
            player["av"] = 1;
            players.append(player);
        }
    }
    object["uc"] = rows;
    Json::Value list;
    list["u"] = players;
    // The records go in before the reply is used, so that the rows can find their names.
    Player::updatePlayers(list, false);
    return object;
}

class LeagueScreenTest : public MenuFixture {
  protected:
    void SetUp() override {
        // The clock is replaced before the base fixture starts, so that whatever it sets up
        // already reads the test time. The function captures this fixture.
        setWallClockForTests([this] { return timeval{now, 0}; });
        MenuFixture::SetUp();
        // The same number as sn in conference(), so the reply belongs to the current season.
        Conference::setCurrentSeasonNum(4);
        addText("msg_unavailable", "en", "Unavailable");
    }
    void TearDown() override {
        // The base is torn down while the test clock still works. The clock must then be reset
        // before the fixture dies, because its function reads the member now.
        MenuFixture::TearDown();
        resetWallClockForTests();
    }
    void tick() {
        // Wall clock and engine time are separate, and both move by one second so that a countdown
        // sees the same step on either.
        now += 1;
        advance(1.0f);
    }
    // The answer must be scripted before open(), which makes the screen ask for it.
    void reply(const Json::Value& object) {
        peer.script("GET", "/conference/player_current_conference", {200, object.toStyledString()});
    }
    LeagueScreen* open() {
        ScreenState::changeState(LeagueScreenState::getInstance());
        LeagueScreen* view = nullptr;
        // The screen is ready once it has been drawn from a reply and is enabled. The cast is
        // repeated in each check, so view stays null as long as another kind of screen is current.
        framesUntil([&] {
            view = dynamic_cast<LeagueScreen*>(BasicScreen::getCurrentScreen());
            return view && view->getShowCount() > 0 && view->isEnabled();
        });
        return view;
    }
    // One hour after midnight UTC, day 20000 of the epoch. The product, 1728000000, still fits a
    // 32-bit int.
    time_t now = 20000 * 86400 + 3600;
    static std::string text(BasicScreen* view, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(view ? view->getObject(name) : nullptr);
        // A missing view, a missing object and an object that is no label all give an empty
        // string.
        return label ? label->getString() : "";
    }
    // Only direct children are looked at. Labels nested deeper are not found, so callers pass the
    // layer that holds them.
    static std::vector<std::string> labelsOf(engine::Node* layer) {
        std::vector<std::string> texts;
        if (layer)
            for (engine::Node* child : layer->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(child))
                    texts.push_back(label->getString());
        return texts;
    }
    static bool contains(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(LeagueScreenTest, ShowsRewardsTopPlayersAndTheCountdownAndRedrawsOnce) {
    // This is 93784 seconds. The hours are not folded into days, so the display reads 26:03: with
    // 04 in the separate seconds label.
    reply(conference(8, 2, 26 * 3600 + 3 * 60 + 4));
    LeagueScreen* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(getConfigInt(Conference::VIEWED_SEASON_KEY, 0), 4) << "the badge's season is seen";
    // Rewards by key order without 0; 100 x 0.333 rounds down.
    std::vector<std::string> all;
    // The rewards and names sit in layers of the view, so the search goes one level below its
    // children.
    for (engine::Node* child : view->getChildren())
        for (const std::string& t : labelsOf(child)) all.push_back(t);
    for (const char* expected : {"300", "200", "150", "120", "100", "33", "Bea", "Cid", "Unavailable"})
        EXPECT_TRUE(contains(all, expected)) << expected << " in " << ::testing::PrintToString(all);
    EXPECT_EQ(text(view, LeagueScreen::TIMER_HOURS), "26:03:");
    EXPECT_EQ(text(view, LeagueScreen::TIMER_SECONDS), "04");
    tick();
    EXPECT_EQ(text(view, LeagueScreen::TIMER_SECONDS), "03");

    // A second reply redraws in place: still one copy of each layer and label.
    const size_t children = view->getChildrenCount();
    const size_t objects = view->getObjectNames().size();
    // The event is delivered within this call, as the show count on the next line has already
    // risen. The child and object counts from before must be unchanged, which fails if the old
    // layers or names are left behind.
    NotificationQueue::pushEvent(Conference::HAS_UPDATED, nullptr, true);
    EXPECT_EQ(view->getShowCount(), 2);
    EXPECT_EQ(view->getChildrenCount(), children);
    EXPECT_EQ(view->getObjectNames().size(), objects);
    tick();
    EXPECT_EQ(text(view, LeagueScreen::TIMER_SECONDS), "02") << "one timer, one second";
}

TEST_F(LeagueScreenTest, RowsComeInBatchesWithTheOwnRowPinnedAndZonesByTheClock) {
    reply(conference(25, 17));
    LeagueScreen* view = open();
    ASSERT_NE(view, nullptr);
    LeagueLayer* layer = view->getRankingLayer();
    // The own row at index 17 lies beyond the first ten and is added on its own. It does not count
    // among the rows added, so index 17 has a panel while 12 has none yet.
    EXPECT_EQ(layer->getRowsAdded(), 10);
    EXPECT_TRUE(layer->isOwnRowAdded());
    EXPECT_EQ(layer->getOwnRowIndex(), 17);
    EXPECT_NE(layer->getObject("position_panel_17"), nullptr);
    EXPECT_EQ(layer->getObject("position_panel_12"), nullptr);
    EXPECT_TRUE(layer->getBottomLayer()->isVisible()) << "the own row lies below the list's view";
    EXPECT_FALSE(layer->getTopLayer()->isVisible());
    // The suffix of a challenge button is the player's id, not the row index. Here 7 is the
    // signed-in user and 100 the first row.
    EXPECT_EQ(layer->getObject("btn_framed_blue_sml_7"), nullptr) << "no challenge on the own row";
    EXPECT_NE(layer->getObject("btn_framed_blue_sml_100"), nullptr);

    // Scrolled to the end: every row made, the own row in view or above it.
    ScrollableLayer* scroll = layer->getScrollView();
    // Scrolling alone is not enough here; showPlayerPanel adds the rows that have come due. The
    // loop runs longer than the 15 missing rows need, and the count must stop at 25.
    for (int i = 0; i < 6; ++i) {
        scroll->scrollToPositionY(scroll->getInternalLayer()->getPositionY() + 400, 0);
        layer->showPlayerPanel();
    }
    EXPECT_EQ(layer->getRowsAdded(), 25);
    EXPECT_FALSE(layer->getBottomLayer()->isVisible());

    // The limit is 172800 seconds, or 48 hours. At exactly that time zone 300 gets the relegating
    // panel, and one second more gives the staying panel. Rank 1 with no points inside the limit
    // is still relegating. In zone 100 ranks 1 and 3 have panels of their own and rank 4 gets the
    // promoting one.
    const struct {
        int zone, rank, points, seconds;
        const char* panel;
    } cases[] = {
        {300, 20, 1, 172800, "cmp_relegating_panel"}, {300, 20, 1, 172801, "cmp_staying_panel"},
        {300, 1, 0, 100, "cmp_relegating_panel"},     {100, 1, 9, 900000, "cmp_rank_1_panel"},
        {100, 3, 9, 900000, "cmp_rank_3_panel"},      {100, 4, 9, 900000, "cmp_promoting_panel"},
        {200, 5, 9, 900000, "cmp_staying_panel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeagueLayer::panelImageFor(c.zone, c.rank, c.points, c.seconds), c.panel) << c.rank << " " << c.seconds;
}

TEST_F(LeagueScreenTest, ARankingWithoutThePlayerOrWithAnUnknownPlayerStillDraws) {
    Json::Value object = conference(12, -1);
    // Row 3 would have been player 103. The changed id matches no record, and its row must show a
    // dash for the name.
    object["uc"][3]["uid"] = 999;  // no record for this one
    reply(object);
    LeagueScreen* view = open();
    ASSERT_NE(view, nullptr);
    LeagueLayer* layer = view->getRankingLayer();
    // Without an own row the index equals the number of rows, one past the last. Code that uses it
    // as a row has to check that first.
    EXPECT_EQ(layer->getOwnRowIndex(), 12);
    EXPECT_FALSE(layer->isOwnRowAdded());
    EXPECT_EQ(layer->getOwnHighlight(), nullptr);
    EXPECT_EQ(layer->getRowsAdded(), 10);
    EXPECT_TRUE(contains(labelsOf(layer->getScrollView()->getInternalLayer()), "-"));
}

TEST_F(LeagueScreenTest, AChallengeWaitsForTheServerAndItsButtonStaysOff) {
    reply(conference(6, 0));
    peer.script("POST", "/quick_start_match_with_id", {200, R"({"id": 55})"});
    LeagueScreen* view = open();
    ASSERT_NE(view, nullptr);
    LeagueLayer* layer = view->getRankingLayer();
    // Id 101 is the second row, as the own row takes index 0.
    auto* button = dynamic_cast<engine::MenuItem*>(layer->getObject("btn_framed_blue_sml_101"));
    ASSERT_NE(button, nullptr);
    view->execute(button);
    EXPECT_FALSE(view->isEnabled()) << "covered at once";
    EXPECT_EQ(LeagueScreenState::getInstance()->back(), LeagueScreenState::getInstance());
    // A second press while the view is covered must not send anything. The request count of one
    // further down checks this.
    view->execute(button);
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/quick_start_match_with_id") > 0 && view->isEnabled(); }));
    EXPECT_EQ(requests("POST", "/quick_start_match_with_id"), 1u);
    EXPECT_FALSE(button->isEnabled());
    // Enabling the view again could switch its buttons back on. Players already challenged have to
    // stay off through that.
    view->setEnabled(false);
    view->setEnabled(true);
    EXPECT_FALSE(button->isEnabled()) << "for the rest of the visit";

    // A refusal shows the server's error; that button stays off too.
    peer.script("POST", "/quick_start_match_with_id", {422, R"({"error": "Busy"})"});
    auto* other = dynamic_cast<engine::MenuItem*>(layer->getObject("btn_framed_blue_sml_102"));
    ASSERT_NE(other, nullptr);
    view->execute(other);
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/quick_start_match_with_id") > 1 && view->isEnabled(); }));
    EXPECT_FALSE(other->isEnabled());
    // The refused challenge is remembered as well, so the set holds both ids.
    EXPECT_EQ(LeagueScreenState::getInstance()->getChallengedIds(), (std::set<int>{101, 102}));
}

TEST_F(LeagueScreenTest, ButtonsLeadToTheInformationAndBackToTheMenu) {
    reply(conference(3, 0));
    LeagueScreen* view = open();
    ASSERT_NE(view, nullptr);
    auto* info = dynamic_cast<engine::MenuItem*>(view->getObject("btn_blue_sml_1"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(LeagueScreenState::getInstance()->execute(info), LeagueInformationScreenState::getInstance());
    // The league is stored as the state to return to, which lets the information screen lead back
    // here.
    EXPECT_EQ(ScreenState::getStoredState(), LeagueScreenState::getInstance());
    EXPECT_EQ(LeagueScreenState::getInstance()->back(), PesterScreenState::getInstance());
}

TEST_F(LeagueScreenTest, ThePreviousSeasonShowsRewardsWithoutChallengesOrTheFrameAlone) {
    Json::Value object = conference(5, 1);
    // The rewards run 500, 400, 300, 200, 100. The own row is at index 1, so the label looked for
    // below is 400.
    for (int i = 0; i < 5; ++i) object["uc"][i]["rwd"] = 500 - 100 * i;
    object["did"] = 2;
    peer.script("GET", "/conference/player_previous_conference", {200, object.toStyledString()});
    reply(conference(3, 0));
    ASSERT_NE(open(), nullptr);
    // The previous season is reached through the league screen, so both answers are scripted
    // before it opens.
    press(BasicScreen::getCurrentScreen(), "btn_blue_sml_2");
    PreviousLeagueScreen* view = nullptr;
    ASSERT_TRUE(framesUntil([&] {
        view = dynamic_cast<PreviousLeagueScreen*>(BasicScreen::getCurrentScreen());
        return view && view->isDrawn() && view->isEnabled();
    }));
    LeagueLayer* layer = view->getRankingLayer();
    EXPECT_TRUE(layer->isPreviousSeason());
    EXPECT_EQ(layer->getRowsAdded(), 5);
    std::vector<std::string> labels = labelsOf(layer->getScrollView()->getInternalLayer());
    EXPECT_TRUE(contains(labels, "400")) << "the reward of the own row";
    for (const std::string& name : layer->getObjectNames())
        EXPECT_NE(name.rfind(LeagueLayer::CHALLENGE_PREFIX, 0), 0u) << name;
    EXPECT_EQ(PreviousLeagueScreenState::getInstance()->back(), LeagueScreenState::getInstance());

    // No previous season: the frame only.
    peer.script("GET", "/conference/player_previous_conference", {200, R"({"did": -1})"});
    // Going back to the league first makes the next change a fresh entry, which asks the server a
    // second time.
    ScreenState::changeState(LeagueScreenState::getInstance());
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentScreenName() == "current_league"; }));
    ScreenState::changeState(PreviousLeagueScreenState::getInstance());
    ASSERT_TRUE(framesUntil([&] {
        view = dynamic_cast<PreviousLeagueScreen*>(BasicScreen::getCurrentScreen());
        return view && view->isEnabled() && requests("GET", "/conference/player_previous_conference") == 2;
    }));
    // The extra half second gives a late draw the chance to happen before its absence is checked.
    advance(0.5f);
    EXPECT_FALSE(view->isDrawn());
    EXPECT_NE(view->getObject("btn_back"), nullptr);
}

TEST_F(LeagueScreenTest, AnEndedSeasonsResultIsShownOnceWithItsChangeLine) {
    addText("pos_promoting", "en", "Up");
    addText("pos_relegating", "en", "Down");
    addText("pos_staying", "en", "Stay");
    const struct {
        int change;
        const char* line;
    } cases[] = {{100, "Up"}, {300, "Down"}, {200, "Stay"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Json::Value result;
        result["did"] = 2;
        result["dct"] = c.change;
        result["dr"] = 1;
        // Zero points and a zero reward must still be printed, which makes two labels with 0. The
        // rank is 1, so it cannot be mistaken for them.
        result["dp"] = 0;
        result["tr"] = 0;
        Conference::getPreviousConference()->updateConference(result);
        Conference::getPreviousConference()->setShouldShowResult(true);
        reply(conference(3, 0));
        // Each case leaves for the menu first, so that open() enters the league anew with its own
        // scripted reply.
        ScreenState::changeState(PesterScreenState::getInstance());
        LeagueScreen* view = open();
        ASSERT_NE(view, nullptr);
        // The result appears only while its flag is set. Showing it clears the flag, so the same
        // event sent after closing leaves the league screen in place.
        NotificationQueue::pushEvent(Conference::HAS_UPDATED_RESULT, nullptr, true);
        EXPECT_EQ(ScreenState::getCurrentState(), LeagueResultPopUpScreenState::getInstance());
        BasicScreen* popup = dialogLayer(LeagueResultPopUpScreen::DIALOG_LAYER);
        ASSERT_NE(popup, nullptr);
        std::vector<std::string> labels = labelsOf(popup);
        EXPECT_TRUE(contains(labels, c.line));
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "0"), 2) << "points and reward";
        EXPECT_TRUE(contains(labels, "1")) << "the rank";
        EXPECT_FALSE(Conference::getPreviousConference()->shouldShowResult()) << "once a season";

        press(popup, LeagueResultPopUpScreenState::CLOSE_BUTTON);
        EXPECT_EQ(ScreenState::getCurrentState(), LeagueScreenState::getInstance());
        NotificationQueue::pushEvent(Conference::HAS_UPDATED_RESULT, nullptr, true);
        EXPECT_EQ(ScreenState::getCurrentState(), LeagueScreenState::getInstance()) << "not again";
    }
}

}  // namespace
}  // namespace pool::testing
