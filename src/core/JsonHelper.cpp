#include "core/JsonHelper.h"

#include <json/reader.h>
#include <json/writer.h>

namespace pool {

namespace {

// Array elements in order, or an object's member values in the library's order; nothing for any
// other kind of value.
template <class T, class Convert>
std::vector<T> collect(const Json::Value& json, Json::ValueType kind, Convert convert) {
    std::vector<T> result;
    if (!json.isArray() && !json.isObject()) {
        return result;
    }
    for (const Json::Value& element : json) {
        // A mistyped element (a text among numbers, an array) would make the library throw.
        if (!element.isConvertibleTo(kind)) {
            continue;
        }
        result.push_back(convert(element));
    }
    return result;
}

Json::Value parsed(const std::string& text) {
    Json::Value value;
    parseJsonText(text, value);
    return value;
}

}  // namespace

std::string writeStyledJson(const Json::Value& value) {
    Json::StyledWriter writer;
    return writer.write(value);
}

bool parseJsonText(const std::string& text, Json::Value& result) {
    Json::Reader reader(Json::Features::all());
    bool parsed = false;
    try {
        parsed = reader.parse(text, result, false);
    } catch (const Json::Exception&) {
        // The reader throws instead of failing on nesting deeper than its stack limit.
    }
    if (!parsed) {
        result = Json::Value();
        return false;
    }
    return true;
}

Json::Value convertIntVectorToJson(const std::vector<int>& values) {
    // Appending to null turns it into an array, so the empty list stays null.
    Json::Value json;
    for (int value : values) {
        json.append(value);
    }
    return json;
}

std::string convertIntVectorToJsonString(const std::vector<int>& values) {
    return writeStyledJson(convertIntVectorToJson(values));
}

std::string convertFloatVectorToJsonString(const std::vector<float>& values) {
    Json::Value json;
    for (float value : values) {
        json.append(static_cast<double>(value));
    }
    return writeStyledJson(json);
}

std::string convertStringVectorToJsonString(const std::vector<std::string>& values) {
    Json::Value json;
    for (const std::string& value : values) {
        json.append(value);
    }
    return writeStyledJson(json);
}

std::vector<int> convertJsonToIntVector(const Json::Value& json) {
    return collect<int>(json, Json::intValue, [](const Json::Value& v) { return v.asInt(); });
}

std::vector<int> convertStringToIntVector(const std::string& json) {
    return convertJsonToIntVector(parsed(json));
}

std::vector<float> convertJsonToFloatVector(const std::string& json) {
    return collect<float>(parsed(json), Json::realValue,
                          [](const Json::Value& v) { return v.asFloat(); });
}

std::vector<std::string> convertJsonToStringVector(const std::string& json) {
    return collect<std::string>(parsed(json), Json::stringValue,
                                [](const Json::Value& v) { return v.asString(); });
}

bool hasMember(const Json::Value& object, const char* key) {
    return object.isObject() && object.isMember(key) && !object[key].isNull();
}

int intMember(const Json::Value& object, const char* key, int fallback) {
    if (!hasMember(object, key))
        return fallback;
    const Json::Value& value = object[key];
    if (value.isInt())
        return value.asInt();
    if (value.isDouble() && value.asDouble() == static_cast<double>(static_cast<int>(value.asDouble())))
        return static_cast<int>(value.asDouble());
    return fallback;
}

}  // namespace pool
