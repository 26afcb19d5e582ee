/*
 * Builds the profile view once from the current player, conference and default cue, then keeps its
 * statistics rows up to date. display() lays out the static parts, registers the changeable nodes
 * by key with setObject(), and calls update() to fill in the values. The same update() runs again
 * whenever the player or the conference announces a change. It refills the rows only, so the name,
 * experience bar, division and cue stay as display() drew them. A missing player, division, cue or
 * layout position has its own branch, and the rest of the screen still appears.
 */
#include "screens/social/PlayerStatsScreen.h"

#include "core/Localiser.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "model/Conference.h"
#include "model/Cue.h"
#include "model/Player.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
constexpr int AVATAR_Z_ORDER = 99;
constexpr float AVATAR_WIDTH = 100;
constexpr int PANEL_Z_OFFSET = -10;
const char* const NAME = "pos_player_name";
const char* const AVATAR = "pos_player_avatar";
const char* const RANK = "loc_rank_is";
const char* const XP = "loc_xp";
const char* const LEAGUE_ICON = "pos_league_icon";
const char* const LEAGUE_TITLE = "pos_league_title";
const char* const CUE_NAME = "pos_cue_name";
const char* const CUE = "pos_cue";
// The rows' titles; the fourth row is a gap.
const char* const STAT_TITLES[PlayerStatsScreen::STAT_ROWS] = {
    "loc_total_wins", "loc_total_losses", "loc_win_ratio", "", "loc_balls_potted", "loc_accuracy",
    "loc_best_league_position"};

}  // namespace

// The view is handed to the autorelease pool, so a caller that wants to keep it must get it
// retained, here through init(), before the pool drains.
PlayerStatsScreen* PlayerStatsScreen::create() {
    auto* view = new PlayerStatsScreen();
    view->autorelease();
    return view;
}

bool PlayerStatsScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {"avatar", "league_icons_large", "level_icons"}, true, true);
}

// Each star uses up two half stars from what is left. A rating of 7 leaves 7, 5, 3, 1, 0 at the
// five steps and gives full, full, full, half, empty. A rating of zero or less gives five empty
// stars, and one above 10 gives five full ones, so the result has STARS entries for every input.
std::vector<std::string> PlayerStatsScreen::starsFor(int halfStars) {
    std::vector<std::string> stars;
    int left = halfStars;
    for (int k = 0; k < STARS; ++k) {
        stars.push_back(left == 1 ? STAR_HALF : left <= 0 ? STAR_EMPTY : STAR_FULL);
        left = left < 2 ? 0 : left - 2;
    }
    return stars;
}

// The order must match STAT_TITLES, including the empty fourth value for the gap row, because
// update() pairs values and rows by index alone.
std::vector<std::string> PlayerStatsScreen::statValues() {
    const Player* player = Player::getCurrentPlayer();
    // Without a player the result still has STAT_ROWS entries, all empty, so update() can index it
    // without a check.
    if (!player)
        return std::vector<std::string>(STAT_ROWS);
    // A top division of -1 means there is no best position to name, and the row shows a dash
    // instead of the localised sentence.
    const int top = player->getTopDivisionId();
    const std::string best =
        top == -1 ? "-"
                  : Localiser::getText("msg_best_league_position",
                                       {std::to_string(player->getTopPosition()), Conference::getDivisionName(top)});
    return {std::to_string(player->getWins()), std::to_string(player->getLosses()),
            std::to_string(player->getWinRate()) + "%", "", std::to_string(player->getBallsPotted()),
            std::to_string(player->getAccuracy()) + "%", best};
}

