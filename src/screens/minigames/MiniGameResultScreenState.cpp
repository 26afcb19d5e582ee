/*
 * Opens the result dialog on the current screen and answers its three buttons: close, try again
 * and buy. The purchase itself, with its outcomes, runs in the base class, which also finds this
 * dialog by its layer name to write the bought tickets into it.
 */
#include "screens/minigames/MiniGameResultScreenState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "model/MiniGame.h"
#include "model/TicketsHelper.h"
#include "screens/minigames/MiniGameResultScreen.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"

namespace pool {

MiniGameResultScreenState* MiniGameResultScreenState::getInstance() {
    static MiniGameResultScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameResultScreenState(); });
}

ScreenState* MiniGameResultScreenState::show() {
    visit().begin();
    BasicScreen* current = BasicScreen::getCurrentScreen();
    // An existing dialog layer is shown again as it is, without a new result or another fetch of
    // the pack details.
    if (current && current->getDialogLayer(MiniGameResultScreen::LAYOUT)) {
        current->showDialogLayer(MiniGameResultScreen::LAYOUT);
        return this;
    }
    MiniGameResultScreen* dialog = MiniGameResultScreen::create();
    engine::RefPtr<MiniGame> game(MiniGame::getCurrentMiniGame());
    // The counted pointer in the callback keeps this game alive until the dialog has loaded, even
    // if the current game changes meanwhile.
    dialog->loadedCallback = [dialog, game] { dialog->showResult(game.get()); };
    dialog->init();
    fetchPackageDetails();
    return this;
}

ScreenState* MiniGameResultScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == MiniGameResultScreen::CLOSE_BUTTON)
        return back();
    if (name == MiniGameResultScreen::TRY_AGAIN_BUTTON) {
        ScreenState* stored = getStoredState();
        if (!stored)
            return this;
        stored->setShouldForceShow(true);
        return stored;
    }
    if (name == MiniGameResultScreen::BUY_BUTTON) {
        MiniGame* game = MiniGame::getCurrentMiniGame();
        // Game type 1 buys pack 1; type 0, another type or no game buys pack 0.
        const size_t type = game && game->getGameType() == 1 ? 1 : 0;
        const std::string product = TicketsHelper::TICKET_PACKAGES[type];
        setPendingProductId(product);
        buyTicketsPackage(product);
    }
    return this;
}

ScreenState* MiniGameResultScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    BasicScreen* dialog = current ? current->getDialogLayer(MiniGameResultScreen::LAYOUT) : nullptr;
    if (!dialog || !dialog->isEnabled())
        return this;
    // Disabled first, so a second press while closing stops at the check above.
    dialog->setEnabled(false);
    MatchController::getInstance()->setCurrentMatchId(1);
    return MiniGameSelectionScreenState::getInstance();
}

}  // namespace pool
