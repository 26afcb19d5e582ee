/*
 * Runs a credits shop from loading to sale for whichever tier its names give. Once the view has
 * loaded, the store's details are fetched, shown and kept in packageDetails. A pack button stores
 * the product id and pack size, registers four outcome observers and starts the purchase; the
 * outcome's handler removes the observers before it does anything else. A success sets the balance
 * first and then logs the event, which reads that balance and the kept details.
 */
#include "screens/shop/CreditsShopScreenState.h"

#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/GemShopScreenState.h"
#include "ui/CreditsUI.h"

#include "core/Localiser.h"
#include "core/StringHelper.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/CreditsHelper.h"
#include "model/Cue.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/AdHelper.h"
#include "net/platform/AnalyticsHelper.h"
#include "net/platform/PurchaseHelper.h"
#include "net/platform/SoundHelper.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/shop/CreditsShopScreen.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

// The outcomes buyPackage observes. The two lists must match: a name observed there but absent
// here would stay registered after the purchase ends.
constexpr const char* OUTCOMES[] = {PackageHelper::PACKAGE_PURCHASE_SUCCESS, PurchaseHelper::PURCHASE_CANCELLED,
                                    PurchaseHelper::FAILED_PURCHASE, PackageHelper::PACKAGE_PURCHASE_FAILURE};
constexpr int EVENT_KIND = 1;
constexpr int SECONDS_PER_HOUR = 3600;
// Store prices come in millionths of a currency unit.
constexpr double MICROS = 1e6;
// Packs 5 and 6 are the large ones.
constexpr int LAST_SMALL_PACK_INDEX = 3;

// Does nothing when no screen is current, so purchase outcomes can call it whatever is shown by
// then.
void showOnCurrentScreen(const std::string& text, const std::string& kind, float seconds) {
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->showDialog(text, kind, seconds, 0);
}

}  // namespace

// Gives the view only if it is this shop's own. The address of the names tells the coin shop's
// view from the gem shop's, since each view class refers to its one static NAMES; a null result
// means there is nothing of this shop to update.
CreditsShopScreen* CreditsShopScreenState::ownView() const {
    CreditsShopScreen* view = getView();
    return view && &view->getNames() == &names_ && view->getScreenName() == names_.screenName ? view : nullptr;
}

std::string CreditsShopScreenState::viewName() const {
    return names_.screenName;
}

void CreditsShopScreenState::viewLoaded() {
    if (CreditsShopScreen* view = getView())
        view->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    fetchScreenDetails();
}

// Only a success or a failure is acted on; any other status changes nothing. Both handlers check
// ownView() again, because the shown view may have changed while the fetch ran.
void CreditsShopScreenState::fetchScreenDetails() {
    CreditsHelper::fetchPackageDetails(names_.tier,
                                       visit().complete([this](RequestStatus status, const Json::Value& details) {
                                           if (status == RequestStatus::SUCCESS)
                                               creditsDetailsFetched(details);
                                           else if (status == RequestStatus::FAILED)
                                               detailsFetchFailed();
                                       }));
}

void CreditsShopScreenState::creditsDetailsFetched(const Json::Value& details) {
    // Details that arrive after the shop's view was replaced belong to no screen shown now.
    CreditsShopScreen* view = ownView();
    if (!view)
        return;
    view->showCredits(details);
    view->hideDialog(0);
    // Rebuilt from scratch for this tier's packs. A pack the store left out gets a null entry,
    // which trackPurchase later turns into an event with empty store fields.
    packageDetails = Json::Value(Json::objectValue);
    for (const std::string& id : CreditsHelper::getCreditPackages(names_.tier))
        packageDetails[id] = details.isObject() && details.isMember(id) ? details[id] : Json::Value();
}

void CreditsShopScreenState::detailsFetchFailed() {
    // The shop closes only while it is still what the player sees.
    CreditsShopScreen* view = ownView();
    if (!view || getCurrentState() != this)
        return;
    // back() refuses to leave while the current screen is disabled, so the view is enabled first;
    // otherwise the shop would stay open without its details.
    view->setEnabled(true);
    ScreenState* next = back();
    if (next == this)
        return;
    // The message goes along with the change to the next state, since this shop's view is about to
    // be left.
    FailedResponse::showAfterChange(this, next, PurchaseHelper::getInstance()->getFailureMessage(),
                                    DETAILS_FAILURE_SECONDS);
}

