#include "model/KnockoutTournament.h"

#include <memory>

#include "core/Singleton.h"

namespace pool {

namespace {
std::unique_ptr<Json::Value> current;
}

void KnockoutTournament::updateCurrentKnockoutTournament(const Json::Value& record) {
    current = std::make_unique<Json::Value>(record);
}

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
