#pragma once

#include <string>

#include "ui/ScreenState.h"
#include "net/ServerRequest.h"

namespace pool {

class BasicScreen;

// Base of the prompt dialogs' controllers: a dialog layer over the main menu that the prompt
// chain opened; closing it (its close button or the back key) leads on to the report step.
// GUI thread.
class PromptDialogScreenState : public ScreenState {
  public:
    // Shows the dialog layer again, or builds the dialog.
    ScreenState* show() override;
    // Stays while the dialog is not up and enabled; otherwise removes it and returns the report
    // step, shown afresh.
    ScreenState* back() override;

    const std::string& getDialogLayerName() const { return layerName_; }

    // The callback of a request that the server counts for achievements and that may change the
    // matches (a rating, a like): once it is answered the achievements are fetched and the match
    // list is read again on the next visit; read before, both could hold the old counts.
    static ServerRequest::Callback refetchCountedState();

  protected:
    explicit PromptDialogScreenState(std::string layerName) : layerName_(std::move(layerName)) {}

    // Builds the dialog view and starts loading it.
    virtual void openDialog() = 0;
    // The dialog layer on the current screen, or null.
    BasicScreen* getDialog() const;

  private:
    std::string layerName_;
};

}  // namespace pool