void PlayerStatsScreen::display() {
    const Player* player = Player::getCurrentPlayer();
    // These two numbers feed both the experience text and the bar's scale. With 150 gained of 600
    // needed, the bar is scaled to 0.25 of its width.
    const int inLevel = player ? player->getXpForCurrentLevel() : 0;
    const int width = player ? player->getXpRequiredToLevelUp() : 0;
    // The panels lie beneath the avatar (z 99) and the bar's fill over its back.
    setLocalZOrderOffset("cmp_profile_panel", PANEL_Z_OFFSET);
    setLocalZOrderOffset("cmp_stats_panel", PANEL_Z_OFFSET);
    setLocalZOrderOffset(XP_BAR, 1);
    InitParams params;
    params.formatArguments[RANK] = {player ? player->getLevelName() : ""};
    params.formatArguments[XP] = {std::to_string(inLevel), std::to_string(width)};
    addObjects(SCREEN_NAME, SCREEN_NAME, params, this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);

    const std::string name = player ? player->getName() : "";
    addLabel(Localiser::getFormattedName(name, SCREEN_NAME, NAME), getPositionFromDict(layout, NAME), SCREEN_NAME, NAME,
             this);
    // The level icon is attached to the avatar node, so it is added only when addAvatar() returned
    // one.
    if (player)
        if (engine::Node* avatar = addAvatar(player, getPositionFromDict(layout, AVATAR), AVATAR_Z_ORDER, AVATAR_WIDTH, this))
            addLevelIcon(player, avatar, layout, SCREEN_NAME);

    // A level without a width (the last one) shows its bar full rather than dividing by zero.
    if (engine::Node* bar = getObject(XP_BAR))
        bar->setScaleX(width > 0 ? static_cast<float>(inLevel) / static_cast<float>(width) : 1.0f);

    // Division -1 stands for a player without a league. That case, like a missing player, draws
    // the locked layout and never touches the conference.
    if (!player || player->getDivisionId() == -1) {
        addObjects(SCREEN_NAME, LOCKED_LAYOUT, InitParams{}, this);
    } else {
        const Conference* conference = Conference::getCurrentConference();
        addImage(conference->getLargeDivisionIconName(), getPositionFromDict(layout, LEAGUE_ICON), this);
        addLabel(conference->getDivisionName(), getPositionFromDict(layout, LEAGUE_TITLE), SCREEN_NAME, LEAGUE_TITLE,
                 this);
        setObject(LEAGUE_RANK,
                  addLabel(std::string(), getPositionFromDict(layout, LEAGUE_RANK), SCREEN_NAME, LEAGUE_RANK, this));
    }

    // A catalogue without the default cue leaves the cue block out.
    if (Cue* cue = Cue::getCue(Player::getDefaultCueId())) {
        addLabel(cue->getName(), getPositionFromDict(layout, CUE_NAME), SCREEN_NAME, CUE_NAME, this);
        // A cue without picture bytes loses only its picture; its name, stars and attributes are
        // still drawn. The image is named after the cue's id, so different cues get different
        // names.
        const Cue::Bytes& picture = cue->getImage();
        if (!picture.empty())
            addImage(picture, "cue_" + std::to_string(cue->getId()), getPositionFromDict(layout, CUE), this);
        // The three ratings share one routine and differ only in the position prefix, which keeps
        // the keys of their stars apart.
        addCueRatings(cue->getForce(), POWER_PREFIX, layout);
        addCueRatings(cue->getAimLength(), AIM_PREFIX, layout);
        addCueRatings(cue->getSpin(), SPIN_PREFIX, layout);
        // The counter is raised before use, so keys start at 1 like the layout's. An attribute
        // whose key the layout lacks is dropped: with positions 1 to 3, a fourth attribute is not
        // shown.
        int k = 0;
        for (const std::string& attribute : cue->getSpecialAttributeNames()) {
            const std::string key = CUE_DETAIL_PREFIX + std::to_string(++k);
            if (layout.count(key))
                setObject(key, addLabel(attribute, getPositionFromDict(layout, key), SCREEN_NAME, key, this));
        }
    }

    // Rows are numbered from 1 in the layout but from 0 in STAT_TITLES, hence n - 1. The info
    // labels start empty and are registered under their keys, which is how update() finds them
    // later.
    for (int n = 1; n <= STAT_ROWS; ++n) {
        const std::string title = STAT_TITLE_PREFIX + std::to_string(n);
        const std::string info = STAT_INFO_PREFIX + std::to_string(n);
        const std::string text = STAT_TITLES[n - 1][0] ? Localiser::getText(STAT_TITLES[n - 1]) : "";
        setObject(title, addLabel(text, getPositionFromDict(layout, title), SCREEN_NAME, title, this));
        setObject(info, addLabel(std::string(), getPositionFromDict(layout, info), SCREEN_NAME, info, this));
    }
    // This first fill must come after the loop above, since update() skips a row whose label is
    // not registered yet. The listeners then repeat it for later changes.
    update();
    addListener(Player::HAS_UPDATED, [this](engine::EventCustom*) { update(); });
    addListener(Conference::HAS_UPDATED, [this](engine::EventCustom*) { update(); });
    QuillmoorScreen::display();
}

void PlayerStatsScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align("loc_player_statistics", TOP);
}

// Positions count from 1 and the star list from 0, so position k takes stars[k - 1]. A star whose
// image could not be added is left unregistered.
void PlayerStatsScreen::addCueRatings(int halfStars, const std::string& positionPrefix, const engine::ValueMap& layout) {
    const std::vector<std::string> stars = starsFor(halfStars);
    for (int k = 1; k <= STARS; ++k) {
        const std::string key = positionPrefix + std::to_string(k);
        if (engine::Sprite* star = addImage(stars[static_cast<size_t>(k - 1)], getPositionFromDict(layout, key), this))
            setObject(key, star);
    }
}

// Reads every value afresh rather than tracking what changed, so both events can share it and
// repeated calls do no harm.
void PlayerStatsScreen::update() {
    const std::vector<std::string> values = statValues();
    for (int n = 1; n <= STAT_ROWS; ++n) {
        const std::string info = STAT_INFO_PREFIX + std::to_string(n);
        auto* label = dynamic_cast<engine::Label*>(getObject(info));
        // A row without a label, for instance before display() has run, is skipped and the others
        // are still filled.
        if (!label)
            continue;
        // The text is set first because the styling and the fit to the maximum width both work on
        // the label's new string, and a longer value may need shrinking.
        label->setString(values[static_cast<size_t>(n - 1)]);
        Localiser::renderLabel(label, SCREEN_NAME, info, false, {});
        Localiser::resizeToMaxWidth(label, SCREEN_NAME, info);
    }
}

}  // namespace pool
