/*
 * Builds the store ids of the credit packs from tier and pack number and starts their purchase or
 * crediting. Each purchase runs in an object of its own, while the id functions are static and
 * depend only on PACKAGE_COUNTS.
 */
#include "model/CreditsHelper.h"

#include "net/platform/PurchaseHelper.h"

namespace pool {

std::string CreditsHelper::getCreditPackage(int tier, int pack) {
    return PACKAGE_PREFIX + std::to_string(tier) + "_" + std::to_string(pack);
}

// An unknown tier and a tier without packs both give an empty list. Tier 2 gives six ids, ending
// in 2_0 to 2_5.
std::vector<std::string> CreditsHelper::getCreditPackages(int tier) {
    std::vector<std::string> ids;
    if (tier < 0 || tier >= static_cast<int>(PACKAGE_COUNTS.size()))
        return ids;
    for (int pack = 0; pack < PACKAGE_COUNTS[static_cast<size_t>(tier)]; ++pack)
        ids.push_back(getCreditPackage(tier, pack));
    return ids;
}

std::vector<std::string> CreditsHelper::getAllCreditPackages() {
    std::vector<std::string> ids;
    for (int tier = 0; tier < static_cast<int>(PACKAGE_COUNTS.size()); ++tier)
        for (const std::string& id : getCreditPackages(tier)) ids.push_back(id);
    return ids;
}

void CreditsHelper::fetchPackageDetails(int tier, const DetailsCallback& callback) {
    Json::Value ids(Json::arrayValue);
    for (const std::string& id : getCreditPackages(tier)) ids.append(id);
    PurchaseHelper::getInstance()->fetchItemDetails(ids, callback);
}

void CreditsHelper::purchase(const std::string& productId) {
    // Holds itself (the creation reference) until it ends.
    (new CreditsHelper())->startPurchase(productId);
}

// Skips the store dialogue: the receipt is handed in, then the member overload sends it for
// crediting.
void CreditsHelper::purchaseComplete(const std::string& data, const std::string& signature) {
    auto* package = new CreditsHelper();
    package->setPurchase(data, signature);
    package->purchaseComplete();
}

void CreditsHelper::purchaseComplete() {
    sendCrediting(BUY_CREDITS_PATH);
}

}  // namespace pool
