/*
 * Shows the seconds left in a turn, read from the match on each frame while counting_ is set
 * rather than summed from frame times. startTimer and stopTimer change the flag and the frame
 * schedule together; update() ends the count itself at 0.
 */
#include "table/TimerUI.h"

#include <cmath>

#include "core/NotificationQueue.h"
#include "engine/scene/Label.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "table/PlayEvents.h"

namespace pool {

TimerUI* TimerUI::create(MatchSource currentMatch) {
    auto* view = new TimerUI(std::move(currentMatch));
    view->autorelease();
    return view->init() ? view : nullptr;
}

bool TimerUI::init() {
    return BasicScreen::init(LAYOUT, {}, false, false);
}

void TimerUI::display() {
    addObjects("turn_timer", "turn_timer", InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    setObject(LABEL, addLabel(0, getPositionFromDict(layout, LABEL), LAYOUT, LABEL, this));
}

void TimerUI::startTimer() {
    counting_ = true;
    scheduleUpdate();
}

void TimerUI::stopTimer() {
    counting_ = false;
    unscheduleUpdate();
}

int TimerUI::secondsShown(int remainingMs) {
    // Rounding up keeps 1 on display until the time is really gone: 1001 ms shows 2, 1 ms shows 1,
    // 0 and below show 0.
    const double seconds = std::ceil(remainingMs / 1000.0);
    return seconds < 0 ? 0 : static_cast<int>(seconds);
}

void TimerUI::update(float) {
    if (!counting_)
        return;
    // The view is only shown during a live match; without one there is no clock to read.
    const Match* match = currentMatch_ ? currentMatch_() : MatchController::getInstance()->getCurrentMatch();
    if (!match)
        return;
    const int seconds = secondsShown(match->getTurnTimeRemaining());
    if (auto* label = dynamic_cast<engine::Label*>(getObject(LABEL)))
        label->setString(std::to_string(seconds));
    if (seconds == 0) {
        // Stopped before posting, so a receiver that starts the timer again is not undone here.
        stopTimer();
        NotificationQueue::pushNotification(PlayEvents::TURN_ENDED, nullptr, true);
    }
}

}  // namespace pool
