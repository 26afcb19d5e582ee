/*
 * Supplies the two steps that the prompt controllers share: where a closed prompt leads and what
 * follows an answered request.
 */
#include "screens/menu/PromptDialogScreenState.h"

#include "model/Achievement.h"
#include "model/MatchController.h"
#include "screens/menu/ReportScreenState.h"

namespace pool {

ScreenState* PromptDialog::reportStep() {
    ReportScreenState* report = ReportScreenState::getInstance();
    report->setShouldForceShow(true);
    return report;
}

ServerRequest::Callback PromptDialog::refetchCountedState() {
    // Made when the request is built, not when it is answered, and captured by value to outlive
    // this call.
    const auto fetch = Achievement::fetchWhenAnswered();
    return [fetch](WebResponse* response) {
        MatchController::getInstance()->forceInvalidate();
        fetch(response);
    };
}

}  // namespace pool
