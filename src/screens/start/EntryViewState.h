#pragma once

#include <functional>
#include <string>

#include "ui/ScreenState.h"

namespace pool {

class FirstScreen;
class WebResponse;

// What the four controllers of the entry view (first layer, login, sign-up, forgotten password)
// share: showing the one view or reusing it, its dialogs, and loading the player's data from a
// successful sign-in answer before moving on to the tutorial or the main menu. GUI thread.
class EntryViewState : public ScreenState {
  public:
    // Which of the model's operations a sign-in answer goes through, beside the ones every
    // sign-in shares (achievements reset, statistics, like and rate marks, cues, achievement
    // progress, balances, boosts).
    struct SignInSteps {
        bool players = false;         // the player list "u" with "cid", "vxp", "rv"
        bool currentSeason = false;   // "conf"
        bool previousSeason = false;  // "pcr"
        bool favourites = false;      // "wl"
        std::string registrationMethod;  // logged as "af_complete_registration" when not empty
    };

    static constexpr const char* REGISTRATION_EVENT = "af_complete_registration";
    static constexpr const char* REGISTRATION_METHOD = "af_registration_method";
    static constexpr int ANALYTICS_KIND = 1;

    // The entry view when it is the current screen, else null.
    static FirstScreen* getView();

    // The gameplay tutorial when it should be shown, else the main menu with its prompt chain.
    void loadDataCompletion();

  protected:
    using Prepare = std::function<void(FirstScreen* view)>;

    // Builds the entry view unless it is the current screen already: a new view runs prepare when
    // it enters the scene, the current one at once and is then enabled; afterwards, with post,
    // this controller's state-change notification is posted.
    void showEntryView(const Prepare& prepare, bool post);
    // A message dialog on the current screen (a wait dialog stays until hidden).
    static void showDialog(const std::string& textName, const char* kind, float duration);
    static void hideDialog();
    // Loads the player's data from a successful answer; "has_updated_player" then moves on.
    void applySignIn(WebResponse* answer, const SignInSteps& steps);
    // A refused login or sign-up: the dialog goes (which checks the layer again) and the
    // password or the user name is marked. Statuses of the central handling change nothing.
    static void showRefusal(WebResponse* answer);
    // Whether the named button of the entry view is there and enabled.
    static bool isButtonEnabled(const char* name);
    // The enter key of one field of the entry view: its keyboard closes, the next one's opens.
    static void moveKeyboard(const char* from, const char* to);
    // Puts a text into a field of the entry view, as a filled-in value (no event, not edited).
    static void fill(const char* field, const std::string& text);
};

}  // namespace pool
