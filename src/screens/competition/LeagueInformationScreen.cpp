/*
 * Builds the league information view and keeps its reward line in step with the division rewards.
 * display() places the fixed parts, calls update() once and then has a listener call update()
 * again on each rewards event, so the line can appear after the screen is already in view. The
 * locked or unlocked text is chosen only in display(), while the division named in the reward line
 * is looked up afresh by each update().
 */
#include "screens/competition/LeagueInformationScreen.h"

#include <map>

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "ui/CreditsUI.h"

namespace pool {

namespace {

const char* const SHEET = "league_icons_large";
const char* const TITLE = "loc_league_information";
const char* const CREDITS_PANEL = "pos_credits_panel";
const char* const REWARD_OFFSET = "off_reward";
constexpr int FIRST_PLACE = 1;

// A missing player and a player without a division both read as the first division, so the reward
// line has a division to name.
int shownDivision() {
    const Player* player = Player::getCurrentPlayer();
    const int division = player ? player->getDivisionId() : Conference::NO_DIVISION;
    return division == Conference::NO_DIVISION ? LeagueInformationScreen::FIRST_DIVISION : division;
}

}  // namespace

LeagueInformationScreen* LeagueInformationScreen::create() {
    auto* view = new LeagueInformationScreen();
    view->autorelease();
    return view;
}

bool LeagueInformationScreen::init() {
    return QuillmoorScreen::init(FRAME_LAYOUT, {SHEET}, true, true);
}

int LeagueInformationScreen::getFirstPlaceReward(int divisionId) {
    if (divisionId == Conference::NO_DIVISION)
        divisionId = FIRST_DIVISION;
    // Local copies, because operator[] below inserts a zero for a missing key: an unknown division
    // yields 0 and the tables behind the calls gain no entry.
    std::map<int, int> rewards = Conference::getDivisionRewards();
    std::map<int, float> multipliers = Conference::getRewardMultipliers();
    // The cast drops the fraction: a reward of 25 with a multiplier of 1.5 is 37.5 and becomes 37.
    return static_cast<int>(static_cast<float>(rewards[divisionId]) * multipliers[FIRST_PLACE]);
}

void LeagueInformationScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);

    credits_ = CreditsUI::create(true, true);
    if (credits_) {
        addChild(credits_, CREDITS_Z);
        credits_->setPosition(getPositionFromDict(layout, CREDITS_PANEL));
    }

    const Player* player = Player::getCurrentPlayer();
    if (!player || player->getDivisionId() == Conference::NO_DIVISION) {
        // The league's fixed level, not the configuration's.
        const std::string level = std::to_string(Player::LEAGUE_LEVEL);
        InitParams locked;
        locked.formatArguments[LEVEL_TEXT] = {level};
        locked.formatArguments[MIN_LEVEL_TEXT] = {level, Conference::getDivisionName(FIRST_DIVISION)};
        addObjects(SCREEN_NAME, LOCKED_LAYOUT, locked, this);
    } else {
        addObjects(SCREEN_NAME, UNLOCKED_LAYOUT, InitParams(), this);
    }

    // The layout keys end in the division number: division 3 uses pos_division_icon_3 for its icon
    // and pos_division_title_3 for both place and style of its name.
    for (int i = FIRST_DIVISION; i <= LAST_DIVISION; ++i) {
        const std::string number = std::to_string(i);
        addImage(Conference::getLargeDivisionIconName(i), getPositionFromDict(layout, ICON_PREFIX + number), this);
        const std::string title = TITLE_PREFIX + number;
        addLabel(Conference::getDivisionName(i), getPositionFromDict(layout, title), SCREEN_NAME, title, this);
    }

    update();
    addListener(Conference::HAS_UPDATED_DIVISION_REWARDS, [this](engine::EventCustom*) { update(); });
    QuillmoorScreen::display();
}

void LeagueInformationScreen::update() {
    // With an empty rewards table the header, detail and coin are hidden and no text is composed.
    const bool visible = !Conference::getDivisionRewards().empty();
    for (const char* name : {HEADER, DETAIL, COIN})
        if (engine::Node* node = getObject(name))
            node->setVisible(visible);
    if (!visible)
        return;
    const int division = shownDivision();
    auto* detail = dynamic_cast<engine::Label*>(getObject(DETAIL));
    if (!detail)
        return;
    detail->setString(Localiser::getText(
        DETAIL, {Conference::getDivisionName(division), std::to_string(getFirstPlaceReward(division))}));
    Localiser::renderLabel(detail, SCREEN_NAME, DETAIL, false);
    if (engine::Node* coin = getObject(COIN)) {
        // The coin hangs on the label's right edge, so this has to follow setting and rendering
        // the text. A box ending at x 400 with an offset of 12 puts the coin at 412.
        const float offset = getPositionFromDict(getLayoutPlist(SCREEN_NAME), REWARD_OFFSET).x;
        coin->setPositionX(detail->getBoundingBox().getMaxX() + offset);
    }
}

void LeagueInformationScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align(TITLE, static_cast<int>(Alignment::TOP_LEFT));
    // The panel is null until display() has made it, so an earlier call skips it.
    if (credits_)
        align(credits_, Alignment::TOP_RIGHT);
}

void LeagueInformationScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (credits_)
        credits_->setEnabled(enabled);
}

}  // namespace pool
