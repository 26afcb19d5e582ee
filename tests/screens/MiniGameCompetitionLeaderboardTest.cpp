// The event leaderboard on views from the real asset pack against a scripted peer: rows placed by
// rank whatever page brought them, the panels and rank labels by rank, the own row's highlight
// and its pinned copies at the top and bottom edges, paging by 25 with the end detected and one
// request at a time, the failed page's dialog and its retry, back while the wait dialog is up, and
// a page that comes back after its board was left.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "model/MiniGameCompetition.h"
#include "screens/MenuFixture.h"
#include "screens/NodeQueries.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreen.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

using Board = MiniGameCompetitionLeaderboardScreen;
using BoardState = MiniGameCompetitionLeaderboardScreenState;

const char* const PATH = "/mini_game_competitions/leaderboard";
// The row layout: rank 1 at y 520, one rank 90 points below the last; the list below y 580.
constexpr float FIRST_Y = 520;
constexpr float STEP = -90;

struct Row {
    int user, rank, score;
};

// A page of the reply: its rows in the order given, the own rank (0 for null) and every row's
// player named "Player <id>".
std::string page(const std::vector<Row>& rows, int ownRank = 0, int ownScore = 0) {
    Json::Value reply(Json::objectValue);
    reply["l"] = Json::Value(Json::arrayValue);
    reply["u"] = Json::Value(Json::arrayValue);
    for (const Row& r : rows) {
        Json::Value row(Json::objectValue);
        row["u"] = r.user;
        row["r"] = r.rank;
        row["s"] = r.score;
        reply["l"].append(row);
        Json::Value player(Json::objectValue);
        player["id"] = r.user;
        player["n"] = "Player " + std::to_string(r.user);
        reply["u"].append(player);
    }
    reply["r"] = ownRank ? Json::Value(ownRank) : Json::Value();
    reply["os"] = ownRank ? Json::Value(ownScore) : Json::Value();
    return Json::FastWriter().write(reply);
}

// Ranks from..to with users 100 + rank, the own user at ownRank among them.
std::vector<Row> ranks(int from, int to, int ownRank = 0, int me = 7) {
    std::vector<Row> rows;
    for (int rank = from; rank <= to; ++rank) rows.push_back({rank == ownRank ? me : 100 + rank, rank, 30000 + rank * 100});
    return rows;
}

class MiniGameCompetitionLeaderboardTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        addText("msg_leaderboard_fetch_failed", "en", "The leaderboard could not be loaded.");
        Json::Value element(Json::objectValue);
        element["id"] = 4;
        element["cid"] = 1;
        element["ms"] = 5051;
        element["tr"] = 3600;
        element["e"] = 1;
        event_ = engine::RefPtr<MiniGameCompetition>(MiniGameCompetition::fromJson(element));
        event_->release();  // the pointer holds the one reference
    }
    void TearDown() override {
        event_ = nullptr;
        MenuFixture::TearDown();
    }

    // The board once its first page (scripted before) is in and the board takes input again.
    Board* open() {
        BoardState::getInstance()->setMiniGameCompetition(event_.get());
        ScreenState::changeState(BoardState::getInstance());
        Board* view = nullptr;
        EXPECT_TRUE(framesUntil([&] {
            view = dynamic_cast<Board*>(BasicScreen::getCurrentScreen());
            return view && view->isEnabled() && done(view);
        }));
        return view;
    }
    // No page under way, and every row of the pages made.
    static bool done(Board* view) { return !BoardState::getInstance()->isLoading() && !view->hasPendingRows(); }
    // Moves the list so that its inner layer stands at y, as a drag does, and lets the frames run.
    void scrollTo(Board* view, float y) {
        view->getScrollLayer()->getInternalLayer()->setPositionY(y);
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ScrollableLayer::HAS_SCROLLED);
        for (int i = 0; i < 5; ++i) step();
    }
    // The inner layer's y that puts the row of that rank at the list's lower edge.
    static float bottomAt(int rank) { return -(FIRST_Y + STEP * static_cast<float>(rank - 1)); }
    std::vector<TestPeer::Received> pages() const { return peer.received(PATH); }
    static std::string param(const TestPeer::Received& r, const std::string& name) {
        auto found = r.params.find(name);
        return found == r.params.end() ? "<none>" : found->second;
    }

    engine::RefPtr<MiniGameCompetition> event_;
};

