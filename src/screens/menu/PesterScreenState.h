#pragma once

#include "ui/ScreenState.h"

namespace pool {

// The way back into the main menu after signing in, after start-up and from most screens' back
// keys: builds a fresh main menu with its main layer, then runs the prompt chain, which opens at
// most one prompt (customise account, cue offer, rating, services update, like page) and
// otherwise hands over to the report step. The back key does nothing. GUI thread.
class PesterScreenState : public ScreenState {
  public:
    static constexpr const char* MAIN_MENU_SCREEN = "main_menu";
    static constexpr int SERVICES_MIN_COMPLETED_MATCHES = 4;  // more than this
    static constexpr int SERVICES_PESTER_GAP_DAYS = 30;

    static PesterScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* back() override { return nullptr; }

    // Switches to the first prompt that is due, else to the report step; returns it.
    ScreenState* showNextScreenState();
    // One step each: the prompt switched to, or null when it is not due.
    ScreenState* customiseAccount();
    ScreenState* getMoreCue();
    ScreenState* rate();
    ScreenState* googleUpdate();
    ScreenState* like();

  private:
    PesterScreenState() = default;

    // Hides the menu's message dialog and switches to the prompt.
    static ScreenState* switchTo(ScreenState* prompt);
};

}  // namespace pool
