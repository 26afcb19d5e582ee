#pragma once

#include "screens/menu/TutorialDeprecated.h"

namespace pool {

// The tips of the pool table: one overlay per hint, closed for good once read; the tick turns
// every table tip off. GUI thread.
class PoolTutorial : public TutorialDeprecated {
  public:
    static constexpr const char* BREAKING_HINT_NAME = "hint_breaking";
    static constexpr const char* STRIPE_HINT_NAME = "hint_stripe";
    static constexpr const char* SOLID_HINT_NAME = "hint_solid";
    static constexpr const char* CUE_FOUL_HINT_NAME = "hint_cue_foul";
    static constexpr const char* BLACK_BALL_HINT_NAME = "hint_black_ball";
    static constexpr const char* BLACK_BALL_FOUL_SOLID_HINT_NAME = "hint_black_ball_foul_solid";
    static constexpr const char* BLACK_BALL_FOUL_STRIPE_HINT_NAME = "hint_black_ball_foul_stripe";
    static constexpr const char* EDGE_FOUL_HINT_NAME = "edge_foul";
    static constexpr const char* WRONG_BALL_FOUL_HINT_NAME = "wrong_ball_foul";
    static constexpr const char* SLIDER_HINT_NAME = "hint_slider";
    static constexpr const char* BALL_IN_HAND_HINT_NAME = "hint_ball_in_hand";
    static constexpr const char* GROUP_OPEN_HINT_NAME = "hint_group_open";

    using TutorialDeprecated::TutorialDeprecated;

    ScreenState* execute(engine::MenuItem* item) override;
};

}  // namespace pool
