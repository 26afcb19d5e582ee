#pragma once

#include <optional>
#include <vector>

#include "model/Boost.h"
#include "screens/shop/BoostShopScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The boost shop's controller: fetches the packages ("boosts"), shows them once the view is built,
// and opens the buy-boost dialog for the package of a pressed buy button. The store hub sets its
// return state. GUI thread.
class BoostShopScreenState : public ScreenController<BoostShopScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* COINS_PLUS = "btn_framed_blue_plus_1";
    static constexpr const char* GEMS_PLUS = "btn_framed_blue_plus_2";
    static constexpr const char* BOOSTS_PATH = "boosts";
    static constexpr const char* FETCH_TEXT = "msg_boost_fetch";

    static BoostShopScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void fetchAvailableBoostFromServer();
    void onFetchCompleted(WebResponse* response);
    // The buy-boost dialog for the package of the button; nothing for a button no package
    // answers to (a slot left empty).
    ScreenState* selectBoost(engine::MenuItem* item);

    const std::vector<Boost>& getBoostPackages() const { return boostPackages; }

  private:
    BoostShopScreenState();

    void initView(BoostShopScreen* view) override;
    void viewLoaded() override;
    void showPackages();

    std::vector<Boost> boostPackages;
    bool held = false;
    bool fetching = false;
};

}  // namespace pool
