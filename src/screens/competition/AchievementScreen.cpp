/*
 * Builds the scrolling list of achievements with the player's overall progress above it, and plays
 * the animation that follows a claim. display() lays out the fixed objects, turns the list layout
 * into offsets from its first panel, then sorts the achievements and adds them in batches as the
 * list scrolls. origin_ holds where the next panel goes and added_ how many entries have been
 * taken, so panels must be added in sorted order. A claim sends a sparkle from the button to a
 * tier marker or to the overall bar, and PARTICLE_ANIMATION_FINISHED is posted when that ends.
 */
#include "screens/competition/AchievementScreen.h"

#include <algorithm>

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "ui/ScreenState.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Achievement.h"
#include "model/Player.h"
#include "core/DisplayHelper.h"
#include "net/platform/PlatformHelper.h"
#include "ui/CreditsUI.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

const char* const CREDITS_PANEL = "pos_credits_panel";
const char* const PLAYER_NAME = "pos_player_name";
const char* const PLAYER_AVATAR = "pos_player_avatar";
const char* const PLAYER_PANEL = "cmp_player_panel";
const char* const OVERALL_BAR_BACKGROUND = "cmp_player_progress_bar_bg_1";
const char* const ACHIEVEMENT_VALUE = "loc_player_achievement_value";
// Only the distance between these two positions counts: it is the step from one panel to the next.
const char* const FIRST_PANEL = "pos_achievement_1_offset";
const char* const NEXT_PANEL = "pos_achievement_2_offset";
const char* const COIN_SCALE = "pos_coin:scale";
const char* const TITLE = "pos_achievement_title";
const char* const DETAILS = "pos_achievement_details";
const char* const COIN_REWARD = "pos_achievement_coin_reward";
const char* const COIN = "pos_coin";
const char* const COIN_IMAGE = "cmp_coin";
const char* const XP_REWARD = "pos_achievement_xp_reward";
const char* const XP_TEXT = "msg_add_xp";
const char* const ICON = "pos_achievement_icon";
const char* const PROGRESS_TITLE = "pos_achievement_progress_title";
const char* const PROGRESS_BAR = "cmp_progress_bar_3";
const char* const PROGRESS_BAR_BACKGROUND = "cmp_achievement_progress_bar_bg";
const char* const CLAIM_BUTTON = "btn_framed_blue_claim";
const char* const CLAIM_TEXT = "loc_claim";
const char* const COMPLETED_TEXT = "loc_achievement_completed_title";
const char* const PANEL_IMAGE = "cmp_achievement_panel";
// The daily achievement's own panel, so it stands apart at the top of the list.
const char* const DAILY_PANEL_IMAGE = "cmp_daily_achievement_panel";
// Completed by the tier's number, counted from 1.
const char* const TIER_PREFIX = "pos_tier_";
const char* const TIER_EMPTY = "cmp_achievement_tier_incomplete";
const char* const TIER_FILLED = "cmp_achievement_tier";
const char* const AVATAR_SHEET = "avatar";
// Within a panel the order from back to front is panel, then tier markers and bar background, then
// bar, then icon.
constexpr int PANEL_Z = 99;
constexpr int TIER_Z = 101;
constexpr int BAR_BACKGROUND_Z = 101;
constexpr int BAR_Z = 102;
constexpr int ICON_Z = 50000;
constexpr int CREDITS_Z = 101;
constexpr int SPARKLE_Z = 50000;
constexpr float AVATAR_SIZE = 74;
constexpr int TOP = static_cast<int>(Alignment::TOP);
// What follows the top edge on screens of another shape.
const char* const TOP_EDGE_OBJECTS[] = {"loc_achievements_1",  PLAYER_PANEL,     ACHIEVEMENT_VALUE,
                                        AchievementScreen::CLAIM_ALL_BUTTON, "loc_claim_all",
                                        AchievementScreen::OVERALL_BAR, OVERALL_BAR_BACKGROUND,
                                        "loc_achievements_2"};

// The common end of a claim animation: reached after a flight to a tier marker, after the overall
// bar has grown, or straight after the flight when there is no bar to grow.
void dispatchFinished(AchievementScreen* screen) {
    NotificationQueue::pushEvent(AchievementScreen::PARTICLE_ANIMATION_FINISHED, screen, true);
}

}  // namespace