ScreenState* CreditsShopScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    if (name == BACK_BUTTON)
        return back();
    // Tested before the pack buttons, so the offer wall's button is never read as a pack number.
    if (name == CreditsShopScreen::OFFER_WALL_BUTTON) {
        earnFreeCredits();
        return this;
    }
    if (name == otherShopButton()) {
        // Leaving the other shop skips this one.
        CreditsShopScreenState* other = otherShop();
        // Hands over this shop's own way back. Opened from a menu, coins then gems then back leads
        // to that menu, and going back and forth between the two shops builds no chain.
        other->storeCurrentStateAsPreviousState(getPreviousState() ? getPreviousState() : PesterScreenState::getInstance());
        return other;
    }
    // The name must be longer than the prefix, so that its last character is part of the suffix
    // and not of the prefix.
    if (startsWith(name, names_.packPrefix) && name.size() > std::string(names_.packPrefix).size()) {
        // Buttons count from 1 and packages from 0: a name ending in "5" gives pack 5 and index 4,
        // which is above 3 and so large, while "4" gives index 3 and is small. Endings outside 1
        // to 6, letters included, are ignored.
        const int pack = name.back() - '0';
        if (pack < 1 || pack > CreditsShopScreen::PACK_COUNT)
            return this;
        isLargePackage = pack - 1 > LAST_SMALL_PACK_INDEX;
        buyPackage(CreditsHelper::getCreditPackage(names_.tier, pack - 1));
    }
    return this;
}

// Returning this state means staying. That happens while the current screen is disabled; with no
// current screen at all, leaving is allowed.
ScreenState* CreditsShopScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->isEnabled())
        return this;
    // A shop opened without a return state still has a way out.
    return getPreviousState() ? getPreviousState() : PesterScreenState::getInstance();
}

// One name stands for all four outcomes, because they are registered together and forgotten
// together.
bool CreditsShopScreenState::isPurchasing() const {
    return visit().observes(PackageHelper::PACKAGE_PURCHASE_SUCCESS);
}

void CreditsShopScreenState::buyPackage(const std::string& productId) {
    // Kept for trackPurchase, since the outcome's handler looks up the pack's details by this id.
    purchaseProductId = productId;
    showOnCurrentScreen(Localiser::getText(SERVER_TEXT), BasicScreen::WAIT_DIALOG, 0);
    // All observers are in place before the purchase starts, so an outcome reported during the
    // call itself is not missed.
    visit().observe(PackageHelper::PACKAGE_PURCHASE_SUCCESS, [this](engine::Ref* object) { buyPackageSuccess(object); });
    visit().observe(PurchaseHelper::PURCHASE_CANCELLED, [this](engine::Ref* object) { buyPackageCancelled(object); });
    visit().observe(PurchaseHelper::FAILED_PURCHASE, [this](engine::Ref* object) { buyPackagePurchaseFailure(object); });
    visit().observe(PackageHelper::PACKAGE_PURCHASE_FAILURE, [this](engine::Ref* object) { buyPackageUpdateFailure(object); });
    CreditsHelper::purchase(productId);
}

void CreditsShopScreenState::stopObservingPurchase() {
    for (const char* name : OUTCOMES) visit().forget(name);
}

void CreditsShopScreenState::buyPackageSuccess(engine::Ref* object) {
    stopObservingPurchase();
    // The cast gives null for a null object or one of another type, and the data is read as JSON
    // only when the response says it is; each of these cases ends up as a failed confirmation
    // below.
    const auto* response = dynamic_cast<WebResponse*>(object);
    const auto* answer = response && response->getType() == WebResponseType::JSON
                             ? static_cast<const Json::Value*>(response->getData())
                             : nullptr;
    // On a const object a missing "c" reads as null, which is not an integer, so a missing and a
    // malformed balance take the same path.
    if (!answer || !answer->isObject() || !(*answer)["c"].isInt()) {
        // A confirmation without the balance cannot be shown as one.
        buyPackageUpdateFailure(object);
        return;
    }
    const int balance = (*answer)["c"].asInt();
    playSound(isLargePackage ? LARGE_PACK_SOUND : PACK_SOUND, 1.0f, 1.0f, 0.0f, false);
    // "c" is the new total and not the amount bought: an answer of 1500 sets the balance to 1500,
    // whatever it was before. This has to precede trackPurchase, which reads the balance back from
    // Player.
    Player::setCredits(balance, static_cast<CreditType>(names_.tier));
    showOnCurrentScreen(Localiser::getText(SUCCESS_TEXT, std::to_string(balance)), BasicScreen::SUCCESS_DIALOG,
                        SUCCESS_SECONDS);
    trackPurchase();
}

