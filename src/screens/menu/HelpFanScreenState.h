#pragma once

#include "screens/menu/HelpFanScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The fan page's controller; back to the settings. Liking and rating stay on the page.
// GUI thread.
class HelpFanScreenState : public ScreenController<HelpFanScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* LIKE_BUTTON = "btn_fan_facebook";
    static constexpr const char* FOLLOW_BUTTON = "btn_fan_twitter";
    static constexpr const char* RATE_BUTTON = "btn_fan_rate";
    static constexpr const char* LIKE_EVENT = "liked_facebook";
    static constexpr const char* FOLLOWED_ACCOUNT = "Brackwater";

    static HelpFanScreenState* getInstance();

    ScreenState* back() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* like();
    ScreenState* rate();

  private:
    HelpFanScreenState() : ScreenController(Reshow::ENABLED) {}
};

}  // namespace pool
