/*
 * Builds and updates the main menu view. Once loading is done, display() creates the credits panel
 * and the two broadcast halves, fills them from the current player and conference, and registers
 * listeners that refresh them later. Labels whose text changes are stored by name with setObject,
 * and the update methods find them again with getObject, skipping those that are absent. The
 * middle of the screen stays empty until a controller calls addLayer, which also decides what the
 * top bar shows.
 */
#include "screens/menu/MainScreen.h"

#include <algorithm>

#include "core/Localiser.h"
#include "core/Utf8Helper.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "model/Achievement.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "screens/menu/MenuLayer.h"
#include "ui/CreditsUI.h"

namespace pool {

namespace {

// The scale sits beside the position under the same key plus ":scale"; a layout without that entry
// gets 1.
float scaleOf(const engine::ValueMap& dictionary, const std::string& key) {
    const std::string scaleKey = key + ":scale";
    return dictionary.contains(scaleKey) ? dictionary.get(scaleKey).asFloat() : 1.0f;
}

}  // namespace

MainScreen* MainScreen::create() {
    auto* screen = new MainScreen();
    screen->autorelease();
    return screen;
}

MainScreen::~MainScreen() = default;

bool MainScreen::init() {
    layer_ = nullptr;
    return QuillmoorScreen::init(SCREEN_NAME, {"avatar", BROADCAST_SCREEN, "league_icons_large", "level_icons"}, true,
                                 true);
}

void MainScreen::display() {
    addObjects(SCREEN_NAME, InitParams{}, this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);

    credits_ = CreditsUI::create(true, true);
    if (credits_) {
        credits_->setPosition(getPositionFromDict(layout, "pos_credits_panel"));
        addChild(credits_, CREDITS_Z_ORDER);
    }
    // Hidden until addLayer hosts a layer that shows a title instead of the logo.
    if (engine::Node* back = getObject(BACK_BUTTON))
        back->setVisible(false);

    const engine::ValueMap& left = getLayoutPlist(BROADCAST_LEFT);
    broadcastLeft_ = engine::Layer::create();
    addChild(broadcastLeft_);
    addObjects(BROADCAST_SCREEN, BROADCAST_LEFT, InitParams{}, broadcastLeft_);
    // Created empty and stored under its key, because updateBroadcastLayer writes the name into it
    // and does so again on every player update.
    if (engine::Label* name =
            addLabel("", getPositionFromDict(left, PLAYER_NAME), BROADCAST_SCREEN, PLAYER_NAME, broadcastLeft_))
        setObject(PLAYER_NAME, name);
    showAchievementsBadge();

    broadcastRight_ = engine::Layer::create();
    addChild(broadcastRight_);
    addObjects(BROADCAST_SCREEN, BROADCAST_RIGHT, InitParams{}, broadcastRight_);
    showLeagueBadge();
    addLeagueTexts();

    // Needs the left half and its name label, so it runs after both have been made.
    updateBroadcastLayer();
    addListener(Achievement::HAS_UPDATED, [this](engine::EventCustom*) { showAchievementsBadge(); });
    // A result's experience may come after the menu was built (with the list that follows it).
    addListener(Player::HAS_UPDATED, [this](engine::EventCustom*) { updateBroadcastLayer(); });
    QuillmoorScreen::display();
}

// Fills the right half in one of two ways: the unlock hint for a player without a division, or the
// season countdown for one who has a division. The division icon is added in both cases.
void MainScreen::addLeagueTexts() {
    const engine::ValueMap& right = getLayoutPlist(BROADCAST_RIGHT);
    const int division = Player::getCurrentPlayer()->getDivisionId();
    if (division == Conference::NO_DIVISION) {
        addLocalisedLabel(BROADCAST_SCREEN, "loc_league_unlocked_at", getPositionFromDict(right, "pos_league_info_1"),
                          {}, broadcastRight_);
        // With LEAGUE_LEVEL at 5, loc_level is filled in with "5" and the result put in capitals.
        const std::string level = toUpperCase(Localiser::getText("loc_level", std::to_string(LEAGUE_LEVEL)));
        addLabel(level, getPositionFromDict(right, "pos_league_info_2"), BROADCAST_SCREEN, "loc_level", broadcastRight_);
    } else {
        addLocalisedLabel(BROADCAST_SCREEN, "loc_season_ends", getPositionFromDict(right, "pos_league_info_1"), {},
                          broadcastRight_);
        for (const char* key : {TIMER_HOURS_MINUTES, TIMER_SECONDS})
            if (engine::Label* label =
                    addLabel("", getPositionFromDict(right, key), BROADCAST_SCREEN, key, broadcastRight_))
                setObject(key, label);
        // Called once by hand so that the labels are not blank during the second before the first
        // scheduled tick.
        updateDivisionTime(0);
        schedule([this](float delta) { updateDivisionTime(delta); }, 1.0f, COUNTDOWN_KEY);
    }
    if (engine::Sprite* icon = addImage(Conference::getLargeDivisionIconName(division),
                                        getPositionFromDict(right, "pos_division_icon"), broadcastRight_)) {
        icon->setScale(scaleOf(right, "pos_division_icon"));
        icon->setLocalZOrder(BADGE_Z_ORDER);
    }
}

void MainScreen::setLabel(const std::string& name, const std::string& text) {
    if (auto* label = dynamic_cast<engine::Label*>(getObject(name)))
        label->setString(text);
}

// Brings the name, xp, rank, avatar and level icon up to date. It runs from display() and again on
// each player update, so it must be repeatable without adding things twice.
void MainScreen::updateBroadcastLayer() {
    // The left half does not exist before display().
    if (!broadcastLeft_)
        return;
    Player* player = Player::getCurrentPlayer();
    if (auto* name = dynamic_cast<engine::Label*>(getObject(PLAYER_NAME))) {
        name->setString(player->getName());
        Localiser::resizeToMaxWidth(name, BROADCAST_SCREEN, PLAYER_NAME);
    }
    const int earned = player->getXpForCurrentLevel();
    const int needed = player->getXpRequiredToLevelUp();
    if (auto* xp = dynamic_cast<engine::Label*>(getObject(XP_TEXT)))
        Localiser::renderLabel(xp, BROADCAST_SCREEN, XP_TEXT, true, {std::to_string(earned), std::to_string(needed)});
    if (auto* rank = dynamic_cast<engine::Label*>(getObject(RANK_TEXT)))
        Localiser::renderLabel(rank, BROADCAST_SCREEN, RANK_TEXT, true, {player->getLevelName()});
    if (engine::Node* bar = getObject(XP_BAR)) {
        // Filled from its left end; a bar without width or a level without xp to earn shows empty.
        const float width = bar->getContentSize().width;
        // Done once only, as afterwards the position is the left end and the x scale holds the
        // fill ratio, so a second pass would shift the bar. Example: centre 300, width 200 and
        // scale 1 give a left end at 300 - 100 = 200.
        if (!xpBarAnchored_ && width > 0) {
            xpBarCentre_ = bar->getPosition();
            bar->setAnchorPoint(engine::Vec2(0, 0.5f));
            bar->setPositionX(xpBarCentre_.x - width * bar->getScaleX() / 2);
            xpBarAnchored_ = true;
        }
        // With 50 of 200 xp the ratio is 0.25, so that 200 wide bar covers 50 from its left end.
        // The clamp keeps the bar within its full width when earned exceeds needed.
        const float ratio = needed > 0 ? static_cast<float>(earned) / static_cast<float>(needed) : 0.0f;
        bar->setScaleX(std::clamp(ratio, 0.0f, 1.0f));
    }

    // The old avatar and level icon go first, otherwise each update would stack another pair on
    // top.
    removeAvatars(broadcastLeft_);
    removeLevelIcons(broadcastLeft_);
    const engine::ValueMap& left = getLayoutPlist(BROADCAST_LEFT);
    // A layout scale of 0.8 gives an avatar 80 wide.
    const float width = 100.0f * scaleOf(left, "pos_player_avatar");
    if (engine::Node* avatar =
            addAvatar(player, getPositionFromDict(left, "pos_player_avatar"), AVATAR_Z_ORDER, width, broadcastLeft_))
        addLevelIcon(player, avatar, left, BROADCAST_SCREEN);
}

void MainScreen::showAchievementsBadge() {
    const int count = Achievement::getNewAchievementsCount();
    if (count == 0 || !broadcastLeft_)
        return;
    // A badge that is already up only has its number replaced; the icon and label below are made
    // the first time.
    if (auto* badge = dynamic_cast<engine::Label*>(getObject(ACHIEVEMENTS_BADGE))) {
        badge->setString(std::to_string(count));
        return;
    }
    const engine::ValueMap& left = getLayoutPlist(BROADCAST_LEFT);
    if (engine::Sprite* icon = addImage(CLAIM_ICON, getPositionFromDict(left, "pos_claim_icon_1"), broadcastLeft_))
        icon->setLocalZOrder(BADGE_Z_ORDER);
    if (engine::Label* label = addLabel(count, getPositionFromDict(left, ACHIEVEMENTS_BADGE), BROADCAST_SCREEN,
                                        ACHIEVEMENTS_BADGE, broadcastLeft_))
        setObject(ACHIEVEMENTS_BADGE, label);
}

void MainScreen::showLeagueBadge() {
    // Shown only to a player with a division while the conference reports a new season number.
    if (Player::getCurrentPlayer()->getDivisionId() == Conference::NO_DIVISION || !Conference::hasNewSeasonNum() ||
        !broadcastRight_)
        return;
    // The stored label marks the badge as present, so a repeated call adds no second icon.
    if (getObject(LEAGUE_BADGE))
        return;
    const engine::ValueMap& right = getLayoutPlist(BROADCAST_RIGHT);
    if (engine::Sprite* icon = addImage(CLAIM_ICON, getPositionFromDict(right, "pos_claim_icon_2"), broadcastRight_))
        icon->setLocalZOrder(BADGE_Z_ORDER);
    if (engine::Label* label =
            addLabel("!", getPositionFromDict(right, LEAGUE_BADGE), BROADCAST_SCREEN, LEAGUE_BADGE, broadcastRight_))
        setObject(LEAGUE_BADGE, label);
}

// The elapsed time is ignored: the remaining seconds are read afresh on each tick, so late or
// skipped ticks cannot make the countdown drift.
void MainScreen::updateDivisionTime(float) {
    const int seconds = Conference::getSeasonSecondsRemaining();
    // Repeated on each tick for as long as the count reads zero.
    if (seconds == 0)
        Conference::getPreviousConference()->updateIfSeasonExpired();
    const auto remaining = static_cast<uint32_t>(seconds);
    setLabel(TIMER_HOURS_MINUTES, Localiser::getFormattedHourMinute(remaining));
    setLabel(TIMER_SECONDS, Localiser::getFormattedSecond(remaining));
}

// Passing null just removes the hosted layer and leaves the top bar as it was.
void MainScreen::addLayer(MenuLayer* layer) {
    if (layer_) {
        // A press on the old layer may be what swaps it: it stays alive until the frame ends.
        layer_->retain();
        layer_->autorelease();
        // Drops the parent's reference. The retain above has to come earlier, or this could
        // destroy the layer while its own button handler is still running.
        layer_->removeFromParentAndCleanup(true);
        layer_ = nullptr;
    }
    if (!layer)
        return;
    layer_ = layer;
    // One flag drives the whole top bar: a logo layer gets the settings button and no back button,
    // any other layer the back button and its title.
    const bool logo = layer->shouldShowLogo();
    if (engine::Node* settings = getObject(SETTINGS_BUTTON))
        settings->setVisible(logo);
    if (engine::Node* back = getObject(BACK_BUTTON))
        back->setVisible(!logo);
    if (logo)
        showLogo();
    else
        showScreenTitle(layer->getLayerTitle());
    addChild(layer);
}

// The title is only hidden here; showScreenTitle removes it when it needs another.
void MainScreen::showLogo() {
    if (engine::Node* title = getObject(TITLE))
        title->setVisible(false);
    if (engine::Node* logo = getObject(LOGO))
        logo->setVisible(true);
}

// Takes the key of a localised text, not the text itself. The label is built anew each time, so
// the previous one is removed first to keep two titles from overlapping.
void MainScreen::showScreenTitle(const std::string& textName) {
    if (getObject(TITLE))
        removeObject(TITLE);
    // Aligned here because autoStretching does not cover the title, which is created again with
    // each titled layer.
    const engine::Vec2 at =
        getAlignedPos(getPositionFromDict(getLayoutPlist(SCREEN_NAME), TITLE), static_cast<int>(Alignment::TOP));
    if (engine::Label* title = addLabel(Localiser::getText(textName), at, SCREEN_NAME, TITLE, this))
        setObject(TITLE, title);
    if (engine::Node* logo = getObject(LOGO))
        logo->setVisible(false);
}

// The credits panel and the hosted layer are switched along with the screen. Either may still be
// null, before display() or before the first addLayer.
void MainScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (credits_)
        credits_->setEnabled(enabled);
    if (layer_)
        layer_->setEnabled(enabled);
}

void MainScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align(SETTINGS_BUTTON, static_cast<int>(Alignment::TOP_LEFT));
    align(LOGO, static_cast<int>(Alignment::TOP));
    // The two halves stick to opposite bottom corners, so a wider screen widens the gap between
    // them.
    align(broadcastLeft_, Alignment::BOTTOM_LEFT);
    align(broadcastRight_, Alignment::BOTTOM_RIGHT);
    align(credits_, Alignment::TOP_RIGHT);
}

}  // namespace pool
