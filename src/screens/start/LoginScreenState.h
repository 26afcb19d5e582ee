#pragma once

#include "screens/start/EntryViewState.h"

namespace pool {

class WebResponse;

// The login layer of the entry view: signs in an existing account with its e-mail and password;
// its wide button leads to the forgotten password. GUI thread.
class LoginScreenState : public EntryViewState {
  public:
    static constexpr const char* MSG_LOGIN = "msg_login";

    static LoginScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The entry controller, unless a dialog is up.
    ScreenState* back() override;

    void keyEnterWrapperLoginPassword();
    void login();
    void loginCompletion(WebResponse* answer);

  private:
    LoginScreenState() = default;
};

}  // namespace pool
