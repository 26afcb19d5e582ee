#include "screens/minigames/ClearTableMatchOverScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "screens/minigames/ClearTableMatchOverScreen.h"
#include "screens/minigames/ClearTableScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"

namespace pool {

ClearTableMatchOverScreenState* ClearTableMatchOverScreenState::getInstance() {
    static ClearTableMatchOverScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ClearTableMatchOverScreenState(); });
}

ScreenState* ClearTableMatchOverScreenState::show() {
    BasicScreen* noted = BasicScreen::getCurrentScreen();
    if (getCurrentScreenName() != ClearTableScreen::SCREEN_NAME) {
        if (noted)
            noted->setEnabled(false);
        // The run's table as the backdrop; its own loading shows the dialog over it.
        ClearTableScreen* backdrop = ClearTableScreen::create();
        backdrop->loadedCallback = [this, backdrop] {
            backdrop->stopTimer();
            ClearTableMatchOverScreen::create()->init(event_.get(), expired_);
        };
        backdrop->init(event_.get());
        return this;
    }
    if (noted && noted->getDialogLayer(ClearTableMatchOverScreen::DIALOG_LAYER_NAME))
        noted->showDialogLayer(ClearTableMatchOverScreen::DIALOG_LAYER_NAME);
    else
        ClearTableMatchOverScreen::create()->init(event_.get(), expired_);
    return this;
}

ScreenState* ClearTableMatchOverScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == ClearTableMatchOverScreen::CLOSE_BUTTON)
        return back();
    return this;
}

ScreenState* ClearTableMatchOverScreenState::back() {
    // The run is over: no match is current any more.
    MatchController::getInstance()->setCurrentMatchId(1);
    return MiniGameCompetitionSelectionScreenState::getInstance();
}

}  // namespace pool
