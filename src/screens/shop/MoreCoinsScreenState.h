#pragma once

#include <functional>
#include <map>
#include <string>

#include "screens/shop/MoreCoinsScreen.h"
#include "ui/ScreenController.h"

namespace pool {

// The not-enough-credits dialog's controller. Callers set the coin shop's return state before
// they switch here. The dialog's coin-shop button leads to the coin shop; closing it (its close
// button or the back key, while it takes input) returns to the controller of the screen beneath,
// found by that screen's name. GUI thread.
class MoreCoinsScreenState : public DialogController<MoreCoinsScreen> {
  public:
    // The screens beneath whose controllers the dialog returns to once they are built; each
    // registers its way back (setReturnRoute) when it is.
    static constexpr const char* AVATAR_SHOP_SCREEN = "select_avatar";
    static constexpr const char* BOOST_SHOP_SCREEN = "boost_shop";
    static constexpr const char* EVENT_DETAILS_SCREEN = "events_information";
    static constexpr const char* CUE_COLLECTION_SCREEN = "cue_management";
    static constexpr const char* MAIN_MENU_SCREEN = "main_menu";

    // The controller to return to over a screen of that name; null: stay here.
    using Route = std::function<ScreenState*()>;

    static MoreCoinsScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;

    // The way back from over the screen of that name (replacing an earlier one; empty removes it).
    void setReturnRoute(const std::string& screenName, Route route);

  private:
    MoreCoinsScreenState();
    void showBeneath() override;
    ScreenState* closedTo() override;

    std::map<std::string, Route> routes_;
};

}  // namespace pool
