#pragma once

#include <array>
#include <string>

#include "model/PackageHelper.h"

namespace pool {

// Mini-game ticket packs, credited through "buy_tickets".
class TicketsHelper : public PackageHelper {
  public:
    static constexpr const char* BUY_TICKETS_PATH = "buy_tickets";
    // By MiniGameType: the skill shot, the prize wheel.
    static constexpr std::array<const char*, 2> TICKET_PACKAGES = {"pool_rebound_ticket", "pool_wheel_spin"};

    static void fetchPackageDetails(const DetailsCallback& callback);
    static void purchase(const std::string& productId);
    // Credits a pack the store already owns.
    static void purchaseComplete(const std::string& data, const std::string& signature);

    void purchaseComplete() override;
    void ticketsUpdated(WebResponse* response) { creditingAnswered(response); }

  private:
    TicketsHelper() = default;
};

}  // namespace pool
