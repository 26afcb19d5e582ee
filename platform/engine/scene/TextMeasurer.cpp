/*
 * Sizes UTF-8 text by counting code points, and hands out the one measurer the process currently
 * uses. The pointer to it is shared state, and null stands for the built-in default, swapped in at
 * lookup. Width and missing-glyph checks both decode through decodeUtf8, so they agree on what one
 * character is.
 */
#include "engine/scene/TextMeasurer.h"

#include <utf8.h>

#include <iterator>

namespace engine {

namespace {
TextMeasurer*& currentMeasurer() {
    static TextMeasurer* measurer = nullptr;
    return measurer;
}
}  // namespace

std::u32string decodeUtf8(const std::string& text) {
    // utf8to32 throws on malformed input, so bad sequences are replaced before it runs.
    std::string valid;
    valid.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    std::u32string codePoints;
    utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(codePoints));
    return codePoints;
}

TextMeasurer::~TextMeasurer() = default;

TextMeasurer* TextMeasurer::getCurrent() {
    TextMeasurer* measurer = currentMeasurer();
    return measurer ? measurer : FixedMetricMeasurer::getDefault();
}

void TextMeasurer::setCurrent(TextMeasurer* measurer) {
    currentMeasurer() = measurer;
}

void TextMeasurer::resetForTests() {
    currentMeasurer() = nullptr;
    FixedMetricMeasurer::getDefault()->clearMissingGlyphs();
}

FixedMetricMeasurer* FixedMetricMeasurer::getDefault() {
    static FixedMetricMeasurer measurer;
    return &measurer;
}

float FixedMetricMeasurer::getWidth(const TextFont& font, const std::string& text) {
    // Counts code points, not bytes: three of them at size 20 give 3 * 0.5 * 20 = 30.
    return static_cast<float>(decodeUtf8(text).size()) * ADVANCE * font.size;
}

float FixedMetricMeasurer::getLineHeight(const TextFont& font) {
    return LINE_HEIGHT * font.size;
}

bool FixedMetricMeasurer::providesGlyphs(const TextFont& font, const std::string& text) {
    auto it = missing_.find(font.name);
    // A font with no entry lacks nothing; an empty set gives the same answer.
    if (it == missing_.end())
        return true;
    for (char32_t c : decodeUtf8(text))
        if (it->second.count(c))
            return false;
    return true;
}

void FixedMetricMeasurer::setMissingGlyphs(const std::string& fontName, const std::string& glyphs) {
    std::u32string codePoints = decodeUtf8(glyphs);
    missing_[fontName] = std::set<char32_t>(codePoints.begin(), codePoints.end());
}

}  // namespace engine
