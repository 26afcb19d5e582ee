#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <vector>

namespace pool {

// The samples of the live aim stream, as sent in a batch's "mv" list: a JSON integer is the cue's
// rotation in display degrees; a string is a key and its fields joined by ':' ("sb:X:Y" the cue
// ball at the start of a batch, "s:R:A" the spin spot, "b:X:Y" the cue ball in hand, "g:T" the
// guideline type, "c:N" the cue). Numbers are whole, cut toward zero.
namespace play_movement {

// A batch holds ten samples; a pushed or polled one with more than this is refused whole.
constexpr size_t MAX_SAMPLES = 64;
// Limits a watcher accepts: positions in table units, the spin radius in percent, angles in
// degrees.
constexpr int MAX_COORDINATE = 100000;
constexpr int MAX_ROTATION = 3600;
constexpr int MAX_SPIN_ANGLE = 360;

std::string cueBallStartSample(double x, double y);
std::string spinSample(double radiusFraction, double angleRadians);
std::string cueBallSample(double x, double y);
std::string guidelineSample(int type);
std::string cueSample(int cueId);

// The fields after the key; empty when the text is no sample string.
std::vector<std::string> splitFields(const std::string& sample);

// A received batch for the watched match, every sample checked: the key's field count, whole
// numbers within the limits, a guideline type the game knows. Null when the payload is for
// another match, its "pm" text is no JSON object, "mn" is no whole number, "mv" is no list, is too
// long or holds a sample that fails a check.
struct Batch {
    int moveNum = 0;
    std::vector<Json::Value> samples;
};
std::optional<Batch> readPayload(const Json::Value& payload, int matchId);
bool isValidSample(const Json::Value& sample);

// The turn from one angle to another the short way round: degrees in (-180, 180] for the cue,
// radians in [-pi, pi] for the spin spot.
float rotationDelta(float from, float to);
float spinAngleDelta(float from, float to);

}  // namespace play_movement
}  // namespace pool
