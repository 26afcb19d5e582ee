#pragma once

#include <map>

#include "engine/base/Ref.h"

namespace pool {

class Match;

// The reward of one pocketed ball: type 1 experience, 2 standard credits, 3 special credits.
// An amount of 0 is no reward.
struct SunkBallReward {
    int amount = 0;
    int rewardType = 0;
};

// One kind of a cue's special attributes, registered under its type id when the library is
// loaded; a cue asks the kind of each of its type ids with the value it stores for it. The
// objects hold no state and live for the process. GUI thread.
class CueSpecialAttribute : public engine::Ref {
  public:
    static constexpr SunkBallReward NO_SUNK_BALL_REWARD{0, 0};
    static constexpr int XP_PER_LEGAL_BALL = 1;
    static constexpr int STANDARD_CREDITS_PER_LEGAL_BALL = 2;
    static constexpr int SPECIAL_CREDITS_CHANCE_PER_LEGAL_BALL = 3;
    static constexpr int MINI_GAME_COMPETITION_GUIDELINE = 4;
    static constexpr int KNOCKOUT_TOURNAMENT_GUIDELINE = 5;
    static constexpr int REWARD_XP = 1;
    static constexpr int REWARD_STANDARD_CREDITS = 2;
    static constexpr int REWARD_SPECIAL_CREDITS = 3;

    // Registers the object under the type id, replacing an earlier one.
    explicit CueSpecialAttribute(int typeId);

    // Null for a type id that is not registered.
    static CueSpecialAttribute* getCueSpecialAttribute(int typeId);

    // The share by which the attribute lengthens the guideline in the match (0: none).
    virtual float getGuidelineBonusMultiplier(float value, const Match* match) const;
    // What the pocketed ball (0 is the cue ball) earns in the match.
    virtual SunkBallReward getSunkBallReward(float value, const Match* match, int ball) const;

  protected:
    // The four checks of a legally pocketed ball, in order: an opponent, not the cue ball, the
    // signed-in player's turn, a ball of the right group hit.
    static bool isLegalBall(const Match* match, int ball);

  private:
    static std::map<int, CueSpecialAttribute*>& registry();
};

class XpPerLegalBallCueSpecialAttribute : public CueSpecialAttribute {
  public:
    static XpPerLegalBallCueSpecialAttribute* instance;
    XpPerLegalBallCueSpecialAttribute() : CueSpecialAttribute(XP_PER_LEGAL_BALL) {}
    SunkBallReward getSunkBallReward(float value, const Match* match, int ball) const override;
};

class StandardCreditsPerLegalBallCueSpecialAttribute : public CueSpecialAttribute {
  public:
    static StandardCreditsPerLegalBallCueSpecialAttribute* instance;
    StandardCreditsPerLegalBallCueSpecialAttribute() : CueSpecialAttribute(STANDARD_CREDITS_PER_LEGAL_BALL) {}
    SunkBallReward getSunkBallReward(float value, const Match* match, int ball) const override;
};

// Takes one of the player's random values per legal ball, and only for a legal ball.
class SpecialCreditsChancePerLegalBallCueSpecialAttribute : public CueSpecialAttribute {
  public:
    static SpecialCreditsChancePerLegalBallCueSpecialAttribute* instance;
    SpecialCreditsChancePerLegalBallCueSpecialAttribute()
        : CueSpecialAttribute(SPECIAL_CREDITS_CHANCE_PER_LEGAL_BALL) {}
    SunkBallReward getSunkBallReward(float value, const Match* match, int ball) const override;
};

class MiniGameCompetitionGuidelineCueSpecialAttribute : public CueSpecialAttribute {
  public:
    static MiniGameCompetitionGuidelineCueSpecialAttribute* instance;
    MiniGameCompetitionGuidelineCueSpecialAttribute() : CueSpecialAttribute(MINI_GAME_COMPETITION_GUIDELINE) {}
    float getGuidelineBonusMultiplier(float value, const Match* match) const override;
};

class KnockoutTournamentGuidelineCueSpecialAttribute : public CueSpecialAttribute {
  public:
    static KnockoutTournamentGuidelineCueSpecialAttribute* instance;
    KnockoutTournamentGuidelineCueSpecialAttribute() : CueSpecialAttribute(KNOCKOUT_TOURNAMENT_GUIDELINE) {}
    float getGuidelineBonusMultiplier(float value, const Match* match) const override;
};

}  // namespace pool
