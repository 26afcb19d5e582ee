/*
 * Keeps a copy of the latest tournament record, replaced whole on each update and dropped at a
 * registered reset.
 */
#include "screens/competition/KnockoutTournament.h"
#include "core/Singleton.h"

#include <memory>

namespace pool {

namespace {
std::unique_ptr<Json::Value> current;
}

void KnockoutTournament::updateCurrentKnockoutTournament(const Json::Value& record) {
    current = std::make_unique<Json::Value>(record);
}

// Null before the first update; the next update or reset ends the pointer's life.
const Json::Value* KnockoutTournament::getCurrentKnockoutTournament() {
    return current.get();
}

void KnockoutTournament::resetForTests() {
    current.reset();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &KnockoutTournament::resetForTests);
}  // namespace

}  // namespace pool
