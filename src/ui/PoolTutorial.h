#pragma once

#include "ui/TutorialDeprecated.h"

namespace pool {

// The game's hint overlays: the table and mini-game tips under their hint names, with the close
// button and the tick that silences a tip for good, and the reset of every tip. The tutorials'
// step overlays are PoolTutorials too, under their steps' names. GUI thread.
class PoolTutorial : public TutorialDeprecated {
  public:
    static constexpr const char* BREAKING_HINT_NAME = "hint_breaking";
    static constexpr const char* STRIPE_BALL_HINT_NAME = "hint_stripe";
    static constexpr const char* SOLID_BALL_HINT_NAME = "hint_solid";
    static constexpr const char* CUE_BALL_FOUL_HINT_NAME = "hint_cue_foul";
    static constexpr const char* BLACK_BALL_HINT_NAME = "hint_black_ball";
    static constexpr const char* BLACK_BALL_FOUL_SOLID_HINT_NAME = "hint_black_ball_foul_solid";
    static constexpr const char* BLACK_BALL_FOUL_STRIPE_HINT_NAME = "hint_black_ball_foul_stripe";
    static constexpr const char* EDGE_FOUL_HINT_NAME = "edge_foul";
    static constexpr const char* WRONG_BALL_FOUL_HINT_NAME = "wrong_ball_foul";
    static constexpr const char* SLIDER_HINT_NAME = "hint_slider";
    static constexpr const char* BALL_IN_HAND_HINT_NAME = "hint_ball_in_hand";
    static constexpr const char* GROUP_OPEN_HINT_NAME = "hint_group_open";
    static constexpr const char* REBOUND_BEGINING_HINT_NAME = "hint_rebound_begining";
    static constexpr const char* REBOUND_RIGHT_EDGE_HINT_NAME = "hint_rebound_right_edge";
    // The shorter names the play screen has used.
    static constexpr const char* STRIPE_HINT_NAME = STRIPE_BALL_HINT_NAME;
    static constexpr const char* SOLID_HINT_NAME = SOLID_BALL_HINT_NAME;
    static constexpr const char* CUE_FOUL_HINT_NAME = CUE_BALL_FOUL_HINT_NAME;

    // Every tip that resetHints brings back, in this order.
    static constexpr const char* HINT_NAMES[] = {
        BREAKING_HINT_NAME,          STRIPE_BALL_HINT_NAME,           SOLID_BALL_HINT_NAME,
        CUE_BALL_FOUL_HINT_NAME,     BLACK_BALL_HINT_NAME,            BLACK_BALL_FOUL_SOLID_HINT_NAME,
        BLACK_BALL_FOUL_STRIPE_HINT_NAME, EDGE_FOUL_HINT_NAME,        WRONG_BALL_FOUL_HINT_NAME,
        SLIDER_HINT_NAME,            BALL_IN_HAND_HINT_NAME,          GROUP_OPEN_HINT_NAME,
        REBOUND_BEGINING_HINT_NAME,  REBOUND_RIGHT_EDGE_HINT_NAME};

    using TutorialDeprecated::TutorialDeprecated;

    // The close button hides the overlay, enables the current view and returns the stored
    // controller; the tick silences the tip (the solid and stripe tips together) and keeps the
    // current controller; anything else is not handled (null).
    ScreenState* execute(engine::MenuItem* item) override;

    // Every tip shows again; the tutorials' step overlays are left alone.
    static void resetHints();
};

}  // namespace pool
