#pragma once

#include <set>

#include "screens/competition/LeagueScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

// The league screen's controller: fetches the current conference for a new view, redraws it
// on every conference reply, challenges ranked players, and opens the season's result when one
// is due while the screen is open. Back to the main menu with its prompt chain. GUI thread.
class LeagueScreenState : public ScreenController<LeagueScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* INFORMATION_BUTTON = "btn_blue_sml_1";
    static constexpr const char* PREVIOUS_BUTTON = "btn_blue_sml_2";
    static constexpr const char* FETCH_TEXT = "msg_conference_fetch";
    static constexpr const char* INVITE_TEXT = "msg_match_invite";
    static constexpr const char* CHALLENGE_WAIT_TEXT = "msg_loading";
    static constexpr float INVITE_SECONDS = 1.0f;

    static LeagueScreenState* getInstance();

    // Also stores the season as viewed.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    static void updateLeague();
    void screenShown();
    void challenge(engine::MenuItem* item);
    void showLeagueResult();
    void updateLeagueCompletion();

    const std::set<int>& getChallengedIds() const { return challenged_; }

  private:
    LeagueScreenState() : ScreenController(Reshow::ENABLED) {}

    // A new view asks for the conference each time it enters the scene; the challenges start
    // again with it.
    void initView(LeagueScreen* view) override;
    void viewShownAgain() override { screenShown(); }

    void challengeCompletion(engine::Ref* object);

    std::set<int> challenged_;
};

}  // namespace pool
