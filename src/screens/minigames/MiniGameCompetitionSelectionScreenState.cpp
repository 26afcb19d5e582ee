/*
 * Shows the event list by fetching it again: show() builds the view, or keeps the one already
 * current, and screenShown() then asks for the events and posts the state change. The answer comes
 * back to the handler, which fills the view or reports the failure. Buttons move control by return
 * value: another state opens that screen, while this one means staying here. An error text set
 * from outside waits in pendingError_ until an answer is handled.
 */
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGameCompetition.h"
#include "net/WebResponse.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/minigames/MiniGameCompetitionInformationScreenState.h"
#include "screens/minigames/MiniGameCompetitionRewardDialogState.h"
#include "screens/shop/CreditsShopScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

MiniGameCompetitionSelectionScreenState* MiniGameCompetitionSelectionScreenState::getInstance() {
    static MiniGameCompetitionSelectionScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionSelectionScreenState(); });
}

ScreenState* MiniGameCompetitionSelectionScreenState::show() {
    // The list is fetched once the view has entered, before the state-changed notification.
    visit().begin();
    if (getCurrentScreenName() != MiniGameCompetitionSelectionScreen::SCREEN_NAME) {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        MiniGameCompetitionSelectionScreen* view = MiniGameCompetitionSelectionScreen::create();
        // The callback is set before init(), so it is in place whenever the view enters.
        view->enterCallback = [this] { screenShown(); };
        view->init();
    } else {
        screenShown();
    }
    return this;
}

void MiniGameCompetitionSelectionScreenState::screenShown() {
    updateMiniGameCompetitionConfig();
    postStateChangedNotification();
}

ScreenState* MiniGameCompetitionSelectionScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    if (ScreenState* shop = creditShopForPlusButton(name))
        return shop;
    // A null item gives an empty name, which does not start with the prefix, so item is non-null
    // inside.
    if (startsWith(name, MiniGameCompetitionSelectionScreen::BUTTON_PREFIX))
        if (auto* event = static_cast<MiniGameCompetition*>(item->getUserData()))
            return getNextState(event);
    return this;
}

ScreenState* MiniGameCompetitionSelectionScreenState::getNextState(MiniGameCompetition* event) {
    // With 1 second left the details still open; at 0 or below the reward dialog does. The event
    // is set before the state is returned, so the state has it when shown.
    if (event->getSecondsRemaining() < 1) {
        MiniGameCompetitionRewardDialogState::getInstance()->setMiniGameCompetition(event);
        return MiniGameCompetitionRewardDialogState::getInstance();
    }
    MiniGameCompetitionInformationScreenState::getInstance()->setMiniGameCompetition(event);
    return MiniGameCompetitionInformationScreenState::getInstance();
}

ScreenState* MiniGameCompetitionSelectionScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->isEnabled())
        return this;
    return PesterScreenState::getInstance();
}

void MiniGameCompetitionSelectionScreenState::updateMiniGameCompetitionConfig() {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    MiniGameCompetition::updateConfiguration(
        visit().complete([this](WebResponse* response) { handleMiniGameCompetitionConfigUpdate(response); }));
}

void MiniGameCompetitionSelectionScreenState::handleMiniGameCompetitionConfigUpdate(WebResponse* response) {
    MiniGameCompetitionSelectionScreen* view = getView();
    // Built beneath the reward dialog, the list waits for the claim's own fetch.
    if (!view || getCurrentState() != this)
        return;
    // Taken only after the check above, so an answer that is skipped leaves the text for the next
    // one. A moved-from string has no specified content, hence the clear().
    const std::string pending = std::move(pendingError_);
    pendingError_.clear();
    if (response && response->getError().empty()) {
        view->showMiniGameCompetitions();
        if (!pending.empty())
            FailedResponse::show(view, pending);
        return;
    }
    FailedResponse::show(view, response);
}

}  // namespace pool
