#pragma once

#include <string>

#include "ui/InitParams.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

// A small dialog built from one layout file and shown, once its sheets are loaded, over the
// current screen as its dialog layer of that name. The layout's texts and fonts are those of the
// layout's own name. Owned by the screen it is shown over. GUI thread.
class LayoutDialog : public QuillmoorScreen {
  public:
    // The frames, buttons and panels every such dialog shares.
    static constexpr const char* DIALOG_SHEET = "framed_dialogs";

    // Loads asynchronously, as a dialog rather than a screen.
    void open();
    void display() override;
    std::string getDialogLayerName() const override { return layerName_; }
    const std::string& getLayoutName() const { return layoutName_; }

  protected:
    // Autoreleases a new dialog of a subclass.
    template <class Dialog>
    static Dialog* make(Dialog* dialog) {
        dialog->autorelease();
        return dialog;
    }

    LayoutDialog(std::string layoutName, std::string layerName, InitParams params = {});

    // The preferred size of a 9-patch object from another key of the layout; nothing when either
    // is missing.
    void resizePanel(const std::string& panelName, const std::string& sizeKey);

  private:
    std::string layoutName_;
    std::string layerName_;
    InitParams params_;
};

}  // namespace pool
