/*
 * Measures a text by choosing an SDL_ttf face for it and asking that face. The queries go through
 * getFace, which turns a font into file names and lets open deliver a face from the cache or from
 * disk. The cache is a list in order of use plus a map of iterators into that list, so the two
 * must change together. A later open may close an older face, so a returned pointer is for
 * immediate use.
 */
#include "engine/sdl/SdlTextMeasurer.h"

#include <utf8.h>

#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"

namespace engine {

namespace {

const char* const SYSTEM_REGULAR = "fonts/LiberationSans-Regular.ttf";
const char* const SYSTEM_BOLD = "fonts/LiberationSans-Bold.ttf";
const char* const SYSTEM_CJK = "fonts/NotoSansCJK.otf";

// Where the font packages put the faces that the build copies into the package, for runs
// without the copied assets.
std::string installedFallback(const std::string& fileName) {
    if (fileName == SYSTEM_REGULAR)
        return "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    if (fileName == SYSTEM_BOLD)
        return "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
    if (fileName == SYSTEM_CJK)
        return "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    return "";
}

// Rounds to the nearest whole point but not below 1: 12.4 gives 12, 12.5 gives 13 and 0.3 gives 1.
// Sizes that round alike share one cached face.
int pointSize(float size) {
    long points = std::lround(size);
    return points < 1 ? 1 : static_cast<int>(points);
}

}  // namespace

SdlTextMeasurer::SdlTextMeasurer() {
    // SDL_ttf counts its initialisations, so the renderer may initialise it too.
    initialised_ = TTF_Init() == 0;
    if (!initialised_)
        log("TTF_Init failed: %s", TTF_GetError());
}

SdlTextMeasurer::~SdlTextMeasurer() {
    // Faces are closed before TTF_Quit, because a font must not be closed once the library has
    // shut down.
    for (OpenFace& entry : faces_) TTF_CloseFont(entry.face);
    if (initialised_)
        TTF_Quit();
}

std::vector<std::string> SdlTextMeasurer::systemFontFiles(const std::string& systemFontName) {
    bool bold = systemFontName == "Arial-Bold" || systemFontName == "Arial-BoldMT";
    return {bold ? SYSTEM_BOLD : SYSTEM_REGULAR, SYSTEM_CJK};
}

TTF_Font* SdlTextMeasurer::open(const std::string& fileName, float size) {
    FaceKey key(fileName, pointSize(size));
    auto it = faceIndex_.find(key);
    if (it != faceIndex_.end()) {
        // splice relinks the node without invalidating iterators, so the one stored in faceIndex_
        // still points at this face.
        faces_.splice(faces_.begin(), faces_, it->second);
        return it->second->face;
    }
    if (!initialised_ || unopenable_.count(fileName))
        return nullptr;

    std::string path = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (path.empty())
        path = installedFallback(fileName);
    TTF_Font* face = nullptr;
    if (path.empty())
        log("Font %s is not in the package", fileName.c_str());
    else if (!(face = TTF_OpenFont(path.c_str(), key.second)))
        log("Could not open font %s at %d: %s", path.c_str(), key.second, TTF_GetError());
    if (!face) {
        // Failures are kept by file name alone, so a file that failed at one size is not tried at
        // another.
        unopenable_.insert(fileName);
        return nullptr;
    }
    // Makes room before inserting: with 24 faces open the last is closed, and the new one brings
    // the count back to 24. The index entry goes before pop_back, since its key is read from that
    // node.
    while (faces_.size() >= MAX_FACES) {
        TTF_CloseFont(faces_.back().face);
        faceIndex_.erase(faces_.back().key);
        faces_.pop_back();
    }
    faces_.push_front(OpenFace{key, face});
    faceIndex_[key] = faces_.begin();
    return face;
}

// An empty text passes for any open face. getLineHeight relies on this to get the first face that
// opens.
bool SdlTextMeasurer::faceProvides(TTF_Font* face, const std::string& text) const {
    if (!face)
        return false;
    for (char32_t c : decodeUtf8(text)) {
        if (c < 0x20)
            continue;  // line breaks and tabs are not drawn as glyphs
        if (!TTF_GlyphIsProvided32(face, static_cast<Uint32>(c)))
            return false;
    }
    return true;
}

TTF_Font* SdlTextMeasurer::getFace(const TextFont& font, const std::string& text) {
    if (!font.systemFont)
        return open(font.name, font.size);
    // Kept for texts that no single file covers, since a text is not divided between faces. It
    // survives the opening of the next file because it has just moved to the front, and eviction
    // takes from the back.
    TTF_Font* first = nullptr;
    for (const std::string& file : systemFontFiles(font.name)) {
        TTF_Font* face = open(file, font.size);
        if (!first)
            first = face;
        if (faceProvides(face, text))
            return face;
    }
    return first;
}

float SdlTextMeasurer::getWidth(const TextFont& font, const std::string& text) {
    if (text.empty())
        return 0;
    TTF_Font* face = getFace(font, text);
    if (!face)
        return 0;
    // SDL_ttf wants valid UTF-8.
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    int width = 0, height = 0;
    if (TTF_SizeUTF8(face, valid.c_str(), &width, &height) != 0)
        return 0;
    return static_cast<float>(width);
}

float SdlTextMeasurer::getLineHeight(const TextFont& font) {
    TTF_Font* face = getFace(font, "");
    return face ? static_cast<float>(TTF_FontLineSkip(face)) : 0;
}

bool SdlTextMeasurer::providesGlyphs(const TextFont& font, const std::string& text) {
    return faceProvides(getFace(font, text), text);
}

}  // namespace engine
