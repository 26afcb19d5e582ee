#pragma once

#include <map>
#include <set>
#include <string>

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// A font as labels name it: a font file of the package ("fonts/Lato.ttf") or a system font name
// ("", "Arial", "Arial-Bold", "Arial-BoldMT"), at a size in design units.
struct TextFont {
    std::string name;
    float size = 0;
    bool systemFont = false;
};

// Measures UTF-8 texts for labels and text fields. The host installs the real measurer (glyph
// metrics of the font files); headless runs and tests use the fixed-metric one. Invalid UTF-8 is
// measured as if each bad sequence were U+FFFD. GUI thread only.
class TextMeasurer {
  public:
    virtual ~TextMeasurer();

    // Advance width of one line of text (line breaks are the caller's business).
    virtual float getWidth(const TextFont& font, const std::string& text) = 0;
    // Distance between the baselines of two lines.
    virtual float getLineHeight(const TextFont& font) = 0;
    // Whether the font can draw every character of the text (control characters excepted).
    virtual bool providesGlyphs(const TextFont& font, const std::string& text) = 0;

    // The measurer labels use; never null (the fixed-metric one until the host sets another).
    static TextMeasurer* getCurrent();
    // Not owned; null restores the fixed-metric measurer.
    static void setCurrent(TextMeasurer* measurer);
    // Restores the fixed-metric measurer and forgets its configured missing glyphs: for tests.
    static void resetForTests();
};

// Deterministic metrics: each code point advances 0.5·size, a line is 1.2·size high. Glyphs can
// be declared missing per font name, so the fallback to the system font can be exercised.
class FixedMetricMeasurer : public TextMeasurer {
  public:
    static constexpr float ADVANCE = 0.5f;
    static constexpr float LINE_HEIGHT = 1.2f;

    float getWidth(const TextFont& font, const std::string& text) override;
    float getLineHeight(const TextFont& font) override;
    bool providesGlyphs(const TextFont& font, const std::string& text) override;

    // Code points (as UTF-8 text) that the named font cannot draw; replaces earlier ones.
    void setMissingGlyphs(const std::string& fontName, const std::string& glyphs);
    void clearMissingGlyphs() { missing_.clear(); }

    // The process-wide instance that serves while no other measurer is installed.
    static FixedMetricMeasurer* getDefault();

  private:
    std::map<std::string, std::set<char32_t>> missing_;
};

// Code points of a UTF-8 text; each invalid sequence becomes U+FFFD.
std::u32string decodeUtf8(const std::string& text);

}  // namespace engine
