/*
 * Builds font settings from a database row of texts: create(row) reads the columns by position,
 * converts the numbers with toInt and lowByte, and lets parseAlignment set the anchor point and
 * text alignment together.
 */
#include "core/FontDetail.h"

#include <climits>
#include <cstdlib>

namespace pool {

namespace {

const char* const SHADOW_ON = "Y";

// A row that is too short reads as empty texts, so a missing size becomes 0, not
// DEFAULT_FONT_SIZE.
std::string column(const DbRow& row, size_t i) {
    return i < row.size() ? row[i] : std::string();
}

// Leading decimal integer (spaces and a sign allowed), 0 without digits; clamped to int.
int toInt(const std::string& text) {
    // strtol saturates at the limits of long, so the checks below also clamp numbers too big for
    // long.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Wraps instead of clamping: "256" gives 0 and "-1" gives 255.
uint8_t lowByte(const std::string& text) {
    return static_cast<uint8_t>(static_cast<unsigned int>(toInt(text)) & 0xFF);
}

}  // namespace

FontDetail* FontDetail::create(const DbRow& row) {
    auto* detail = new FontDetail();
    detail->fontName = column(row, 0);
    detail->fontSize = toInt(column(row, 1));
    detail->fontColour =
        engine::Color3B(lowByte(column(row, 2)), lowByte(column(row, 3)), lowByte(column(row, 4)));
    parseAlignment(column(row, 5), detail->anchorPoint, detail->alignment);
    detail->shadow = column(row, 6) == SHADOW_ON;
    detail->maxWidth = toInt(column(row, 7));
    detail->autorelease();
    return detail;
}

FontDetail* FontDetail::create() {
    auto* detail = new FontDetail();
    detail->autorelease();
    return detail;
}

void FontDetail::parseAlignment(const std::string& code, engine::Vec2& anchorPoint,
                                engine::TextHAlignment& alignment) {
    // Set first, so an unmatched letter leaves its axis centred: "tl" gives y 1, x 0 and LEFT,
    // while a lone "t" changes nothing.
    anchorPoint = engine::Vec2::ANCHOR_MIDDLE;
    alignment = engine::TextHAlignment::CENTER;
    if (code.empty())
        return;
    char horizontal = code[0];
    if (code.size() > 1) {
        if (code[0] == 't')
            anchorPoint.y = 1;
        if (code[0] == 'b')
            anchorPoint.y = 0;
        horizontal = code[1];
    }
    if (horizontal == 'l') {
        anchorPoint.x = 0;
        alignment = engine::TextHAlignment::LEFT;
    } else if (horizontal == 'r') {
        anchorPoint.x = 1;
        alignment = engine::TextHAlignment::RIGHT;
    }
}

}  // namespace pool
