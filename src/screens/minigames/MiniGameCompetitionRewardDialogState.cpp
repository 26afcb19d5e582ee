#include "screens/minigames/MiniGameCompetitionRewardDialogState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGameCompetition.h"
#include "net/WebResponse.h"
#include "screens/minigames/MiniGameCompetitionRewardDialog.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

MiniGameCompetitionRewardDialogState* MiniGameCompetitionRewardDialogState::getInstance() {
    static MiniGameCompetitionRewardDialogState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionRewardDialogState(); });
}

ScreenState* MiniGameCompetitionRewardDialogState::show() {
    visit_.begin();
    if (getCurrentScreenName() != MiniGameCompetitionSelectionScreen::SCREEN_NAME)
        MiniGameCompetitionSelectionScreenState::getInstance()->show();
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && current->getDialogLayer(MiniGameCompetitionRewardDialog::DIALOG_LAYER_NAME))
        current->showDialogLayer(MiniGameCompetitionRewardDialog::DIALOG_LAYER_NAME);
    else if (event_)
        MiniGameCompetitionRewardDialog::create(event_.get())->init();
    claiming_ = false;
    return this;
}

ScreenState* MiniGameCompetitionRewardDialogState::execute(engine::MenuItem* item) {
    if (item && item->getName() == MiniGameCompetitionRewardDialog::CLAIM_BUTTON)
        claim();
    return this;
}

void MiniGameCompetitionRewardDialogState::claim() {
    if (!event_ || claiming_)
        return;
    claiming_ = true;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        if (BasicScreen* dialog = current->getDialogLayer(MiniGameCompetitionRewardDialog::DIALOG_LAYER_NAME))
            dialog->setEnabled(false);
    event_->claim(visit_.complete([this](WebResponse*) { claiming_ = false; },
                                  [this](WebResponse* response) { handleClaimResponse(response); }));
}

void MiniGameCompetitionRewardDialogState::handleClaimResponse(WebResponse* response) {
    claiming_ = false;
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->removeDialogLayer(MiniGameCompetitionRewardDialog::DIALOG_LAYER_NAME);
    MiniGameCompetitionSelectionScreenState* list = MiniGameCompetitionSelectionScreenState::getInstance();
    // The refusal is shown once the list has been drawn again, which the fetch's wait replaces.
    if (response && !response->getError().empty() && FailedResponse::isShown(response))
        list->setPendingError(FailedResponse::getText(*response));
    // This dialog's controller is current, so the change shows the list again over its own view:
    // fetched anew and rebuilt in place (forcing it would build a second view).
    changeState(list);
}

}  // namespace pool
