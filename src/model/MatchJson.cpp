/*
 * Reads JSON members into plain C++ values, testing a value's type before converting it because
 * JsonCpp's own conversions may throw or coerce. Record numbers go through asInt; pushed ids and
 * counts, which may come as text, go through digitsOf, and its callers then apply their own range.
 * A missing key reads as JSON null, fails the type tests and so ends as the default or a refusal.
 */
#include "model/MatchJson.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace pool::json {

namespace {

// Accepts 3 and 3.0 as 3 but refuses 3.5, true and the text "3"; out is written only on success.
bool asInt(const Json::Value& value, int* out) {
    if (value.isInt()) {
        *out = value.asInt();
        return true;
    }
    if (value.isDouble()) {
        const double d = value.asDouble();
        // The range is tested before the cast, since casting a double outside int's range is
        // undefined.
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max()) {
            *out = static_cast<int>(d);
            return true;
        }
    }
    return false;
}

// Digits only, at most nine of them (so the value fits an int).
bool digitsOf(const Json::Value& value, long long* out) {
    // An integer skips the nine-digit limit and may be negative, so callers must check the range
    // themselves.
    if (value.isIntegral()) {
        if (value.isInt64()) {
            *out = value.asInt64();
            return true;
        }
        return false;
    }
    if (!value.isString()) {
        return false;
    }
    const std::string text = value.asString();
    if (text.empty() || text.size() > 9) {
        return false;
    }
    long long result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        // "120" builds up as 1, 12, 120; a sign or a space has already been refused above.
        result = result * 10 + (c - '0');
    }
    *out = result;
    return true;
}

}  // namespace

int intOf(const Json::Value& object, const char* key, int defaultValue) {
    if (!object.isObject()) {
        return defaultValue;
    }
    int value = 0;
    return asInt(object[key], &value) ? value : defaultValue;
}

bool boolOf(const Json::Value& object, const char* key, bool defaultValue) {
    if (!object.isObject()) {
        return defaultValue;
    }
    const Json::Value& value = object[key];
    if (value.isBool()) {
        return value.asBool();
    }
    int number = 0;
    if (asInt(value, &number)) {
        return number != 0;
    }
    return defaultValue;
}

double decimalOf(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return 0.0;
    }
    const Json::Value& value = object[key];
    double result = 0.0;
    if (value.isNumeric()) {
        result = value.asDouble();
    } else if (value.isString()) {
        const std::string text = value.asString();
        char* end = nullptr;
        result = std::strtod(text.c_str(), &end);
        // strtod leaves end at the start when it converted nothing, as for an empty text.
        if (end == text.c_str()) {
            result = 0.0;
        }
    }
    // A text such as "1e999" overflows to infinity and becomes 0 here.
    return std::isfinite(result) ? result : 0.0;
}

std::vector<int> intsOf(const Json::Value& list, bool keepZeros) {
    std::vector<int> result;
    if (!list.isArray()) {
        return result;
    }
    // Skipped elements close the gap: [3, "x", 0, 5] gives 3, 0, 5 with keepZeros and 3, 5
    // without.
    for (const Json::Value& element : list) {
        int value = 0;
        if (asInt(element, &value) && (keepZeros || value != 0)) {
            result.push_back(value);
        }
    }
    return result;
}

bool matchIdOf(const Json::Value& record, int* id) {
    if (!record.isObject()) {
        return false;
    }
    int value = 0;
    if (!asInt(record["id"], &value) || value <= 0) {
        return false;
    }
    *id = value;
    return true;
}

bool matchIdText(const Json::Value& value, int* id) {
    long long number = 0;
    if (!digitsOf(value, &number) || number <= 0 || number > std::numeric_limits<int>::max()) {
        return false;
    }
    *id = static_cast<int>(number);
    return true;
}

int countText(const Json::Value& value) {
    long long number = 0;
    // A count over the limit is dropped, not clamped: "100001" gives 0.
    if (!digitsOf(value, &number) || number < 0 || number > COUNT_LIMIT) {
        return 0;
    }
    return static_cast<int>(number);
}

}  // namespace pool::json
