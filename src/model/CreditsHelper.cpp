#include "model/CreditsHelper.h"

namespace pool {

std::string CreditsHelper::getCreditPackage(int tier, int pack) {
    return PACKAGE_PREFIX + std::to_string(tier) + "_" + std::to_string(pack);
}

std::vector<std::string> CreditsHelper::getCreditPackages(int tier) {
    std::vector<std::string> ids;
    if (tier < 0 || tier >= static_cast<int>(PACKAGE_COUNTS.size()))
        return ids;
    for (int pack = 0; pack < PACKAGE_COUNTS[static_cast<size_t>(tier)]; ++pack)
        ids.push_back(getCreditPackage(tier, pack));
    return ids;
}

std::vector<std::string> CreditsHelper::getAllCreditPackages() {
    std::vector<std::string> ids = getCreditPackages(0);
    for (const std::string& id : getCreditPackages(2)) ids.push_back(id);
    return ids;
}

void CreditsHelper::purchaseComplete(const std::string& data, const std::string& signature) {
    credit(BUY_CREDITS_PATH, data, signature);
}

}  // namespace pool
