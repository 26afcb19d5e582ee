/*
 * Puts the season result dialog over whichever screen is current and decides where its two buttons
 * lead. show() brings back a dialog layer the screen already holds and builds one otherwise. The
 * close button shares the path of back(), which removes the layer before it hands on the next
 * state.
 */
#include "screens/competition/LeagueResultPopUpScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "screens/competition/LeagueResultPopUpScreen.h"
#include "screens/competition/LeagueScreenState.h"
#include "screens/competition/PreviousLeagueScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

LeagueResultPopUpScreenState* LeagueResultPopUpScreenState::getInstance() {
    static LeagueResultPopUpScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new LeagueResultPopUpScreenState(); });
}

ScreenState* LeagueResultPopUpScreenState::show() {
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    if (screen && screen->getDialogLayer(LeagueResultPopUpScreen::DIALOG_LAYER))
        screen->showDialogLayer(LeagueResultPopUpScreen::DIALOG_LAYER);
    else
        LeagueResultPopUpScreen::create()->open();
    return this;
}

ScreenState* LeagueResultPopUpScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == CLOSE_BUTTON)
        return back();
    if (name == PREVIOUS_BUTTON)
        return PreviousLeagueScreenState::getInstance();
    return this;
}

ScreenState* LeagueResultPopUpScreenState::back() {
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    BasicScreen* dialog = screen ? screen->getDialogLayer(LeagueResultPopUpScreen::DIALOG_LAYER) : nullptr;
    // With no dialog, or a disabled one, the press is dropped and this state stays in place.
    if (!dialog || !dialog->isEnabled())
        return this;
    screen->removeDialogLayer(LeagueResultPopUpScreen::DIALOG_LAYER);
    ScreenState* stored = getStoredState();
    // A stored state equal to this one would reopen the pop-up just closed, so it is treated like
    // a missing one and the league screen takes over.
    return stored && stored != this ? stored : LeagueScreenState::getInstance();
}

}  // namespace pool
