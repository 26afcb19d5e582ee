/*
 * Builds the main menu's scrolling row of tiles and the badges on them. init fills two parallel
 * lists of names, and display walks them by index, placing each tile and its text in the slot of
 * that index. The ready-matches badge is filled in display and again on each HAS_UNUPDATED_MATCH
 * notification until the layer is destroyed; the other badges are worked out only when display
 * runs.
 */
#include "screens/menu/MainLayer.h"

#include <algorithm>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/MatchController.h"
#include "model/MiniGame.h"
#include "model/MiniGameCompetition.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/platform/AdHelper.h"
#include "net/platform/InternalAd.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {
constexpr int SECONDS_PER_DAY = 86400;
}  // namespace

MainLayer* MainLayer::create() {
    auto* layer = new MainLayer();
    layer->autorelease();
    layer->init();
    return layer;
}

MainLayer::~MainLayer() {
    // The observer added in display captures a bare this, so it must be gone before the layer is,
    // or the next notification would call into freed memory.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// Entry i of buttonNames belongs with entry i of textNames, so a new tile needs a push to both.
// The house ad goes last, at index 4 or, with an offer wall, 5.
bool MainLayer::init() {
    buttonNames = {"btn_challenge", "btn_tournament", "btn_events", "btn_mini_games"};
    textNames = {"pos_league", "pos_tournament", "pos_events", "pos_mini_games"};
    if (AdHelper::hasOfferWall()) {
        buttonNames.push_back("btn_earn_free_coins");
        textNames.push_back("pos_earn_free");
    }
    buttonNames.push_back(AD_BUTTON);
    textNames.push_back(AD_TEXT);
    showLogo = true;
    layerTitle.clear();
    // The shared sheets are in already: the main menu view loaded them.
    return BasicScreen::init(SCREEN_NAME, {}, false, false);
}

// Measures against the first tile, which must already be placed; display reaches the ad last, so
// it is. Without that tile, or with an empty picture, the scale stays unchanged, which also avoids
// dividing by zero.
void MainLayer::fitTile(engine::Node* tile) const {
    // The house ad's picture comes at the server's size: it takes no more room than the row's
    // own tiles, so that it keeps clear of its neighbour.
    const engine::Node* reference = getObject(buttonNames.front());
    const engine::Size size = tile->getContentSize();
    if (!reference || size.width <= 0 || size.height <= 0)
        return;
    const engine::Size room = reference->getContentSize();
    // One factor for both axes keeps the proportions, and the 1.0 stops small pictures from
    // growing. With room of 200 by 200, a 400 by 250 picture gets min(1, 0.5, 0.8) = 0.5 and is
    // drawn at 200 by 125.
    const float scale = std::min({1.0f, room.width / size.width, room.height / size.height});
    tile->setScale(scale);
}

void MainLayer::display() {
    Localiser::prefetchFontsFromDb(SCREEN_NAME);
    const Row row = buildRow(SCREEN_NAME);
    const engine::ValueMap& dictionary = getLayoutPlist(SCREEN_NAME);
    InternalAd* ad = InternalAd::getRandomInternalAd(0, nullptr);

    for (size_t i = 0; i < buttonNames.size(); ++i) {
        const std::string& button = buttonNames[i];
        const engine::Vec2 at = row.buttonAt(i);
        if (button == AD_BUTTON) {
            // Without an ad or its picture, the slot gets neither tile nor text. Being the last
            // one, it leaves no gap between other tiles.
            if (!ad || !ad->getImage())
                continue;
            if (engine::MenuItem* item = addButton(*ad->getImage(), AD_BUTTON, at, row.inner)) {
                fitTile(item);
                item->setUserData(ad);
                setObject(AD_BUTTON, item);
            }
            if (engine::Label* text = addLocalisedLabel(SCREEN_NAME, "pos_get_it_now", row.textAt(i), {}, row.inner))
                setObject(AD_TEXT, text);
            continue;
        }
        addObject(SCREEN_NAME, button, at, {}, row.inner);
        if (engine::Label* text = addLocalisedLabel(SCREEN_NAME, textNames[i], row.textAt(i), {}, row.inner))
            setObject(textNames[i], text);
        if (button == "btn_mini_games") {
            addMiniGameBadge(at);
        } else if (button == "btn_events") {
            const engine::Vec2 badge = at + getPositionFromDict(dictionary, "pos_events_badge_offset");
            // The events whose result waits to be claimed, as the event list last fetched them.
            const auto& events = MiniGameCompetition::getMiniGameCompetitions();
            const auto claimable = std::count_if(events.begin(), events.end(),
                                                 [](const MiniGameCompetition* e) { return e->canClaim(); });
            // Icon and label are made even when nothing can be claimed: the icon is then hidden
            // and the label empty.
            if (engine::Node* icon = addObject(SCREEN_NAME, "cmp_claim_reward", badge, {}, row.inner)) {
                icon->setLocalZOrder(BADGE_Z_ORDER);
                icon->setVisible(claimable > 0);
            }
            if (engine::Label* label =
                    addLabel(claimable > 0 ? std::to_string(claimable) : "", badge, SCREEN_NAME, EVENTS_REWARD, row.inner))
                setObject(EVENTS_REWARD, label);
        }
    }

    const engine::Vec2 ready = getPositionFromDict(dictionary, "pos_games_ready_icon");
    if (engine::Label* label = addLabel(MatchController::getInstance()->getReadyMatchesCount(), ready, SCREEN_NAME,
                                        READY_LABEL, row.inner))
        setObject(READY_LABEL, label);
    if (engine::Node* icon = addObject(SCREEN_NAME, READY_ICON, ready, {}, row.inner))
        icon->setLocalZOrder(BADGE_Z_ORDER);
    // Has to follow the creation of both label and icon, which it looks up by name to show or hide
    // them.
    updateReadyMatchNumber(nullptr);

    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* object) { updateReadyMatchNumber(object); }, MatchController::HAS_UNUPDATED_MATCH);
    MenuLayer::display();
}

// Reads the count afresh and ignores the notified object. At 0 both label and icon are hidden, at
// 3 both show with the text "3".
void MainLayer::updateReadyMatchNumber(engine::Ref*) {
    auto* label = dynamic_cast<engine::Label*>(getObject(READY_LABEL));
    if (!label)
        return;
    const int count = MatchController::getInstance()->getReadyMatchesCount();
    label->setString(std::to_string(count));
    label->setVisible(count != 0);
    if (engine::Node* icon = getObject(READY_ICON))
        icon->setVisible(count != 0);
}

// Needs the scroll view to exist already, as the badge goes into its inner layer.
void MainLayer::addMiniGameBadge(const engine::Vec2& point) {
    const engine::Vec2 badge = point + getPositionFromDict(getLayoutPlist(SCREEN_NAME), "pos_ticket_badge_offset");
    // Whole days since 1970, so the day changes at midnight UTC, not local time: 172900 seconds
    // give day 2. The stored value is compared as a day number too: with 1 stored, or the default
    // 0, the badge depends on free tickets, while with 2 it is left out.
    const int today = static_cast<int>(getWallClock().tv_sec / SECONDS_PER_DAY);
    const int last = getConfigInt(MiniGame::LAST_ENTER_MINI_GAME_TIME, 0);
    if (last >= today || !Player::hasFreeTickets())
        return;
    if (engine::Node* icon = addObject(SCREEN_NAME, TICKET_BADGE, badge, {}, getScrollView()->getInternalLayer()))
        icon->setLocalZOrder(BADGE_Z_ORDER);
}

}  // namespace pool
