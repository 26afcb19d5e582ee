/*
 * Turns a call's parameters into a Strike, or fills the refusal and returns nothing. Presence and
 * finiteness come first, then the cue, then the ranges, because the force limit depends on the cue
 * found. The refusal is left untouched on success.
 */
#include "server/StrikeCall.h"

#include <cmath>

#include "server/CueCatalogue.h"
#include "server/ErrorCode.h"
#include "server/Framing.h"

namespace server {

namespace {

constexpr double MAX_SPIN_RADIUS = 0.5;
constexpr double MAX_SPIN_ANGLE = 2 * 3.14159265358979323846;
constexpr double MAX_CUE_ANGLE = 3.14159265358979323846 / 2;
// Relative slack for force and spin radius, so rounding in the square root cannot refuse a
// full-strength strike; the angles get none.
constexpr double FORCE_TOLERANCE = 1e-9;

// An absent value counts as not finite, so callers may dereference after this passes.
bool finite(const std::optional<double>& value) {
    return value && std::isfinite(*value);
}

}  // namespace

std::optional<Strike> strikeOfCall(const Json::Value& params, const std::function<bool(int cueId)>& owns,
                                   ServiceAnswer& refusal) {
    const std::optional<long long> cueId = Framing::integerMember(params, "cue_id");
    const std::optional<double> fx = MatchService::numberMember(params, "force_x");
    const std::optional<double> fy = MatchService::numberMember(params, "force_y");
    const std::optional<double> ca = MatchService::numberMember(params, "cue_angle");
    const std::optional<double> sr = MatchService::numberMember(params, "spin_radius");
    const std::optional<double> sa = MatchService::numberMember(params, "spin_angle");
    if (!cueId || !finite(fx) || !finite(fy) || !finite(ca) || !finite(sr) || !finite(sa)) {
        refusal = ServiceAnswer::fail(422, SHOT_INVALID);
        return std::nullopt;
    }
    const CueInfo* cue = CueCatalogue::find(static_cast<int>(*cueId));
    // An unknown cue and one not owned get the same answer; ownership is asked only for catalogue
    // cues.
    if (!cue || !owns(cue->id)) {
        refusal = ServiceAnswer::fail(422, CUE_NOT_OWNED);
        return std::nullopt;
    }
    // Components 3 and 4 give 5. Huge finite components overflow to infinity, which the upper
    // limit refuses.
    const double force = std::sqrt(*fx * *fx + *fy * *fy);
    // Beyond the strongest cue the spin model runs away, so such a strike is never played.
    if (!(force > 0) || force > cue->maxForce() * (1 + FORCE_TOLERANCE) || *sr < 0 ||
        *sr > MAX_SPIN_RADIUS * (1 + FORCE_TOLERANCE) || std::fabs(*sa) > MAX_SPIN_ANGLE || *ca < 0 ||
        *ca > MAX_CUE_ANGLE) {
        refusal = ServiceAnswer::fail(422, SHOT_INVALID);
        return std::nullopt;
    }
    Strike strike;
    strike.forceX = *fx;
    strike.forceY = *fy;
    strike.cueAngle = *ca;
    strike.spinRadius = *sr;
    strike.spinAngle = *sa;
    // Taken from the catalogue, not from the call.
    strike.maxSpin = cue->maxSpin();
    return strike;
}

}  // namespace server
