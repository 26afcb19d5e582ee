/*
 * Draws the timed events as a row of entries in a scroll view and keeps their countdowns and claim
 * badges current. display() builds the fixed parts and the scroll view; showMiniGameCompetitions()
 * then replaces the entries and starts a timer that runs updateMiniGameCompetition() once a
 * second. An entry's index ties its parts together: it is the event's place in shown_ and the
 * suffix of the names under which the timer finds the labels. entryNames_ remembers names that
 * clearEntries() has to take out before the next list reuses them.
 */
#include "screens/minigames/MiniGameCompetitionSelectionScreen.h"

#include <algorithm>

#include "core/Localiser.h"
#include "engine/base/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGameCompetition.h"
#include "core/DisplayHelper.h"
#include "ui/CreditsUI.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
const char* const TITLE = "pos_events";
const char* const UPPER = "pos_collision_upper";
const char* const LOWER = "pos_collision_lower";
const char* const CREDITS_PANEL = "pos_credits_panel";
const char* const FIRST_BUTTON = "pos_button";
const char* const STEP = "pos_x_offset";
const char* const CAP = "pos_button_cap";
const char* const NAME_OFFSET = "pos_event_name_offset";
const char* const TOP_PRIZE_OFFSET = "pos_top_prize_offset";
const char* const ENDS_OFFSET = "pos_event_ends_offset";
const char* const BADGE_OFFSET = "pos_event_badge_offset";
const char* const PRIZE_AMOUNT_OFFSET = "pos_top_prize_amount_offset";
const char* const REWARD_ICON_OFFSET = "off_reward";

}  // namespace

MiniGameCompetitionSelectionScreen* MiniGameCompetitionSelectionScreen::create() {
    auto* view = new MiniGameCompetitionSelectionScreen();
    view->autorelease();
    return view;
}

bool MiniGameCompetitionSelectionScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, true, true);
}

void MiniGameCompetitionSelectionScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    addLocalisedLabel(SCREEN_NAME, TITLE, getAlignedPos(getPositionFromDict(layout, TITLE), TOP), {}, this);

    ScrollableLayer* scroll = ScrollableLayer::create(false);
    scroll->setPadding(SCROLL_PADDING);
    addChild(scroll, SCROLL_Z_ORDER, SCROLL_TAG);
    // The band between the two collision lines, on a display of any height.
    const float visible = engine::Director::getInstance()->getVisibleSize().height;
    const float design = DisplayHelper::getIntendedResolutionSize().height;
    // The layout's y is taken as a share of the design height and applied to the visible one: 100
    // in a design height of 400 becomes 150 on a display 600 high.
    const float lower = getPositionFromDict(layout, LOWER).y / design * visible;
    const float upper = getPositionFromDict(layout, UPPER).y / design * visible;
    scroll->setPadding(SCROLL_PADDING);
    scroll->setContentSize(engine::Size(scroll->getContentSize().width, upper - lower));
    scroll->setPositionY(lower);

    credits_ = CreditsUI::create(true, true);
    // The panel may be missing, so credits_ is tested here and wherever it is used later.
    if (credits_) {
        addChild(credits_, CREDITS_Z_ORDER);
        credits_->setPosition(getPositionFromDict(layout, CREDITS_PANEL));
    }
    QuillmoorScreen::display();
}

ScrollableLayer* MiniGameCompetitionSelectionScreen::getScrollView() const {
    // Null until display() has added the scroll view; callers test for that.
    return dynamic_cast<ScrollableLayer*>(getChildByTag(SCROLL_TAG));
}

// The result is also the layout key with which an entry's button is built, so the layout needs a
// button for each status an event can start with.
std::string MiniGameCompetitionSelectionScreen::getButtonName(int matchStatus) {
    return BUTTON_PREFIX + std::to_string(matchStatus);
}

void MiniGameCompetitionSelectionScreen::clearEntries() {
    ScrollableLayer* scroll = getScrollView();
    engine::Node* inner = scroll ? scroll->getInternalLayer() : nullptr;
    // Names go before the nodes, so that no lookup by name reaches a node the loop below has taken
    // away.
    for (const std::string& name : entryNames_) removeObject(name, nullptr);
    entryNames_.clear();
    if (inner) {
        // The scroll view's own menu stays (it hands presses to the buttons); its buttons go.
        std::vector<engine::Node*> children(inner->getChildren().begin(), inner->getChildren().end());
        // Walks the copy, since removeFromParent() changes the layer's own child list during the
        // loop.
        for (engine::Node* child : children) {
            if (child->getTag() == ScrollableLayer::MENU_TAG)
                child->removeAllChildren();
            else
                child->removeFromParent();
        }
    }
    shown_.clear();
    // With no entries there is nothing to count down; showMiniGameCompetitions() schedules the
    // timer again under the same key.
    unschedule(TIMER_KEY);
}

