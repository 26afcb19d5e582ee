/*
 * Writes, checks and takes apart the samples of the aim stream, and works out the short way
 * between two angles. The sample builders cut their numbers to whole ones and join them to a key;
 * splitFields undoes this. readPayload unpacks a received batch and passes each sample through
 * isValidSample before handing any of them on. The functions keep no state between calls.
 */
#include "table/PlayMovement.h"

#include <json/reader.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace pool::play_movement {

namespace {

constexpr double PI = 3.141592653589793;

// Conversion toward zero, kept within int for values the table never produces.
long long whole(double value) {
    // NaN and the infinities become 0, since converting them to an integer is undefined. The clamp
    // below to 2e9 either way fits a 32-bit int; 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(value))
        return 0;
    return static_cast<long long>(std::trunc(std::fmax(-2e9, std::fmin(2e9, value))));
}

std::string join(const char* key, double a, double b) {
    return std::string(key) + ":" + std::to_string(whole(a)) + ":" + std::to_string(whole(b));
}

// A whole decimal number and nothing else, within [-limit, limit].
bool readWhole(const std::string& text, long limit, long& value) {
    if (text.empty() || text.size() > 12)
        return false;
    // strtol sets errno when the number is out of range but does not reset it on success, so an
    // old error has to be cleared first.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && value >= -limit && value <= limit;
}

// The leading decimal digits of the text as a number; 0 when there are none.
long long leadingNumber(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        // Stopping once the value has passed 1e11 keeps the multiplication far from overflow.
        // "123abc" gives 123.
        if (c < '0' || c > '9' || value > 100000000000LL)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string cueBallStartSample(double x, double y) {
    return join("sb", x, y);
}

std::string spinSample(double radiusFraction, double angleRadians) {
    // The radius travels in percent and the angle in degrees: 0.456 and 1 radian become "s:45:57".
    return join("s", radiusFraction * 100, angleRadians * 180 / PI);
}

std::string cueBallSample(double x, double y) {
    return join("b", x, y);
}

std::string guidelineSample(int type) {
    return "g:" + std::to_string(type);
}

std::string cueSample(int cueId) {
    return "c:" + std::to_string(cueId);
}

std::vector<std::string> splitFields(const std::string& sample) {
    std::vector<std::string> fields;
    size_t start = sample.find(':');
    while (start != std::string::npos) {
        const size_t next = sample.find(':', start + 1);
        // Empty fields are kept: "g:" gives one empty field, which readWhole later refuses, while
        // "g" gives none.
        fields.push_back(sample.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1));
        start = next;
    }
    return fields;
}

bool isValidSample(const Json::Value& sample) {
    if (sample.isInt())
        return std::abs(sample.asInt()) <= MAX_ROTATION;
    if (!sample.isString())
        return false;
    const std::string text = sample.asString();
    // Without a colon find returns npos, and the whole text becomes the key.
    const std::string key = text.substr(0, text.find(':'));
    const std::vector<std::string> fields = splitFields(text);
    long a = 0, b = 0;
    if (key == "sb" || key == "b")
        return fields.size() == 2 && readWhole(fields[0], MAX_COORDINATE, a) && readWhole(fields[1], MAX_COORDINATE, b);
    if (key == "s")
        return fields.size() == 2 && readWhole(fields[0], 100, a) && a >= 0 &&
               readWhole(fields[1], MAX_SPIN_ANGLE, b);
    if (key == "g")
        return fields.size() == 1 && readWhole(fields[0], 100, a) && (a == -100 || (a >= 0 && a <= 2));
    if (key == "c")
        return fields.size() == 1 && readWhole(fields[0], 1000000, a) && a > 0;
    // Keys this version does not know are skipped by the replay.
    return true;
}

std::optional<Batch> readPayload(const Json::Value& payload, int matchId) {
    // The type checks come before the string conversions. A missing member reads as null on a
    // const value, so it fails isString.
    if (!payload.isObject() || !payload["mid"].isString() || !payload["pm"].isString())
        return std::nullopt;
    if (leadingNumber(payload["mid"].asString()) != matchId)
        return std::nullopt;
    // "pm" is a string that itself holds JSON text, so it needs a parse of its own.
    const std::string text = payload["pm"].asString();
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 20;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value pm;
    // Past the stack limit the reader throws instead of failing.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &pm, nullptr) || !pm.isObject())
            return std::nullopt;
    } catch (const Json::Exception&) {
        return std::nullopt;
    }
    const Json::Value& mn = pm["mn"];
    const Json::Value& mv = pm["mv"];
    // 64 samples still pass and 65 do not.
    if (!mn.isInt() || !mv.isArray() || mv.size() > MAX_SAMPLES)
        return std::nullopt;
    Batch batch;
    batch.moveNum = mn.asInt();
    for (const Json::Value& sample : mv) {
        // One bad sample drops the whole batch, so a replay does not start on half of one.
        if (!isValidSample(sample))
            return std::nullopt;
        batch.samples.push_back(sample);
    }
    return batch;
}

float rotationDelta(float from, float to) {
    // Both angles are reduced first, so the difference is within (-720, 720).
    float delta = std::fmod(to, 360.0f) - std::fmod(from, 360.0f);
    // From 350 to 10 the difference is -340, which becomes 20; from 10 to 350 it is 340, which
    // becomes -20.
    while (delta > 180)
        delta -= 360;
    while (delta < -180)
        delta += 360;
    return delta;
}

float spinAngleDelta(float from, float to) {
    const float pi = static_cast<float>(PI);
    // The remainder lies within one full turn either way, so a single correction is enough. From 3
    // to -3 the difference of -6 becomes about 0.28.
    float delta = std::fmod(to - from, 2 * pi);
    if (delta > pi)
        delta -= 2 * pi;
    if (delta < -pi)
        delta += 2 * pi;
    return delta;
}

}  // namespace pool::play_movement
