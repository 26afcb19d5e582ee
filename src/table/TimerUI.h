#pragma once

#include <functional>

#include "ui/BasicScreen.h"

namespace pool {

class Match;

// The overlay counting down the seconds left in the current player's turn; when they are gone it
// posts PlayEvents::TURN_ENDED once and stops. GUI thread.
class TimerUI : public BasicScreen {
  public:
    static constexpr const char* LAYOUT = "turn_timer";
    static constexpr const char* LABEL = "pos_turn_time_remaining";

    // The match whose turn clock is read; null while none is current.
    using MatchSource = std::function<const Match*()>;

    // Autoreleased and built; null when the view cannot be made. Without a source the match
    // controller's current match is read.
    static TimerUI* create(MatchSource currentMatch = {});

    bool init();
    using BasicScreen::init;
    void display() override;

    void startTimer();
    void stopTimer();
    bool isCounting() const { return counting_; }
    // One countdown step; dt is not used, the match's clock is.
    void update(float dt) override;

    // Whole seconds shown for a remaining time in milliseconds: rounded up, never below 0.
    static int secondsShown(int remainingMs);

  protected:
    explicit TimerUI(MatchSource currentMatch) : currentMatch_(std::move(currentMatch)) {}

  private:
    MatchSource currentMatch_;
    bool counting_ = false;
};

}  // namespace pool
