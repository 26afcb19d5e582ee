/*
 * Holds what the tutorial controllers do independently of their view's type, so the template in
 * the header needs no settings, server or analytics includes.
 */
#include "screens/menu/TutorialScreenState.h"

#include <json/value.h>

#include "core/ConfigStore.h"
#include "model/Achievement.h"
#include "model/ConfigUpdate.h"
#include "net/ServerRequest.h"
#include "net/platform/AnalyticsHelper.h"
#include "physics/GameConfig.h"

namespace pool {

namespace {
constexpr int ANALYTICS_EVENT = 1;
}  // namespace

bool TutorialProgress::isTableKnown() {
    // One size stands for the whole geometry, and zero counts as not yet known.
    return EIGHT_BALL_CONFIG.table_size_1 > 0;
}

void TutorialProgress::checkConfiguration(std::function<void(int)> done) {
    ConfigUpdate::getInstance()->checkConfigUpdates(std::move(done));
}

void TutorialProgress::markShown() {
    setConfigBool(HAS_SHOWN_KEY, true, true);
}

void TutorialProgress::complete(int achievementId, const char* content) {
    Achievement* achievement = Achievement::getAchievement(achievementId);
    // With progress 1, for example, neither the request nor the analytics event goes out.
    if (!achievement || achievement->getProgress() != 0)
        return;
    Json::Value body(Json::objectValue);
    body["id"] = achievement->getId();
    ServerRequest::requestServer(COMPLETE_PATH, body, ServerRequest::Method::POST, Achievement::fetchWhenAnswered());
    // Logged without looking at the server's answer.
    AnalyticsHelper::log(ANALYTICS_EVENT, COMPLETION_EVENT, CONTENT_KEY, content);
}

}  // namespace pool
