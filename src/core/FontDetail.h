#pragma once

#include <string>

#include "core/Database.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Label.h"

namespace pool {

// The font settings of one screen text, as stored in the display database's font table. Made
// from a row of the localiser's font query and kept in its caches, which hold a reference each.
// GUI thread only.
class FontDetail : public engine::Ref {
  public:
    static constexpr int DEFAULT_FONT_SIZE = 30;

    // Columns: 0 font name, 1 size, 2 red, 3 green, 4 blue, 5 alignment code, 6 shadow flag,
    // 7 maximum width, 8 effective language, 9 text name. Autoreleased.
    static FontDetail* create(const DbRow& row);
    // The settings of a text that has none: system font, size 30, black, centred. Autoreleased.
    static FontDetail* create();

    // Anchor point and alignment of an alignment code: one letter is the horizontal one ("l",
    // "c", "r"); two letters are vertical ("t", "c", "b") then horizontal; others mean centre.
    static void parseAlignment(const std::string& code, engine::Vec2& anchorPoint,
                               engine::TextHAlignment& alignment);

    std::string fontName;
    int fontSize = DEFAULT_FONT_SIZE;
    engine::Color3B fontColour = engine::Color3B::BLACK;
    engine::Vec2 anchorPoint = engine::Vec2::ANCHOR_MIDDLE;
    engine::TextHAlignment alignment = engine::TextHAlignment::CENTER;
    bool shadow = false;
    int maxWidth = 0;

  private:
    FontDetail() = default;
};

}  // namespace pool
