#pragma once

#include <SDL_ttf.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/TextMeasurer.h"

namespace engine {

// Measures texts with the real glyph metrics of SDL_ttf. Font files are package files found
// through FileUtils; system font names stand for Liberation Sans (regular, or bold for the
// "-Bold" names) and, for characters it lacks, the CJK face, as a device's system font covers
// every script. Opened faces are cached per (file, point size), the least recently used closed
// beyond MAX_FACES (a zooming label asks for a new size every frame); the renderer draws with the
// same faces, each valid until the next face is asked for. Works without a window (TTF_Init only).
// GUI thread only.
class SdlTextMeasurer : public TextMeasurer {
  public:
    // Enough for every font and size the screens use at once, with room for a system font's
    // faces opened within one request.
    static constexpr size_t MAX_FACES = 24;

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

    size_t getOpenFaceCount() const { return faces_.size(); }

  private:
    using FaceKey = std::pair<std::string, int>;
    struct OpenFace {
        FaceKey key;
        TTF_Font* face;
    };

    TTF_Font* open(const std::string& fileName, float size);
    bool faceProvides(TTF_Font* face, const std::string& text) const;

    bool initialised_ = false;
    std::list<OpenFace> faces_;  // most recently used first
    std::map<FaceKey, std::list<OpenFace>::iterator> faceIndex_;
    std::set<std::string> unopenable_;  // files that could not be opened, not tried again
};

}  // namespace engine
