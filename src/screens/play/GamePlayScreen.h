#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/base/Types.h"
#include "table/PlayEvents.h"
#include "ui/QuillmoorScreen.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine

namespace pool {

class Match;
class Player;
class PoolLayer;

// Side of the view a marker belongs to: the signed-in player on the left, the opponent right.
enum class StatsBarPos : int { PLAYER = 0, OPPONENT = 1 };

// Where the other-match notification panel stands.
enum class NotificationLayerStatus : int { MOVING_OUT = 0, MOVING_IN = 1, SHOWN = 2, HIDDEN = 3 };

// The kind of the last turn line added to the message layer.
enum class TurnMessageKind : int { NONE = 0, OPPONENT_TURN = 1, YOUR_TURN = 2 };

// Base of the views that show a match on the pool table: the two player panels, the chat badge,
// the blinking turn indicator, the pocketed-ball rows, the three-line message layer, the
// other-match notification panel sliding down from the top and the guideline-boost panel on the
// left edge. The table itself is a PoolLayer that the derived view creates. It decides nothing
// about the match: the controllers call it as the current screen. GUI thread.
class GamePlayScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "gameplay";
    static constexpr const char* LAYOUT = "gameplay";
    static constexpr const char* NOTIFICATION_LAYOUT = "ingame_update";
    static constexpr const char* BOOST_LAYOUT = "game_boost";
    static constexpr const char* BOOST_SCREEN = "boost";
    // Queued notification without object, each time the message layer has finished.
    static constexpr const char* MESSAGE_ANIMATION_FINISHED = "message_finished";
    static constexpr const char* REPLAY_FINISHED = PlayEvents::REPLAY_FINISHED;

    static constexpr const char* STATS_PANEL = "cmp_player_stats";
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* MENU_BUTTON = "btn_menu";
    static constexpr const char* INDICATOR = "cmp_player_indicator";
    static constexpr const char* NOTIFICATION_PANEL = "cmp_ingame_update_panel";
    static constexpr const char* NOTIFICATION_BUTTON = "btn_framed_blue_sml";
    static constexpr const char* NOTIFICATION_NAME = "pos_opponent_name";
    static constexpr const char* PLAYER_BALL_SLOT = "pos_player_ball_pot_";
    static constexpr const char* OPPONENT_BALL_SLOT = "pos_opponent_ball_pot_";
    static constexpr const char* CHAT_COUNT = "pos_chat_notification_number";
    static constexpr const char* BOOST_PANEL = "cmp_boost_panel";
    static constexpr const char* AIM_BUTTON = "btn_aim";
    static constexpr const char* COLLIDE_BUTTON = "btn_collide";
    static constexpr const char* REBOUND_BUTTON = "btn_rebound";
    static constexpr const char* AIM_AMOUNT = "pos_aim_amount";
    static constexpr const char* COLLIDE_AMOUNT = "pos_collide_amount";
    static constexpr const char* REBOUND_AMOUNT = "pos_rebound_amount";
    static constexpr int MAX_BALL_SLOT = 7;
    static constexpr int NOTIFICATION_Z = 501;
    static constexpr int MESSAGE_Z = 600;
    static constexpr int STATS_Z = 101;
    static constexpr int BOOST_Z = 1;
    static constexpr float NOTIFICATION_INTERVAL = 5.0f;
    static constexpr float NOTIFICATION_SLIDE = 0.5f;
    static constexpr float NOTIFICATION_HOLD = 5.0f;
    static constexpr float SIDE_PANEL_SLIDE = 0.3f;

    // How a newly displayed table view resumes the notification panel; read once per display.
    static NotificationLayerStatus NOTIFICATION_LAYER_STATUS;
    // The notification layer's saved position; (0, 0): none saved.
    static engine::Vec2 NOTIFICATION_LAYER_POS;
    static int NOTIFICATION_MATCH_ID;

    void display() override;
    // The table runs at 60 frames per second while it is shown.
    void onEnter() override;
    // The toolkit's enabling; the notification panel stays usable whatever the view's state.
    void setEnabled(bool enabled) override;

    virtual void replayFinished();
    virtual void showNotification(float dt);
    virtual void clearMessageLayer();
    virtual void updateStatsPanel(Match* match) = 0;

