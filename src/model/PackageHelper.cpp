/*
 * Carries one store purchase from the sale to a single end. The store's answer arrives as a
 * notification, its record is kept as text, and the virtual purchaseComplete is the hook from
 * which a subclass calls sendCrediting. The server's answer then consumes the purchase, starts
 * another try through the same hook, or ends the package. Once ended_ is set, further answers and
 * ends do nothing, so the package gives up its own reference just once.
 */
#include "model/PackageHelper.h"

#include <json/reader.h>

#include <memory>

#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "core/StringHelper.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/PurchaseHelper.h"

namespace pool {

namespace {

constexpr int MILLION = 1000000;
constexpr int BOOST_COUNT_LIMIT = 1000;

// False for empty text, malformed JSON and JSON that is not an object; the parser's message is
// dropped.
bool parseObject(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return !text.empty() && reader->parse(text.data(), text.data() + text.size(), &value, &errors) &&
           value.isObject();
}

// Lets an order id sent as the number 42 equal the text "42". Null, objects and other kinds give
// an empty text, which callers treat as missing.
std::string textOf(const Json::Value& value) {
    if (value.isString())
        return value.asString();
    if (value.isIntegral())
        return value.asString();
    return "";
}

}  // namespace

// The server client keeps some answers for its central handling (an unreachable server) and
// drops the callback without calling it; the package must end all the same.
struct PackageHelper::AnswerGuard {
    explicit AnswerGuard(PackageHelper* package) : package(package) {}
    ~AnswerGuard() {
        // Runs when the last copy of the request's callback is destroyed. If the callback was
        // called, creditingAnswered has already decided what happens next.
        if (!answered)
            package->end(PACKAGE_PURCHASE_FAILURE, nullptr);
    }
    engine::RefPtr<PackageHelper> package;
    bool answered = false;
};

PackageHelper::~PackageHelper() {
    // The observers captured a bare pointer to this package, so none may outlive it.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// The observers are registered before the purchase is asked for, so an immediate answer is not
// missed. They hold no reference; the package lives on the one it was created with.
void PackageHelper::startPurchase(const std::string& productId) {
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, [this](engine::Ref* object) { onPurchaseComplete(object); },
                        std::string(PurchaseHelper::HAS_PURCHASED) + productId);
    centre->addObserver(this, [this](engine::Ref* object) { onPurchaseFailed(object); },
                        PurchaseHelper::FAILED_PURCHASE);
    centre->addObserver(this, [this](engine::Ref* object) { onPurchaseCancelled(object); },
                        PurchaseHelper::PURCHASE_CANCELLED);
    PurchaseHelper::getInstance()->purchase(productId);
}

void PackageHelper::onPurchaseComplete(engine::Ref* object) {
    // Stops listening first, so a repeated notification cannot start a second crediting.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    const auto* wrapper = dynamic_cast<PointerWrapper*>(object);
    const auto* record = wrapper ? static_cast<const Json::Value*>(wrapper->getValue()) : nullptr;
    // The wrapper shares the record with the other receivers; it is read, not freed.
    if (record && record->isObject())
        setPurchase(textOf((*record)[PurchaseHelper::DATA]), textOf((*record)[PurchaseHelper::SIGNATURE]));
    // Also called when no record could be read: the purchase data is then empty, and sendCrediting
    // ends the package with a failure.
    purchaseComplete();
}

void PackageHelper::onPurchaseFailed(engine::Ref*) {
    // The callers hear "failed_purchase" from the store bridge themselves.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // No package outcome is posted on this path. The flag keeps the reference from being given
    // back twice.
    if (!ended_) {
        ended_ = true;
        autorelease();
    }
}

void PackageHelper::onPurchaseCancelled(engine::Ref*) {
    // A purchase the user left ends here: nothing else would ever end the package.
    end(PACKAGE_PURCHASE_FAILURE, nullptr);
}

void PackageHelper::setPurchase(const std::string& data, const std::string& signature) {
    purchaseData_ = data;
    signature_ = signature;
}

void PackageHelper::sendCrediting(const std::string& path) {
    // Counted before anything can fail, so the first send is try 1.
    ++tryCount_;
    Json::Value record;
    if (!parseObject(purchaseData_, record)) {
        end(PACKAGE_PURCHASE_FAILURE, nullptr);
        return;
    }
    // Kept as members because the answer comes later: the order id is compared with the reply and
    // the token is needed to consume the purchase.
    productId_ = textOf(record[PurchaseHelper::PRODUCT_ID]);
    orderId_ = textOf(record[PurchaseHelper::ORDER_ID]);
    purchaseToken_ = textOf(record[PurchaseHelper::PURCHASE_TOKEN]);

    Json::Value params(Json::objectValue);
    params[ITEM] = productId_;
    params[ORDER_ID] = orderId_;
    // The record goes out as the text received, not rebuilt from the parsed value, since a
    // signature fits only the exact text.
    params[DATA] = purchaseData_;
    params[SIGNATURE] = signature_;
    const StoreType store = getStoreType();
    if (store == STORE_AMAZON)
        params[USER_ID] = record[STORE_USER_ID];
    if (store == STORE_GOOGLE || store == STORE_AMAZON || store == STORE_SAMSUNG)
        params[PLATFORM] = static_cast<int>(store);

    // Shared because a std::function may be copied; the guard must fire only when the last copy is
    // gone.
    auto guard = std::make_shared<AnswerGuard>(this);
    ServerRequest::requestServer(path, params, ServerRequest::Method::POST, [guard](WebResponse* response) {
        guard->answered = true;
        guard->package->creditingAnswered(response);
    });
}

void PackageHelper::creditingAnswered(WebResponse* response) {
    // An answer that arrives after the end is ignored.
    if (ended_ || !response)
        return;
    if (response->getError().empty()) {
        // The data pointer is untyped, so the response type has to be checked before the cast.
        const Json::Value* reply = response->getType() == WebResponseType::JSON
                                       ? static_cast<const Json::Value*>(response->getData())
                                       : nullptr;
        const std::string answered = reply && reply->isObject() ? textOf((*reply)[ORDER_ID]) : "";
        // The test for empty matters when the record has no order id either: two empty texts would
        // otherwise pass as a match.
        if (answered.empty() || answered != orderId_) {
            // Not this order's confirmation: the store keeps the purchase for the next start.
            end(PACKAGE_PURCHASE_FAILURE, response);
            return;
        }
        // Consumed only after the order id matched, because a consumed purchase is no longer there
        // to be credited later.
        PurchaseHelper::getInstance()->consume(purchaseToken_);
        MatchController::getInstance()->forceInvalidate();
        end(PACKAGE_PURCHASE_SUCCESS, response);
        return;
    }
    const long status = response->getStatusCode();
    if (status == REFUSED) {
        // Already credited, or a record the server will never accept: the store may let it go.
        PurchaseHelper::getInstance()->consume(purchaseToken_);
        end(PACKAGE_PURCHASE_FAILURE, response);
        return;
    }
    // Such a status is not tried again, and the purchase is left unconsumed at the store.
    if (!shouldHandle(static_cast<int>(status))) {
        end(PACKAGE_PURCHASE_FAILURE, response);
        return;
    }
    // Failed tries 1 to 4 go on to another send; the fifth ends here, and its outcome carries no
    // response.
    if (tryCount_ >= MAX_TRIES) {
        end(PACKAGE_PURCHASE_FAILURE, nullptr);
        return;
    }
    purchaseComplete();
}

void PackageHelper::end(const char* outcome, WebResponse* response) {
    if (ended_)
        return;
    ended_ = true;
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (response)
        response->retain();  // the queue's reference, dropped after posting
    NotificationQueue::pushNotification(outcome, response, response != nullptr);
    // Not a plain release: methods further up the call stack may still be using this object.
    autorelease();
}

std::string getCreditsDescription(int amount) {
    if (amount <= 999999)
        return std::to_string(amount);
    // 2750000 becomes 2.75 and is cut to "2m". Single precision can reach the next whole number
    // early: 32999999 reads "33m".
    const float millions = static_cast<float>(static_cast<double>(amount) / MILLION);
    return std::to_string(static_cast<int>(millions)) + "m";
}

std::string getBoostDescription(int count) {
    return count < BOOST_COUNT_LIMIT ? std::to_string(count) : "1k+";
}

}  // namespace pool
