#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace pool::json {

// Strict readers of server and push members: a member of the wrong type or out of range reads
// as the default, so outside input never reaches the model as a different value.

// An integer member in int range (a double with no fraction counts too).
int intOf(const Json::Value& object, const char* key, int defaultValue);
// A boolean member; integers count as true when not 0.
bool boolOf(const Json::Value& object, const char* key, bool defaultValue);
// A decimal text (or a number) as a double; 0 for anything else or a value that is not finite.
double decimalOf(const Json::Value& object, const char* key);
// The integers of a list (other elements skipped); zeros only when keepZeros.
std::vector<int> intsOf(const Json::Value& list, bool keepZeros);
// The record's "id" when it is a positive integer.
bool matchIdOf(const Json::Value& record, int* id);
// A pushed match id: a text of decimal digits only (or an integer) naming a positive int.
bool matchIdText(const Json::Value& value, int* id);
// A pushed count: a text of decimal digits only (or an integer) from 0 to COUNT_LIMIT; 0 for
// anything else.
constexpr int COUNT_LIMIT = 100000;
int countText(const Json::Value& value);

}  // namespace pool::json
