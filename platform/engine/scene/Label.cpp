/*
 * Breaks a text into lines, measures them and queues them for drawing. The setters for text, font
 * and widths rerun layout(), which rebuilds lines_ and the content size from text_. draw() then
 * sends those lines with the current colours, alignment and shadow. Both take the font from
 * getFont() and the width from wrapWidth(), so the text is drawn with the settings it was measured
 * with.
 */
#include "engine/scene/Label.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "engine/render/RenderQueue.h"

namespace engine {

namespace {

std::string validUtf8(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    // Each invalid sequence becomes U+FFFD, because utf8::next in fittingPrefix throws on
    // malformed input. Only this copy is repaired: getString() still returns the text as it was
    // set.
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    return valid;
}

// Empty parts are kept: "a  b" split at spaces gives "a", "" and "b", so wrapParagraph can restore
// the double space and blank lines survive. An empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Byte length of the longest prefix of a valid UTF-8 word that fits the width; at least one
// character, so that a line always makes progress.
size_t fittingPrefix(const std::string& word, float width, TextMeasurer& measurer, const TextFont& font) {
    auto it = word.begin();
    // The first character is taken without measuring, so the word must not be empty. Without this
    // step a width narrower than one character would keep the caller's loop running forever.
    utf8::next(it, word.end());
    size_t fits = static_cast<size_t>(it - word.begin());
    while (it != word.end()) {
        utf8::next(it, word.end());
        size_t length = static_cast<size_t>(it - word.begin());
        // Cuts fall only between whole characters. If each is 10 wide, "abcdef" at width 35 gives
        // 3 bytes.
        if (measurer.getWidth(font, word.substr(0, length)) > width)
            break;
        fits = length;
    }
    return fits;
}

}  // namespace

Label::Label() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    auto* label = new Label();
    label->ttfConfig_ = config;
    label->hAlignment_ = hAlignment;
    label->maxLineWidth_ = static_cast<float>(std::max(maxLineWidth, 0));
    label->text_ = text;
    // Comes after the fields are set, since it reads the font, the wrap width and the text.
    label->layout();
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    auto* label = new Label();
    label->usesSystemFont_ = true;
    label->systemFontName_ = fontName;
    label->systemFontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->text_ = text;
    label->layout();
    label->autorelease();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    layout();
}

void Label::setTTFConfig(const TTFConfig& config) {
    ttfConfig_ = config;
    // The system font's name and size stay stored and count again once one of their setters is
    // called.
    usesSystemFont_ = false;
    layout();
}

void Label::setSystemFontName(const std::string& fontName) {
    systemFontName_ = fontName;
    usesSystemFont_ = true;
    layout();
}

void Label::setSystemFontSize(float fontSize) {
    systemFontSize_ = fontSize;
    usesSystemFont_ = true;
    layout();
}

TextFont Label::getFont() const {
    if (usesSystemFont_)
        return TextFont{systemFontName_, systemFontSize_, true};
    return TextFont{ttfConfig_.fontFilePath, ttfConfig_.fontSize, false};
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(width, 0.0f), std::max(height, 0.0f));
    layout();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(width, 0.0f);
    layout();
}

// No new layout is needed, as the shadow does not count towards the content size.
void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlurRadius_ = blurRadius;
}

void Label::disableEffect() {
    shadowEnabled_ = false;
}

float Label::getLineHeight() const {
    return TextMeasurer::getCurrent()->getLineHeight(getFont());
}

float Label::wrapWidth() const {
    // A fixed width wins over the maximum line width: 200 and 300 give 200. A result of 0 means no
    // wrapping.
    return dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
}