// Each test decides only when the two differ, so equal entries compare false both ways, as sorting
// requires. The order is daily, claimable, unfinished before completed, started, then lower id. A
// daily achievement with nothing to claim therefore still precedes an ordinary one that can be
// claimed.
bool achievementComparator(const Achievement* a, const Achievement* b) {
    const bool dailyA = a->getCategory() == Achievement::DAILY_CATEGORY;
    const bool dailyB = b->getCategory() == Achievement::DAILY_CATEGORY;
    if (dailyA != dailyB)
        return dailyA;
    if (a->canClaim() != b->canClaim())
        return a->canClaim();
    if (a->isCompleted() != b->isCompleted())
        return !a->isCompleted();
    if (a->hasStarted() != b->hasStarted())
        return a->hasStarted();
    return a->getId() < b->getId();
}

AchievementScreen* AchievementScreen::create() {
    auto* view = new AchievementScreen();
    view->autorelease();
    return view;
}

AchievementScreen::~AchievementScreen() = default;

bool AchievementScreen::init() {
    // No claim is known to be open until addAchievements has gone through the list.
    claimAll_ = false;
    return QuillmoorScreen::init(SCREEN_NAME, {AVATAR_SHEET}, true, true);
}

// The cast is unchecked, so pass only buttons whose user data is an achievement or unset;
// addAchievement attaches it to the claim buttons. Null comes back for a null button or one
// without user data.
Achievement* AchievementScreen::getAchievementOf(const engine::Node* button) {
    return button ? static_cast<Achievement*>(button->getUserData()) : nullptr;
}

// The x scale at which the bar covers the given share of its background as drawn, whatever the
// widths of the two images. A background 400 wide at scale 1 and a bar 200 wide give 400 * 0.5 /
// 200 = 1 for half. Shares outside 0 to 1 are clamped; a missing node or a bar without width gives
// 0, which also avoids the division by zero.
float AchievementScreen::barScale(const engine::Node* bar, const engine::Node* background, float share) {
    if (!bar || !background || bar->getContentSize().width <= 0)
        return 0;
    return background->getContentSize().width * background->getScaleX() * std::clamp(share, 0.0f, 1.0f) /
           bar->getContentSize().width;
}

// A key the list layout lacks yields the origin itself, so such an object lands on the panel's own
// position.
engine::Vec2 AchievementScreen::at(const engine::Vec2& origin, const std::string& key) const {
    auto found = offsets_.find(key);
    return found == offsets_.end() ? origin : origin + found->second;
}

// The order matters: offsets_, coinScale_ and origin_ must be set before addAchievements, which
// places the first batch with them.
void AchievementScreen::display() {
    Achievement::prefetchAchievementText();
    const int completed = Achievement::getCompletedAchievementsCount();
    const int total = Achievement::getAchievementsCount();
    InitParams params;
    params.formatArguments[ACHIEVEMENT_VALUE] = {std::to_string(completed), std::to_string(total)};
    addObjects(SCREEN_NAME, STATIC_LAYOUT, params, this);
    const engine::ValueMap& layout = getLayoutPlist(STATIC_LAYOUT);

    credits_ = CreditsUI::create(true, true);
    if (credits_) {
        addChild(credits_, CREDITS_Z);
        credits_->setPosition(getPositionFromDict(layout, CREDITS_PANEL));
    }
    const Player* player = Player::getCurrentPlayer();
    if (engine::Label* name = addLabel(player->getName(), getAlignedPos(getPositionFromDict(layout, PLAYER_NAME), TOP),
                                       SCREEN_NAME, PLAYER_NAME, this))
        name->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Over the player panel: its picture here is solid, with no window for an avatar beneath.
    const engine::Node* panel = getObject(PLAYER_PANEL);
    const int avatarZ = panel ? panel->getLocalZOrder() + 1 : PANEL_Z;
    if (engine::Node* avatar = addAvatar(player, getAlignedPos(getPositionFromDict(layout, PLAYER_AVATAR), TOP),
                                         avatarZ, AVATAR_SIZE, nullptr))
        addLevelIcon(player, avatar, layout, SCREEN_NAME);

    // No achievement at all shows an empty bar rather than dividing by nothing.
    if (engine::Node* bar = getObject(OVERALL_BAR))
        bar->setScaleX(barScale(bar, getObject(OVERALL_BAR_BACKGROUND),
                                total > 0 ? static_cast<float>(completed) / static_cast<float>(total) : 0.0f));

    const engine::ValueMap& list = getLayoutPlist(LIST_LAYOUT);
    const engine::Vec2 first = getPositionFromDict(list, FIRST_PANEL);
    // Keys with a colon, such as the coin's scale, are attributes rather than positions and are
    // left out. With the first panel at (400, 500), a title at (350, 530) is stored as (-50, 30)
    // and can be placed in any later panel.
    for (const auto& [key, value] : list)
        if (key.find(':') == std::string::npos && value.getType() == engine::Value::Type::STRING)
            offsets_[key] = engine::pointFromString(value.asString()) - first;
    auto scale = list.find(COIN_SCALE);
    coinScale_ = scale == list.end() ? 1.0f : scale->second.asFloat();
    // Only the origin is aligned to the top edge. The offsets stay as the layout has them, so the
    // whole list shifts as one.
    origin_ = getAlignedPos(first, TOP);

    addAchievements();
    addListener(ScrollableLayer::HAS_SCROLLED, [this](engine::EventCustom*) { addMoreAchievements(); });
    QuillmoorScreen::display();
}

