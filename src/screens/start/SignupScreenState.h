#pragma once

#include "screens/start/EntryViewState.h"

namespace pool {

class WebResponse;

// The sign-up layer of the entry view: creates an account for the e-mail the entry controller
// checked, with a user name and a password. GUI thread.
class SignupScreenState : public EntryViewState {
  public:
    static constexpr const char* MSG_CREATE = "msg_login_create";
    static constexpr const char* EMAIL_METHOD = "email";

    static SignupScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Closes every keyboard and leads to the entry controller, unless a dialog is up.
    ScreenState* back() override;

    void keyEnterWrapperSignUpPassword();
    void signup();
    void signupCompletion(WebResponse* answer);

  private:
    SignupScreenState() = default;
};

}  // namespace pool
