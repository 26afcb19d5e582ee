/*
 * Shows what a finished mini-game brought and counts down to the next free ticket. display() lays
 * out the fixed parts with the choices hidden, and showResult() then reads the prize from the
 * game's configuration, adds the labels and starts a one-second timer. Each tick runs
 * updateTime(), which works out the time left from the clock and, once it is used up, sends a
 * question to the server. A positive reply swaps the purchase for another try and stops the timer.
 * showResult() needs display() to have run, because it shows and hides objects by name.
 */
#include "screens/minigames/MiniGameResultScreen.h"

#include <algorithm>

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "model/MiniGame.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

// The reward types that showResult() can draw. A configuration with another type, such as 2,
// leaves the amount at 0 and is shown as a loss.
constexpr int CREDIT_PRIZE = 0;
constexpr int BOOST_PRIZE = 1;
constexpr int TICKET_PRIZE = 3;
constexpr int SKILL_SHOT = 0;

long long nowSeconds() {
    return static_cast<long long>(getWallClock().tv_sec);
}

}  // namespace

MiniGameResultScreen* MiniGameResultScreen::create() {
    auto* view = new MiniGameResultScreen();
    view->autorelease();
    return view;
}

bool MiniGameResultScreen::init() {
    return QuillmoorScreen::init(LAYOUT, {"framed_dialogs"}, false, true);
}

void MiniGameResultScreen::display() {
    InitParams params;
    // Left out here because showResult() adds only the two that fit the game's type.
    params.skip = {FREE_TICKETS, FREE_SPINS, NEXT_FREE_TICKET, NEXT_SPIN};
    addObjects(LAYOUT, LAYOUT, params, this);
    // Hidden until showResult() knows the ticket count; with a null game they stay hidden.
    for (const char* name : {TRY_AGAIN_BUTTON, TRY_AGAIN_TEXT, BUY_BUTTON, BUY_TICKETS_TEXT, BUY_SPINS_TEXT})
        setShown(name, false);
    QuillmoorScreen::display();
}

void MiniGameResultScreen::setShown(const char* name, bool shown) {
    // A name without an object is passed over, so callers can list the labels of both kinds of
    // game although only one kind was added.
    if (engine::Node* node = getObject(name))
        node->setVisible(shown);
}

void MiniGameResultScreen::showResult(MiniGame* game) {
    // Stored before the null check, so a null game also drops the earlier one, and updateTime()
    // then does nothing.
    game_ = engine::RefPtr<MiniGame>(game);
    if (!game)
        return;
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    const engine::Vec2 winnings = getPositionFromDict(layout, WINNINGS);
    const int type = game->getGameType();

    // What the server paid, as the prize's configuration names it; the balances are already the
    // server's.
    amount_ = 0;
    // A result id of -100 is not looked up: config stays null and the dialog shows a loss.
    const MiniGameConfig* config = game->getResultId() == -100 ? nullptr : game->getConfig(game->getResultId());
    if (config && (config->rewardType == CREDIT_PRIZE || config->rewardType == BOOST_PRIZE)) {
        // The first value that is not 0 is the amount, and its index completes the picture and
        // text names. With rewardType 1 and values {0, 50, 0} the amount is 50 and the suffix
        // "1_1", giving "cmp_prize_image_1_1" and "pos_winnings_1_1".
        const auto won = std::find_if(config->values.begin(), config->values.end(), [](int v) { return v != 0; });
        if (won != config->values.end()) {
            amount_ = *won;
            const std::string suffix =
                std::to_string(config->rewardType) + "_" + std::to_string(won - config->values.begin());
            prizeImage_ = PRIZE_IMAGE_PREFIX + suffix;
            prizeText_ = PRIZE_TEXT_PREFIX + suffix;
        }
    } else if (config && config->rewardType == TICKET_PRIZE && config->values.size() > 1) {
        // Tickets take their amount from the second value, and their names carry the type alone:
        // {0, 2} gives 2 and "pos_winnings_3".
        amount_ = config->values[1];
        prizeImage_ = PRIZE_IMAGE_PREFIX + std::to_string(TICKET_PRIZE);
        prizeText_ = PRIZE_TEXT_PREFIX + std::to_string(TICKET_PRIZE);
    }

    std::string title;
    // The amount decides, not the configuration, so a prize whose values are all 0 also counts as
    // a loss.
    if (amount_ != 0) {
        title = Localiser::getText(WIN_TEXT);
        if (engine::Sprite* picture = addImage(prizeImage_, getPositionFromDict(layout, PRIZE_IMAGE), this)) {
            picture->setLocalZOrder(PRIZE_Z);
            setObject(prizeImage_, picture);
        }
        addLocalisedLabel(LAYOUT, prizeText_, winnings, {std::to_string(amount_)}, this);
    } else {
        prizeImage_.clear();
        prizeText_ = LOST_DESCRIPTION;
        title = Localiser::getText(LOST_TEXT);
        addLocalisedLabel(LAYOUT, LOST_DESCRIPTION, winnings, {}, this);
    }
    addLabel(title, getPositionFromDict(layout, TITLE), LAYOUT, TITLE, this);

    const char* left = type == SKILL_SHOT ? FREE_TICKETS : FREE_SPINS;
    const char* next = type == SKILL_SHOT ? NEXT_FREE_TICKET : NEXT_SPIN;
    addLocalisedLabel(LAYOUT, left, getPositionFromDict(layout, left), {}, this);
    // Registered by name because the reply that grants a free ticket has to hide it.
    if (engine::Label* label = addLocalisedLabel(LAYOUT, next, getPositionFromDict(layout, next), {}, this))
        setObject(next, label);

    const int tickets = Player::getTickets(static_cast<MiniGameType>(type));
    if (engine::Label* label = addLabel(tickets, getPositionFromDict(layout, TICKETS_AMOUNT), LAYOUT, TICKETS_AMOUNT, this))
        setObject(TICKETS_AMOUNT, label);
    // One ticket or more offers another try, none offers the purchase. The two buttons are set
    // from opposite conditions, so they are not shown together.
    const bool canPlay = tickets >= 1;
    setShown(TRY_AGAIN_BUTTON, canPlay);
    setShown(TRY_AGAIN_TEXT, canPlay);
    setShown(BUY_BUTTON, !canPlay);
    setShown(type == SKILL_SHOT ? BUY_TICKETS_TEXT : BUY_SPINS_TEXT, !canPlay);

    for (const char* name : {TIMER_HOURS, TIMER_SECONDS})
        if (engine::Label* label = addLabel(std::string(), getPositionFromDict(layout, name), LAYOUT, name, this))
            setObject(name, label);

    // lastCheck_ starts at the opening time, so even a countdown that is already over waits more
    // than CHECK_AFTER_SECONDS before its first question. The direct updateTime(0) fills the empty
    // timer labels without waiting a second for the first tick.
    shownAt_ = lastCheck_ = nowSeconds();
    checks_ = 0;
    countingDown_ = true;
    updateTime(0);
    schedule([this](float delta) { updateTime(delta); }, 1.0f, TIMER_KEY);
}

