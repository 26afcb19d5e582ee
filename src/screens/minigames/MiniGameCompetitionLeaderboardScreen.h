#pragma once

#include <json/value.h>

#include <deque>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "model/MiniGameCompetition.h"
#include "ui/QuillmoorScreen.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
class Layer;
}

namespace pool {

class Player;
class ScrollableLayer;

// The ranking of one timed event ("events_leaderboard"): its title, and below the banner a
// vertical list with one row per rank (panel by rank, rank number, avatar with level icon, name
// and score), which grows page by page as the controller hands the server's pages over. Rows sit
// by their rank, whatever page brought them. The player's own row has a highlight; while it lies
// above or below the visible list (or is not loaded yet), a pinned copy shows at the top or the
// bottom edge instead. Near the end of the loaded rows it raises
// CLOSE_TO_THE_BOTTOM_OF_LEADERBOARD for the next page. Made by
// MiniGameCompetitionLeaderboardScreenState. GUI thread.
class MiniGameCompetitionLeaderboardScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "events_leaderboard";
    static constexpr const char* SCROLL_LAYOUT = "events_leaderboard_scroll";
    static constexpr const char* CLOSE_TO_THE_BOTTOM_OF_LEADERBOARD = "close_to_the_bottom_of_leaderboard";
    static constexpr const char* TITLE = "pos_event_leaderboard";
    static constexpr const char* TOP_BANNER = "cmp_top_banner";
    static constexpr const char* TOP_ROW = "pos_player_top_panel";
    static constexpr const char* BOTTOM_ROW = "pos_player_bottom_panel";
    static constexpr const char* ROW_STEP = "pos_offset";
    static constexpr const char* AVATAR = "pos_player_avatar";
    static constexpr const char* NAME = "pos_player_name";
    static constexpr const char* SCORE = "pos_score";
    static constexpr const char* RANK = "pos_player_rank";
    static constexpr const char* HIGHLIGHT = "cmp_player_highlight";
    static constexpr int SCROLL_TAG = 29346986;
    static constexpr int SCROLL_Z_ORDER = 99;
    static constexpr int AVATAR_Z_ORDER = 401;
    static constexpr int HIGHLIGHT_Z_ORDER = 101;
    static constexpr float AVATAR_SIZE = 75;
    // Rows made per frame: a page's rows are made over a few frames, so that no frame of the
    // scrolling list waits for all 25.
    static constexpr int ROWS_PER_FRAME = 2;
    // Rows closer than this many steps to the list's lower edge ask for the next page.
    static constexpr float PAGING_STEPS = 5;
    static constexpr int NONE = -1;

    static MiniGameCompetitionLeaderboardScreen* create();
    // The panel picture of a rank.
    static std::string panelFor(int rank);

    bool init(MiniGameCompetition* event);
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void autoStretching() override;
    void setEnabled(bool enabled) override;
    // The frame's drain, then the next rows of the pages that came.
    void update(float delta) override;
    void onExit() override;

    // One page of the leaderboard reply ({"l", "r", "os"}); its players are in the registry.
    void show(const Json::Value& reply);
    void addPlayerTopAndBottomPanel();
    // Queues the page's rows and makes the first of them; the rest follow frame by frame.
    void addPanelsToScrollableLayer(const Json::Value& reply);
    bool hasPendingRows() const { return !pendingRows_.empty(); }
    // One row's parts on the layer at the row position; returns its panel.
    engine::Node* addPanel(Player* player, int rank, int score, const engine::Vec2& position, engine::Node* layer);
    void onScrolled(engine::EventCustom* event);

    MiniGameCompetition* getLeaderboardEvent() const { return leaderboardEvent_.get(); }
    int getOwnRank() const { return ownRank_; }
    int getOwnScore() const { return ownScore_; }
    int getMaxRank() const { return maxRank_; }
    ScrollableLayer* getScrollLayer() const { return scrollLayer_; }
    engine::Layer* getTopPanelLayer() const { return topPanelLayer_; }
    engine::Layer* getBottomPanelLayer() const { return bottomPanelLayer_; }
    engine::Node* getTopPanel() const { return topPanel_; }
    engine::Node* getBottomPanel() const { return bottomPanel_; }
    engine::Node* getOwnRowPanel() const { return ownRowPanel_; }
    engine::Node* getOwnRowHighlight() const { return ownRowHighlight_; }
    engine::Node* getLastRowPanel() const { return lastRowPanel_; }

  private:
    MiniGameCompetitionLeaderboardScreen() : QuillmoorScreen(SCREEN_NAME) {}

    // The scroll view fills the screen below the banner.
    void fitScrollLayer();
    // Makes up to ROWS_PER_FRAME of the queued rows, then places the pinned copies and asks for
    // more as onScrolled does.
    void addPendingRows();
    // A row element's place: its layout offset from the top row plus the row position.
    engine::Vec2 at(const std::string& key, const engine::Vec2& row);

    // Held: the event list's fetch may replace the event while the board is shown.
    engine::RefPtr<MiniGameCompetition> leaderboardEvent_;
    int ownRank_ = NONE;
    int ownScore_ = NONE;
    int maxRank_ = 0;
    ScrollableLayer* scrollLayer_ = nullptr;
    engine::Layer* topPanelLayer_ = nullptr;
    engine::Layer* bottomPanelLayer_ = nullptr;
    engine::Node* topPanel_ = nullptr;
    engine::Node* bottomPanel_ = nullptr;
    engine::Node* ownRowPanel_ = nullptr;
    engine::Node* ownRowHighlight_ = nullptr;
    engine::Node* lastRowPanel_ = nullptr;
    std::deque<Json::Value> pendingRows_;
    // A page was queued since the last update.
    bool pageLanded_ = false;
    // "has_scrolled" comes every frame of a move: a listener of fixed priority spares each of
    // those dispatches the ordering of every row by the scene graph.
    engine::RefPtr<engine::EventListenerCustom> scrolledListener_;
};

}  // namespace pool
