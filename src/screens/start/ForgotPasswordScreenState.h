#pragma once

#include "screens/start/EntryViewState.h"

namespace pool {

class WebResponse;

// The forgotten-password layer of the entry view: asks the server to send a password reset to an
// e-mail, then returns to the login layer with the outcome. GUI thread.
class ForgotPasswordScreenState : public EntryViewState {
  public:
    static constexpr const char* MSG_RESET = "msg_user_password_reset";
    static constexpr const char* MSG_RESET_SENT = "msg_user_password_reset_sent";
    static constexpr float RESULT_SECONDS = 3.0f;

    static ForgotPasswordScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The login controller, unless a dialog is up.
    ScreenState* back() override;

    void send();
    void sendCompletion(WebResponse* answer);

  private:
    ForgotPasswordScreenState() = default;
};

}  // namespace pool
