// Feeds arbitrary bytes to the property-list reader, reads every value it gives back in every
// kind, and hands the result to the sprite-frame cache as a sheet, as layout files and sheet lists
// reach the game. Broken documents must end in an error text or a partial dictionary, never in a
// crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/res/Plist.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

size_t touch(const engine::Value& value, int depth) {
    size_t sum = value.asString().size() + static_cast<size_t>(value.asInt() & 1) + (value.asBool() ? 1 : 0);
    sum += static_cast<size_t>(value.asFloat() > 0);
    if (depth > engine::Plist::MAX_DEPTH + 1)
        __builtin_trap();  // the reader promised to cut deeper lists
    for (const engine::Value& item : value.asValueVector()) sum += touch(item, depth + 1);
    for (const auto& [key, item] : value.asValueMap()) sum += key.size() + touch(item, depth + 1);
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::Value root;
    std::string error;
    bool parsed = engine::Plist::parse(reinterpret_cast<const char*>(data), size, root, error);
    if (parsed != error.empty())
        __builtin_trap();  // either a value or a reason, never both or neither
    volatile size_t sink = touch(root, 0);
    (void)sink;

    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(root.asValueMap(), nullptr, "fuzz.plist");
    cache->removeSpriteFramesFromFile("fuzz.plist");
    engine::AutoreleasePool::getInstance()->clear();  // what the end of a frame does
    return 0;
}
