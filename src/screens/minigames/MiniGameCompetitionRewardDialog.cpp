/*
 * Builds the result dialog from the event it holds. create() only constructs the object and init()
 * starts the screen set-up; display() then lays out the shared part with both scores and the rank,
 * and adds either the ranked or the unranked layout on top, depending on whether the event yields
 * a reward.
 */
#include "screens/minigames/MiniGameCompetitionRewardDialog.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "model/MiniGameCompetition.h"

namespace pool {

namespace {

const char* const BEST_SCORE_TEXT = "loc_best_score";
const char* const PLAYER_BEST_SCORE_TEXT = "loc_player_best_score";
const char* const REWARD_ICON_OFFSET = "off_reward";
const engine::Color3B UNRANKED_TINT(64, 64, 64);

}  // namespace

MiniGameCompetitionRewardDialog* MiniGameCompetitionRewardDialog::create(MiniGameCompetition* event) {
    auto* dialog = new MiniGameCompetitionRewardDialog(event);
    // Ownership passes to the autorelease pool, so the caller has to call init() promptly rather
    // than keep the bare pointer.
    dialog->autorelease();
    return dialog;
}

bool MiniGameCompetitionRewardDialog::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {}, false, true);
}

void MiniGameCompetitionRewardDialog::display() {
    // The event must not be null from here on; the controller creates the dialog only when it
    // holds one.
    const MiniGameCompetition* event = event_.get();
    InitParams params;
    const std::string description = event->getScoreDescription();
    params.formatArguments[BEST_SCORE_TEXT] = {description};
    params.formatArguments[PLAYER_BEST_SCORE_TEXT] = {description};
    addObjects(SCREEN_NAME, SCREEN_NAME, params, this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);

    // An event without bands has no best score to show.
    const MiniGameCompetitionReward* top = event->getTopReward();
    addLabel(event->getScoreText(top ? top->score : MiniGameCompetition::NO_SCORE),
             getPositionFromDict(layout, BEST_SCORE), SCREEN_NAME, BEST_SCORE, this);
    addLabel(event->getScoreText(), getPositionFromDict(layout, PLAYER_BEST_SCORE), SCREEN_NAME, PLAYER_BEST_SCORE,
             this);
    const int ranking = event->getRanking();
    // A player without a ranking sees a dash instead of the marker value.
    addLabel(ranking == MiniGameCompetition::NO_RANKING ? std::string("-") : std::to_string(ranking),
             getPositionFromDict(layout, FINAL_RANK), SCREEN_NAME, FINAL_RANK, this);

    // A null reward means that no prize band holds the player, which selects the unranked layout
    // below.
    if (const MiniGameCompetitionReward* reward = event->getReward()) {
        addObjects(SCREEN_NAME, RANKED_LAYOUT, InitParams(), this);
        const engine::ValueMap& ranked = getLayoutPlist(RANKED_LAYOUT);
        if (engine::Label* amount = addLabel(reward->getPrizeAmount(), getPositionFromDict(ranked, REWARD_AMOUNT),
                                             SCREEN_NAME, REWARD_AMOUNT, this)) {
            const engine::Vec2 offset = getPositionFromDict(ranked, REWARD_ICON_OFFSET);
            // The icon is placed from the measured right edge of the amount, so it follows the
            // number's width: with an edge at 140 and an offset of 8 it sits at x 148.
            addImage(reward->getPrizeIconName(),
                     engine::Vec2(amount->getBoundingBox().getMaxX() + offset.x, amount->getPositionY() + offset.y),
                     this);
        }
    } else {
        addObjects(SCREEN_NAME, UNRANKED_LAYOUT, InitParams(), this);
        if (engine::Node* panel = getObject(PANEL))
            panel->setColor(UNRANKED_TINT);
    }
    QuillmoorScreen::display();
}

}  // namespace pool
