/*
 * Keeps named settings as text in a database table, with a cache in front of it. The typed getters
 * and setters convert to and from text and go through getConfigStr and setConfigStr, the two
 * places that use the table. A read looks in the cache, then in the table, and finally records the
 * default in both. The mutex is not recursive and these two functions take it themselves, so a
 * caller must not hold it already.
 */
#include "core/ConfigStore.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "core/Database.h"
#include "core/JsonHelper.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"

namespace pool {

namespace {

const char* const CONFIG_TABLE = "config";
const char* const LAST_CONFIG_UPDATE_KEY = "config_last_update";
const char* const TRUE_TEXT = "y";
const char* const FALSE_TEXT = "n";

// Every key read or written since the process started. One lock for the whole of a read or a
// write; the database's delayed-list lock is taken inside it, never the other way round.
std::mutex configMutex;
std::map<std::string, std::string> configValues;

std::string encodeInt(long value) { return std::to_string(value); }

// The leading decimal integer of the text (optional sign), 0 when there is none.
long decodeLong(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

std::string encodeFloat(float value) {
    // Large enough for any finite float: 39 digits before the point at most, 15 after it, the
    // point, a sign and the terminator make 57. Since 15 decimals are kept, 0.1f becomes
    // "0.100000001490116" and a magnitude below 5e-16 becomes zero.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15f", static_cast<double>(value));
    return buffer;
}

float decodeFloat(const std::string& text) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

}  // namespace

std::string getConfigStr(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(configMutex);
    auto cached = configValues.find(key);
    if (cached != configValues.end()) {
        return cached->second;
    }
    Database* database = Database::getInstance();
    const std::string escapedKey = Database::escape(key);
    std::unique_ptr<DbResult> rows =
        database->query("SELECT value FROM config WHERE name = '" + escapedKey + "';", true);
    if (rows && !rows->empty() && !rows->front().empty()) {
        const std::string& value = rows->front().front();
        configValues[key] = value;
        return value;
    }
    // The default goes into the table too, so that it ends up holding every key the game used.
    database->delayedQuery("INSERT INTO config VALUES('" + escapedKey + "', '" +
                           Database::escape(defaultValue) + "');");
    // Cached at once, so later reads see the default while the delayed insert is still waiting.
    configValues[key] = defaultValue;
    return defaultValue;
}

int getConfigInt(const std::string& key, int defaultValue) {
    // Narrowed as atoi does.
    return static_cast<int>(decodeLong(getConfigStr(key, encodeInt(defaultValue))));
}

// The default stands in for a missing key, not for a bad value: a stored text without a leading
// number gives 0.
long getConfigLong(const std::string& key, long defaultValue) {
    return decodeLong(getConfigStr(key, encodeInt(defaultValue)));
}

float getConfigFloat(const std::string& key, float defaultValue) {
    return decodeFloat(getConfigStr(key, encodeFloat(defaultValue)));
}

bool getConfigBool(const std::string& key, bool defaultValue) {
    // Exactly "y" means true; any other stored text, such as "yes" or "1", reads as false.
    return getConfigStr(key, defaultValue ? TRUE_TEXT : FALSE_TEXT) == TRUE_TEXT;
}

Json::Value getConfigJson(const std::string& key, const Json::Value& defaultValue) {
    Json::Value value;
    if (!parseJsonText(getConfigStr(key, writeStyledJson(defaultValue)), value)) {
        // The stored text stays as it is; the caller works with its default.
        engine::log("Configuration value of %s is not JSON; using the default", key.c_str());
        return defaultValue;
    }
    return value;
}

void setConfigStr(const std::string& key, const std::string& value, bool delayed) {
    std::lock_guard<std::mutex> lock(configMutex);
    auto cached = configValues.find(key);
    // Only the cache is compared, so a key not yet used in this process is written even if the
    // table already holds the same value.
    if (cached != configValues.end() && cached->second == value) {
        return;
    }
    Json::Value row;
    row["name"] = key;
    row["value"] = value;
    const std::string sql = Database::getInsertQuery(CONFIG_TABLE, row, true);
    Database* database = Database::getInstance();
    if (delayed) {
        database->delayedQuery(sql);
    } else {
        database->query(sql, false);
    }
    configValues[key] = value;
}

void setConfigInt(const std::string& key, int value, bool delayed) {
    setConfigStr(key, encodeInt(value), delayed);
}

void setConfigLong(const std::string& key, long value, bool delayed) {
    setConfigStr(key, encodeInt(value), delayed);
}

void setConfigFloat(const std::string& key, float value, bool delayed) {
    setConfigStr(key, encodeFloat(value), delayed);
}

void setConfigBool(const std::string& key, bool value, bool delayed) {
    setConfigStr(key, value ? TRUE_TEXT : FALSE_TEXT, delayed);
}

void setConfigJson(const std::string& key, const Json::Value& value, bool delayed) {
    setConfigStr(key, writeStyledJson(value), delayed);
}

int getLastConfigUpdate(int defaultValue) { return getConfigInt(LAST_CONFIG_UPDATE_KEY, defaultValue); }

void setLastConfigUpdate(int value) { setConfigInt(LAST_CONFIG_UPDATE_KEY, value, true); }

// Empties the cache and leaves the table alone, so the next read of a key asks the database again.
void resetConfigStoreForTests() {
    std::lock_guard<std::mutex> lock(configMutex);
    configValues.clear();
}

namespace {
const StaticReset processReset(ResetLayer::STORAGE, &resetConfigStoreForTests);
}  // namespace

}  // namespace pool
