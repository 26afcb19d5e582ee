#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "model/Player.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

// Base of the mini games' controllers (the skill shot, the prize wheel and the result dialog):
// the store's details of the two ticket packs, and the purchase of a pack through the platform
// store with its four outcomes, of which only the first counts, and its analytics. Each show()
// starts a visit, which holds the screen's waits (a purchase's outcome among them) until the next
// show() or until the screen is left. GUI thread.
class MiniGameScreenState : public VisitedState {
  public:
    static constexpr const char* SERVER_TEXT = "msg_purchase_server";
    static constexpr const char* FAILED_TEXT = "msg_purchase_failed";
    static constexpr const char* VERIFY_TEXT = "msg_purchase_verify";
    static constexpr const char* RESULT_LAYER = "mini_game_result";
    static constexpr const char* RESULT_TICKETS = "pos_free_tickets_amount";
    static constexpr const char* PURCHASE_EVENT = "af_purchase";
    static constexpr const char* PRICE_MICROS = "price_amount_micros";
    static constexpr float FAILURE_SECONDS = 5.0f;

    void fetchPackageDetails();
    void ticketsDetailsFetched(const Json::Value& details);
    // Starts the purchase of the pack; the pending product id is written first.
    void buyTicketsPackage(const std::string& productId);
    void buyTicketsPackageSuccess(engine::Ref* object);
    void buyTicketsPackagePurchaseFailure(engine::Ref* object);
    void buyTicketsPackageUpdateFailure(engine::Ref* object);
    void buyTicketsPackageCancelled(engine::Ref* object);
    void trackPurchase();

    const Json::Value& getPackageDetails() const { return packageDetails_; }
    const std::string& getPendingProductId() const { return pendingProductId_; }
    bool isPurchasing() const;
    // The game type whose tickets a product is (its place among the ticket packs), -1 for none.
    static int gameTypeOf(const std::string& productId);

  protected:
    MiniGameScreenState() = default;

    void setPendingProductId(const std::string& productId) { pendingProductId_ = productId; }

    // Disables the current screen and builds a View afresh, under its name at once; enterView()
    // runs when it first enters as the scene (its dialogs and tips do not enter it again).
    template <class View>
    void buildView() {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        View* view = View::create();
        setCurrentScreenName(View::SCREEN_NAME);
        auto entered = std::make_shared<bool>(false);
        view->enterCallback = [this, entered] {
            if (*entered)
                return;
            *entered = true;
            enterView();
        };
        view->init();
    }
    // A view buildView() made has entered.
    virtual void enterView() {}
    // Whether the player's counts, as the server last gave them, hold a ticket of the game.
    static bool hasTicketOf(MiniGameType game);
    // Books both games' free-ticket states from a configuration answer (one missing as none) and
    // returns the game's own.
    static int bookTicketStates(const Json::Value* reply, MiniGameType game);

  private:
    void stopObservingPurchase();

    Json::Value packageDetails_{Json::objectValue};
    std::string pendingProductId_;
};

}  // namespace pool
