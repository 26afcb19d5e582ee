/*
 * Shows the result of the previous season: final rank, points, reward and whether the player goes
 * up, goes down or stays. open() sets the enter callback and starts loading; display() fills the
 * dialog from the previous conference and then clears the flag that calls for the result.
 */
#include "screens/competition/LeagueResultPopUpScreen.h"

#include "engine/scene/Label.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "net/platform/SoundHelper.h"

namespace pool {

namespace {

const char* const NAME = "pos_player_name";
const char* const AVATAR = "pos_player_avatar";
const char* const PANEL = "cmp_league_complete_panel";
const char* const RANK = "pos_league_final_ranking_value";
const char* const SCORE = "pos_league_total_score_value";
const char* const REWARD = "pos_league_reward_value";
constexpr float AVATAR_SIZE = 100;

}  // namespace

LeagueResultPopUpScreen* LeagueResultPopUpScreen::create() {
    return make(new LeagueResultPopUpScreen());
}

void LeagueResultPopUpScreen::open() {
    // Set before init() so that it is in place when the view enters; promotion is looked up at
    // that moment, not here.
    enterCallback = [] {
        if (Conference::getPreviousConference()->isPromoted())
            playSound(PROMOTED_SOUND, 1.0f, 1.0f, 0.0f, false);
    };
    init("", {DIALOG_SHEET, "avatar"}, false, true);
}

void LeagueResultPopUpScreen::display() {
    addObjects(DIALOG_LAYER, DIALOG_LAYER, InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(DIALOG_LAYER);
    const Player* player = Player::getCurrentPlayer();
    if (engine::Label* name =
            addLabel(player ? player->getName() : "", getPositionFromDict(layout, NAME), DIALOG_LAYER, NAME, this))
        name->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Found only after addObjects() above has made the dialog's parts; without the panel the
    // avatar falls back to z 0.
    const engine::Node* panel = getObject(PANEL);
    // Over the player panel: its picture here is solid, with no window for an avatar beneath.
    if (player)
        addAvatar(player, getPositionFromDict(layout, AVATAR), panel ? panel->getLocalZOrder() + 1 : 0, AVATAR_SIZE,
                  nullptr);
    QuillmoorScreen::display();
    Conference* previous = Conference::getPreviousConference();
    addLabel(previous->getRanking(), getPositionFromDict(layout, RANK), DIALOG_LAYER, RANK, this);
    addLabel(previous->getPoints(), getPositionFromDict(layout, SCORE), DIALOG_LAYER, SCORE, this);
    addLabel(previous->getRewards(), getPositionFromDict(layout, REWARD), DIALOG_LAYER, REWARD, this);
    // Promotion is tested first, and neither change means staying. The chosen name is both the
    // text's key and its position's key.
    const char* change = previous->isPromoted()    ? "pos_promoting"
                         : previous->isRelegated() ? "pos_relegating"
                                                   : "pos_staying";
    addLocalisedLabel(DIALOG_LAYER, change, getPositionFromDict(layout, change), {}, this);
    // Cleared only once the result's labels are added, so the flag stays set until the dialog is
    // filled.
    previous->setShouldShowResult(false);
}

}  // namespace pool
