#pragma once

#include <json/value.h>

#include <string>

namespace pool {

// The configuration store: named settings in the main database's "config" table behind a
// process-wide cache. A first read of a missing key writes its default. Any thread.
std::string getConfigStr(const std::string& key, const std::string& defaultValue);
int getConfigInt(const std::string& key, int defaultValue);
long getConfigLong(const std::string& key, long defaultValue);
float getConfigFloat(const std::string& key, float defaultValue);
bool getConfigBool(const std::string& key, bool defaultValue);
Json::Value getConfigJson(const std::string& key, const Json::Value& defaultValue);

void setConfigStr(const std::string& key, const std::string& value, bool delayed);
void setConfigInt(const std::string& key, int value, bool delayed);
void setConfigLong(const std::string& key, long value, bool delayed);
void setConfigFloat(const std::string& key, float value, bool delayed);
void setConfigBool(const std::string& key, bool value, bool delayed);
void setConfigJson(const std::string& key, const Json::Value& value, bool delayed);

int getLastConfigUpdate(int defaultValue);
void setLastConfigUpdate(int value);

// Empties the cache: for tests.
void resetConfigStoreForTests();

}  // namespace pool
