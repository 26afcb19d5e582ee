#pragma once

#include "screens/menu/PromptDialogScreenState.h"
#include "screens/menu/PromptDialogs.h"

namespace pool {

// The prompt to choose a name for an account still called "user" and digits; its confirm button
// opens the account settings, which return to the report step. GUI thread.
class CustomiseAccountScreenState : public PromptDialogScreenState<CustomiseAccountScreen> {
  public:
    static constexpr const char* PESTER_DATE = "customise-pester-date";
    static constexpr int PESTER_GAP_DAYS = 30;
    static constexpr int MIN_COMPLETED_MATCHES = 10;
    static constexpr const char* DEFAULT_NAME_PREFIX = "user";
    static constexpr const char* CLOSE_BUTTON = "btn_medium_red";
    static constexpr const char* CONFIRM_BUTTON = "btn_medium_green";

    static CustomiseAccountScreenState* getInstance();

    // No prompt today or on the date within 30 days, at least 10 completed matches, no
    // social-network id, and a name that is "user" followed only by digits.
    static bool shouldShow();
    static bool isDefaultName(const std::string& name);

    // Records the prompt's day first.
    ScreenState* show() override;

  private:
    CustomiseAccountScreenState() : PromptDialogScreenState(CLOSE_BUTTON, CONFIRM_BUTTON) {}

    // The account settings, which return to the report step.
    ScreenState* confirmed() override;
};

}  // namespace pool
