#include "engine/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace engine {

namespace {
const int FORMATS = IMG_INIT_PNG | IMG_INIT_JPG;
}

SdlImageDecoder::SdlImageDecoder() {
    // Loads the codec libraries once, here on the GUI thread, rather than on the loader's thread.
    IMG_Init(FORMATS);
}

SdlImageDecoder::~SdlImageDecoder() = default;

bool SdlImageDecoder::decode(const unsigned char* data, size_t size, DecodedImage& out, std::string& error) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        error = "no image data";
        return false;
    }
    SDL_RWops* bytes = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* loaded = bytes ? IMG_Load_RW(bytes, 1) : nullptr;
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    const auto* row = static_cast<const unsigned char*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y, row += rgba->pitch)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * rgba->w * 4, row,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace engine
