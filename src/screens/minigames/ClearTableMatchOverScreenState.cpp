/*
 * Shows the result of an event run by one of two routes and leads from there to the event list. If
 * the run's table is already on screen, the dialog opens over it at once; otherwise a new table is
 * built for the held event and the dialog waits for its loaded callback. The event and the
 * time-out flag must be set before show(), because initDialog() passes both on to the dialog.
 */
#include "screens/minigames/ClearTableMatchOverScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "screens/minigames/ClearTableScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"

namespace pool {

ClearTableMatchOverScreenState* ClearTableMatchOverScreenState::getInstance() {
    static ClearTableMatchOverScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ClearTableMatchOverScreenState(); });
}

ScreenState* ClearTableMatchOverScreenState::show() {
    if (getCurrentScreenName() == ClearTableScreen::SCREEN_NAME) {
        openDialog();
        return this;
    }
    if (BasicScreen* noted = BasicScreen::getCurrentScreen())
        noted->setEnabled(false);
    // The run's table as the backdrop; its own loading shows the dialog over it.
    ClearTableScreen* backdrop = ClearTableScreen::create();
    // Assigned before init(), so the load cannot finish without it. The timer is stopped because
    // this table only stands behind a finished run.
    backdrop->loadedCallback = [this, backdrop] {
        backdrop->stopTimer();
        initDialog(ClearTableMatchOverScreen::create());
    };
    backdrop->init(event_.get());
    return this;
}

void ClearTableMatchOverScreenState::initDialog(ClearTableMatchOverScreen* dialog) {
    dialog->init(event_.get(), expired_);
}

ScreenState* ClearTableMatchOverScreenState::execute(engine::MenuItem* item) {
    if (item && item->getName() == ClearTableMatchOverScreen::CLOSE_BUTTON)
        return back();
    return this;
}

ScreenState* ClearTableMatchOverScreenState::back() {
    // The run is over: no match is current any more.
    MatchController::getInstance()->setCurrentMatchId(1);
    return closedTo();
}

ScreenState* ClearTableMatchOverScreenState::closedTo() {
    return MiniGameCompetitionSelectionScreenState::getInstance();
}

}  // namespace pool
