/*
 * Shows the running season: rewards and last season's best players on one layer, the division's
 * title, icon and countdown on another, and the ranking below. display() makes the fixed parts and
 * an empty ranking once; show() fills everything from the current conference and may run again for
 * a later reply. show() therefore needs display() first, and it records the names it adds so that
 * the next run can remove them. A one-second timer keeps the countdown going between runs.
 */
#include "screens/competition/LeagueScreen.h"

#include <set>

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "core/DisplayHelper.h"
#include "screens/competition/LeagueLayer.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
const char* const REWARD_PREFIX = "pos_season_reward_";
const char* const TOP_PLAYER_PREFIX = "pos_player_name_";
const char* const TITLE = "pos_current_league_title";
const char* const ICON = "cmp_division_icon_large";
const char* const BANNER = "cmp_division_banner";
constexpr int TOP_PLAYERS = 3;

}  // namespace

LeagueScreen* LeagueScreen::create() {
    auto* view = new LeagueScreen();
    view->autorelease();
    return view;
}

bool LeagueScreen::init() {
    return QuillmoorScreen::init(FRAME_LAYOUT, {"avatar", "league", "level_icons", "league_icons_large"}, true, true);
}

std::string LeagueScreen::getScreenName() const {
    return SCREEN_NAME;
}

void LeagueScreen::display() {
    InitParams params;
    params.skip = {"loc_previous_season_1", "loc_league_information", "loc_division_rewards"};
    addObjects(SCREEN_NAME, FRAME_LAYOUT, params, this);
    // The ranking stays empty until show() hands it a height and a conference.
    ranking_ = LeagueLayer::create();
    ranking_->init();
    addChild(ranking_, 0);
    align("loc_current_season_1", TOP);
    QuillmoorScreen::display();
}