// Rebuilds the entries from the model's present events, so it can be called again after each
// fetch. It needs the scroll view from display(); without one, no entries are made.
void MiniGameCompetitionSelectionScreen::showMiniGameCompetitions() {
    clearEntries();
    ScrollableLayer* scroll = getScrollView();
    engine::Node* inner = scroll ? scroll->getInternalLayer() : nullptr;
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    const std::vector<MiniGameCompetition*>& events = MiniGameCompetition::getMiniGameCompetitions();
    const engine::Vec2 step = getPositionFromDict(layout, STEP);
    const engine::Vec2 first = getPositionFromDict(layout, FIRST_BUTTON);
    // Half the row's length in steps. For three events it is 1, so the entries lie at -1, 0 and +1
    // steps from the layout's button position; for two it is 0.5. The size is made signed before
    // the subtraction, as an unsigned 0 minus 1 would wrap to a huge number.
    const float half = 0.5f * static_cast<float>(static_cast<int>(events.size()) - 1);
    engine::Vec2 start(first.x - step.x * half, first.y - step.y * half);
    // Centring moves the start farther back with each event. The cap is the smallest x allowed for
    // the first entry, so a long row is no longer centred but starts there. Only x is limited.
    start.x = std::max(start.x, getPositionFromDict(layout, CAP).x);
    const engine::Vec2 reward = getPositionFromDict(layout, REWARD_ICON_OFFSET);
    auto offset = [&](const char* key) { return getPositionFromDict(layout, key); };
    // Registers a node under its suffixed name and notes that name for clearEntries(). A part that
    // could not be made is passed over, which is why the timer has to test its lookups.
    auto keep = [&](const std::string& name, engine::Node* node) {
        if (!node)
            return;
        setObject(name, node);
        entryNames_.push_back(name);
    };

    for (size_t i = 0; i < events.size() && inner; ++i) {
        MiniGameCompetition* event = events[i];
        shown_.emplace_back(event);
        std::string suffix = "_";  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "_" + a temporary
        suffix += std::to_string(i);
        const engine::Vec2 p(start.x + static_cast<float>(i) * step.x, start.y + static_cast<float>(i) * step.y);
        const std::string button = getButtonName(event->getInitialMatchStatus());
        // Events with the same status get the same button name, so the button carries its event as
        // user data to tell them apart.
        if (engine::Node* item = addObject(SCREEN_NAME, button, p, {}, inner))
            item->setUserData(event);
        addLabel(event->getName(), p + offset(NAME_OFFSET), SCREEN_NAME, NAME_OFFSET + suffix, inner);
        addObject(SCREEN_NAME, "loc_top_prize" + suffix, p + offset(TOP_PRIZE_OFFSET), {}, inner);
        addObject(SCREEN_NAME, ENDS_TEXT + suffix, p + offset(ENDS_OFFSET), {}, inner);
        if (engine::Node* badge = addObject(SCREEN_NAME, BADGE + suffix, p + offset(BADGE_OFFSET), {}, inner)) {
            badge->setLocalZOrder(ICON_Z_ORDER);
            keep(BADGE + suffix, badge);
        }
        // Badge and count are made for each event, claimable or not; updateMiniGameCompetition()
        // decides whether they are seen. The count lies one level higher so that the badge does
        // not cover it.
        if (engine::Label* count = addLabel("1", p + offset(CLAIM_COUNT), SCREEN_NAME, CLAIM_COUNT, inner)) {
            count->setLocalZOrder(ICON_Z_ORDER + 1);
            keep(CLAIM_COUNT + suffix, count);
        }
        // An event may have no top reward; it then shows an amount of 0 with the coin icon.
        const MiniGameCompetitionReward* top = event->getTopReward();
        if (engine::Label* amount = addLabel(top ? top->getPrizeAmount() : 0, p + offset(PRIZE_AMOUNT_OFFSET),
                                             SCREEN_NAME, PRIZE_AMOUNT_OFFSET, inner)) {
            // The icon is placed from the label's right edge, so a longer amount pushes it along.
            // With the edge at 210 and an offset of 15, it sits at x 225.
            const engine::Rect box = amount->getBoundingBox();
            if (engine::Sprite* icon =
                    addImage(top ? top->getPrizeIconName() : "cmp_coin",
                             engine::Vec2(box.getMaxX() + reward.x, amount->getPositionY() + reward.y), inner))
                icon->setLocalZOrder(ICON_Z_ORDER);
        }
        // Both time labels start blank and get their text from the update call after the loop.
        keep(TIMER_SECONDS + suffix, addLabel("", p + offset(TIMER_SECONDS), SCREEN_NAME, TIMER_SECONDS, inner));
        keep(TIMER_HOURS + suffix, addLabel("", p + offset(TIMER_HOURS), SCREEN_NAME, TIMER_HOURS, inner));
    }

    // Fills the blank times and settles the badges at once instead of leaving them until the
    // timer's first tick.
    updateMiniGameCompetition(0);
    schedule([this](float delta) { updateMiniGameCompetition(delta); }, 1.0f, TIMER_KEY);
    hideAllDialogs(0);
}

