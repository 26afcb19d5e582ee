#pragma once

#include <string>

#include "core/Observer.h"
#include "engine/event/Event.h"
#include "engine/scene/Layer.h"

namespace pool {

// Base of every view. Placeholder until the screen toolkit lands: a named, empty view that the
// controllers show as the running scene. What it already does for real: it becomes the current
// screen, sets the frame interval, drains the notification queue every frame while it is the
// scene's view, and hands the back key to the current controller. Its dialogs are only recorded
// and logged. GUI thread.
class BasicScreen : public engine::Layer, private Observer {
  public:
    // Dialog kinds.
    static constexpr const char* WAIT_DIALOG = "loading";
    static constexpr const char* SUCCESS_DIALOG = "success";
    static constexpr const char* ERROR_DIALOG = "generic_error";

    // The last dialog asked of a view (placeholder record; nothing is drawn).
    struct Dialog {
        std::string text;
        std::string kind;
        float duration = 0;
        float delay = 0;
    };

    // Autoreleased, like every engine object.
    static BasicScreen* create(const std::string& screenName);

    // The current screen view, null before the first.
    static BasicScreen* getCurrentScreen();
    static void setScaleType(int type);
    static int getScaleType();
    // The frame interval set whenever a screen view becomes current is 1 / rate.
    static void setDefaultFrameRate(int rate);
    static float getDefaultAnimationInterval();

    // Used for texts, fonts and analytics; empty for a view without a name.
    virtual std::string getScreenName() const;

    // Makes this the current screen and the running scene's view (replacing the running scene at
    // the next frame), schedules the per-frame drain and enables the view.
    void showAsScene();

    virtual void showDialog(const std::string& text, const std::string& kind, float duration, float delay);
    // Null while no dialog was asked for.
    const Dialog* getLastDialog() const;
    int getDialogCount() const { return dialogCount_; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Every frame while this is the scene's view: drains the notification queue.
    void update(float delta) override;
    void onEnter() override;
    void onExit() override;

    // Back key of a screen view: the current controller's back(), changed to when that is
    // neither null nor the current controller. Other keys are ignored.
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode);

    static void resetForTests();

  protected:
    explicit BasicScreen(std::string screenName);
    ~BasicScreen() override;

    // The view's listeners fire only while it is in the running scene and go when it exits.
    void addEventListener(engine::EventListener* listener) override;
    void addOnKeyReleasedListener();

  private:
    std::string screenName_;
    Dialog lastDialog_;
    int dialogCount_ = 0;
    bool enabled_ = false;
    bool screen_ = false;
};

}  // namespace pool