TEST_F(MiniGameCompetitionLeaderboardTest, RowsSitByRankWithTheirPanelsAndTheThirdPlacedPlayerIsHighlighted) {
    // A short first page, out of order, with a gap: rank 30 sits 29 steps below rank 1.
    peer.script("GET", PATH, {200, page({{103, 30, 52000}, {7, 3, 40000}, {101, 1, 31000}, {102, 2, 35000}}, 3, 40000)});
    Board* view = open();
    ASSERT_TRUE(view);
    ASSERT_EQ(pages().size(), 1u);
    EXPECT_EQ(param(pages()[0], "id"), "4");
    EXPECT_EQ(param(pages()[0], "top"), "1");
    EXPECT_EQ(param(pages()[0], "bottom"), "25");
    EXPECT_EQ(view->getMaxRank(), 30);
    EXPECT_TRUE(BoardState::getInstance()->isEndReached()) << "fewer than 25 rows";
    EXPECT_EQ(BoardState::getInstance()->getFetchedCount(), 25);

    engine::Node* inner = view->getScrollLayer()->getInternalLayer();
    for (const auto& [picture, ys] : std::vector<std::pair<std::string, std::vector<float>>>{
             {"cmp_event_first_panel", {FIRST_Y}},
             {"cmp_event_second_panel", {FIRST_Y + STEP}},
             {"cmp_event_third_panel", {FIRST_Y + 2 * STEP}},
             {"cmp_event_normal_panel", {FIRST_Y + 29 * STEP}}}) {
        std::vector<engine::Sprite*> found = spritesShowing(inner, picture);
        ASSERT_EQ(found.size(), ys.size()) << picture;
        EXPECT_FLOAT_EQ(found[0]->getPositionY(), ys[0]) << picture;
    }
    EXPECT_EQ(view->getLastRowPanel(), spritesShowing(inner, "cmp_event_normal_panel")[0]);
    const std::vector<std::string> texts = labelTexts(inner);
    // Rank labels (at the layout's x 110) only beyond the podium.
    std::vector<std::string> rankLabels;
    for (engine::Node* child : inner->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getPositionX() == 110)
            rankLabels.push_back(label->getString());
    EXPECT_EQ(rankLabels, std::vector<std::string>{"30"});
    EXPECT_TRUE(contains(texts, "Player 101"));
    EXPECT_TRUE(contains(texts, event_->getScoreText(52000)));

    // The own row (3rd) is on screen: its highlight shows, neither pinned copy does.
    ASSERT_TRUE(view->getOwnRowPanel());
    EXPECT_EQ(view->getOwnRowPanel(), spritesShowing(inner, "cmp_event_third_panel")[0]);
    ASSERT_TRUE(view->getOwnRowHighlight());
    EXPECT_TRUE(view->getOwnRowHighlight()->isVisible());
    EXPECT_EQ(view->getOwnRank(), 3);
    EXPECT_EQ(view->getOwnScore(), 40000);
    ASSERT_TRUE(view->getTopPanelLayer() && view->getBottomPanelLayer());
    EXPECT_FALSE(view->getTopPanelLayer()->isVisible());
    EXPECT_FALSE(view->getBottomPanelLayer()->isVisible());
    EXPECT_EQ(spritesShowing(view->getTopPanelLayer(), "cmp_event_third_panel").size(), 1u);

    // Scrolled to the end and back: a short page was the last, so nothing more is asked.
    scrollTo(view, bottomAt(30));
    EXPECT_TRUE(view->getTopPanelLayer()->isVisible()) << "the own row went above the list";
    EXPECT_FALSE(view->getOwnRowHighlight()->isVisible());
    scrollTo(view, 0);
    EXPECT_EQ(pages().size(), 1u);
}

