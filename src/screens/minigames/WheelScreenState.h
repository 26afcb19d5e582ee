#pragma once

#include <cstdint>

#include "engine/base/Ref.h"
#include "screens/minigames/MiniGameScreenState.h"

namespace pool {

class WebResponse;
class Wheel;
class WheelScreen;

// The prize wheel's controller: a new wheel at 0 and its configuration for each new view, a spin
// ticket spent when the node launches (the free one first; no fling without a ticket), the spin
// sound and the peg, and the result dialog once the wheel rests. Buttons wait while it turns.
// Coming back with force-show (try again, a purchase) lays a fresh wheel at 0 with the server's
// counts, as does a failed spin; shown again without it, the view takes input again with the
// dialog and the no-ticket layer gone, and the wheel is drawn when it was not.
// GUI thread.
class WheelScreenState : public MiniGameScreenState {
  public:
    static constexpr const char* SCREEN_NAME = "wheel";
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* SKILL_SHOT_BUTTON = "btn_skillshot";
    static constexpr const char* BUY_BUTTON = "btn_framed_blue";
    static constexpr const char* LOADING_TEXT = "msg_loading";
    static constexpr const char* SLOW_SOUND = "wheel_spin_3_sec_slow.mp3";
    static constexpr const char* FAST_SOUND = "wheel_spin_4_sec_fast.mp3";
    static constexpr const char* RESULT_KEY = "wheel_show_result";
    static constexpr float FAST_SPEED = 120.0f;
    static constexpr float RESULT_DELAY = 0.5f;

    static WheelScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void handleConfigServerResponse(WebResponse* response);
    void startSpin();
    void endSpin();
    static void showResult(float delta);

    Wheel* getWheel() const { return wheel_.get(); }
    bool isSpinning() const { return spinning_; }
    static bool hasTicket();

  private:
    WheelScreenState() = default;

    WheelScreen* getView() const;
    void enterView() override;
    void spinFailed();
    // The wheel's view afresh: a new model, its configuration and a new node.
    void rebuild();

    engine::RefPtr<Wheel> wheel_;
    int32_t sound_ = 0;
    bool spinning_ = false;
};

}  // namespace pool
