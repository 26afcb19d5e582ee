/*
 * Shows a bare titled view for a controller and finds the controller to go to when the player
 * leaves it. show() builds the view or re-enables the present one, and execute() and back() both
 * end in leadOn(), which the subclass supplies.
 */
#include "screens/LeastFormState.h"

#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "screens/menu/PesterScreenState.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

namespace {
const engine::Vec2 TITLE_POSITION{640, 380};
const engine::Vec2 BACK_POSITION{70, 650};
}  // namespace

LeastFormState::LeastFormState(std::string screenName, std::string title)
    : screenName(std::move(screenName)), title(std::move(title)) {}

ScreenState* LeastFormState::show() {
    // The force flag is spent here, so one request rebuilds the view once; a later show() under
    // the same screen name only enables it again.
    if (getCurrentScreenName() != screenName || shouldForceShow()) {
        setShouldForceShow(false);
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        // A game view rather than a plain one, so that its dialogs show.
        QuillmoorScreen* view = QuillmoorScreen::create(screenName);
        view->init("", {}, true, false);
        if (engine::Label* label = view->addLabel(title, TITLE_POSITION, screenName, "pos_title", nullptr))
            label->setTextColor(engine::Color4B(255, 255, 255, 255));
        view->addObject(BACK_BUTTON, BACK_POSITION, {}, nullptr);
        addContent(view);
        view->showAsScene();
    } else if (BasicScreen* current = BasicScreen::getCurrentScreen()) {
        current->setEnabled(true);
    }
    postStateChangedNotification();
    return this;
}

ScreenState* LeastFormState::execute(engine::MenuItem* item) {
    if (item && item->getName() == BACK_BUTTON)
        return back();
    return this;
}

// The back button comes through here as well, so a disabled view holds it just as it holds the
// key.
ScreenState* LeastFormState::back() {
    // The key does nothing while a dialog or a request holds the view.
    if (BasicScreen* view = BasicScreen::getCurrentScreen(); view && getCurrentState() == this && !view->isEnabled())
        return this;
    ScreenState* next = leadOn();
    // The next controller must rebuild its view even if its screen name is already current.
    // Staying on this one forces nothing.
    if (next && next != this)
        next->setShouldForceShow(true);
    return next;
}

ScreenState* LeastFormState::previousOrHome() const {
    // A controller remembered as its own predecessor would make the way out lead nowhere.
    if (ScreenState* previous = getPreviousState(); previous && previous != this)
        return previous;
    return PesterScreenState::getInstance();
}

ScreenState* LeastFormState::storedOrHome() const {
    if (ScreenState* stored = getStoredState(); stored && stored != this)
        return stored;
    return PesterScreenState::getInstance();
}

}  // namespace pool
