#include "model/Cue.h"

namespace pool {

namespace {
Json::Value catalogue;
}

void Cue::onUpdateCompleted(const Json::Value& items) {
    if (items.isObject())
        catalogue = items;
}

Json::Value Cue::getCatalogue() {
    return catalogue;
}

void Cue::resetCues() {
    catalogue = Json::Value();
}

}  // namespace pool
