#pragma once

#include "net/ServerRequest.h"
#include "ui/ScreenController.h"

namespace pool {

// What every prompt dialog's controller shares, whatever its dialog.
class PromptDialog {
  public:
    // The callback of a request that the server counts for achievements and that may change the
    // matches (a rating, a like): once it is answered the achievements are fetched and the match
    // list is read again on the next visit; read before, both could hold the old counts.
    static ServerRequest::Callback refetchCountedState();

  protected:
    // The report step, shown afresh: where a closed prompt leads on.
    static ScreenState* reportStep();
};

// Base of the prompt dialogs' controllers: Dialog, a dialog layer over the main menu that the
// prompt chain opened, shown again when the menu holds it; closing it (its close button or the
// back key, while it takes input) leads on to the report step, shown afresh. GUI thread.
template <class Dialog>
class PromptDialogScreenState : public DialogController<Dialog>, public PromptDialog {
  protected:
    ScreenState* closedTo() override { return reportStep(); }
};

}  // namespace pool