// The list reaches from the bottom of the screen up to the lower edge of the player panel, or over
// the full intended height without that panel. Called again once the panel has moved, since the
// height depends on where it stands.
void AchievementScreen::fitScrollHeight() {
    if (!scroll_)
        return;
    const engine::Node* panel = getObject(PLAYER_PANEL);
    const float height = panel ? panel->getBoundingBox().getMinY() : DisplayHelper::getIntendedResolutionSize().height;
    scroll_->setContentSize(engine::Size(scroll_->getContentSize().width, height));
}

void AchievementScreen::addAchievements() {
    scroll_ = ScrollableLayer::create(true);
    addChild(scroll_, SCROLL_Z_ORDER, SCROLL_TAG);
    fitScrollHeight();
    // The panel has not followed the top edge yet when the list is first laid out.
    scroll_->setContentSize(engine::Size(scroll_->getContentSize().width,
                                         scroll_->getContentSize().height + DisplayHelper::getVerticalAlignOffset()));

    achievements_.clear();
    for (Achievement* achievement : Achievement::getAchievements()) achievements_.emplace_back(achievement);
    // The comparator ends on the id, so only entries with the same id can tie; those keep the
    // order in which they were listed.
    std::stable_sort(achievements_.begin(), achievements_.end(),
                     [](const auto& a, const auto& b) { return achievementComparator(a.get(), b.get()); });
    // Remembered for setEnabled, which keeps the claim-all button off while nothing can be
    // claimed.
    claimAll_ = std::any_of(achievements_.begin(), achievements_.end(), [](const auto& a) { return a->canClaim(); });
    added_ = 0;
    addMoreAchievements();
}

// Adds the next batch once scrolling has brought the end of the added panels near. With a height
// of 600, a step of 150 and 5 panels added, the unscrolled list reaches 4 and nothing happens;
// scrolled by 150 it reaches 5 and the next batch follows.
void AchievementScreen::addMoreAchievements() {
    if (!scroll_)
        return;
    // Panels run downwards, so the offset to the next one has a negative y and the step is
    // positive. Without that offset the step is 0, and the batch is added without the scroll test,
    // which would divide by it.
    const float step = -at(engine::Vec2::ZERO, NEXT_PANEL).y;
    if (step > 0) {
        const float height = scroll_->getContentSize().height;
        const float scrolled = scroll_->getInternalLayer()->getPositionY();
        const int reached = static_cast<int>(static_cast<float>(static_cast<int>(height / step)) + scrolled / step);
        if (reached < added_)
            return;
    }
    checkAndAddAchievements(added_);
}

// A count below added_ means those entries are already there. Otherwise at most BATCH more are
// added, fewer at the end of the list.
void AchievementScreen::checkAndAddAchievements(int shown) {
    if (shown < added_)
        return;
    for (int n = 0; n < BATCH && added_ < static_cast<int>(achievements_.size()); ++n)
        addAchievement(achievements_[static_cast<size_t>(added_++)].get());
}

