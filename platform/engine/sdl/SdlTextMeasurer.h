#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/TextMeasurer.h"

namespace engine {

// Measures texts with the real glyph metrics of SDL_ttf. Font files are package files found
// through FileUtils; system font names stand for Liberation Sans (regular, or bold for the
// "-Bold" names) and, for characters it lacks, the CJK face, as a device's system font covers
// every script. Opened faces are cached per (file, point size) for the measurer's life; the
// renderer draws with the same faces. Works without a window (TTF_Init only). GUI thread only.
class SdlTextMeasurer : public TextMeasurer {
  public:
    SdlTextMeasurer();
    ~SdlTextMeasurer() override;
    SdlTextMeasurer(const SdlTextMeasurer&) = delete;
    SdlTextMeasurer& operator=(const SdlTextMeasurer&) = delete;

    float getWidth(const TextFont& font, const std::string& text) override;
    float getLineHeight(const TextFont& font) override;
    bool providesGlyphs(const TextFont& font, const std::string& text) override;

    // The face that draws this text in this font; null when no file of the font can be opened.
    // Owned by the measurer.
    TTF_Font* getFace(const TextFont& font, const std::string& text);

    // Package file names that stand for a system font, in the order they are tried.
    static std::vector<std::string> systemFontFiles(const std::string& systemFontName);

  private:
    TTF_Font* open(const std::string& fileName, float size);
    bool faceProvides(TTF_Font* face, const std::string& text) const;

    bool initialised_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> faces_;  // failures are cached as null
};

}  // namespace engine
