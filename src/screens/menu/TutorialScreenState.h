#pragma once

#include <functional>
#include <string>

#include "engine/ui/MenuItem.h"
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
// enabled, starts over there. The hints button shows the step's hints again; the skip button and
// the back key (while the view takes input) leave where leave() says, when the tutorial may be
// left; finishing it ("tutorial_finished") tells the server once and leaves. Both views go by one
// screen name, so the view is looked up by that name and its type. GUI thread.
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
    ScreenState* execute(engine::MenuItem* item) override {
        const std::string name = item ? item->getName() : "";
        if (name == View::HINTS_BUTTON) {
            if (View* view = getView())
                view->showHints();
            return this;
        }
        if (name == View::SKIP_BUTTON && canLeave())
            return leave();
        return this;
    }
    ScreenState* back() override {
        BasicScreen* view = BasicScreen::getCurrentScreen();
        if ((view && !view->isEnabled()) || !canLeave())
            return this;
        return leave();
    }
    // Ends the tutorial ("tutorial_finished").
    void tutorialFinished() {
        complete(achievementId_, content_);
        ScreenState::changeState(leave());
    }

  protected:
    TutorialScreenState(int achievementId, const char* content)
        : ScreenController<View>(ScreenController<View>::Reshow::ENABLED),
          achievementId_(achievementId),
          content_(content) {}

    // Whether the player may leave before the end. Base: always.
    virtual bool canLeave() const { return true; }
    // Where the ways out lead.
    virtual ScreenState* leave() const = 0;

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

    const int achievementId_;
    const char* const content_;
};

}  // namespace pool
