// The bank's calls. Every one but the pictures needs a session ("auth_token"; 401 without). The
// balances are the bank's (coins, friend coins, gems, boosts, xp); the server grants only
// what it decides, and answers with the balances it holds. 400: a request it cannot read; 403: an
// order already credited or a store record whose signature does not hold (the client consumes
// it); 404: no such item or match; 409: not affordable, already owned, or no boost left (33003
// with the real counts); 500 (from the router): trouble of its own.
//
// PUT buy_item/<item id>: buys the cue or the avatar of that store item at its price (every
//   balance must cover its entry); a cue only from its level on (409 10705 below it).
//   {"cr": balances, "i": [{"id": item id, "a": true}]}
// GET avatars: the shop's avatars, [{"id", "i_id", "c": price, "a": the caller owns it}].
// GET boosts: the boost packages, [{"i_id", "c": price, "v": boosts in it, "t": kind 0 to 2}].
// PUT buy_boost/<item id>: buys that package. {"bt": stocks, "cr": balances}
// POST use_boost {"match_id", "boost" 0 to 2}: one boost of the stock, recorded for the caller in
//   the match, which must be in play (409 otherwise); the caller's shots in that match may carry
//   it from then on. {"bt": stocks}; 409 {"error": 33003, "bt": stocks} when that stock is empty.
// PUT viewed_xp: the caller's xp becomes the xp last shown. {"vxp": xp}
// POST buy_credits / buy_tickets {"item", "order_id", "data", "signature", "platform", "user_id"}:
//   credits the pack of a store record signed by the store, once per order id, and only to the
//   account that first kept (POST purchases) or was credited the order (403 otherwise).
//   buy_credits: {"order_id", "item", "c": the pack's balance after, "cr": balances}
//   buy_tickets: {"order_id", "item", "c": tickets added by game, "t": tickets by game}
// GET cue/<id>: the cue's picture (image/png).
#include "server/EconomyRoutes.h"

#include <array>
#include <fstream>
#include <memory>
#include <sstream>

#include "physics/Levels.h"
#include "server/Bank.h"
#include "server/CueCatalogue.h"
#include "server/EconomyStore.h"
#include "server/Framing.h"
#include "server/PurchaseVerifier.h"
#include "server/Server.h"
#include "server/ServiceContent.h"
#include "server/ServiceStore.h"
#include "server/ShopCatalogue.h"

