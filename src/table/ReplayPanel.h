#pragma once

#include "ui/BasicScreen.h"

namespace pool {

// The replay screen's control strip: exit, skip ahead, previous and next turn, auto-replay and
// speed toggles. It holds no replay logic; the replay controller reacts to its buttons by name.
// It keeps two settings itself: "replay_speed" and the auto-replay flag. GUI thread.
class ReplayPanel : public BasicScreen {
  public:
    static constexpr const char* LAYOUT = "game_replay_panel";
    static constexpr const char* SET_BACKWARD_BUTTON_ENABLE = "set_backward_button_enable";
    static constexpr const char* TOGGLE_SKIP_BUTTON = "toggle_skip_button";
    static constexpr const char* REPLAY_SPEED = "replay_speed";
    static constexpr float SLIDE_DURATION = 0.2f;

    // Autoreleased and built; null when the view cannot be made.
    static ReplayPanel* create();

    bool init();
    using BasicScreen::init;
    void display() override;

    void toggleAutoReplayButton();
    void toggleSpeedButton();
    // atEnd: the last turn is shown, so exit stands where skip ahead stood.
    void toggleSkipButton(bool atEnd);
    void setBackwardButtonEnable(bool enabled);
    // out: slides away and then queues PlayEvents::REPLAY_FINISHED; otherwise slides in from
    // its own width.
    void animateReplayPanel(bool out);

  protected:
    ReplayPanel() = default;

  private:
    void flip(const char* first, const char* second);
    bool isShown(const char* name) const;
};

}  // namespace pool