    PoolLayer* getPoolLayer() const { return poolLayer; }
    // The pocketed rows, then the balls and the cue on the table (none for a match without balls).
    void displayBalls(Match* match, float cueAngle);
    void clearTable();
    void setIsReplay(bool replay);
    // Plays the recorded last move back; the match is not read.
    void displayReplay(Match* match);
    // Stops the table, the notification panel's timers and the indicator's blinking.
    void stopPlay();
    void stopNotificationLayer();

    // Turn indicator.
    void updateIndicator(StatsBarPos pos);
    void animateIndicator(float rate);

    // One ball of a pocketed row; with a match the slot counts on from the balls the match already
    // records for that side.
    void addBallToStatsPanel(int ballNumber, StatsBarPos pos, int slot, Match* match);
    // A whole recorded row, removed first; the cue and black balls take no slot.
    void showStatsRow(const std::vector<int>& balls, StatsBarPos pos);
    // A ball dropped in the shot under way joins its row's list in the match and the rows are
    // drawn afresh, so that it takes the place the rows give it from then on, whatever order the
    // table drops the shot's balls in.
    void addPocketedBall(Match* match, int ballNumber, StatsBarPos pos);

    // Message layer: at most three lines.
    void addMessage(std::string text);
    void addFoulMessage(std::string foulText);
    void addChangeTurnMessage(bool yourTurn);
    void addGroupMessage(int group, int userId);
    void addMatchResultMessage(bool won);
    void addOpponentPlayedMessage();
    void animateMessageLayer(float speed);

    // Other-match notification panel.
    void addNotificationMessage(int matchId);
    void animateNotificationPanel(bool moveIn);
    void moveOutNotificationPanelWrapper(float dt);
    void storeNotificationLayerPos();
    void clearNotificaitonPanel();

    // Guideline-boost panel.
    void updateBoostButtons(int guidelineType, bool hideAmounts, bool practice);
    void animateLeftSidePanel(bool show);
    bool isLeftSidePanelHidden() const { return boostPanelHidden; }
    bool isMovingLeftSidePanel() const { return boostPanelMoving; }
    void hideLeftSidePanel();

    // Panels out of the cue's way. The cue's line runs from the cue sprite's position along its
    // length at its rotation; false while the table has no cue.
    bool getCueSegment(engine::Vec2* from, engine::Vec2* to) const;
    // Whether the line crosses the bounding box of any of the named objects.
    bool segmentCrosses(const engine::Vec2& from, const engine::Vec2& to,
                        std::initializer_list<const char*> names) const;
    // Slides a panel out when the cue's line crosses it, back in once it does not; never while it
    // moves.
    static void slideClear(bool crossed, bool hidden, bool moving, const std::function<void(bool)>& animate);
    void keepLeftSidePanelClear(bool crossed);
    // Slides a panel's layer to `target` in `seconds`; `moving` is true until it is there.
    static void slideLayer(engine::Node* layer, const engine::Vec2& target, float seconds, bool* moving);

    engine::Layer* getNotificationLayer() const { return notificationLayer; }
    engine::Layer* getMessageLayer() const { return messageLayer; }
    engine::Layer* getPlayerStatsLayer() const { return playerStatsLayer; }
    engine::Layer* getBoostLayer() const { return boostLayer; }
    bool isNotificationActive() const { return notificationActive; }
    NotificationLayerStatus getNotificationState() const { return notificationState; }
    TurnMessageKind getTurnMessageKind() const { return turnMessageKind; }

    static void resetForTests();

  protected:
    explicit GamePlayScreen(std::string screenName = SCREEN_NAME);

    // The boost layer with the panel's objects; the practice view builds it on its own.
    void buildBoostPanel();
    // The point of a key in the layout "gameplay".
    engine::Vec2 layoutPoint(const std::string& key);
    // The local z-order of the stats panel image (0 when it is missing).
    int statsZ() const;

    engine::Layer* notificationLayer = nullptr;
    engine::Layer* messageLayer = nullptr;
    engine::Layer* playerStatsLayer = nullptr;
    PoolLayer* poolLayer = nullptr;
    bool notificationActive = false;
    engine::Layer* boostLayer = nullptr;
    bool boostPanelHidden = false;
    bool boostPanelMoving = false;
    TurnMessageKind turnMessageKind = TurnMessageKind::NONE;
    NotificationLayerStatus notificationState = NotificationLayerStatus::HIDDEN;

  private:
    void buildPlayerPanels(Match* match);
    // H and S of the notification panel's slide.
    float notificationHiddenHeight();
};

}  // namespace pool
