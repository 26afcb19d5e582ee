/*
 * Holds two season objects, current and previous, each with its own mutex, record and result; the
 * season number sits apart in the config store. Writers change the JSON under the lock and readers
 * get copies.
 */
#include "screens/competition/Conference.h"

#include "core/ConfigStore.h"

namespace pool {

Conference* Conference::getCurrentConference() {
    static Conference current;
    return &current;
}

Conference* Conference::getPreviousConference() {
    static Conference previous;
    return &previous;
}

// Merges rather than replaces: a member missing from the new record keeps its old value. With a=1
// and b=2 held, a record with b=3 leaves a=1 and b=3. Anything but an object is ignored.
void Conference::updateConference(const Json::Value& record) {
    if (!record.isObject())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& name : record.getMemberNames()) record_[name] = record[name];
}

void Conference::updatePreviousSeasonResult(const Json::Value& reply) {
    if (!reply.isObject() || !reply.isMember("pcr"))
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = reply["pcr"];
}

Json::Value Conference::getRecord() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record_;
}

Json::Value Conference::getResult() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return result_;
}

void Conference::setCurrentSeasonNum(int number) {
    setConfigInt(CURRENT_SEASON_KEY, number, true);
}

// Reads 0 until a number has been stored.
int Conference::getCurrentSeasonNum() {
    return getConfigInt(CURRENT_SEASON_KEY, 0);
}

void Conference::resetForTests() {
    for (Conference* season : {getCurrentConference(), getPreviousConference()}) {
        std::lock_guard<std::mutex> lock(season->mutex_);
        season->record_ = Json::Value(Json::objectValue);
        season->result_ = Json::Value();
    }
}

}  // namespace pool