// A cancellation is the player's own choice, so the wait dialog just closes without a message.
void CreditsShopScreenState::buyPackageCancelled(engine::Ref*) {
    stopObservingPurchase();
    if (BasicScreen* current = BasicScreen::getCurrentScreen())
        current->hideDialog(0);
}

void CreditsShopScreenState::buyPackagePurchaseFailure(engine::Ref*) {
    stopObservingPurchase();
    FailedResponse::show(BasicScreen::getCurrentScreen(), Localiser::getText(FAILED_TEXT), FAILURE_SECONDS);
}

// Also reached from buyPackageSuccess when the answer holds no usable balance; the observers have
// then been forgotten once already.
void CreditsShopScreenState::buyPackageUpdateFailure(engine::Ref*) {
    stopObservingPurchase();
    FailedResponse::show(BasicScreen::getCurrentScreen(), Localiser::getText(VERIFY_TEXT), FAILURE_SECONDS);
}

// Builds the event from one pack's store details and the balance given. A pack that is not an
// object is treated as null, so the event keeps the same keys and only the values from the store
// are null.
Json::Value CreditsShopScreenState::purchaseEvent(const Json::Value& pack, int balance) {
    const Json::Value& details = pack.isObject() ? pack : Json::Value::nullSingleton();
    // Checks for an object before indexing, because jsoncpp does not allow a key lookup on other
    // kinds of value such as strings or numbers.
    auto member = [&details](const char* key) { return details.isObject() ? details[key] : Json::Value(); };
    Json::Value event(Json::objectValue);
    // Revenue is a number the store gives as one, never read back from the price's display text.
    const Json::Value micros = member(PRICE_MICROS);
    // A price of 4990000 micros is logged as 4.99; a price that is not numeric is logged as null
    // and not as zero revenue.
    event["af_revenue"] = micros.isNumeric() ? Json::Value(micros.asDouble() / MICROS) : Json::Value();
    event["af_content_type"] = member("title");
    event["af_content_id"] = member("productId");
    event["af_quantity"] = 1;
    event["af_currency"] = member("price_currency_code");
    Conference* conference = Conference::getCurrentConference();
    // -1 marks a player without a current conference.
    event["current_division_level"] = conference ? conference->getDivisionId() : -1;
    event["hours_before_season_end"] = Conference::getSeasonSecondsRemaining() / SECONDS_PER_HOUR;
    event["credits"] = balance;
    event["number_of_cues_owned"] = Cue::getOwnedCuesCount();
    return event;
}

void CreditsShopScreenState::trackPurchase() {
    // Without details for the bought id the pack is null, and the purchase is still logged.
    const Json::Value pack = packageDetails.isObject() ? packageDetails[purchaseProductId] : Json::Value();
    const Json::Value event = purchaseEvent(pack, Player::getCredits(static_cast<CreditType>(names_.tier)));
    AnalyticsHelper::log(EVENT_KIND, PURCHASE_EVENT, &event);
}

void CreditsShopScreenState::earnFreeCredits() {
    AdHelper::showOfferWall(ServerRequest::getCurrentUser());
}

// Maps a plus button of the credits panel to its shop and stores wayBack as that shop's return
// state. Any other name gives null and stores nothing, so a caller must test the result before
// using it as the next state.
ScreenState* creditShopForPlusButton(const std::string& buttonName, ScreenState* wayBack) {
    CreditsShopScreenState* shop = nullptr;
    if (buttonName == CreditsUI::COINS_PLUS)
        shop = CoinsShopScreenState::getInstance();
    else if (buttonName == CreditsUI::GEMS_PLUS)
        shop = GemShopScreenState::getInstance();
    if (shop)
        shop->storeCurrentStateAsPreviousState(wayBack);
    return shop;
}

}  // namespace pool
