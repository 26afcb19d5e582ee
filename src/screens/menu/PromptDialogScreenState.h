#pragma once

#include <string>

#include "engine/ui/MenuItem.h"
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
// prompt chain opened, shown again when the menu holds it. Its close button declines (base: the
// back key's way); the back key, while the dialog takes input, closes it and leads on to the
// report step, shown afresh; its confirm button does what the prompt asks for. GUI thread.
template <class Dialog>
class PromptDialogScreenState : public DialogController<Dialog>, public PromptDialog {
  public:
    ScreenState* execute(engine::MenuItem* item) override {
        const std::string name = item ? item->getName() : "";
        if (name == closeButton_)
            return declined();
        if (name == confirmButton_)
            return confirmed();
        return this;
    }

  protected:
    PromptDialogScreenState(const char* closeButton, const char* confirmButton)
        : closeButton_(closeButton), confirmButton_(confirmButton) {}

    virtual ScreenState* declined() { return this->back(); }
    virtual ScreenState* confirmed() = 0;
    ScreenState* closedTo() override { return reportStep(); }

  private:
    const char* const closeButton_;
    const char* const confirmButton_;
};

}  // namespace pool
