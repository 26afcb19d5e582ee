#pragma once

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <memory>
#include <string>

#include "java/JavaRegistry.h"

namespace java {

// The small text helpers the desktop's sandbox services share.

// JSON on one line, as the services send and keep it.
inline std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// False for text that is not JSON (also nesting past the reader's limit).
inline bool parseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const Json::Exception&) {
        return false;
    }
}

// A text argument of a Java call; empty when it is missing or not a text.
inline std::string textArgument(const JArgs& args, size_t index) {
    if (index < args.size())
        if (const std::string* value = std::get_if<std::string>(&args[index]))
            return *value;
    return "";
}

}  // namespace java
