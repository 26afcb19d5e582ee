#pragma once

#include <json/value.h>

#include <memory>
#include <utility>

#include "core/PointerWrapper.h"

namespace pool {

// A wrapper that shares ownership of the JSON value it carries, so the value lives as long as
// the notification that carries it and whoever else holds it: receivers read it and never free
// it. Any thread may create one; it is released on the GUI thread.
class JsonPayloadWrapper : public PointerWrapper {
  public:
    explicit JsonPayloadWrapper(std::shared_ptr<Json::Value> value)
        : PointerWrapper(value.get()), value_(std::move(value)) {}
    // A copy of the value, owned by the wrapper alone.
    static JsonPayloadWrapper* copyOf(const Json::Value& value) {
        return new JsonPayloadWrapper(std::make_shared<Json::Value>(value));
    }

  private:
    std::shared_ptr<Json::Value> value_;
};

}  // namespace pool
