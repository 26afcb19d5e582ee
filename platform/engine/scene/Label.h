#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextMeasurer.h"

namespace engine {

enum class GlyphCollection { DYNAMIC, NEHE, ASCII, CUSTOM };

// How a TrueType label draws: the font file of the package, its size, and the outline drawn
// around the glyphs. Glyphs are always rasterised on demand; the other fields are kept as given.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;

    TTFConfig() = default;
    TTFConfig(const std::string& filePath, float size,
              GlyphCollection glyphCollection = GlyphCollection::DYNAMIC, const char* custom = nullptr,
              bool distanceField = false, int outline = 0)
        : fontFilePath(filePath),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(custom),
          distanceFieldEnabled(distanceField),
          outlineSize(outline) {}
};

// A text node in a TrueType font file or a system font. Its content size is the laid-out text,
// measured by the current TextMeasurer: the widest line (or the fixed dimensions' width) by the
// lines' height. A text that the font cannot draw completely lays out to width 0, which is how
// creators notice that they must fall back to a system font. Anchor (0.5, 0.5). GUI thread only.
class Label : public Node {
  public:
    // maxLineWidth > 0 wraps lines at that width (the content keeps the widest line's width).
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // Switches the label to that font file (a TrueType label).
    void setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttfConfig_; }
    // Each switches the label to the system font, keeping the other system-font setting.
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return systemFontName_; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return systemFontSize_; }
    bool isSystemFontLabel() const { return usesSystemFont_; }
    // The font the text is measured and drawn in.
    TextFont getFont() const;
    // Outline of a TrueType label (0 for system fonts), drawn in black around the glyphs; the
    // content size includes it (twice the size in each direction).
    int getOutlineSize() const { return usesSystemFont_ ? 0 : std::max(ttfConfig_.outlineSize, 0); }
    Color4B getOutlineColor() const { return Color4B::BLACK; }

    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }

    void setHorizontalAlignment(TextHAlignment alignment) { hAlignment_ = alignment; }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment alignment) { vAlignment_ = alignment; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        hAlignment_ = h;
        vAlignment_ = v;
    }

    // A width above 0 wraps the text at that width and makes it the content width; a height above
    // 0 fixes the content height, otherwise the height follows the lines.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 127), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    // Removes the shadow; the outline of the font configuration stays.
    void disableEffect();
    bool isShadowEnabled() const { return shadowEnabled_; }
    const Color4B& getShadowColor() const { return shadowColor_; }
    const Size& getShadowOffset() const { return shadowOffset_; }
    int getShadowBlurRadius() const { return shadowBlurRadius_; }

    // The text broken into the lines that are drawn, top to bottom; empty when nothing shows.
    const std::vector<std::string>& getLines() const { return lines_; }
    float getLineHeight() const;

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    Label();

  private:
    void layout();
    float wrapWidth() const;
    void wrapParagraph(const std::string& paragraph, float width, TextMeasurer& measurer,
                       const TextFont& font);

    std::string text_;
    TTFConfig ttfConfig_;
    std::string systemFontName_;
    float systemFontSize_ = 12;
    bool usesSystemFont_ = false;
    Color4B textColor_ = Color4B::WHITE;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Size dimensions_;
    float maxLineWidth_ = 0;
    bool shadowEnabled_ = false;
    Color4B shadowColor_ = Color4B(0, 0, 0, 127);
    Size shadowOffset_;
    int shadowBlurRadius_ = 0;
    std::vector<std::string> lines_;
};

}  // namespace engine