TEST_F(MiniGameCompetitionLeaderboardTest, AnEmptyPageShowsNothingAndNoPinnedRows) {
    peer.script("GET", PATH, {200, page({}, 12, 50000)});
    Board* view = open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(labelTexts(view->getScrollLayer()->getInternalLayer()).empty());
    EXPECT_TRUE(spritesShowing(view->getScrollLayer()->getInternalLayer(), "cmp_event_normal_panel").empty());
    EXPECT_FALSE(view->getTopPanelLayer());
    EXPECT_FALSE(view->getBottomPanelLayer());
    EXPECT_EQ(view->getOwnRank(), Board::NONE);
    scrollTo(view, 300);
    EXPECT_EQ(pages().size(), 1u) << "with no row loaded, scrolling asks for nothing";
}

TEST_F(MiniGameCompetitionLeaderboardTest, PagesOneAtATimeAndTheBottomCopyStandsInUntilTheOwnRowIsReached) {
    peer.script("GET", PATH,
                {{200, page(ranks(1, 25), 40, 41000)},
                 {200, page(ranks(26, 50, 40), 40, 41000), "application/json", true},
                 {200, page(ranks(51, 60), 40, 41000)}});
    Board* view = open();
    ASSERT_TRUE(view);
    EXPECT_FALSE(BoardState::getInstance()->isEndReached());
    // The player ranks beyond the loaded rows: the bottom copy shows.
    ASSERT_TRUE(view->getBottomPanelLayer());
    EXPECT_TRUE(view->getBottomPanelLayer()->isVisible());
    EXPECT_FALSE(view->getTopPanelLayer()->isVisible());
    EXPECT_FALSE(view->getOwnRowPanel());
    EXPECT_TRUE(contains(labelTexts(view->getBottomPanelLayer()), "40"));

    // Far from the end: no request. Near it: the next page, and only one while it is under way.
    scrollTo(view, bottomAt(15));
    EXPECT_EQ(pages().size(), 1u);
    scrollTo(view, bottomAt(22));
    ASSERT_TRUE(framesUntil([&] { return pages().size() == 2; }));
    EXPECT_EQ(param(pages()[1], "top"), "26");
    EXPECT_EQ(param(pages()[1], "bottom"), "50");
    EXPECT_TRUE(BoardState::getInstance()->isLoading());
    scrollTo(view, bottomAt(24));
    scrollTo(view, bottomAt(25));
    EXPECT_EQ(pages().size(), 2u);
    peer.releaseHeld();
    ASSERT_TRUE(framesUntil([&] { return done(view); }));
    EXPECT_EQ(BoardState::getInstance()->getFetchedCount(), 50);
    EXPECT_EQ(view->getMaxRank(), 50);

    // The own row is loaded now, still below the list: the bottom copy, not the highlight.
    ASSERT_TRUE(view->getOwnRowPanel());
    EXPECT_FLOAT_EQ(view->getOwnRowPanel()->getPositionY(), FIRST_Y + 39 * STEP);
    scrollTo(view, bottomAt(30));
    EXPECT_TRUE(view->getBottomPanelLayer()->isVisible());
    EXPECT_FALSE(view->getOwnRowHighlight()->isVisible());
    // On screen: neither copy, the highlight instead.
    scrollTo(view, bottomAt(44));
    EXPECT_FALSE(view->getBottomPanelLayer()->isVisible());
    EXPECT_FALSE(view->getTopPanelLayer()->isVisible());
    EXPECT_TRUE(view->getOwnRowHighlight()->isVisible());

    // The third page is short: the end, after which nothing more is asked.
    scrollTo(view, bottomAt(48));
    ASSERT_TRUE(framesUntil([&] { return pages().size() == 3 && done(view); }));
    EXPECT_EQ(param(pages()[2], "top"), "51");
    EXPECT_TRUE(BoardState::getInstance()->isEndReached());
    EXPECT_TRUE(view->getTopPanelLayer()->isVisible()) << "the own row is above the list now";
    scrollTo(view, bottomAt(60));
    EXPECT_EQ(pages().size(), 3u);
}

