/*
 * Draws the table of a timed run and keeps its clock. display() places the labels and the table
 * layer, then starts a timer that rewrites three labels from the event's current score. The table
 * layer is held as a tagged child, and setEnabled() and displayBalls() both reach it through
 * getPoolLayer(). Stopping the timer affects only the labels, not the event.
 */
#include "screens/minigames/ClearTableScreen.h"

#include "engine/base/Director.h"
#include "engine/scene/Label.h"
#include "model/Match.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
constexpr int LEFT = static_cast<int>(Alignment::LEFT);

}  // namespace

ClearTableScreen* ClearTableScreen::create() {
    auto* view = new ClearTableScreen();
    view->autorelease();
    return view;
}

bool ClearTableScreen::init(MiniGameCompetition* event) {
    event_ = event;
    // No sheet of its own: the play view's frames, the balls and the event's table.
    return QuillmoorScreen::init("", {"gameplay", "balls", TABLE_SHEET}, true, true);
}

void ClearTableScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    // Each position is read from the layout by name and then aligned to the top edge, like the
    // timer panel below.
    auto atTop = [&](const char* name) { return getAlignedPos(getPositionFromDict(layout, name), TOP); };
    auto label = [&](const std::string& text, const char* name) {
        engine::Label* made = addLabel(text, atTop(name), SCREEN_NAME, name, this);
        if (made)
            setObject(name, made);
        return made;
    };
    // The three clock labels are created blank; startTimer() at the end of display() writes their
    // first texts.
    minutes_ = label("", TIMER_MINUTES);
    seconds_ = label("", TIMER_SECONDS);
    milliseconds_ = label("", TIMER_MILLISECONDS);
    // An event without bands has no best time yet.
    const MiniGameCompetition* event = event_.get();
    const MiniGameCompetitionReward* top = event ? event->getTopReward() : nullptr;
    label(event ? event->getScoreText(top ? top->score : MiniGameCompetition::NO_SCORE) : "-", TOP_TIMER);
    label(event ? event->getScoreText() : "-", YOUR_BEST_TIMER);

    if (PoolLayer* table = PoolLayer::create()) {
        table->addTable();
        table->setIsReplay(false);
        // getPoolLayer() finds the table by this tag, so the two must stay in step.
        addChild(table, 0, TABLE_TAG);
    }
    QuillmoorScreen::display();
    for (const char* name : {TOP_TIME, YOUR_BEST_TIME})
        if (engine::Label* made = addLocalisedLabel(SCREEN_NAME, name, atTop(name), {}, this))
            setObject(name, made);
    align(CUE_SHOP_BUTTON, LEFT);
    align(CUE_SHOP_TAB, LEFT);
    align(TIMER_PANEL, TOP);
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
    // Started last, since it writes to the labels at once and they must exist by then.
    startTimer();
}

void ClearTableScreen::onEnter() {
    QuillmoorScreen::onEnter();
    // Becoming the shown scene set the default rate again.
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
}

void ClearTableScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // There may be no table layer, for instance before display() has run; then only the view
    // itself changes.
    if (PoolLayer* table = getPoolLayer())
        table->setEnabled(enabled);
}

PoolLayer* ClearTableScreen::getPoolLayer() const {
    return dynamic_cast<PoolLayer*>(getChildByTag(TABLE_TAG));
}

void ClearTableScreen::startTimer() {
    // Dropping the earlier callback first lets startTimer() be called on a running clock, as
    // happens on the return from the forfeit dialog.
    unschedule(TIMER_KEY);
    schedule([this](float delta) { updateTimer(delta); }, 0, TIMER_KEY);
    timing_ = true;
    // Refreshes the labels now rather than leaving old texts until the next tick.
    updateTimer(0);
}

void ClearTableScreen::stopTimer() {
    // The labels keep their last texts, so a stopped clock still shows the time it reached.
    unschedule(TIMER_KEY);
    timing_ = false;
}

std::array<std::string, 3> ClearTableScreen::getTimerTexts(int t) {
    if (t > LONGEST_SHOWN_TIME || t < 0)
        return {"-", "-", "-"};
    // With t = 125042, minutes is 2, the seconds are 125 - 120 = 5 and the rest is 42, giving "2",
    // "5" and "42". The parts are not padded with zeros. The longest time shown, 3599999, gives
    // "59", "59" and "999".
    const int minutes = t / 60000;
    return {std::to_string(minutes), std::to_string(t / 1000 - minutes * 60), std::to_string(t % 1000)};
}

// The frame's delta is ignored: the whole time is read anew on each call, so slow or skipped
// frames add no drift.
void ClearTableScreen::updateTimer(float) {
    // Read from the device clock through the event, re-based by each server answer.
    const std::array<std::string, 3> texts =
        getTimerTexts(event_ ? event_->getCurrentScore() : MiniGameCompetition::NO_SCORE);
    engine::Label* labels[] = {minutes_, seconds_, milliseconds_};
    for (size_t i = 0; i < texts.size(); ++i)
        if (labels[i])
            labels[i]->setString(texts[i]);
}

void ClearTableScreen::displayBalls(Match* match) {
    PoolLayer* table = getPoolLayer();
    // A run's record without a cue ball gives nothing to aim from: the table stays empty.
    if (!table || !match || !match->getCueBall())
        return;
    table->displayBalls(match);
    table->displayCue(-1, PoolLayer::UNINITIALISED_CUE_ROTATION);
}

}  // namespace pool