// The elapsed time is ignored: the remaining seconds are read from the event on each call, so a
// late tick adds no error to the countdown.
void MiniGameCompetitionSelectionScreen::updateMiniGameCompetition(float) {
    ScrollableLayer* scroll = getScrollView();
    engine::Node* inner = scroll ? scroll->getInternalLayer() : nullptr;
    for (size_t i = 0; i < shown_.size(); ++i) {
        const MiniGameCompetition* event = shown_[i].get();
        std::string suffix = "_";  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "_" + a temporary
        suffix += std::to_string(i);
        const int seconds = event->getSecondsRemaining();
        // Zero and negative remainders take the other branch, so the casts to unsigned below only
        // see values from 1 up.
        if (seconds >= 1) {
            if (auto* hours = dynamic_cast<engine::Label*>(getObject(TIMER_HOURS + suffix)))
                hours->setString(Localiser::getFormattedHourMinute(static_cast<uint32_t>(seconds)));
            if (auto* secs = dynamic_cast<engine::Label*>(getObject(TIMER_SECONDS + suffix)))
                secs->setString(Localiser::getFormattedSecond(static_cast<uint32_t>(seconds)));
        } else if (!getObject(EXPIRED + suffix) && inner) {
            // The registered "ended" label marks this switch as done, so it is not repeated each
            // second. The hours label gives its position to the new label and must therefore be
            // read before it is removed.
            engine::Node* hours = getObject(TIMER_HOURS + suffix);
            const engine::Vec2 at = hours ? hours->getPosition() : engine::Vec2::ZERO;
            removeObject(TIMER_HOURS + suffix, nullptr);
            removeObject(TIMER_SECONDS + suffix, nullptr);
            if (engine::Label* expired = addLocalisedLabel(SCREEN_NAME, EXPIRED, at, {}, inner)) {
                setObject(EXPIRED + suffix, expired);
                // Noted for clearEntries(): if the name outlived this list, the next event at the
                // same index would count as already switched and never get its own label.
                entryNames_.push_back(EXPIRED + suffix);
            }
            // "Ended" takes the place of "Ends in" and its time.
            if (engine::Node* ends = getObject(ENDS_TEXT + suffix))
                ends->setVisible(false);
        }
        // Asked on each tick, and for running and ended events alike, so the badge follows a
        // change while the list is on show.
        const bool claimable = event->canClaim();
        for (const std::string& name : {BADGE + suffix, CLAIM_COUNT + suffix})
            if (engine::Node* node = getObject(name))
                node->setVisible(claimable);
    }
}

// Passes the state on to the credits panel and the scroll view, so that both follow the screen
// when it is held or released.
void MiniGameCompetitionSelectionScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (credits_)
        credits_->setEnabled(enabled);
    if (ScrollableLayer* scroll = getScrollView())
        scroll->setEnabled(enabled);
}

void MiniGameCompetitionSelectionScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    // Replaces the layout position given in display(), and comes after the base class's stretching
    // so that this alignment is the last one applied.
    if (credits_)
        align(credits_, Alignment::TOP_RIGHT);
}

}  // namespace pool