// Places one panel at origin_ and moves origin_ on to the next place. What the lower part shows
// depends on the state: a title when completed, a claim button when a tier is open, else the
// progress bar. Completion is tested first and so wins over an open claim.
void AchievementScreen::addAchievement(Achievement* achievement) {
    // A scroll event that reaches this view after another screen took over adds nothing.
    if (!achievement || !scroll_ || ScreenState::getCurrentScreenName() != SCREEN_NAME)
        return;
    engine::Node* inner = scroll_->getInternalLayer();
    const engine::Vec2 o = origin_;
    const bool daily = achievement->getCategory() == Achievement::DAILY_CATEGORY;
    if (engine::Node* panel = addImage(daily ? DAILY_PANEL_IMAGE : PANEL_IMAGE, o, inner))
        panel->setLocalZOrder(PANEL_Z);
    addLabel(achievement->getName(), at(o, TITLE), SCREEN_NAME, TITLE, inner);
    addLabel(achievement->getDescription(), at(o, DETAILS), SCREEN_NAME, DETAILS, inner);
    addLabel(achievement->getCreditsForCurrentTier(), at(o, COIN_REWARD), SCREEN_NAME, COIN_REWARD, inner);
    if (engine::Node* coin = addImage(COIN_IMAGE, at(o, COIN), inner))
        coin->setScale(coinScale_);
    addLabel(Localiser::getText(XP_TEXT, {std::to_string(achievement->getXpForCurrentTier())}), at(o, XP_REWARD),
             SCREEN_NAME, XP_REWARD, inner);
    if (engine::Node* icon = addImage(achievement->getCategoryIconName(), at(o, ICON), inner))
        icon->setLocalZOrder(ICON_Z);

    if (achievement->isCompleted()) {
        addLocalisedLabel(SCREEN_NAME, COMPLETED_TEXT, at(o, COMPLETED_TEXT), {}, inner);
    } else if (achievement->canClaim()) {
        if (engine::MenuItem* button = addButton(CLAIM_BUTTON, at(o, CLAIM_BUTTON), inner)) {
            // The id in the name lets the button of one achievement be looked up; the user data
            // leads back from the button to its achievement.
            setObject(CLAIM_PREFIX + std::to_string(achievement->getId()), button);
            button->setUserData(achievement);
        }
        addLocalisedLabel(SCREEN_NAME, CLAIM_TEXT, at(o, CLAIM_TEXT), {}, inner);
    } else {
        // A target of at least 1 keeps the division below defined and the clamp's bounds in order.
        // Progress 7 of 5 is shown as 5 of 5 with a full bar.
        const int target = std::max(1, achievement->getTierTarget());
        const int progress = std::clamp(achievement->getProgress(), 0, target);
        addLocalisedLabel(SCREEN_NAME, PROGRESS_TITLE, at(o, PROGRESS_TITLE),
                          {std::to_string(progress), std::to_string(target)}, inner);
        engine::Node* bar = addImage(PROGRESS_BAR, at(o, PROGRESS_BAR), inner);
        engine::Node* background = addImage(PROGRESS_BAR_BACKGROUND, at(o, PROGRESS_BAR_BACKGROUND), inner);
        if (background)
            background->setLocalZOrder(BAR_BACKGROUND_Z);
        if (bar) {
            bar->setLocalZOrder(BAR_Z);
            // Anchored at its left end, so that scaling lengthens the bar to the right only.
            bar->setAnchorPoint(engine::Vec2(0, 0.5f));
            bar->setScaleX(barScale(bar, background, static_cast<float>(progress) / static_cast<float>(target)));
        }
    }
    // A completed achievement shows every tier filled, whatever its claimed tier says.
    addTiers(achievement->isCompleted() ? achievement->getTiers() : achievement->getClaimedTier(),
             achievement->getTiers(), o);
    origin_ = at(origin_, NEXT_PANEL);
}

// Every tier gets an empty marker, and the first `filled` ones a filled image at the same place.
// With 1 of 3 filled, three empty markers are added and one filled one over the first.
void AchievementScreen::addTiers(int filled, int count, const engine::Vec2& origin) {
    engine::Node* inner = scroll_->getInternalLayer();
    for (int i = 1; i <= count; ++i) {
        const std::string key = TIER_PREFIX + std::to_string(i);
        // More tiers than the layout has markers for show the markers there are.
        if (!hasOffset(key))
            break;
        if (engine::Node* marker = addImage(TIER_EMPTY, at(origin, key), inner))
            marker->setLocalZOrder(TIER_Z);
        if (i <= filled)
            if (engine::Node* marker = addImage(TIER_FILLED, at(origin, key), inner))
                marker->setLocalZOrder(TIER_Z);
    }
}

