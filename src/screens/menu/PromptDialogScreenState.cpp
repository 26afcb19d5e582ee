/*
 * Finds one dialog layer by name on whatever screen is current, so no pointer to the dialog is
 * kept between calls. Closing it hands control to the report step, and requests sent from a prompt
 * take their callback from refetchCountedState().
 */
#include "screens/menu/PromptDialogScreenState.h"

#include "model/Achievement.h"
#include "model/MatchController.h"
#include "screens/menu/ReportScreenState.h"
#include "ui/BasicScreen.h"

namespace pool {

BasicScreen* PromptDialogScreenState::getDialog() const {
    BasicScreen* screen = BasicScreen::getCurrentScreen();
    return screen ? screen->getDialogLayer(layerName_) : nullptr;
}

ScreenState* PromptDialogScreenState::show() {
    // A dialog that is already up is shown again instead of being built a second time.
    if (getDialog())
        BasicScreen::getCurrentScreen()->showDialogLayer(layerName_);
    else
        openDialog();
    return this;
}

ScreenState* PromptDialogScreenState::back() {
    BasicScreen* dialog = getDialog();
    if (!dialog || !dialog->isEnabled())
        return this;
    BasicScreen::getCurrentScreen()->removeDialogLayer(layerName_);
    ReportScreenState* report = ReportScreenState::getInstance();
    report->setShouldForceShow(true);
    return report;
}

ServerRequest::Callback PromptDialogScreenState::refetchCountedState() {
    // Made now and captured by value, so the callback can outlive this call.
    const auto fetch = Achievement::fetchWhenAnswered();
    return [fetch](WebResponse* response) {
        MatchController::getInstance()->forceInvalidate();
        fetch(response);
    };
}

}  // namespace pool