void Label::wrapParagraph(const std::string& paragraph, float width, TextMeasurer& measurer,
                          const TextFont& font) {
    // Remembers where this paragraph begins in lines_, to tell at the end whether it has produced
    // a line.
    const size_t firstLine = lines_.size();
    std::string line;
    bool hasLine = false;
    for (const std::string& word : split(paragraph, ' ')) {
        // Words are added for as long as the line fits. With characters 10 wide and width 50, "ab
        // cd efg" gives "ab cd" and "efg". hasLine, not the line's emptiness, decides about the
        // space, so leading spaces are kept.
        std::string candidate = hasLine ? line + " " + word : word;
        if (measurer.getWidth(font, candidate) <= width) {
            line = std::move(candidate);
            hasLine = true;
            continue;
        }
        if (hasLine)
            lines_.push_back(line);
        // A word wider than the whole line is broken between characters.
        std::string rest = word;
        // Continuing with 10 per character, "abcdefgh" at width 30 gives "abc" and "def"; the
        // remaining "gh" starts a line that later words may join.
        while (!rest.empty() && measurer.getWidth(font, rest) > width) {
            size_t cut = fittingPrefix(rest, width, measurer, font);
            lines_.push_back(rest.substr(0, cut));
            rest.erase(0, cut);
        }
        line = rest;
        // The rest is empty when the last character was cut off, or when the word was an empty
        // part from a space at the break; that space is then dropped.
        hasLine = !rest.empty();
    }
    // An empty paragraph still takes a line.
    if (hasLine || lines_.size() == firstLine)
        lines_.push_back(line);
}

void Label::layout() {
    // Cleared before the font check below, so that its early return leaves draw() with nothing to
    // queue.
    lines_.clear();
    TextMeasurer& measurer = *TextMeasurer::getCurrent();
    TextFont font = getFont();
    Size size(dimensions_.width, dimensions_.height);

    std::string text = validUtf8(text_);
    if (!text.empty() && !measurer.providesGlyphs(font, text)) {
        // The font cannot draw this text: nothing shows, and the zero width tells the creator.
        Node::setContentSize(Size(0, dimensions_.height));
        return;
    }
    if (!text.empty()) {
        float wrap = wrapWidth();
        for (const std::string& paragraph : split(text, '\n')) {
            if (wrap > 0)
                wrapParagraph(paragraph, wrap, measurer, font);
            else
                lines_.push_back(paragraph);
        }
    }
    // An outline grows every glyph by its size on each side, so measured text grows by twice it;
    // fixed dimensions stay as given.
    const float outline = lines_.empty() ? 0.0f : 2.0f * static_cast<float>(getOutlineSize());
    if (dimensions_.width <= 0) {
        float widest = 0;
        for (const std::string& line : lines_) widest = std::max(widest, measurer.getWidth(font, line));
        size.width = widest + outline;
    }
    if (dimensions_.height <= 0)
        size.height = static_cast<float>(lines_.size()) * measurer.getLineHeight(font) + outline;
    Node::setContentSize(size);
}

void Label::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (lines_.empty())
        return;
    const Color3B& tint = getColor();
    // The queued item gets its own copy of lines and style, so later changes to the label do not
    // alter it.
    auto text = std::make_shared<TextDrawInfo>();
    text->lines = lines_;
    text->font = getFont();
    text->lineHeight = getLineHeight();
    // The node's colour and opacity scale the text colour in whole numbers, dropping fractions:
    // 200 under a tint of 128 gives 100.
    text->color = Color4B(static_cast<uint8_t>(textColor_.r * tint.r / 255),
                          static_cast<uint8_t>(textColor_.g * tint.g / 255),
                          static_cast<uint8_t>(textColor_.b * tint.b / 255),
                          static_cast<uint8_t>(textColor_.a * getOpacity() / 255));
    text->hAlignment = hAlignment_;
    text->vAlignment = vAlignment_;
    text->wrapWidth = wrapWidth();
    text->outlineSize = getOutlineSize();
    text->outlineColor = getOutlineColor();
    text->shadow = shadowEnabled_;
    text->shadowColor = shadowColor_;
    text->shadowOffset = shadowOffset_;
    text->shadowBlurRadius = shadowBlurRadius_;

    DrawItem item;
    item.kind = DrawItem::Kind::TEXT;
    item.node = this;
    item.nodeToWorld = nodeToWorld;
    item.size = getContentSize();
    item.color = text->color;
    item.globalZ = getGlobalZOrder();
    const Size& box = item.size;
    // Corners are transformed to world positions here. v runs against y: 1 at the bottom edge, 0
    // at the top.
    auto corner = [&](float x, float y, float u, float v) {
        Vec2 world = nodeToWorld.apply(Vec2(x, y));
        return Vertex{world.x, world.y, u, v, item.color};
    };
    RenderQueue::appendQuad(item.vertices, corner(0, 0, 0, 1), corner(box.width, 0, 1, 1),
                            corner(box.width, box.height, 1, 0), corner(0, box.height, 0, 0));
    // Moved last, because item.color above still reads from it.
    item.text = std::move(text);
    queue.add(std::move(item));
}

}  // namespace engine
