#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "model/MiniGameCompetition.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

// The result of an ended event over the event list (dialog layer "events_reward"): the event's
// best score, the player's own, the final rank and the prize of the band that holds it, or the
// greyed unranked panel. Made by MiniGameCompetitionRewardDialogState, which handles its claim
// button. GUI thread.
class MiniGameCompetitionRewardDialog : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "events_reward";
    static constexpr const char* DIALOG_LAYER_NAME = "events_reward";
    static constexpr const char* RANKED_LAYOUT = "events_reward_ranked";
    static constexpr const char* UNRANKED_LAYOUT = "events_reward_unranked";
    static constexpr const char* CLAIM_BUTTON = "btn_framed_blue";
    static constexpr const char* PANEL = "cmp_event_reward_panel";
    static constexpr const char* BEST_SCORE = "pos_best_score";
    static constexpr const char* PLAYER_BEST_SCORE = "pos_player_best_score";
    static constexpr const char* FINAL_RANK = "pos_final_rank";
    static constexpr const char* REWARD_AMOUNT = "pos_your_reward_amount";

    static MiniGameCompetitionRewardDialog* create(MiniGameCompetition* event);

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getDialogLayerName() const override { return DIALOG_LAYER_NAME; }

  private:
    explicit MiniGameCompetitionRewardDialog(MiniGameCompetition* event)
        : QuillmoorScreen(SCREEN_NAME), event_(event) {}

    engine::RefPtr<MiniGameCompetition> event_;
};

}  // namespace pool
