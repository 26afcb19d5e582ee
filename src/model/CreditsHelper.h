#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/PackageHelper.h"

namespace pool {

// Coin and gem packs: "com.quillmoor.pool.credits<tier>_<pack>", credited through "buy_credits".
class CreditsHelper : public PackageHelper {
  public:
    static constexpr const char* PACKAGE_PREFIX = "com.quillmoor.pool.credits";
    static constexpr const char* BUY_CREDITS_PATH = "buy_credits";
    // Packs per tier (a CreditType): coins and gems have six, friend coins none.
    static constexpr std::array<int, 3> PACKAGE_COUNTS = {6, 0, 6};

    static std::string getCreditPackage(int tier, int pack);
    static std::vector<std::string> getCreditPackages(int tier);
    static std::vector<std::string> getAllCreditPackages();
    static void fetchPackageDetails(int tier, const DetailsCallback& callback);
    static void purchase(const std::string& productId);
    // Credits a pack the store already owns.
    static void purchaseComplete(const std::string& data, const std::string& signature);

    void purchaseComplete() override;
    void creditsUpdated(WebResponse* response) { creditingAnswered(response); }

  private:
    CreditsHelper() = default;
};

}  // namespace pool