namespace server {

namespace {

constexpr const char* CREDITS = "cr";
constexpr const char* BOOSTS = "bt";
constexpr const char* OWNED_ITEMS = "i";
constexpr const char* MATCH_ID = "match_id";
constexpr const char* BOOST = "boost";
constexpr const char* VIEWED_XP = "vxp";
constexpr const char* ITEM = "item";
constexpr const char* ORDER_ID = "order_id";
constexpr const char* DATA = "data";
constexpr const char* SIGNATURE = "signature";
constexpr const char* PLATFORM = "platform";
constexpr const char* PACK_AMOUNT = "c";
constexpr const char* TICKET_TOTALS = "t";
constexpr size_t MAX_RECORD_BYTES = 16 * 1024;
constexpr size_t MAX_PLATFORM = 16;
constexpr const char* CUE_FOLDER = "cue/";
constexpr int BOOST_TYPES = 3;

// What each pack of the store grants: a balance (coins 0, gems 2) or tickets by mini game.
struct CreditPack {
    const char* productId;
    int creditType;
    int amount;
};
constexpr std::array<CreditPack, 12> CREDIT_PACKS = {{
    {"com.quillmoor.pool.credits0_0", 0, 1000},  {"com.quillmoor.pool.credits0_1", 0, 2500},
    {"com.quillmoor.pool.credits0_2", 0, 6000},  {"com.quillmoor.pool.credits0_3", 0, 13000},
    {"com.quillmoor.pool.credits0_4", 0, 30000}, {"com.quillmoor.pool.credits0_5", 0, 80000},
    {"com.quillmoor.pool.credits2_0", 2, 10},    {"com.quillmoor.pool.credits2_1", 2, 25},
    {"com.quillmoor.pool.credits2_2", 2, 60},    {"com.quillmoor.pool.credits2_3", 2, 130},
    {"com.quillmoor.pool.credits2_4", 2, 300},   {"com.quillmoor.pool.credits2_5", 2, 800},
}};
struct TicketPack {
    const char* productId;
    std::array<int, EconomyStore::TICKET_GAMES> tickets;
};
constexpr std::array<TicketPack, 2> TICKET_PACKS = {{
    {"pool_rebound_ticket", {5, 0}},
    {"pool_wheel_spin", {0, 3}},
}};

struct Economy {
    ServerContext& server;
    std::unique_ptr<Bank> bank;
    EconomyStore ledger;
    ServiceStore purchases;
    PurchaseVerifier verifier;
    std::string cueFolder;
};

Json::Value listOf(const std::array<int, 3>& values) {
    Json::Value list(Json::arrayValue);
    for (int value : values) list.append(value);
    return list;
}

Json::Value costOf(const std::array<int, 3>& cost) { return listOf(cost); }

// Takes the price off every balance inside the bank's transaction; false when one falls short.
bool pay(Wallet& wallet, const std::array<int, 3>& cost) {
    for (size_t i = 0; i < wallet.credits.size(); ++i)
        if (wallet.credits[i] < cost[i])
            return false;
    for (size_t i = 0; i < wallet.credits.size(); ++i) wallet.credits[i] -= cost[i];
    return true;
}

void buyItem(Economy& economy, long long user, const Request& request, Response& res) {
    const std::optional<long long> itemId = request.id();
    const std::optional<BankItem> item = itemId ? economy.bank->item(*itemId) : std::nullopt;
    if (!item) {
        Framing::answerError(res, 404, ITEM_NOT_FOUND);
        return;
    }
    const bool avatar = item->avatarId != 0;
    std::optional<ErrorCode> refusal;
    Wallet after;
    economy.bank->transaction([&] {
        if (avatar ? economy.bank->ownsAvatar(user, item->avatarId) : economy.bank->owns(user, item->cueId)) {
            refusal = ITEM_ALREADY_OWNED;
            return;
        }
        after = economy.bank->wallet(user);
        // The device locks a cue below its level too, but only the bank's xp decides.
        const CueInfo* cue = avatar ? nullptr : CueCatalogue::find(item->cueId);
        if (cue && pool::Levels::levelOf(after.xp) < cue->minLevel) {
            refusal = CUE_LEVEL_TOO_LOW;
            return;
        }
        if (!pay(after, item->cost)) {
            refusal = NOT_ENOUGH_CREDITS;
            return;
        }
        economy.bank->saveWallet(user, after);
        if (avatar)
            economy.bank->grantAvatar(user, item->avatarId);
        else
            economy.bank->grant(user, item->cueId);
    });
    if (refusal) {
        Framing::answerError(res, 409, *refusal);
        return;
    }
    economy.server.log("user " + std::to_string(user) + " bought " + (avatar ? "avatar " : "cue ") +
                       std::to_string(avatar ? item->avatarId : item->cueId));
    Json::Value answer(Json::objectValue);
    answer[CREDITS] = listOf(after.credits);
    Json::Value owned(Json::objectValue);
    owned["id"] = static_cast<Json::Int64>(item->itemId);
    owned["a"] = true;
    answer[OWNED_ITEMS].append(owned);
    Framing::answer(res, answer);
}

void listAvatars(Economy& economy, long long user, Response& res) {
    Json::Value list(Json::arrayValue);
    for (const AvatarInfo& avatar : ShopCatalogue::avatars()) {
        Json::Value entry(Json::objectValue);
        entry["id"] = avatar.id;
        entry["i_id"] = static_cast<Json::Int64>(avatar.itemId);
        entry["c"] = costOf(avatar.cost);
        entry["a"] = economy.bank->ownsAvatar(user, avatar.id);
        list.append(entry);
    }
    Framing::answer(res, list);
}

void listBoosts(Response& res) {
    Json::Value list(Json::arrayValue);
    for (const BoostPackage& boost : ShopCatalogue::boosts()) {
        Json::Value entry(Json::objectValue);
        entry["i_id"] = static_cast<Json::Int64>(boost.itemId);
        entry["c"] = costOf(boost.cost);
        entry["v"] = boost.amount;
        entry["t"] = boost.type;
        list.append(entry);
    }
    Framing::answer(res, list);
}

void buyBoost(Economy& economy, long long user, const Request& request, Response& res) {
    const std::optional<long long> itemId = request.id();
    const BoostPackage* boost = itemId ? ShopCatalogue::boostOfItem(*itemId) : nullptr;
    if (!boost) {
        Framing::answerError(res, 404, ITEM_NOT_FOUND);
        return;
    }
    bool paid = false;
    Wallet after;
    economy.bank->transaction([&] {
        after = economy.bank->wallet(user);
        paid = pay(after, boost->cost);
        if (!paid)
            return;
        after.boosts[static_cast<size_t>(boost->type)] += boost->amount;
        economy.bank->saveWallet(user, after);
    });
    if (!paid) {
        Framing::answerError(res, 409, NOT_ENOUGH_CREDITS);
        return;
    }
    economy.server.log("user " + std::to_string(user) + " bought boost package " + std::to_string(boost->itemId));
    Json::Value answer(Json::objectValue);
    answer[BOOSTS] = listOf(after.boosts);
    answer[CREDITS] = listOf(after.credits);
    Framing::answer(res, answer);
}

void useBoost(Economy& economy, long long user, const Call& call, Response& res) {
    const std::optional<long long> matchId = Framing::integerMember(call.params, MATCH_ID);
    const std::optional<long long> boost = Framing::integerMember(call.params, BOOST);
    if (!matchId || !boost || *boost < 0 || *boost >= BOOST_TYPES) {
        Framing::answerError(res, 400, BAD_REQUEST);
        return;
    }
    int status = 200;
    bool notInPlay = false;
    Wallet wallet;
    economy.bank->transaction([&] {
        wallet = economy.bank->wallet(user);
        int& stock = wallet.boosts[static_cast<size_t>(*boost)];
        if (stock <= 0) {
            status = 409;
            return;
        }
        switch (economy.bank->recordBoost(user, *matchId, static_cast<int>(*boost))) {
            case Bank::BoostRecord::NO_MATCH:
                status = 404;
                return;
            case Bank::BoostRecord::NOT_IN_PLAY:
                notInPlay = true;
                return;
            case Bank::BoostRecord::RECORDED:
                break;
        }
        --stock;
        economy.bank->saveWallet(user, wallet);
    });
    if (status == 404) {
        Framing::answerError(res, 404, MATCH_NOT_FOUND);
        return;
    }
    if (notInPlay) {
        // A match over or not yet begun takes no boost; the stock stays as it was.
        Framing::answerError(res, 409, ACTION_NOT_ALLOWED);
        return;
    }
    Json::Value answer(Json::objectValue);
    if (status == 409)
        answer["error"] = NO_BOOST_LEFT;
    answer[BOOSTS] = listOf(wallet.boosts);
    Framing::answer(res, answer, status);
}

void viewedXp(Economy& economy, long long user, Response& res) {
    const int xp = economy.bank->wallet(user).xp;
    economy.ledger.setViewedXp(user, xp);
    Json::Value answer(Json::objectValue);
    answer[VIEWED_XP] = xp;
    Framing::answer(res, answer);
}

// The verified record of a crediting call, or the refusal already written.
std::optional<PurchaseRecord> verifiedRecord(Economy& economy, long long user, const Call& call, Response& res) {
    const std::string data = Framing::text(call.params, DATA);
    const std::string signature = Framing::text(call.params, SIGNATURE);
    if (data.empty() || data.size() > MAX_RECORD_BYTES) {
        Framing::answerError(res, 400, BAD_REQUEST);
        return std::nullopt;
    }
    PurchaseRecord record;
    switch (economy.verifier.verify(data, signature, &record)) {
        case PurchaseVerifier::Outcome::NO_KEY:
            Framing::answerError(res, 503, PURCHASES_UNAVAILABLE);
            return std::nullopt;
        case PurchaseVerifier::Outcome::BAD_SIGNATURE:
            economy.server.log("user " + std::to_string(user) + " sent a pack whose signature does not hold");
            Framing::answerError(res, 403, PURCHASE_SIGNATURE_INVALID);
            return std::nullopt;
        case PurchaseVerifier::Outcome::BAD_RECORD:
            Framing::answerError(res, 403, PURCHASE_RECORD_INVALID);
            return std::nullopt;
        case PurchaseVerifier::Outcome::VERIFIED:
            break;
    }
    // The call's own names of the product and the order must be the record's.
    const std::string item = Framing::text(call.params, ITEM);
    const std::string orderId = Framing::text(call.params, ORDER_ID);
    if ((!item.empty() && item != record.productId) || (!orderId.empty() && orderId != record.orderId)) {
        Framing::answerError(res, 400, PRODUCT_MISMATCH);
        return std::nullopt;
    }
    return record;
}

// Keeps the purchase for the consumed list, claims the order, and runs the crediting, in one
// transaction: a crediting that fails keeps none of them. The account that first kept or was
// credited an order owns it: the purchase is kept before the claim, so an order another account
// holds is refused.
bool creditOnce(Economy& economy, long long user, const Call& call, const PurchaseRecord& record,
                const std::function<void()>& credit, Response& res) {
    std::string platform = Framing::text(call.params, PLATFORM);
    if (platform.size() > MAX_PLATFORM)
        platform.clear();
    std::optional<ErrorCode> refusal;
    economy.server.database.transaction([&] {
        if (economy.purchases.storePurchase(record.orderId, user, record.productId, platform,
                                            Framing::text(call.params, DATA),
                                            Framing::text(call.params, SIGNATURE)) ==
            ServiceStore::PurchaseOutcome::OTHER_ACCOUNT) {
            refusal = PURCHASE_OF_ANOTHER_ACCOUNT;
            return;
        }
        // Credited before: the purchase stays kept for the consumed list, nothing is paid.
        if (!economy.ledger.claimOrder(record.orderId, user, record.productId)) {
            refusal = ORDER_ALREADY_CREDITED;
            return;
        }
        credit();
    });
    if (refusal == PURCHASE_OF_ANOTHER_ACCOUNT)
        economy.server.log("user " + std::to_string(user) + " sent an order another account holds");
    if (refusal) {
        Framing::answerError(res, 403, *refusal);
        return false;
    }
    economy.server.log("user " + std::to_string(user) + " was credited " + record.productId);
    return true;
}

void buyCredits(Economy& economy, long long user, const Call& call, Response& res) {
    std::optional<PurchaseRecord> record = verifiedRecord(economy, user, call, res);
    if (!record)
        return;
    const CreditPack* pack = nullptr;
    for (const CreditPack& candidate : CREDIT_PACKS)
        if (record->productId == candidate.productId)
            pack = &candidate;
    if (!pack) {
        Framing::answerError(res, 400, PRODUCT_MISMATCH);
        return;
    }
    Wallet after;
    auto credit = [&] {
        economy.bank->transaction([&] {
            after = economy.bank->wallet(user);
            after.credits[static_cast<size_t>(pack->creditType)] += pack->amount;
            economy.bank->saveWallet(user, after);
        });
    };
    if (!creditOnce(economy, user, call, *record, credit, res))
        return;
    Json::Value answer(Json::objectValue);
    answer[ORDER_ID] = record->orderId;
    answer[ITEM] = record->productId;
    answer[PACK_AMOUNT] = after.credits[static_cast<size_t>(pack->creditType)];
    answer[CREDITS] = listOf(after.credits);
    Framing::answer(res, answer);
}

void buyTickets(Economy& economy, long long user, const Call& call, Response& res) {
    std::optional<PurchaseRecord> record = verifiedRecord(economy, user, call, res);
    if (!record)
        return;
    const TicketPack* pack = nullptr;
    for (const TicketPack& candidate : TICKET_PACKS)
        if (record->productId == candidate.productId)
            pack = &candidate;
    if (!pack) {
        Framing::answerError(res, 400, PRODUCT_MISMATCH);
        return;
    }
    std::array<int, EconomyStore::TICKET_GAMES> totals{};
    if (!creditOnce(economy, user, call, *record, [&] { totals = economy.ledger.addTickets(user, pack->tickets); },
                    res))
        return;
    Json::Value answer(Json::objectValue);
    answer[ORDER_ID] = record->orderId;
    answer[ITEM] = record->productId;
    for (size_t game = 0; game < totals.size(); ++game) {
        answer[PACK_AMOUNT].append(pack->tickets[game]);
        answer[TICKET_TOTALS].append(totals[game]);
    }
    Framing::answer(res, answer);
}

void cuePicture(Economy& economy, const Request& request, Response& res) {
    // Digits only (the route takes numbers), so the name stays inside the folder.
    std::ifstream in(economy.cueFolder + request.pathId + ".png", std::ios::binary);
    std::ostringstream bytes;
    if (in)
        bytes << in.rdbuf();
    if (!in || bytes.str().empty()) {
        Framing::answerError(res, 404, UNKNOWN_PATH);
        return;
    }
    res.body = bytes.str();
    res.contentType = "image/png";
}

std::string folderWithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

void addEconomyRoutes(Router& router, ServerContext& context) {
    const Settings& settings = context.settings;
    auto economy = std::shared_ptr<Economy>(new Economy{
        context, openBank(context.database), EconomyStore(context.database),
        ServiceStore(context.database), PurchaseVerifier(settings.purchaseKeyFile),
        folderWithSlash(ServiceContent::folderOf(settings.contentPath)) + CUE_FOLDER});
    auto signedIn = [economy](std::function<void(Economy&, long long, const Request&, const Call&, Response&)> handler) {
        return Framing::framed(economy->server.settings.minimumApi,
                               [economy, handler](const Request& request, const Call& call, Response& res) {
                                   std::optional<long long> user =
                                       Framing::authenticate(call, economy->server.store, res);
                                   if (user)
                                       handler(*economy, *user, request, call, res);
                               });
    };
    // A player who has never been shown a level counts as having seen the xp held now.
    context.addSignInMembers([economy](long long user, Json::Value& answer) {
        answer[VIEWED_XP] = economy->ledger.viewedXp(user).value_or(economy->bank->wallet(user).xp);
    });
    router.add("PUT", "/buy_item",
               signedIn([](Economy& e, long long user, const Request& request, const Call&, Response& res) {
                   buyItem(e, user, request, res);
               }),
               Router::PathId::NUMBER);
    router.add("GET", "/avatars", signedIn([](Economy& e, long long user, const Request&, const Call&, Response& res) {
                   listAvatars(e, user, res);
               }));
    router.add("GET", "/boosts", signedIn([](Economy&, long long, const Request&, const Call&, Response& res) {
                   listBoosts(res);
               }));
    router.add("PUT", "/buy_boost",
               signedIn([](Economy& e, long long user, const Request& request, const Call&, Response& res) {
                   buyBoost(e, user, request, res);
               }),
               Router::PathId::NUMBER);
    router.add("POST", "/use_boost", signedIn([](Economy& e, long long user, const Request&, const Call& call, Response& res) {
                   useBoost(e, user, call, res);
               }));
    router.add("PUT", "/viewed_xp", signedIn([](Economy& e, long long user, const Request&, const Call&, Response& res) {
                   viewedXp(e, user, res);
               }));
    router.add("POST", "/buy_credits", signedIn([](Economy& e, long long user, const Request&, const Call& call, Response& res) {
                   buyCredits(e, user, call, res);
               }));
    router.add("POST", "/buy_tickets", signedIn([](Economy& e, long long user, const Request&, const Call& call, Response& res) {
                   buyTickets(e, user, call, res);
               }));
    router.add(
        "GET", "/cue", [economy](const Request& request, Response& res) { cuePicture(*economy, request, res); },
        Router::PathId::NUMBER);
}

}  // namespace server
