#include "screens/competition/KnockoutTournamentResultScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/KnockoutTournament.h"
#include "screens/competition/KnockoutTournamentResultScreen.h"
#include "screens/competition/KnockoutTournamentScreen.h"
#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/competition/KnockoutTournamentSelectionScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

KnockoutTournamentResultScreenState* KnockoutTournamentResultScreenState::getInstance() {
    static KnockoutTournamentResultScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new KnockoutTournamentResultScreenState(); });
}

ScreenState* KnockoutTournamentResultScreenState::show() {
    if (getCurrentScreenName() != KnockoutTournamentScreen::SCREEN_NAME)
        KnockoutTournamentScreenState::getInstance()->show();
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    if (screen && screen->getDialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER))
        screen->showDialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
    else
        KnockoutTournamentResultScreen::create()->open();
    return this;
}

ScreenState* KnockoutTournamentResultScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == CLOSE_BUTTON)
        return back();
    if (name == CONTINUE_BUTTON) {
        if (BasicScreen* screen = BasicScreen::getCurrentScreen())
            screen->removeDialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
        // The tournament is over: nothing is left to return to.
        KnockoutTournament::clearCurrentKnockoutTournament();
        return KnockoutTournamentSelectionScreenState::getInstance();
    }
    return this;
}

ScreenState* KnockoutTournamentResultScreenState::back() {
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    BasicScreen* dialog = screen ? screen->getDialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER) : nullptr;
    if (!dialog || !dialog->isEnabled())
        return this;
    screen->removeDialogLayer(KnockoutTournamentResultScreen::DIALOG_LAYER);
    // Opening the dialog stopped the ladder's timers; back on it, the statistics poll goes on.
    KnockoutTournamentScreenState* ladder = KnockoutTournamentScreenState::getInstance();
    observeStateChange(ladder, [ladder] { ladder->updateMatchStats(0); });
    return ladder;
}

}  // namespace pool
