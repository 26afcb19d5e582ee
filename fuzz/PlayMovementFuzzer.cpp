// Feeds arbitrary text to the live aim stream's payload reader as the "pm" member of a payload for
// the watched match (and, when the text is itself a JSON object, as the whole payload), then checks
// what it accepts: a capped batch whose samples all pass the sample check. Never a crash.
#include <json/reader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "table/PlayMovement.h"

namespace {

void check(const Json::Value& payload) {
    const auto batch = pool::play_movement::readPayload(payload, 10);
    if (!batch)
        return;
    if (batch->samples.size() > pool::play_movement::MAX_SAMPLES)
        std::abort();
    for (const Json::Value& sample : batch->samples) {
        if (!pool::play_movement::isValidSample(sample))
            std::abort();
        if (sample.isString())
            (void)pool::play_movement::splitFields(sample.asString());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value payload(Json::objectValue);
    payload["mid"] = "10";
    payload["pm"] = text;
    check(payload);

    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 20;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value whole;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &whole, nullptr))
            return 0;
    } catch (const Json::Exception&) {
        return 0;
    }
    check(whole);
    return 0;
}
