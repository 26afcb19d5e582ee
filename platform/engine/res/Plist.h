#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace engine {

// Reads XML property lists: <plist> around one value, where a value is <dict> (<key> then a
// value, repeated), <array>, <string>, <integer>, <real>, <true/>, <false/>, <date> (kept as
// text) or <data> (kept as its text). Lenient: a number element whose text is no number keeps
// the text (logged), a key without a value and a value without a key are skipped (logged), and
// unknown elements are skipped. Lists nested deeper than MAX_DEPTH are cut there.
class Plist {
  public:
    static constexpr int MAX_DEPTH = 64;

    // False (with the reason) when the bytes are not XML or hold no property-list value.
    static bool parse(const char* data, size_t size, Value& out, std::string& error);
    // The root dictionary; empty (with the reason) when the document is broken or its root is not
    // a dictionary.
    static ValueMap parseDictionary(const char* data, size_t size, std::string& error);
};

}  // namespace engine
