#pragma once

#include <string>

#include "net/RequestStatus.h"
#include "screens/start/EntryViewState.h"

namespace pool {

class WebResponse;

// The entry screen's controller, also the named state "authentication_failure": the player types
// an e-mail and is handed to the login or the sign-up controller after the server's check, or
// signs up as a guest, or signs in through the social network. Entered from another screen it
// signs the player out first. After a sign-in it loads the player's data and moves on to the
// tutorial or the main menu. GUI thread.
class FirstScreenState : public EntryViewState {
  public:
    static constexpr const char* EMAIL_CHECK_PATH = "user_email_exists";
    static constexpr const char* EMAIL = "email";
    static constexpr const char* EXISTS = "exists";
    static constexpr const char* USERNAME = "username";
    static constexpr const char* GUEST = "guest";
    static constexpr const char* FACEBOOK = "facebook";

    static FirstScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;

    void checkEmail();
    void signupGuest();
    void facebook();
    void checkEmailCompletion(WebResponse* answer);
    void signupOrLoginCompletion(WebResponse* answer, RequestStatus status);

    const std::string& getEmail() const { return email; }
    const std::string& getRegistrationMethod() const { return registrationMethod; }

  private:
    FirstScreenState() = default;

    // Signs out, sending the player's queued shots first so that none is lost, then runs next.
    void signOut(const std::function<void()>& next);
    void showView();

    std::string email;
    std::string registrationMethod;
    // Tells a sign-out that finishes after this controller was left or entered again apart.
    int visit = 0;
};

}  // namespace pool
