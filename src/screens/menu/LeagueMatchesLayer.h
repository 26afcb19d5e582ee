#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "screens/menu/MenuLayer.h"

namespace pool {

class Match;
class Player;
class WebResponse;

// The match list ("main_league_scrollable"): the new-game button, then one box per listed match
// left to right in priority order, saying what the match waits for, who the opponent is, when it
// last moved, both sides' pocketed balls, the unread chats and, for finished matches, a dismiss
// button. Avatars that come over the network are made only once their box scrolls near the
// visible part. Hosted by MainScreen while the match list controller is current; GUI thread.
class LeagueMatchesLayer : public MenuLayer {
  public:
    static constexpr const char* SCREEN_NAME = "main_league_scrollable";
    static constexpr const char* NEW_GAME_BUTTON = "btn_new_game";
    static constexpr const char* BOX_PREFIX = "match_button";
    static constexpr const char* DISMISS_PREFIX = "btn_framed_red";
    static constexpr const char* TITLE_PREFIX = "match_title_text";
    static constexpr const char* BALL_PREFIX = "match_pocketed_ball";
    static constexpr const char* NAME_PREFIX = "pos_opponent_name";
    static constexpr const char* LAST_PLAYED_PREFIX = "pos_opponent_last_played";
    static constexpr const char* CHAT_BADGE_PREFIX = "pos_chat_notification";
    static constexpr const char* CHAT_COUNT_PREFIX = "pos_chat_notification_number";
    // Shown for an opponent the player registry does not know (yet).
    static constexpr const char* UNKNOWN_OPPONENT_TEXT = "loc_unknown_opponent";
    static constexpr int AVATAR_Z_ORDER = 399;
    static constexpr float AVATAR_SIZE = 100;
    static constexpr int BALL_Z_ORDER = 50000;
    static constexpr int CHAT_BADGE_Z_ORDER = 499;
    static constexpr int CHAT_COUNT_Z_ORDER = 500;
    // Avatars are made for boxes within this many scroll-view widths of its left edge.
    static constexpr float AVATAR_REACH = 1.2f;

    // Autoreleased and built.
    static LeagueMatchesLayer* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void update(float delta) override;

    // Rebuilds every row from the match registry; response is that of a failed refresh or null.
    void updateMatches(WebResponse* response);
    // Hides one drawn row at once (removed next frame) and closes the gap behind it.
    void hideMatch(int matchId);
    void fetchVisibleAvatars();
    void addPocketedBall(int matchId, const std::vector<int>& balls, bool playerSide, const engine::Vec2& displacement);
    void updateChatCount(const Match* match);

    // Appended, not "_" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal prepended
    // to a temporary string.
    static std::string suffixOf(int matchId) { return std::string("_").append(std::to_string(matchId)); }
    size_t getPendingAvatarCount() const { return pendingPlayers_.size(); }

  private:
    LeagueMatchesLayer() : MenuLayer(SCREEN_NAME) {}

    engine::Node* inner() const;
    void addRow(Match* match, const engine::Vec2& box);
    engine::Node* addAvatarAt(Player* player, const engine::Vec2& position);

    std::map<Player*, std::vector<engine::Vec2>> pendingAvatars_;
    std::set<Player*> pendingPlayers_;
    std::vector<std::string> pendingRemovals_;
};

}  // namespace pool
