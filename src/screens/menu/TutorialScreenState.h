#pragma once

#include <functional>

#include "ui/ScreenController.h"

namespace pool {

// What the two tutorials' controllers share beyond their view's type.
class TutorialProgress {
  public:
    // Set once either tutorial has been opened: the first-run gameplay tutorial is then no
    // longer offered.
    static constexpr const char* HAS_SHOWN_KEY = "has_shown_tutorial";
    static constexpr const char* COMPLETE_PATH = "complete_tutorial";
    static constexpr const char* COMPLETION_EVENT = "af_tutorial_completion";
    static constexpr const char* CONTENT_KEY = "af_content_id";

  protected:
    // Whether the practice table's geometry has come with the game's configuration.
    static bool isTableKnown();
    // Runs `done` once the configuration has been checked with the server.
    static void checkConfiguration(std::function<void(int)> done);
    static void markShown();
    // Tells the server once, while the tutorial's achievement has no progress, and logs the
    // completion with its content name.
    static void complete(int achievementId, const char* content);
};

// Base of the gameplay and spin tutorials' controllers, View's: a new view's practice table
// starts at FirstStep once the table's geometry is known (right after a first sign-up it waits
// for the configuration answer, shown only while the showing lasts), and a view shown again,
// enabled, starts over there. The view's "tutorial_finished" ends the tutorial. Both views go
// by one screen name, so the view is looked up by that name and its type. GUI thread.
template <class View, auto FirstStep>
class TutorialScreenState : public ScreenController<View>, public TutorialProgress {
  public:
    // The tutorial's view while it is the current screen under its name, else null.
    static View* getView() {
        if (ScreenState::getCurrentScreenName() != View::SCREEN_NAME)
            return nullptr;
        return ScreenController<View>::getView();
    }

    ScreenState* show() override {
        ScreenController<View>::show();
        this->addListener(View::TUTORIAL_FINISHED, [this](engine::EventCustom*) { tutorialFinished(); });
        markShown();
        return this;
    }
    // Ends the tutorial ("tutorial_finished").
    virtual void tutorialFinished() = 0;

  protected:
    TutorialScreenState() : ScreenController<View>(ScreenController<View>::Reshow::ENABLED) {}

    void viewLoaded() override {
        if (isTableKnown()) {
            // The view that has just loaded, whatever name the switch recorded before it was there.
            if (View* view = ScreenController<View>::getView())
                view->showTutorial(FirstStep);
            return;
        }
        checkConfiguration(this->visit().complete([](int) { startAtFirstStep(); }));
    }
    void viewShownAgain() override { startAtFirstStep(); }

  private:
    static void startAtFirstStep() {
        if (View* view = getView())
            view->showTutorial(FirstStep);
    }
};

}  // namespace pool
