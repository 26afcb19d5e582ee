/*
 * Fills the level-up dialog from the current player and picks one of three forms: league
 * invitation, unlocked cue or neither. The league comes first, so a cue unlocked by the same rise
 * is then not announced. The cue search starts from the level last viewed, so display() has to run
 * before the new experience is recorded as seen.
 */
#include "screens/competition/LevelUpDialog.h"

#include "engine/scene/Sprite.h"
#include "model/Conference.h"
#include "model/Cue.h"
#include "model/Player.h"

namespace pool {

namespace {
const char* const PLAYER_LEVEL = "pos_player_level";
const char* const LEVEL_ICON = "pos_level_icon";
const char* const RANK_TITLE = "pos_rank_title";
const char* const REWARD_AMOUNT = "pos_reward_amount";
const char* const CUE_REWARD = "pos_cue_reward";
}  // namespace

LevelUpDialog* LevelUpDialog::create() {
    return make(new LevelUpDialog());
}

void LevelUpDialog::display() {
    addObjects(LAYOUT, LAYOUT, {}, this);
    const engine::ValueMap& layout = getLayoutPlist(LAYOUT);
    const Player* player = Player::getCurrentPlayer();
    addLabel(player->getLevel(), getPositionFromDict(layout, PLAYER_LEVEL), LAYOUT, PLAYER_LEVEL, this);
    addImage(player->getLevelIconName(), getPositionFromDict(layout, LEVEL_ICON), this);
    addLabel(player->getLevelName(), getPositionFromDict(layout, RANK_TITLE), LAYOUT, RANK_TITLE, this);
    addLabel(Player::getLevelUpReward(), getPositionFromDict(layout, REWARD_AMOUNT), LAYOUT, REWARD_AMOUNT, this);

    if (Player::hasUnlockedLeague() && Conference::hasNewSeasonNum()) {
        // The cue heading comes with the base layout, so it must be taken out wherever no cue is
        // shown.
        removeObject(CUE_UNLOCKED);
        addObjects(LAYOUT, LEAGUE_LAYOUT, {}, this);
        // This test also adds the picture to the dialog, so it must stay behind the league check
        // and run once.
        resizePanel(PANEL, LEAGUE_PANEL_SIZE);
    } else if (addUnlockedCue()) {
        resizePanel(PANEL, CUE_PANEL_SIZE);
    } else {
        removeObject(CUE_UNLOCKED);
    }
    QuillmoorScreen::display();
}

bool LevelUpDialog::addUnlockedCue() {
    // The viewed experience still dates from before the rise. Going from level 4 to 7 asks for the
    // best cue over that whole span, not just for one tied to level 7.
    const int viewedLevel = Player::getLevelFromXp(Player::getViewedXp());
    Cue* cue = Cue::getBestUnlockedCue(viewedLevel, Player::getCurrentPlayer()->getLevel());
    if (!cue)
        return false;
    // A cue whose picture is not at hand (none packaged, none downloaded yet) is not announced.
    const std::string key = CUE_IMAGE_PREFIX + std::to_string(cue->getId());
    engine::Node* picture =
        addImage(cue->getImage(), key, getPositionFromDict(getLayoutPlist(LAYOUT), CUE_REWARD), this);
    if (!picture)
        return false;
    setObject(key, picture);
    return true;
}

}  // namespace pool
