#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace pool {

// Lists of numbers and texts as JSON text, so that a list fits one text column of a local table.
// Writers give the JSON null value (the text "null") for the empty list; readers give the empty
// list for null, for a non-list value and for a text that is not JSON. Elements that cannot be
// converted to the list's type are skipped. Any thread.
std::string convertIntVectorToJsonString(const std::vector<int>& values);
Json::Value convertIntVectorToJson(const std::vector<int>& values);
std::string convertFloatVectorToJsonString(const std::vector<float>& values);
std::string convertStringVectorToJsonString(const std::vector<std::string>& values);

std::vector<int> convertStringToIntVector(const std::string& json);
std::vector<int> convertJsonToIntVector(const Json::Value& json);
std::vector<float> convertJsonToFloatVector(const std::string& json);
std::vector<std::string> convertJsonToStringVector(const std::string& json);

// The styled writer's text of a value (indented, several lines), and the reader with comments
// allowed; parseJsonText gives false, and leaves the null value, for a text that is not JSON.
std::string writeStyledJson(const Json::Value& value);
bool parseJsonText(const std::string& text, Json::Value& result);

// Whether the object has the member with a value other than null.
bool hasMember(const Json::Value& object, const char* key);
// An integer member in int range (also a whole number sent as a double); the fallback otherwise.
int intMember(const Json::Value& object, const char* key, int fallback);

}  // namespace pool
