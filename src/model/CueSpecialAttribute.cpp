/*
 * Supplies the effects that cue attributes have on a match, either a longer guideline or a reward
 * for a pocketed ball. The single object of each kind enters itself in a map by type id during
 * static initialisation, and cues look it up there. The base class answers "no effect" to both
 * questions, so each kind overrides just the one it concerns. The attribute's strength comes from
 * the cue with every call.
 */
#include "model/CueSpecialAttribute.h"

#include "model/Match.h"
#include "model/Player.h"
#include "model/MatchAction.h"
#include "model/MatchState.h"

namespace pool {

namespace {

// Turns a percentage into a share: a value of 25 becomes 0.25.
constexpr double PERCENT = 0.01;

}  // namespace

// The map is created on first use because the constructors that fill it run during static
// initialisation, when a plain static map might not be constructed yet.
std::map<int, CueSpecialAttribute*>& CueSpecialAttribute::registry() {
    static std::map<int, CueSpecialAttribute*> attributes;
    return attributes;
}

// The map stores a bare pointer without taking a reference, so the object must stay alive for as
// long as lookups can happen.
CueSpecialAttribute::CueSpecialAttribute(int typeId) {
    registry()[typeId] = this;
}

CueSpecialAttribute* CueSpecialAttribute::getCueSpecialAttribute(int typeId) {
    auto it = registry().find(typeId);
    return it == registry().end() ? nullptr : it->second;
}

float CueSpecialAttribute::getGuidelineBonusMultiplier(float, const Match*) const {
    return 0.0f;
}

SunkBallReward CueSpecialAttribute::getSunkBallReward(float, const Match*, int) const {
    return NO_SUNK_BALL_REWARD;
}

// The null and opponent checks come first, so a missing match or an opponent id of -1 ends the
// test before the turn and state are asked. The state itself may be null, which counts as not
// legal.
bool CueSpecialAttribute::isLegalBall(const Match* match, int ball) {
    return match && match->getOpponentId() != -1 && ball != 0 && match->isOwnTurn() && match->getState() &&
           match->getState()->hasHitCorrectBall(match, ball);
}

// The value is the amount itself, not a percentage, and its fraction is cut off: 2.9 pays 2.
SunkBallReward XpPerLegalBallCueSpecialAttribute::getSunkBallReward(float value, const Match* match, int ball) const {
    return isLegalBall(match, ball) ? SunkBallReward{static_cast<int>(value), REWARD_XP} : NO_SUNK_BALL_REWARD;
}

SunkBallReward StandardCreditsPerLegalBallCueSpecialAttribute::getSunkBallReward(float value, const Match* match,
                                                                                 int ball) const {
    return isLegalBall(match, ball) ? SunkBallReward{static_cast<int>(value), REWARD_STANDARD_CREDITS}
                                    : NO_SUNK_BALL_REWARD;
}

SunkBallReward SpecialCreditsChancePerLegalBallCueSpecialAttribute::getSunkBallReward(float value,
                                                                                      const Match* match,
                                                                                      int ball) const {
    // The random value is drawn only after every check passed, so the queue stays in step with
    // the server's, which draws for legal balls alone.
    if (!isLegalBall(match, ball))
        return NO_SUNK_BALL_REWARD;
    const double draw = static_cast<double>(Player::nextRandValue());
    // The value is a percentage: 5 gives a limit of 0.05, so a draw of 0.03 pays one special
    // credit and a draw of 0.2 pays nothing. The draw is used up either way.
    return draw < static_cast<double>(value) * PERCENT ? SunkBallReward{1, REWARD_SPECIAL_CREDITS}
                                                       : NO_SUNK_BALL_REWARD;
}

// Returns only the extra share, because the cue adds it to a multiplier that already starts at 1.
float MiniGameCompetitionGuidelineCueSpecialAttribute::getGuidelineBonusMultiplier(float value,
                                                                                   const Match* match) const {
    return match && match->isValidAction(MatchAction::TIMED_COMPLETION_MATCH)
               ? static_cast<float>(static_cast<double>(value) * PERCENT)
               : 0.0f;
}

// Depends on the kind of match alone, so the bonus holds whoever's turn it is.
float KnockoutTournamentGuidelineCueSpecialAttribute::getGuidelineBonusMultiplier(float value,
                                                                                  const Match* match) const {
    return match && match->isKnockoutTournamentMatch() ? static_cast<float>(static_cast<double>(value) * PERCENT)
                                                       : 0.0f;
}

// The registry is filled when the library is loaded, in type order.
XpPerLegalBallCueSpecialAttribute* XpPerLegalBallCueSpecialAttribute::instance =
    new XpPerLegalBallCueSpecialAttribute();
StandardCreditsPerLegalBallCueSpecialAttribute* StandardCreditsPerLegalBallCueSpecialAttribute::instance =
    new StandardCreditsPerLegalBallCueSpecialAttribute();
SpecialCreditsChancePerLegalBallCueSpecialAttribute* SpecialCreditsChancePerLegalBallCueSpecialAttribute::instance =
    new SpecialCreditsChancePerLegalBallCueSpecialAttribute();
MiniGameCompetitionGuidelineCueSpecialAttribute* MiniGameCompetitionGuidelineCueSpecialAttribute::instance =
    new MiniGameCompetitionGuidelineCueSpecialAttribute();
KnockoutTournamentGuidelineCueSpecialAttribute* KnockoutTournamentGuidelineCueSpecialAttribute::instance =
    new KnockoutTournamentGuidelineCueSpecialAttribute();

}  // namespace pool
