/*
 * Keeps the latest achievement definitions in memory and their version in the configuration store.
 * A mutex guards the definitions, while the fetch flag is atomic and needs no lock.
 */
#include "screens/competition/Achievement.h"

#include <atomic>
#include <mutex>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "net/WebResponse.h"

namespace pool {

namespace {
std::atomic<bool> shouldFetch{false};
std::mutex definitionsMutex;
Json::Value definitions;
}  // namespace

int Achievement::getMaxVersion() {
    return getConfigInt(VERSION_KEY, 0);
}

void Achievement::handleResponse(WebResponse* response) {
    if (!response || response->getType() != WebResponseType::JSON || !response->getData())
        return;
    const Json::Value& reply = *static_cast<const Json::Value*>(response->getData());
    // Indexing a const JSON object by a missing key gives null, so a reply without "ac" leaves
    // here and keeps the old definitions.
    if (!reply.isObject() || !reply["ac"].isObject())
        return;
    const Json::Value& part = reply["ac"];
    {
        // The lock covers the copy alone and is released before the version is stored and the
        // event queued.
        std::lock_guard<std::mutex> lock(definitionsMutex);
        definitions = part;
    }
    if (part["v"].isInt())
        setConfigInt(VERSION_KEY, part["v"].asInt(), true);
    NotificationQueue::pushEvent(HAS_UPDATED, nullptr, false);
}

Json::Value Achievement::getDefinitions() {
    // Returns a copy, so the caller can read it after the lock is gone.
    std::lock_guard<std::mutex> lock(definitionsMutex);
    return definitions;
}

void Achievement::setShouldFetchAchievements() {
    shouldFetch = true;
}

bool Achievement::shouldFetchAchievements() {
    return shouldFetch;
}

void Achievement::resetForTests() {
    shouldFetch = false;
    std::lock_guard<std::mutex> lock(definitionsMutex);
    definitions = Json::Value();
}

}  // namespace pool