void MiniGameResultScreen::updateTime(float) {
    if (!game_)
        return;
    const long long now = nowSeconds();
    // Measured from the clock rather than by counting ticks, so late ticks do not slow it. With
    // getRemainingTime() at 30 and 40 seconds since shownAt_, this gives 30 + 60 - 40 = 50.
    long long remaining = game_->getRemainingTime() + GRACE_SECONDS - (now - shownAt_);
    if (remaining <= 0) {
        remaining = 0;
        // The first few questions come quickly; a dialog left open asks at most once a minute.
        const int wait = checks_ < QUICK_CHECKS ? CHECK_AFTER_SECONDS : SLOW_CHECK_AFTER_SECONDS;
        // The comparison is strict: in whole seconds, the first three questions need 11 seconds
        // since the last one, later ones 60. lastCheck_ moves before the request goes out, so a
        // slow reply does not bring a new question on every tick.
        if (now - lastCheck_ > wait) {
            lastCheck_ = now;
            checkFreeTicketAvailabilityFromServer();
        }
    }
    // Converted only after the clamp to 0; a negative value would wrap to a huge unsigned one.
    const auto seconds = static_cast<uint32_t>(remaining);
    if (auto* hours = dynamic_cast<engine::Label*>(getObject(TIMER_HOURS)))
        hours->setString(Localiser::getFormattedHourMinute(seconds));
    if (auto* rest = dynamic_cast<engine::Label*>(getObject(TIMER_SECONDS)))
        rest->setString(Localiser::getFormattedSecond(seconds));
}

void MiniGameResultScreen::checkFreeTicketAvailabilityFromServer() {
    if (!game_)
        return;
    // Counted when asked, not when answered, so failed requests also use up the quick questions.
    ++checks_;
    Json::Value params(Json::objectValue);
    params[MiniGame::TYPE] = game_->getGameType();
    // The reference keeps this object alive until the reply arrives, even if the dialog has been
    // closed by then.
    engine::RefPtr<MiniGameResultScreen> self(this);
    ServerRequest::requestServer(FREE_TICKET_PATH, params, ServerRequest::Method::GET, [self](WebResponse* response) {
        // A dialog gone from the screen has nobody to tell.
        if (self->isRunning())
            self->handleCheckFreeTicketAvailabilityFromServer(response);
    });
}

void MiniGameResultScreen::handleCheckFreeTicketAvailabilityFromServer(WebResponse* response) {
    if (!response || !response->getError().empty()) {
        // The timer keeps running after a failure, so updateTime() asks again later.
        FailedResponse::show(this, response, FailedResponse::Options{FailedResponse::Shown::HANDLED, ERROR_SECONDS});
        return;
    }
    // Only a boolean true in "a" counts. Anything else leaves the dialog as it is, with the
    // countdown still asking.
    const Json::Value* reply = MiniGame::replyOf(response);
    if (!reply || !(*reply)["a"].isBool() || !(*reply)["a"].asBool())
        return;
    setShown(TRY_AGAIN_BUTTON, true);
    setShown(TRY_AGAIN_TEXT, true);
    for (const char* name : {BUY_BUTTON, BUY_TICKETS_TEXT, BUY_SPINS_TEXT, TIMER_HOURS, TIMER_SECONDS, NEXT_FREE_TICKET,
                             NEXT_SPIN})
        setShown(name, false);
    if (engine::Label* label =
            addLocalisedLabel(LAYOUT, GOT_FREE_TICKET, getPositionFromDict(getLayoutPlist(LAYOUT), GOT_FREE_TICKET), {},
                              this))
        setObject(GOT_FREE_TICKET, label);
    if (game_)
        Player::setHasFreeTickets(static_cast<MiniGameType>(game_->getGameType()), true);
    // Stopped only once the ticket has come; otherwise the ticks would go on sending questions.
    unschedule(TIMER_KEY);
    countingDown_ = false;
}

}  // namespace pool
