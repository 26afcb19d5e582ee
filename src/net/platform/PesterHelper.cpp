/*
 * Keeps the dates and counts that space out prompts, as day numbers in the configuration. Each
 * prompt records its own date and a shared one, which limits prompts of different kinds together.
 */
#include "net/platform/PesterHelper.h"

#include <json/value.h>

#include <utility>

#include "core/ConfigStore.h"
#include "core/Singleton.h"
#include "net/WebResponse.h"

namespace pool {

namespace {

PesterHelper::Clock& clock() {
    // Built on first use, so it is ready even for a call during static initialisation.
    static PesterHelper::Clock current;
    return current;
}

}  // namespace

int PesterHelper::getToday() {
    time_t now = clock() ? clock()() : time(nullptr);
    return static_cast<int>(now / SECONDS_PER_DAY);
}

bool PesterHelper::hasPesteredWithinDays(const std::string& key, int days) {
    // With 20000 stored and a gap of 5, day 20004 is still within it and day 20005 is not. A key
    // never set reads as 0, which lies far in the past.
    return getToday() - getConfigInt(key, 0) < days;
}

bool PesterHelper::hasPesteredToday() {
    return hasPesteredWithinDays(LAST_PESTER_DATE, 1);
}

void PesterHelper::pesterComplete(const std::string& key) {
    // Read once, so both keys get the same day even if it changes between the writes.
    const int today = getToday();
    setConfigInt(key, today, true);
    setConfigInt(LAST_PESTER_DATE, today, true);
}

int PesterHelper::gapForCount(std::initializer_list<int> gaps, int count) {
    // Counts outside the list take the last gap; the list must not be empty.
    if (count < 0 || static_cast<size_t>(count) >= gaps.size())
        return *(gaps.end() - 1);
    return *(gaps.begin() + count);
}

void PesterHelper::showed(const std::string& dateKey, const std::string& countKey) {
    pesterComplete(dateKey);
    setConfigInt(countKey, getConfigInt(countKey, 0) + 1, true);
}

void PesterHelper::storeStatusReply(WebResponse* response, const std::string& statusKey, const char* member) {
    // A failed request leaves the stored status as it was, so it can be asked again.
    if (!response || !response->getError().empty())
        return;
    bool known = false;
    if (response->getType() == WebResponseType::JSON) {
        const auto* reply = static_cast<const Json::Value*>(response->getData());
        // Anything but a JSON true under the member counts as no and is stored as -1.
        known = reply->isObject() && (*reply)[member].isBool() && (*reply)[member].asBool();
    }
    setConfigInt(statusKey, known ? 1 : -1, true);
}

void PesterHelper::setClock(Clock newClock) {
    clock() = std::move(newClock);
}

void PesterHelper::resetForTests() {
    clock() = nullptr;
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &PesterHelper::resetForTests);
}  // namespace

}  // namespace pool
