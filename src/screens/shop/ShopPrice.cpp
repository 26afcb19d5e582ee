/*
 * Turns a cost vector into the single price shown to the player and reports that same price to
 * analytics. Both add and spentCredits reduce the cost through ShownPrice, so the label and the
 * logged event agree on amount and currency. The helper for refused purchases starts a fresh
 * configuration check.
 */
#include "screens/shop/ShopPrice.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "model/ConfigUpdate.h"
#include "model/Player.h"
#include "model/ShownPrice.h"
#include "net/WebResponse.h"
#include "net/platform/AnalyticsHelper.h"
#include "ui/BasicScreen.h"

namespace pool {

std::string ShopPrice::iconOf(int creditType) {
    switch (static_cast<CreditType>(creditType)) {
        case CreditType::COINS:
            return COIN_ICON;
        case CreditType::FRIEND_COINS:
            return FRIEND_COIN_ICON;
        case CreditType::GEMS:
            return GEM_ICON;
        default:
            return "";
    }
}

Json::Value ShopPrice::spentCredits(const std::vector<int>& cost, int contentId, const std::string& contentType) {
    static const char* const CURRENCIES[] = {"coins", "friend_coins", "gems"};
    const ShownPrice shown = ShownPrice::of(cost);
    Json::Value event(Json::objectValue);
    event["af_price"] = shown.amount;
    // The credit type is used directly as an index, so the order of CURRENCIES must follow the
    // numbering of the types. A cost of {0, 0, 5} shows its third entry and is logged as amount 5
    // in "gems".
    event["af_currency"] = CURRENCIES[shown.creditType];
    event["af_content_id"] = contentId;
    event["af_content_type"] = contentType;
    return event;
}

void ShopPrice::logSpentCredits(const std::vector<int>& cost, int contentId, const std::string& contentType) {
    constexpr int EVENT_KIND = 1;
    const Json::Value event = spentCredits(cost, contentId, contentType);
    AnalyticsHelper::log(EVENT_KIND, SPENT_CREDITS, &event);
}

void ShopPrice::resyncAfterRefusal(const WebResponse* response) {
    // A missing response or any status other than 409 leaves the balances as they are, since other
    // failures do not suggest that they differ from the server's.
    if (response && response->getStatusCode() == REFUSED_STATUS)
        ConfigUpdate::getInstance()->checkConfigUpdates();
}

ShopPrice ShopPrice::add(BasicScreen* view, const std::vector<int>& cost, const engine::Vec2& labelAt,
                         const std::string& screenName, const std::string& fontName, const engine::Vec2& iconAt,
                         engine::Node* layer) {
    ShopPrice price;
    // Without a view the result holds two null pointers, so callers must check label and icon
    // before use.
    if (!view)
        return price;
    const ShownPrice shown = ShownPrice::of(cost);
    price.label = view->addLabel(shown.amount, labelAt, screenName, fontName, layer);
    const std::string icon = iconOf(shown.creditType);
    if (!icon.empty()) {
        price.icon = view->addImage(icon, iconAt, layer);
        if (price.icon) {
            price.icon->setScale(ICON_SCALE);
            // The picture takes the label's z-order so that both parts of the price sit at the
            // same level among the layer's children.
            if (price.label)
                price.icon->setLocalZOrder(price.label->getLocalZOrder());
        }
    }
    return price;
}

}  // namespace pool
