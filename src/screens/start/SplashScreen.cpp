#include "screens/start/SplashScreen.h"

#include <algorithm>

namespace pool {

namespace {
// The logo sits on the bottom edge of the visible area.
constexpr int BOTTOM_ALIGNMENT = 4;
}  // namespace

SplashScreen* SplashScreen::create() {
    auto* view = new SplashScreen();
    view->autorelease();
    return view;
}

bool SplashScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {FIRST_SCREEN_SHEET}, true, true);
}

void SplashScreen::display() {
    // One more than the steps, so that the bar is full only when the view goes.
    progressLimit_ = 1;
    progress_ = 0;
    addObjects(SCREEN_NAME, InitParams{}, this);
    if (engine::Node* bar = getObject(LOADING_BAR))
        bar->setScaleX(0);
    QuillmoorScreen::display();
}

void SplashScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align(COMPANY_LOGO, BOTTOM_ALIGNMENT);
}

void SplashScreen::updateProgressLimit(int steps) {
    progressLimit_ += steps;
}

void SplashScreen::updateProgress(int steps) {
    progress_ += steps;
    engine::Node* background = getObject(LOADING_BACKGROUND);
    engine::Node* bar = getObject(LOADING_BAR);
    // Before display() the limit is 0, and a bar without width has no scale to grow to.
    if (!background || !bar || progressLimit_ <= 0 || bar->getContentSize().width <= 0)
        return;
    const float full = background->getContentSize().width / bar->getContentSize().width;
    // A stray completion past the last step would stretch the bar beyond its background.
    const float share = std::min(1.0f, static_cast<float>(progress_) / static_cast<float>(progressLimit_));
    const float target = full * share;
    if (target > bar->getScaleX())
        bar->setScaleX(target);
}

}  // namespace pool
