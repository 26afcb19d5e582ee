#pragma once

#include <functional>

#include "ui/QuillmoorScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Layer;
class MenuItem;
class Ref;
}  // namespace engine

namespace pool {

class ScreenState;

// The panel of the player's other matches on the play screen: up to three matches in which the
// player can act now (own turn or an invitation), newest farthest along the rows, and buttons for
// a random opponent, friends and the start-game menu. It slides down out of the way and back up
// on its handle. Made once by the play view; its presses come through the play controller, which
// switches to what execute returns. GUI thread.
class Slider : public QuillmoorScreen {
  public:
    static constexpr const char* SHEET_NAME = "gameplay";
    static constexpr const char* LAYOUT = "game_slider";
    static constexpr const char* ROW_BUTTON = "btn_your_turn_bar";
    static constexpr const char* STRIP = "rec_213_1_000000FF";
    static constexpr const char* TOGGLE = "btn_game_panel_toggle";
    static constexpr const char* BASE = "btn_game_panel_base";
    static constexpr const char* ARROW = "cmp_game_panel_arrow";
    static constexpr const char* RANDOM_BUTTON = "btn_random_opponent";
    static constexpr const char* RANDOM_TEXT = "loc_random_opponent";
    static constexpr const char* FRIENDS_BUTTON = "btn_play_friends";
    static constexpr const char* NEW_BUTTON = "btn_play_new";
    static constexpr const char* QUICK_PLAY = "loc_quick_play";
    static constexpr const char* AVATAR = "pos_turn_avatar";
    static constexpr const char* NAME = "pos_new_opponent_name";
    static constexpr const char* LAST_PLAYED = "pos_last_played";
    static constexpr const char* LEVEL_ICON = "off_level_icon";
    static constexpr const char* LEVEL = "off_level";
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr const char* RANDOM_WAIT_TEXT = "msg_match_random";
    static constexpr int MAX_ROWS = 3;
    static constexpr int TOP_Z_ORDER = 50000;
    static constexpr int AVATAR_Z_ORDER = 401;
    static constexpr float AVATAR_SIZE = 80.0f;
    static constexpr float SLIDE_SECONDS = 0.5f;

    // Autoreleased; init() builds it.
    static Slider* create() { return make(new Slider()); }

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    // The panel's waits for the match controller last while it is in the scene.
    void onEnter() override;
    void onExit() override;
    // When enabling, the random button takes input only while the player is not queued.
    void setEnabled(bool enabled) override;

    void updateMatches();
    // The controller to switch to for a pressed item of the panel, or null to stay.
    ScreenState* execute(engine::MenuItem* item);
    ScreenState* selectMatch(engine::MenuItem* item);
    ScreenState* getMatchScreen();
    void showMatch(engine::Ref* object);
    void startRandom();
    void startRandomCompletion(engine::Ref* object);
    void moveSliderUp();
    void moveSliderDown();
    void moveUpFinished();
    void moveDownFinished();

    engine::Layer* getSliderLayer() const { return sliderLayer; }
    bool getIsSliding() const { return isSliding; }
    int getRowCount() const { return rowCount; }
    // The slide's length: the handle's bottom edge minus the base's top edge.
    float getSlideDistance() const;

  private:
    Slider() : QuillmoorScreen(SHEET_NAME) {}

    engine::Vec2 layoutPoint(const std::string& name);
    // Moves the slider layer by the slide's length, up (1) or down (-1), unless a slide runs.
    void slide(float direction, const std::function<void()>& finished);
    // Adds one object of the layout on the slider layer at its position plus the offset.
    engine::Node* addOnLayer(const std::string& name, const engine::Vec2& offset);

    ScreenVisit waits_;
    engine::Layer* sliderLayer = nullptr;
    bool isSliding = false;
    int previousMatchId = 1;
    int rowCount = 0;
};

}  // namespace pool