TEST_F(MiniGameCompetitionLeaderboardTest, AFailedPageShowsItsDialogAndIsAskedForAgain) {
    peer.script("GET", PATH, {{200, page(ranks(1, 25))}, {409, R"({"error": 11000})"}, {200, page(ranks(26, 30))}});
    Board* view = open();
    ASSERT_TRUE(view);
    scrollTo(view, bottomAt(24));
    ASSERT_TRUE(framesUntil([&] {
        return view->getLastDialog() && view->getLastDialog()->kind == BasicScreen::ERROR_DIALOG;
    }));
    EXPECT_EQ(view->getLastDialog()->text, "The leaderboard could not be loaded.");
    ASSERT_TRUE(framesUntil([&] { return done(view); }));
    EXPECT_EQ(BoardState::getInstance()->getFetchedCount(), 25);
    EXPECT_FALSE(BoardState::getInstance()->isEndReached());

    // The next near-end asks for the same page again.
    scrollTo(view, bottomAt(23));
    ASSERT_TRUE(framesUntil([&] { return pages().size() == 3 && done(view); }));
    EXPECT_EQ(param(pages()[2], "top"), "26");
    EXPECT_EQ(view->getMaxRank(), 30);
    EXPECT_TRUE(BoardState::getInstance()->isEndReached());
}

TEST_F(MiniGameCompetitionLeaderboardTest, BackDoesNothingWhileTheWaitDialogIsUp) {
    peer.script("GET", PATH, {200, page(ranks(1, 3)), "application/json", true});
    BoardState::getInstance()->setMiniGameCompetition(event_.get());
    ScreenState::changeState(BoardState::getInstance());
    ASSERT_TRUE(framesUntil([] {
        auto* view = dynamic_cast<Board*>(BasicScreen::getCurrentScreen());
        return view && view->getLastDialog() && view->getLastDialog()->kind == BasicScreen::WAIT_DIALOG;
    }));
    BasicScreen::getCurrentScreen()->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(ScreenState::getCurrentState(), BoardState::getInstance());
    peer.releaseHeld();
    ASSERT_TRUE(framesUntil([] { return BasicScreen::getCurrentScreen()->isEnabled(); }));
    press(BasicScreen::getCurrentScreen(), "btn_back");
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameCompetitionInformationScreenState::getInstance());
}

// A page asked for by a board that was left meanwhile never lands on the next board, which would
// show its rows twice and skip a page.
TEST_F(MiniGameCompetitionLeaderboardTest, APageOfABoardLeftMeanwhileIsDropped) {
    peer.script("GET", PATH, {{200, page(ranks(1, 25)), "application/json", true}, {200, page(ranks(1, 25))}});
    BoardState::getInstance()->setMiniGameCompetition(event_.get());
    ScreenState::changeState(BoardState::getInstance());
    ASSERT_TRUE(framesUntil([&] { return pages().size() == 1; }));
    MiniGameCompetitionInformationScreenState::getInstance()->setMiniGameCompetition(event_.get());
    ScreenState::changeState(MiniGameCompetitionInformationScreenState::getInstance());
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentScreenName() == "events_information"; }));
    Board* view = open();
    ASSERT_TRUE(view);
    peer.releaseHeld();
    // Until the released answer has reached its callback, then the frames that would make its rows.
    TestPeer::stepFor(std::chrono::milliseconds(200));
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(BoardState::getInstance()->getFetchedCount(), 25);
    EXPECT_EQ(spritesShowing(view->getScrollLayer()->getInternalLayer(), "cmp_event_first_panel").size(), 1u);
}

}  // namespace
}  // namespace pool::testing
