#pragma once

#include <string>

#include "ui/ScreenState.h"

namespace pool {

class QuillmoorScreen;

// Base of a controller whose own screen is not built yet: a plain view under the controller's
// screen name, with its title and a back button, that leads on where the finished screen will
// (each kind says where, in leadOn).
// The view is rebuilt unless it is already the current screen and force-show is clear; it posts
// "state_change_completed" once shown, so waiters on this controller run. GUI thread.
class LeastFormState : public ScreenState {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";

    ScreenState* show() override;
    // The back button leads where back() does; other buttons keep this controller.
    ScreenState* execute(engine::MenuItem* item) override;
    // The controller to lead on to (see leadOn).
    ScreenState* back() override;

    const std::string& getTitle() const { return title; }

  protected:
    LeastFormState(std::string screenName, std::string title);

    // Where the way out leads, as each screen's own description has it: every least form says
    // so itself, since a return state left stored by an earlier screen (a match's table) is no
    // way back from an unrelated one.
    virtual ScreenState* leadOn() = 0;
    // Further objects of the view beside its title and back button (none by default).
    virtual void addContent(QuillmoorScreen*) {}
    // The controller an opener remembered on this one (storeCurrentStateAsPreviousState), else
    // the main menu through the prompt chain.
    ScreenState* previousOrHome() const;
    // The return state the opener stored (ScreenState::storeState), else the main menu through
    // the prompt chain.
    ScreenState* storedOrHome() const;

  private:
    std::string screenName;
    std::string title;
};

}  // namespace pool
