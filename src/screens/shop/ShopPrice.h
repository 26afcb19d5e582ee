#pragma once

#include <string>
#include <vector>

#include <json/value.h>

#include "engine/base/Types.h"

namespace engine {
class Label;
class Node;
class Sprite;
}

namespace pool {

class BasicScreen;
class WebResponse;

// The one price a shop shows of a cost vector (ShownPrice: the first non-zero entry in the order
// coins, friend coins, gems) as a number label and the currency's picture ("cmp_coin",
// "cmp_friend_coin", "cmp_gem") at the given scale: a bare number would read as coins. GUI thread.
struct ShopPrice {
    static constexpr const char* COIN_ICON = "cmp_coin";
    static constexpr const char* FRIEND_COIN_ICON = "cmp_friend_coin";
    static constexpr const char* GEM_ICON = "cmp_gem";
    static constexpr float ICON_SCALE = 0.65f;

    engine::Label* label = nullptr;
    engine::Sprite* icon = nullptr;

    // The label with the font of (screen name, font name), on the layer (the view when null).
    static ShopPrice add(BasicScreen* view, const std::vector<int>& cost, const engine::Vec2& labelAt,
                         const std::string& screenName, const std::string& fontName, const engine::Vec2& iconAt,
                         engine::Node* layer);
    // The icon of a credit type's price; empty for a type that is none of the three.
    static std::string iconOf(int creditType);

    // The analytics of a purchase with credits, "spent_credits": the price shown and its
    // currency ("coins", "friend_coins" or "gems"), the bought item's id and kind.
    static constexpr const char* SPENT_CREDITS = "spent_credits";
    static Json::Value spentCredits(const std::vector<int>& cost, int contentId, const std::string& contentType);
    static void logSpentCredits(const std::vector<int>& cost, int contentId, const std::string& contentType);

    // The server refused a price the device thought covered (its balances are the server's): the
    // balances are read again from the server.
    static constexpr long REFUSED_STATUS = 409;
    static void resyncAfterRefusal(const WebResponse* response);
};

}  // namespace pool
