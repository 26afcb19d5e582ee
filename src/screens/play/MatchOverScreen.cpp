/*
 * Fills the result popup from the controller's current match and keeps its buttons in step with
 * what is allowed. After init() has asked for the sheets, display() builds the win or loss
 * variant, the players, the labels and the live or turn-based buttons. setEnabled() then applies
 * the button rules each time the popup is enabled, using the rematch flag left by display() and
 * the match id given through setMatchId().
 */
#include "screens/play/MatchOverScreen.h"

#include "core/Localiser.h"
#include "core/ToString.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/Facebook.h"
#include "net/platform/PlatformHelper.h"
#include "screens/play/MatchPopupHelper.h"

namespace pool {

namespace {
// A null node or one that is not a menu item is skipped, so callers can pass a button the layout
// lacks.
void enable(engine::Node* node, bool enabled) {
    if (auto* button = dynamic_cast<engine::MenuItem*>(node))
        button->setEnabled(enabled);
}
}  // namespace

MatchOverScreen::MatchOverScreen() : QuillmoorScreen(LAYOUT) {}

MatchOverScreen::~MatchOverScreen() = default;

bool MatchOverScreen::init() {
    return QuillmoorScreen::init(LAYOUT, {AVATAR_SHEET, LEVEL_ICON_SHEET}, false, true);
}

void MatchOverScreen::addPlayer(const Player* player, const char* nameKey, const char* avatarKey, int z) {
    if (!player)
        return;
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    addLabel(player->getName(), getPositionFromDict(layout, nameKey), LAYOUT, nameKey, nullptr);
    engine::Node* avatar = addAvatar(player, getPositionFromDict(layout, avatarKey), z, AVATAR_SIZE, nullptr);
    addLevelIcon(player, avatar, layout, LAYOUT);
}

void MatchOverScreen::display() {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    // With no current match the popup still displays, but without players, labels or variant
    // buttons, and rematchAllowed_ keeps its earlier value.
    if (!match) {
        QuillmoorScreen::display();
        return;
    }
    const int status = match->getMatchStatus();
    // A win by forfeit counts as a win; every other status gets the loss variant.
    const bool won = status == Match::STATUS_WON || status == Match::STATUS_WON_BY_FORFEIT;
    InitParams params;
    if (won) {
        params.skip.insert("loc_you_lost");
    } else {
        params.skip.insert("loc_you_won");
        params.skip.insert("cmp_celebration");
    }
    params.formatArguments["loc_streak"] = {toString(match->getStreakAmount())};
    addObjects(LAYOUT, params, nullptr);

    engine::Node* panel = getObject("cmp_match_panel");
    // The avatars go one step behind the panel: with the panel at 5 they sit at 4, and without a
    // panel at -1.
    const int z = panel ? panel->getLocalZOrder() : 0;
    addPlayer(Player::getCurrentPlayer(), "pos_player_name", "pos_player_avatar", z - 1);
    addPlayer(MatchPopupHelper::getOpponent(match, placeholder_), "pos_opponent_name", "pos_opponent_avatar", z - 1);

    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    auto label = [&](const std::string& text, const char* key) {
        addLabel(text, getPositionFromDict(layout, key), LAYOUT, key, nullptr);
    };
    label(Localiser::getText(OUTCOME_TEXT_PREFIX + toString(match->getMatchOutcomeType())), "pos_match_outcome");
    label(toString(match->getMatchOutcomePoint()), "pos_match_outcome_points");
    // The total includes the streak on a loss too: 10 outcome points and 5 streak points show 15.
    // The streak's own label is added only on a win.
    label(toString(match->getMatchOutcomePoint() + match->getStreakPoint()), "pos_total_points");
    label(toString(match->getCreditReward()), "pos_coin_total");
    label(Localiser::getText(XP_TEXT, {toString(match->getMatchOutcomeXp() + match->getStreakXp())}), "pos_xp_reward");
    if (won)
        label(toString(match->getStreakPoint()), "pos_streak_points");

    if (match->isValidAction(MatchAction::SHOW_CELEBRATION))
        scheduleOnce([this](float) { addSparkle(); }, SPARKLE_DELAY, SPARKLE_KEY);
    // Only remembered here, because the buttons are added by the next line and setEnabled()
    // applies the flag.
    rematchAllowed_ = match->isValidAction(MatchAction::REMATCH);
    addObjects(LAYOUT, match->isLiveMatch() ? LIVE_LAYOUT : TURN_LAYOUT, InitParams{}, nullptr);
    QuillmoorScreen::display();
}

void MatchOverScreen::addSparkle() {
    engine::ParticleSystem* sparkle = engine::ParticleSystem::create(getParticlePath(SPARKLE));
    if (!sparkle)
        return;
    sparkle->setPosition(getPositionFromDict(getLayoutPlist(LAYOUT), "pos_par_sparkle"));
    sparkle->setAutoRemoveOnFinish(true);
    addChild(sparkle, SPARKLE_Z_ORDER);
    setObject(SPARKLE_KEY, sparkle);
}

void MatchOverScreen::setEnabled(bool enabled) {
    // The base call goes first so that the rules for single buttons have the last word.
    QuillmoorScreen::setEnabled(enabled);
    if (!enabled)
        return;
    enable(getObject(REMATCH_BUTTON), rematchAllowed_);
    const Match* match = MatchController::getInstance()->getMatch(matchId_);
    enable(getObject(CHAT_BUTTON), match && match->isValidAction(MatchAction::CHAT));
    enable(getObject(SHARE_BUTTON),
           !Player::getCurrentPlayer()->getFacebookId().empty() && Facebook::getInstance()->isLoggedIn());
}

}  // namespace pool