// Without an achievement on the button, or before the list exists, nothing is played and no event
// is posted.
void AchievementScreen::playClaimAnimation(engine::MenuItem* button) {
    Achievement* achievement = getAchievementOf(button);
    if (!achievement || !scroll_)
        return;
    // Taken before the flight, so that the bar's later growth starts from this count even if the
    // claim has been booked by then.
    completedAtAnimation_ = Achievement::getCompletedAchievementsCount();
    engine::Node* inner = scroll_->getInternalLayer();
    // The button's position is relative to the scrolled layer, while the sparkle is a child of the
    // view, so the scroll distance is added.
    const engine::Vec2 start = button->getPosition() + engine::Vec2(0, inner->getPositionY());

    engine::Node* sparkle = engine::ParticleSystem::create(getParticlePath(SPARKLE_FILE));
    if (!sparkle) {
        engine::log("AchievementScreen: no particles %s", SPARKLE_FILE);
        // An empty node flies in place of the missing particles, so the sequence still runs and
        // the event is still posted.
        sparkle = engine::Node::create();
    }
    sparkle->setPosition(start);
    addChild(sparkle, SPARKLE_Z);

    engine::FiniteTimeAction* then = nullptr;
    engine::Vec2 target = start;
    // With 3 tiers and 1 claimed, next is 2 and the sparkle flies to the second marker. With 2
    // claimed, next is 3, the last tier: the claim completes the achievement, so the sparkle goes
    // to the overall bar instead.
    const int next = achievement->getClaimedTier() + 1;
    if (next < achievement->getTiers()) {
        // The marker this claim fills, or the last one the layout has.
        int marker = next;
        while (marker > 1 && !hasOffset(TIER_PREFIX + std::to_string(marker))) --marker;
        const engine::ValueMap& list = getLayoutPlist(LIST_LAYOUT);
        // Only x comes from the layout; keeping the button's y makes the sparkle fly level across
        // its own panel.
        target = engine::Vec2(getPositionFromDict(list, TIER_PREFIX + std::to_string(marker)).x, start.y);
        then = engine::CallFunc::create([this] { dispatchFinished(this); });
    } else {
        // The target is the right tip of the filled part, taking the bar's position as its left
        // end. Without a bar the sparkle stays at the button for the same time.
        if (const engine::Node* bar = getObject(OVERALL_BAR))
            target = engine::Vec2(bar->getPositionX() + bar->getContentSize().width * bar->getScaleX(),
                                  bar->getPositionY());
        then = engine::CallFunc::create([this] { playAchievementBarAnimation(); });
    }

    const engine::Rect bounds = button->getBoundingBox();
    button->setVisible(false);
    // The claim caption is a label of its own beside the button, not a child of it, so it is found
    // by its position within the button's bounds and hidden too.
    for (engine::Node* child : inner->getChildren())
        if (dynamic_cast<engine::Label*>(child) && child->isVisible() && bounds.containsPoint(child->getPosition()))
            child->setVisible(false);
    sparkle->runAction(engine::Sequence::create({engine::MoveTo::create(SPARKLE_SECONDS, target), then}));
}

// Grows the bar by the one achievement just completed: 9 of 40 before the claim gives a share of
// 10 / 40 = 0.25. With no bar or no achievements the event is posted at once, so the claim still
// ends.
void AchievementScreen::playAchievementBarAnimation() {
    engine::Node* bar = getObject(OVERALL_BAR);
    const int total = Achievement::getAchievementsCount();
    if (!bar || total <= 0) {
        dispatchFinished(this);
        return;
    }
    const float share = static_cast<float>(completedAtAnimation_ + 1) / static_cast<float>(total);
    bar->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(BAR_SECONDS, barScale(bar, getObject(OVERALL_BAR_BACKGROUND), share), bar->getScaleY()),
         engine::CallFunc::create([this] { dispatchFinished(this); })}));
}

void AchievementScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    if (credits_)
        align(credits_, Alignment::TOP_RIGHT);
    // The player panel is among these objects, so the list's height is fitted only after they have
    // moved.
    for (const char* name : TOP_EDGE_OBJECTS) align(name, TOP);
    fitScrollHeight();
}

void AchievementScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (credits_)
        credits_->setEnabled(enabled);
    if (scroll_)
        scroll_->setEnabled(enabled);
    // Runs after the base class so that claimAll_ has the last word: enabling the screen leaves
    // the claim-all button off when no achievement could be claimed as the list was built.
    if (enabled)
        if (auto* claimAll = dynamic_cast<engine::MenuItem*>(getObject(CLAIM_ALL_BUTTON)))
            claimAll->setEnabled(claimAll_);
}

}  // namespace pool
