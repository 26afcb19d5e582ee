#include "screens/minigames/MiniGameCompetitionRewardDialogState.h"

#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGameCompetition.h"
#include "net/WebResponse.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreen.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "ui/FailedResponse.h"

namespace pool {

MiniGameCompetitionRewardDialogState* MiniGameCompetitionRewardDialogState::getInstance() {
    static MiniGameCompetitionRewardDialogState* instance = nullptr;
    return refSingleton(instance, [] { return new MiniGameCompetitionRewardDialogState(); });
}

ScreenState* MiniGameCompetitionRewardDialogState::show() {
    DialogController::show();
    claiming_ = false;
    return this;
}

void MiniGameCompetitionRewardDialogState::showBeneath() {
    if (getCurrentScreenName() != MiniGameCompetitionSelectionScreen::SCREEN_NAME)
        MiniGameCompetitionSelectionScreenState::getInstance()->show();
}

MiniGameCompetitionRewardDialog* MiniGameCompetitionRewardDialogState::createDialog() {
    return event_ ? MiniGameCompetitionRewardDialog::create(event_.get()) : nullptr;
}

ScreenState* MiniGameCompetitionRewardDialogState::closedTo() {
    return MiniGameCompetitionSelectionScreenState::getInstance();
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
    if (MiniGameCompetitionRewardDialog* dialog = getDialog())
        dialog->setEnabled(false);
    event_->claim(visit().complete([this](WebResponse*) { claiming_ = false; },
                                   [this](WebResponse* response) { handleClaimResponse(response); }));
}

void MiniGameCompetitionRewardDialogState::handleClaimResponse(WebResponse* response) {
    claiming_ = false;
    closeDialog();
    MiniGameCompetitionSelectionScreenState* list = MiniGameCompetitionSelectionScreenState::getInstance();
    // The refusal is shown once the list has been drawn again, which the fetch's wait replaces.
    if (response && !response->getError().empty() && FailedResponse::isShown(response))
        list->setPendingError(FailedResponse::getText(*response));
    // This dialog's controller is current, so the change shows the list again over its own view:
    // fetched anew and rebuilt in place (forcing it would build a second view).
    changeState(list);
}

}  // namespace pool
