/*
 * Controls the gameplay tutorial from opening to leaving. show opens the screen, starts the first
 * step once the table size is known, listens for the finishing event and marks the tutorial as
 * shown. That mark makes shouldShow false, which in turn lets the skip button and the back key
 * work. Skipping, going back and finishing all go through leave, which picks the next controller.
 */
#include "screens/menu/GeneralTutorialScreenState.h"

#include <json/value.h>

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "model/ConfigUpdate.h"
#include "net/ServerRequest.h"
#include "net/platform/AnalyticsHelper.h"
#include "physics/GameConfig.h"
#include "screens/menu/GeneralTutorialScreen.h"
#include "screens/menu/ReportScreenState.h"

namespace pool {

namespace {
constexpr int ANALYTICS_EVENT = 1;
}  // namespace

GeneralTutorialScreenState* GeneralTutorialScreenState::getInstance() {
    static GeneralTutorialScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new GeneralTutorialScreenState(); });
}

bool GeneralTutorialScreenState::shouldShow() {
    if (getConfigBool(HAS_SHOWN_KEY, false))
        return false;
    // An account whose tutorial achievement is not known has nothing to finish.
    Achievement* achievement = Achievement::getAchievement(Achievement::GENERAL_ACHIEVEMENT_ID);
    if (!achievement || achievement->isCompleted())
        return false;
    return !achievement->canClaim();
}

GeneralTutorialScreen* GeneralTutorialScreenState::getView() {
    if (getCurrentScreenName() != SCREEN_NAME)
        return nullptr;
    return dynamic_cast<GeneralTutorialScreen*>(BasicScreen::getCurrentScreen());
}

ScreenState* GeneralTutorialScreenState::show() {
    GeneralTutorialScreen* current = getView();
    if (!current) {
        if (BasicScreen* previous = BasicScreen::getCurrentScreen())
            previous->setEnabled(false);
        GeneralTutorialScreen* view = GeneralTutorialScreen::create();
        // The callback is set before init starts the loading. It captures a bare pointer because
        // the view itself holds the callback; a counted one would keep the view alive through
        // itself.
        view->loadedCallback = [view] {
            // Right after a first sign-up the table's geometry has not come yet: the practice
            // table waits for the configuration answer.
            if (EIGHT_BALL_CONFIG.table_size_1 > 0) {
                view->showTutorial(GeneralTutorialStatus::PLACE);
                return;
            }
            // The answer may come after the player has left. The counted reference keeps the view
            // alive until then, and the comparison with the current view stops the step from
            // starting on a screen no longer shown.
            engine::RefPtr<GeneralTutorialScreen> kept(view);
            ConfigUpdate::getInstance()->checkConfigUpdates([kept](int) {
                if (getView() == kept.get())
                    kept->showTutorial(GeneralTutorialStatus::PLACE);
            });
        };
        view->init();
    } else {
        current->setEnabled(true);
        current->showTutorial(GeneralTutorialStatus::PLACE);
    }
    addListener(GeneralTutorialScreen::TUTORIAL_FINISHED, [this](engine::EventCustom*) { tutorialFinished(); });
    // Set on opening, not on finishing, so a player who leaves halfway is not due for the tutorial
    // again.
    setConfigBool(HAS_SHOWN_KEY, true, true);
    return this;
}

ScreenState* GeneralTutorialScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == GeneralTutorialScreen::HINTS_BUTTON) {
        if (GeneralTutorialScreen* view = getView())
            view->showHints();
        return this;
    }
    if (name == GeneralTutorialScreen::SKIP_BUTTON && !shouldShow())
        return leave();
    return this;
}

ScreenState* GeneralTutorialScreenState::back() {
    BasicScreen* view = BasicScreen::getCurrentScreen();
    if ((view && !view->isEnabled()) || shouldShow())
        return this;
    return leave();
}

ScreenState* GeneralTutorialScreenState::leave() {
    ScreenState* stored = getStoredState();
    return stored ? stored : ReportScreenState::getInstance();
}

void GeneralTutorialScreenState::tutorialFinished() {
    Achievement* achievement = Achievement::getAchievement(Achievement::GENERAL_ACHIEVEMENT_ID);
    // Only zero progress reports the completion: a replay with progress 1 skips both the request
    // and the analytics event but still changes the controller below.
    if (achievement && achievement->getProgress() == 0) {
        Json::Value body(Json::objectValue);
        body["id"] = achievement->getId();
        ServerRequest::requestServer(COMPLETE_PATH, body, ServerRequest::Method::POST,
                                     Achievement::fetchWhenAnswered());
        AnalyticsHelper::log(ANALYTICS_EVENT, COMPLETION_EVENT, CONTENT_KEY, CONTENT);
    }
    changeState(leave());
}

}  // namespace pool
