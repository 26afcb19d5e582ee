#pragma once

#include "screens/menu/PromptDialogScreenState.h"
#include "screens/menu/PromptDialogs.h"

namespace pool {

// The prompt to update the platform's services package (a device without a push registration
// id); its confirm button opens the package's store page and closes the dialog. GUI thread.
class UpdateGooglePlayScreenState : public PromptDialogScreenState<UpdateGooglePlayScreen> {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_red_sml";
    static constexpr const char* CONFIRM_BUTTON = "btn_framed_blue";
    static constexpr const char* PESTER_DATE = "pool-google-pester-date";
    // The setting that holds the package's store address, and its value when unset.
    static constexpr const char* STORE_ADDRESS_KEY = "services-update-url";
    static constexpr const char* DEFAULT_STORE_ADDRESS = "market://details?id=com.google.android.gms";

    static UpdateGooglePlayScreenState* getInstance();

    // Always a new dialog, over the dimmed and disabled current view.
    ScreenState* show() override;
    static void showLibraryUpdate();

  private:
    UpdateGooglePlayScreenState() : PromptDialogScreenState(CLOSE_BUTTON, CONFIRM_BUTTON) {}

    // The store page, and the dialog closed in the same step.
    ScreenState* confirmed() override {
        showLibraryUpdate();
        return back();
    }
};

}  // namespace pool
