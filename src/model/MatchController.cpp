#include "model/MatchController.h"

#include <string>

#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "net/platform/PoolDeviceNotificationHelper.h"

namespace pool {

namespace {
MatchController* instance = nullptr;
}

MatchController* MatchController::getInstance() {
    if (!instance)
        instance = new MatchController();
    return instance;
}

MatchController::~MatchController() {
    for (auto& [id, match] : matches_) {
        engine::NotificationCenter::getInstance()->removeAllObservers(match);
        match->release();
    }
}

void MatchController::setMatch(Match* match) {
    if (!match)
        return;
    Match*& slot = matches_[match->getId()];
    if (slot && slot != match) {
        engine::NotificationCenter::getInstance()->removeAllObservers(slot);
        slot->release();
    }
    slot = match;
}

Match* MatchController::getMatch(int id) const {
    auto it = matches_.find(id);
    return it == matches_.end() ? nullptr : it->second;
}

std::vector<Match*> MatchController::getMatches() const {
    std::vector<Match*> matches;
    matches.reserve(matches_.size());
    for (const auto& [id, match] : matches_) matches.push_back(match);
    return matches;
}

void MatchController::pause() {
    for (auto& [id, match] : matches_) engine::NotificationCenter::getInstance()->removeAllObservers(match);
}

void MatchController::resume() {
    for (auto& [id, match] : matches_) observeChat(match);
}

void MatchController::observeChat(Match* match) {
    // Observing again a match that already observes changes nothing.
    engine::NotificationCenter::getInstance()->addObserver(
        match, [match](engine::Ref* sender) { match->incrementTotalChatCount(sender); },
        std::string(PoolDeviceNotificationHelper::CHAT_NOTIFICATION_RECEIVED) +
            std::to_string(match->getId()));
}

void MatchController::resetForTests() {
    if (MatchController* controller = instance) {
        instance = nullptr;
        controller->release();
    }
}

}  // namespace pool
