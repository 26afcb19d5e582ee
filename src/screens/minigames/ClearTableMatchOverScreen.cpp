/*
 * Builds the result dialog of an event run in one of two forms. init() stores the event and the
 * time-out flag, and display() picks the layout from them, gathers the texts and places the
 * labels. Labels are registered under their layout names, so later code can find them with
 * getObject().
 */
#include "screens/minigames/ClearTableMatchOverScreen.h"

#include "core/ToString.h"
#include "engine/scene/Label.h"

namespace pool {

namespace {

const char* const NO_VALUE = "-";

}  // namespace

ClearTableMatchOverScreen* ClearTableMatchOverScreen::create() {
    auto* dialog = new ClearTableMatchOverScreen();
    dialog->autorelease();
    return dialog;
}

bool ClearTableMatchOverScreen::init(MiniGameCompetition* event, bool expired) {
    // Both fields are set before the base init because display() reads them to choose its form.
    event_ = event;
    expired_ = expired;
    return QuillmoorScreen::init(SCREEN_NAME, {}, false, true);
}

void ClearTableMatchOverScreen::addNamedLabel(const std::string& text, const engine::ValueMap& layout,
                                              const std::string& screen, const char* name) {
    // The name is registered only when a label was really made, so a lookup never yields a null
    // entry put there by this method.
    if (engine::Label* label = addLabel(text, getPositionFromDict(layout, name), screen, name, this))
        setObject(name, label);
}

void ClearTableMatchOverScreen::display() {
    const MiniGameCompetition* event = event_.get();
    addObjects(LAYOUT, LAYOUT, InitParams(), this);
    // The title takes its position from the result layout in the time-out form too.
    const engine::ValueMap& result = getLayoutPlist(RESULT_LAYOUT);
    if (engine::Label* title = addLocalisedLabel(SCREEN_NAME, TITLE, getPositionFromDict(result, TITLE),
                                                 {event ? event->getName() : ""}, this))
        setObject(TITLE, title);

    // The statistics start as "-" and only the result branch replaces them, so the four labels at
    // the end need no case of their own.
    std::string shots = NO_VALUE, balls = NO_VALUE, accuracy = NO_VALUE, average = NO_VALUE;
    // A missing event takes the time-out form as well, which lets the other branch use the pointer
    // unchecked.
    if (expired_ || !event) {
        addObjects(SCREEN_NAME, TIMEOUT_LAYOUT, InitParams(), this);
    } else {
        addObjects(SCREEN_NAME, RESULT_LAYOUT, InitParams(), this);
        shots = std::to_string(event->getShotTaken());
        balls = std::to_string(event->getBallPocketed());
        accuracy = toString(event->getAccuracy());
        average = event->getScoreText(event->getAverageShotTime());
        addNamedLabel(toString(event->getScoreText()), result, SCREEN_NAME, TIME);
        addNamedLabel(toString(std::to_string(event->getRanking())), result, SCREEN_NAME, RANK);
        const bool best = event->getIsPersonalBest();
        // The mark comes from the result layout added above, so it is looked up only now. It is
        // hidden when the run is no personal best, whereas its text is not created at all.
        if (engine::Node* mark = getObject(PERSONAL_BEST)) {
            mark->setLocalZOrder(PERSONAL_BEST_Z);
            mark->setVisible(best);
        }
        if (best)
            if (engine::Label* label = addLocalisedLabel(SCREEN_NAME, PERSONAL_BEST_TEXT,
                                                         getPositionFromDict(result, PERSONAL_BEST_TEXT), {}, this))
                setObject(PERSONAL_BEST_TEXT, label);
    }

    const engine::ValueMap& statistics = getLayoutPlist(LAYOUT);
    addNamedLabel(shots, statistics, LAYOUT, SHOTS);
    addNamedLabel(balls, statistics, LAYOUT, BALLS);
    addNamedLabel(accuracy, statistics, LAYOUT, ACCURACY);
    addNamedLabel(average, statistics, LAYOUT, AVERAGE);
    QuillmoorScreen::display();
}

}  // namespace pool
