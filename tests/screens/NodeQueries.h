#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace pool::testing {

// What a layer shows, as the screens' tests ask it: the texts of its labels, and its sprites that
// show the frame of a picture name.
inline std::vector<std::string> labelTexts(engine::Node* layer) {
    std::vector<std::string> texts;
    for (engine::Node* child : layer->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child))
            texts.push_back(label->getString());
    return texts;
}

inline bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

inline std::vector<engine::Sprite*> spritesShowing(engine::Node* layer, const std::string& picture) {
    std::vector<engine::Sprite*> found;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(picture + ".png");
    for (engine::Node* child : layer->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && frame && sprite->getSpriteFrame() == frame)
            found.push_back(sprite);
    return found;
}

}  // namespace pool::testing
