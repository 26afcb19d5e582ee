#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "engine/base/Types.h"
#include "ui/QuillmoorScreen.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine

namespace pool {

class Conference;
class Player;
class ScrollableLayer;

// The ranking of one conference as a scrolled list: one zone-coloured panel per ranked player
// with rank, points, name, avatar and either a challenge button (current season) or the reward
// earned (previous season). Rows are made ten at a time as the list scrolls; the signed-in
// player's row is highlighted and, once it scrolls out of view, pinned at the top or bottom edge.
// Owned by the league and previous-season views. GUI thread.
class LeagueLayer : public QuillmoorScreen {
  public:
    static constexpr const char* PANEL_PREFIX = "position_panel_";
    static constexpr const char* CHALLENGE_PREFIX = "btn_framed_blue_sml_";
    static constexpr const char* CHALLENGE_LABEL_PREFIX = "loc_challenge_";
    static constexpr int SCROLL_TAG = 29346986;
    static constexpr int BATCH = 10;
    // 48 hours and a second: the relegation zone shows as such only in the season's last 48 h.
    static constexpr int RELEGATION_WARNING_SECONDS = 172801;

    static LeagueLayer* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    void setEnabled(bool enabled) override;

    void setIsPreviousSeason(bool previous) { previous_ = previous; }
    bool isPreviousSeason() const { return previous_; }
    void show(float height, Conference* conference);
    int findCurrentPlayerIndex() const;
    void checkAndAddRank(int visibleIndex);
    void addRank(int index);
    void showPlayerPanel();
    void fetchVisibleAvatars();
    void setChallengedIds(const std::set<int>& ids) { challenged_ = ids; }

    // The panel image a row of the zone shows (the table of the ranking rule).
    static std::string panelImageFor(int zone, int rank, int points, int secondsRemaining);

    ScrollableLayer* getScrollView() const { return scroll_; }
    int getRowsAdded() const { return rowsAdded_; }
    int getVisibleRowCount() const { return visibleRows_; }
    int getOwnRowIndex() const { return ownIndex_; }
    bool isOwnRowAdded() const { return ownAdded_; }
    engine::Node* getTopLayer() const { return top_; }
    engine::Node* getBottomLayer() const { return bottom_; }
    engine::Node* getOwnHighlight() const { return ownHighlight_; }
    size_t getPendingAvatarCount() const { return avatarQueue_.size(); }

  private:
    LeagueLayer() = default;

    const std::string& layoutName() const;
    engine::Vec2 offset(const std::string& key) const;
    int visibleIndex() const;
    // Adds one row's parts at base (in the layer given); own copies carry no button.
    void addRowParts(const Json::Value& row, Player* player, const engine::Vec2& base, engine::Node* layer,
                     bool own, bool pinned, std::vector<engine::Node*>* parts);

    bool previous_ = false;
    Conference* conference_ = nullptr;
    engine::Vec2 first_;
    engine::Vec2 step_;
    engine::Vec2 bottomPos_;
    std::map<std::string, engine::Vec2> offsets_;
    int visibleRows_ = 0;
    int rowsAdded_ = 0;
    int ownIndex_ = 0;
    bool ownAdded_ = false;
    float height_ = 0;
    ScrollableLayer* scroll_ = nullptr;
    engine::Layer* top_ = nullptr;
    engine::Layer* bottom_ = nullptr;
    engine::Node* ownPanel_ = nullptr;
    engine::Node* ownHighlight_ = nullptr;
    engine::Node* bottomPanel_ = nullptr;
    engine::Node* topPanel_ = nullptr;
    // Row index -> its panel and challenge button, so a scroll touches only rows near the view.
    std::map<int, std::vector<engine::Node*>> rowNodes_;
    std::set<engine::Node*> hidden_;
    std::map<const Player*, engine::Vec2> avatarPositions_;
    std::vector<Player*> avatarQueue_;
    std::set<int> challenged_;
};

}  // namespace pool
