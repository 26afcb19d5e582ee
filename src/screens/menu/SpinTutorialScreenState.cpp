/*
 * Runs the spin tutorial's screen from opening to exit. show() builds the view or reuses the
 * current one, starts it at SIDE_OPEN once the table geometry is known, and listens for the view's
 * finished event. The skip button and the back key go straight to leave(), while the finished
 * event goes through tutorialFinished(), which may report to the server first and then takes the
 * same exit.
 */
#include "screens/menu/SpinTutorialScreenState.h"

#include <json/value.h>

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "model/ConfigUpdate.h"
#include "net/ServerRequest.h"
#include "net/platform/AnalyticsHelper.h"
#include "physics/GameConfig.h"
#include "screens/menu/GeneralTutorialScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/SpinTutorialScreen.h"

namespace pool {

namespace {
constexpr int ANALYTICS_EVENT = 1;
}  // namespace

SpinTutorialScreenState* SpinTutorialScreenState::getInstance() {
    static SpinTutorialScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new SpinTutorialScreenState(); });
}

SpinTutorialScreen* SpinTutorialScreenState::getView() {
    // The name is declared in TutorialTableScreen and so shared by its subclasses; the cast below
    // is what tells this view from another tutorial's.
    if (getCurrentScreenName() != SpinTutorialScreen::SCREEN_NAME)
        return nullptr;
    return dynamic_cast<SpinTutorialScreen*>(BasicScreen::getCurrentScreen());
}

ScreenState* SpinTutorialScreenState::show() {
    SpinTutorialScreen* current = getView();
    if (!current) {
        if (BasicScreen* previous = BasicScreen::getCurrentScreen())
            previous->setEnabled(false);
        SpinTutorialScreen* view = SpinTutorialScreen::create();
        // Set before init(), which starts the loading that ends in this callback. The view holds
        // the callback, so it captures a plain pointer; a counted one would make the view keep
        // itself alive.
        view->loadedCallback = [view] {
            // The practice table needs the table's geometry from the configuration answer.
            if (EIGHT_BALL_CONFIG.table_size_1 > 0) {
                view->showTutorial(SpinTutorialStatus::SIDE_OPEN);
                return;
            }
            // The counted pointer keeps the view valid until the answer arrives, and the getView()
            // comparison drops the answer if the player has moved to another screen meanwhile.
            engine::RefPtr<SpinTutorialScreen> kept(view);
            ConfigUpdate::getInstance()->checkConfigUpdates([kept](int) {
                if (getView() == kept.get())
                    kept->showTutorial(SpinTutorialStatus::SIDE_OPEN);
            });
        };
        view->init();
    } else {
        // The view is already on screen, so it is only switched on again and restarted from the
        // first step.
        current->setEnabled(true);
        current->showTutorial(SpinTutorialStatus::SIDE_OPEN);
    }
    addListener(SpinTutorialScreen::TUTORIAL_FINISHED, [this](engine::EventCustom*) { tutorialFinished(); });
    // The first-run gameplay tutorial is not offered to a player who has opened this one.
    setConfigBool(GeneralTutorialScreenState::HAS_SHOWN_KEY, true, true);
    return this;
}

ScreenState* SpinTutorialScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == SpinTutorialScreen::HINTS_BUTTON) {
        if (SpinTutorialScreen* view = getView())
            view->showHints();
        return this;
    }
    // Skipping leaves without passing through tutorialFinished(), so no completion is sent.
    if (name == SpinTutorialScreen::SKIP_BUTTON)
        return leave();
    return this;
}

ScreenState* SpinTutorialScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    // A disabled view swallows the back key.
    if (view && !view->isEnabled())
        return this;
    return leave();
}

ScreenState* SpinTutorialScreenState::leave() {
    ScreenState* stored = getStoredState();
    return stored ? stored : PesterScreenState::getInstance();
}

void SpinTutorialScreenState::tutorialFinished() {
    Achievement* achievement = Achievement::getAchievement(Achievement::SPIN_ACHIEVEMENT_ID);
    // With progress above zero, or no such achievement, the request and the analytics event are
    // skipped, but the screen is left all the same.
    if (achievement && achievement->getProgress() == 0) {
        Json::Value body(Json::objectValue);
        body["id"] = achievement->getId();
        ServerRequest::requestServer(GeneralTutorialScreenState::COMPLETE_PATH, body, ServerRequest::Method::POST,
                                     Achievement::fetchWhenAnswered());
        AnalyticsHelper::log(ANALYTICS_EVENT, COMPLETION_EVENT, CONTENT_KEY, CONTENT);
    }
    changeState(leave());
}

}  // namespace pool
