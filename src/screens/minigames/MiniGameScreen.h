#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace engine {
class Layer;
}

namespace pool {

class MiniGame;
class PoolLayer;

// Base of the two ticket mini games' views: the layout "mini_game" over a table view, the
// player's tickets of both games, the pair of switch buttons with the selected one marked, and
// the layer that offers a ticket pack when the player has none. Each game draws its prizes in
// displayRewards. GUI thread.
class MiniGameScreen : public QuillmoorScreen {
  public:
    static constexpr const char* LAYOUT = "mini_game";
    static constexpr const char* MORE_TURNS_LAYOUT = "more_turns";
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* TOP_BANNER = "cmp_top_banner";
    static constexpr const char* SKILL_SHOT_AMOUNT = "pos_skillshot_amount";
    static constexpr const char* WHEEL_AMOUNT = "pos_wheel_amount";
    static constexpr const char* SKILL_SHOT_SWITCH = "btn_skillshot";
    static constexpr const char* SKILL_SHOT_SELECTED = "cmp_skillshot_selected";
    static constexpr const char* WHEEL_SWITCH = "btn_wheel";
    static constexpr const char* WHEEL_SELECTED = "cmp_wheel_selected";
    static constexpr const char* TICKET_TITLE = "loc_more_turns_title_ticket";
    static constexpr const char* SPIN_TITLE = "loc_more_turns_title_spin";
    static constexpr const char* FREE_TEXT = "pos_amount_free";
    static constexpr int OBJECTS_Z = 101;
    static constexpr int MORE_TURNS_Z = 102;
    static constexpr int TABLE_TAG = 8080;
    static constexpr float FRAME_INTERVAL = 1.0f / 60;

    void display() override;
    void onEnter() override;
    // The table follows the view: a tip or a dialog over it keeps the cue still too.
    void setEnabled(bool enabled) override;
    // The game's prizes on the view.
    virtual void displayRewards(MiniGame* game) = 0;

    // The free text or the count of each game's tickets; the labels are made once.
    void updateTicketAmount();
    // The layer offering a ticket pack of the current game.
    void showNotEnoughTicketLayer();
    // Marks the game type's switch as the selected one.
    void setSelectedSwitchButton(int gameType);

    PoolLayer* getPoolLayer() const;
    engine::Layer* getObjectsLayer() const { return objectsLayer_; }
    engine::Layer* getNotEnoughTicketLayer() const { return moreTurnsLayer_; }

  protected:
    explicit MiniGameScreen(std::string screenName) : QuillmoorScreen(std::move(screenName)) {}

    // The sheets of a mini game's view, then the base's with the view's own.
    bool init(const std::string& screenName);

  private:
    engine::Layer* objectsLayer_ = nullptr;
    engine::Layer* moreTurnsLayer_ = nullptr;
};

}  // namespace pool
