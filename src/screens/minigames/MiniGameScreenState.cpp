/*
 * Carries a ticket pack from the store to the player's counts. Buying registers one handler for
 * each of the four outcomes and then starts the purchase; the handler that runs first drops all
 * four. Success books the tickets, refreshes what is on screen, returns to the stored game and
 * logs the sale, while the other outcomes only change the dialog. The pending product id links
 * these steps: it picks the credited entry to display and the store details to log.
 */
#include "screens/minigames/MiniGameScreenState.h"

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "model/MatchJson.h"
#include "model/MiniGame.h"
#include "model/PackageHelper.h"
#include "model/Player.h"
#include "model/TicketsHelper.h"
#include "net/WebResponse.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/PurchaseHelper.h"
#include "screens/minigames/MiniGameScreen.h"
#include "ui/BasicScreen.h"

namespace pool {

namespace {

constexpr int EVENT_KIND = 1;
constexpr double MICROS = 1e6;
// These must be the names buyTicketsPackage() observes: one left out here would keep its handler
// after the purchase has ended.
const char* const OUTCOMES[] = {PackageHelper::PACKAGE_PURCHASE_SUCCESS, PackageHelper::PACKAGE_PURCHASE_FAILURE,
                                PurchaseHelper::FAILED_PURCHASE, PurchaseHelper::PURCHASE_CANCELLED};
const char* const CREDITED = "c";
const char* const TOTALS = "t";

void showOnCurrentScreen(const std::string& text, const std::string& kind, float seconds) {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(text, kind, seconds, 0);
}

}  // namespace

void MiniGameScreenState::fetchPackageDetails() {
    // The controllers are singletons, alive when the store answers.
    TicketsHelper::fetchPackageDetails([this](RequestStatus status, const Json::Value& details) {
        // After any other status the details fetched earlier stay as they are.
        if (status == RequestStatus::SUCCESS)
            ticketsDetailsFetched(details);
    });
}

void MiniGameScreenState::ticketsDetailsFetched(const Json::Value& details) {
    // Both packs are written each time, so one the answer lacks becomes null instead of keeping
    // old details.
    for (const char* product : TicketsHelper::TICKET_PACKAGES)
        packageDetails_[product] = details.isObject() ? details[product] : Json::Value();
}

bool MiniGameScreenState::hasTicketOf(MiniGameType game) {
    return Player::hasFreeTickets(game) || Player::getTickets(game) > 0;
}

// The keys stand in the order of MiniGameType, since the index is cast to it. Without a reply both
// free-ticket flags are cleared and NO_TICKET is returned. Only FREE_TICKET sets a flag, but the
// game's own state is returned unchanged, so the caller can tell the other states apart.
int MiniGameScreenState::bookTicketStates(const Json::Value* reply, MiniGameType game) {
    const char* const keys[Player::MINI_GAME_TYPES] = {MiniGame::REBOUND_TICKET_TYPE, MiniGame::WHEEL_TICKET_TYPE};
    int own = MiniGame::NO_TICKET;
    for (int i = 0; i < Player::MINI_GAME_TYPES; ++i) {
        const int state = reply ? json::intOf(*reply, keys[i], MiniGame::NO_TICKET) : MiniGame::NO_TICKET;
        Player::setHasFreeTickets(static_cast<MiniGameType>(i), state == MiniGame::FREE_TICKET);
        if (static_cast<MiniGameType>(i) == game)
            own = state;
    }
    return own;
}

int MiniGameScreenState::gameTypeOf(const std::string& productId) {
    for (size_t i = 0; i < TicketsHelper::TICKET_PACKAGES.size(); ++i)
        if (productId == TicketsHelper::TICKET_PACKAGES[i])
            return static_cast<int>(i);
    return -1;
}

bool MiniGameScreenState::isPurchasing() const {
    // The four outcomes are observed and forgotten together, so the success observer stands for
    // the whole set.
    return visit().observes(PackageHelper::PACKAGE_PURCHASE_SUCCESS);
}

void MiniGameScreenState::buyTicketsPackage(const std::string& productId) {
    pendingProductId_ = productId;
    showOnCurrentScreen(Localiser::getText(SERVER_TEXT), BasicScreen::WAIT_DIALOG, 0);
    // Observers of an earlier purchase go first, and the new ones are registered before purchase()
    // is called, so an outcome posted at once still finds its handler.
    stopObservingPurchase();
    visit().observe(PackageHelper::PACKAGE_PURCHASE_SUCCESS,
                   [this](engine::Ref* object) { buyTicketsPackageSuccess(object); });
    visit().observe(PurchaseHelper::FAILED_PURCHASE,
                   [this](engine::Ref* object) { buyTicketsPackagePurchaseFailure(object); });
    visit().observe(PackageHelper::PACKAGE_PURCHASE_FAILURE,
                   [this](engine::Ref* object) { buyTicketsPackageUpdateFailure(object); });
    visit().observe(PurchaseHelper::PURCHASE_CANCELLED,
                   [this](engine::Ref* object) { buyTicketsPackageCancelled(object); });
    TicketsHelper::purchase(productId);
}

void MiniGameScreenState::stopObservingPurchase() {
    for (const char* name : OUTCOMES) visit().forget(name);
}

void MiniGameScreenState::buyTicketsPackageSuccess(engine::Ref* object) {
    stopObservingPurchase();
    auto* response = dynamic_cast<WebResponse*>(object);
    // A missing reply and a reply without the key both end as a null value here, which the array
    // check turns into the failure path before any count changes.
    const Json::Value* reply = MiniGame::replyOf(response);
    const Json::Value& credited = reply ? (*reply)[CREDITED] : Json::Value::nullSingleton();
    if (!credited.isArray()) {
        // A confirmation without the tickets cannot be shown as one.
        buyTicketsPackageUpdateFailure(object);
        return;
    }
    // The pack's tickets are those of its own game, whichever game is on screen.
    const int type = gameTypeOf(pendingProductId_);
    const Json::ArrayIndex index = static_cast<Json::ArrayIndex>(type < 0 ? 0 : type);
    // For the second pack, index is 1: credited [0, 5] gives 5, while [3] has no such entry and
    // gives 0. This number is only for the dialog's label; the booking below goes through the
    // whole array.
    const int n = index < credited.size() && credited[index].isIntegral() ? credited[index].asInt() : 0;
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (BasicScreen* dialog = current ? current->getDialogLayer(RESULT_LAYER) : nullptr)
        if (auto* label = dynamic_cast<engine::Label*>(dialog->getObject(RESULT_TICKETS)))
            label->setString(getCreditsDescription(n));
    // The server's counts when it sent them, else what it says it added.
    if (!MiniGame::bookTickets(*reply, TOTALS))
        for (Json::ArrayIndex i = 0; i < credited.size() && i < Player::MINI_GAME_TYPES; ++i)
            if (credited[i].isIntegral()) {
                // Holding 2 tickets with 5 credited books 7. Entries beyond the known game types
                // or not integral are skipped.
                const auto game = static_cast<MiniGameType>(i);
                Player::setTickets(Player::getTickets(game) + credited[i].asInt(), game);
            }
    // The cast gives null when the current screen is no mini game view, and there are then no
    // ticket labels to refresh.
    if (auto* view = dynamic_cast<MiniGameScreen*>(current))
        view->updateTicketAmount();
    if (current)
        current->hideDialog(0);
    if (ScreenState* stored = getStoredState()) {
        stored->setShouldForceShow(true);
        changeState(stored);
    }
    // Logged after the booking, so the ticket counts in the event include the new pack.
    trackPurchase();
}

void MiniGameScreenState::buyTicketsPackagePurchaseFailure(engine::Ref*) {
    stopObservingPurchase();
    showOnCurrentScreen(Localiser::getText(FAILED_TEXT), BasicScreen::ERROR_DIALOG, FAILURE_SECONDS);
}

void MiniGameScreenState::buyTicketsPackageUpdateFailure(engine::Ref*) {
    stopObservingPurchase();
    showOnCurrentScreen(Localiser::getText(VERIFY_TEXT), BasicScreen::ERROR_DIALOG, FAILURE_SECONDS);
}

// A cancelled purchase shows no error, only takes the dialog away.
void MiniGameScreenState::buyTicketsPackageCancelled(engine::Ref*) {
    stopObservingPurchase();
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->hideDialog(0);
}

void MiniGameScreenState::trackPurchase() {
    const Json::Value& details = packageDetails_[pendingProductId_];
    // A pack whose details were never fetched is null here, so its fields are logged as null and
    // the event is still sent.
    auto member = [&details](const char* key) { return details.isObject() ? details[key] : Json::Value(); };
    Json::Value event(Json::objectValue);
    // Revenue as the number the store gives, never read back from the price's display text; the
    // display text only when the store gave no number.
    const Json::Value micros = member(PRICE_MICROS);
    // A price of 1990000 micros is logged as 1.99.
    event["af_revenue"] = micros.isNumeric() ? Json::Value(micros.asDouble() / MICROS) : member("price");
    event["af_content_type"] = member("title");
    event["af_content_id"] = member("productId");
    event["af_quantity"] = 1;
    event["af_currency"] = member("price_currency_code");
    event["credits"] = Player::getCredits(CreditType::COINS);
    event["rebound_tickets"] = Player::getTickets(MiniGameType::REBOUND_SHOT);
    event["wheel_tickets"] = Player::getTickets(MiniGameType::WHEEL);
    AnalyticsHelper::log(EVENT_KIND, PURCHASE_EVENT, &event);
}

}  // namespace pool