void LeagueScreen::show() {
    Conference* conference = Conference::getCurrentConference();
    // A later conference reply redraws: the earlier build goes first, with its named objects.
    for (const std::string& name : built_) removeObject(name, nullptr);
    built_.clear();
    for (engine::Node* layer : {infoLayer_, seasonLayer_})
        if (layer)
            layer->removeFromParent();
    // Stops the former countdown, which is scheduled again under the same key once the new labels
    // exist.
    unschedule(TIMER_KEY);
    // Taken after the earlier build has been removed, so names that are built again count as new.
    // Taken sooner, they would be missing from built_ and survive the next redraw.
    const std::vector<std::string> before = getObjectNames();
    ++shows_;

    infoLayer_ = engine::Layer::create();
    // Over the season layer, whose banner lies beneath the rewards and names.
    addChild(infoLayer_, 1);
    align(infoLayer_, Alignment::TOP);
    addObjects(INFO_LAYOUT, INFO_LAYOUT, InitParams(), infoLayer_);
    const engine::ValueMap& info = getLayoutPlist(INFO_LAYOUT);

    int n = 0;
    const float reward = static_cast<float>(conference->getNormalReward());
    // Key 0 takes no place in the numbering. The product is truncated: a reward of 333 with a
    // multiplier of 1.5 shows 499.
    for (const auto& [key, multiplier] : Conference::getRewardMultipliers()) {
        if (key == 0)
            continue;
        const std::string name = REWARD_PREFIX + std::to_string(++n);
        // A multiplier beyond the places the layout has is not shown.
        if (!info.count(name))
            continue;
        addLabel(static_cast<int>(reward * multiplier), getPositionFromDict(info, name), INFO_LAYOUT, name, infoLayer_);
    }

    const Json::Value top = conference->getPreviousSeasonTopPlayers();
    const int count = top.isArray() ? static_cast<int>(top.size()) : 0;
    // Runs over at least three places so that none stays blank: with one known player, places 2
    // and 3 show the unavailable text. Places the layout lacks are passed over.
    for (int i = 1; i <= std::max(count, TOP_PLAYERS); ++i) {
        const std::string key = TOP_PLAYER_PREFIX + std::to_string(i);
        if (!info.count(key))
            continue;
        const engine::Vec2 at = getPositionFromDict(info, key);
        if (i <= count) {
            // An entry that isn't an object gives an empty name instead of being read as one.
            const std::string name = top[i - 1].isObject() ? top[i - 1].get("n", "").asString() : "";
            addLabel(Localiser::getFormattedName(name, INFO_LAYOUT, key), at, INFO_LAYOUT, key, infoLayer_);
        } else {
            addLabel(Localiser::getText("msg_unavailable"), at, INFO_LAYOUT, key, infoLayer_);
        }
    }

    seasonLayer_ = engine::Layer::create();
    addChild(seasonLayer_);
    align(seasonLayer_, Alignment::TOP);
    InitParams season;
    // The highlight and challenge parts belong to the rows, which the ranking draws itself, and
    // the icon depends on the division and is added below.
    season.skip = {"cmp_player_highlight", "btn_framed_blue_sml", "cmp_player_highlight_offset_2",
                   "btn_framed_blue_sml_offset_2", ICON, "loc_challenge"};
    addObjects(SEASON_LAYOUT, SEASON_LAYOUT, season, seasonLayer_);
    const engine::ValueMap& layout = getLayoutPlist(SEASON_LAYOUT);
    addLabel(conference->getDivisionName(), getPositionFromDict(layout, TITLE), SEASON_LAYOUT, TITLE, seasonLayer_);
    // Created empty and registered by key, which is how updateTime() finds them.
    for (const char* key : {TIMER_HOURS, TIMER_SECONDS})
        if (engine::Label* label = addLabel(std::string(), getPositionFromDict(layout, key), SEASON_LAYOUT, key,
                                            seasonLayer_))
            setObject(key, label);
    if (engine::Sprite* icon = addImage(conference->getLargeDivisionIconName(), getPositionFromDict(layout, ICON),
                                        seasonLayer_))
        setObject(ICON, icon);

    // Fills the labels at once; the timer's first tick would leave them empty for a second.
    updateTime(0);
    schedule([this](float delta) { updateTime(delta); }, 1.0f, TIMER_KEY);

    // The difference between the two name lists is what this run built.
    const std::vector<std::string> after = getObjectNames();
    const std::set<std::string> old(before.begin(), before.end());
    for (const std::string& name : after)
        if (!old.count(name))
            built_.push_back(name);

    // The ranking gets the space from the screen's bottom up to the banner's lower edge. World
    // space is needed because the banner sits in an aligned layer. Without a banner the height
    // starts from 0.
    const engine::Node* banner = getObject(BANNER);
    const float bottom = banner ? banner->getParent()->convertToWorldSpace(banner->getBoundingBox().origin).y : 0;
    ranking_->show(bottom + DisplayHelper::getVerticalAlignOffset(), conference);
}

// While the remaining time reads 0, every tick asks the previous conference to update itself. The
// labels are looked up by name each time, so a redraw can replace them freely.
void LeagueScreen::updateTime(float) {
    const int seconds = Conference::getSeasonSecondsRemaining();
    if (seconds == 0)
        Conference::getPreviousConference()->updateIfSeasonExpired();
    if (auto* label = dynamic_cast<engine::Label*>(getObject(TIMER_HOURS)))
        label->setString(Localiser::getFormattedHourMinute(seconds));
    if (auto* label = dynamic_cast<engine::Label*>(getObject(TIMER_SECONDS)))
        label->setString(Localiser::getFormattedSecond(seconds));
}

void LeagueScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The ranking is a screen of its own and has to be switched separately; before display() there
    // is none.
    if (ranking_)
        ranking_->setEnabled(enabled);
    if (auto* button = dynamic_cast<engine::MenuItem*>(getObject("btn_framed_blue_sml")))
        button->setEnabled(enabled);
}

// Only hands the ids on. Buttons already built change at the next setEnabled(true), while rows
// made later start with theirs off.
void LeagueScreen::disableChallengeButtons(const std::set<int>& ids) {
    if (ranking_)
        ranking_->setChallengedIds(ids);
}

}  // namespace pool
