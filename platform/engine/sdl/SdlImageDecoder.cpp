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
    // The format and size are checked before any decoding, and only the codec of the format
    // found runs: SDL_image would otherwise try every format it knows on outside bytes.
    ImageHeader header;
    if (!readHeader(data, size, header, error))
        return false;
    SDL_RWops* bytes = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* loaded = nullptr;
    if (bytes) {
        loaded = header.format == ImageHeader::Format::PNG ? IMG_LoadPNG_RW(bytes) : IMG_LoadJPG_RW(bytes);
        SDL_RWclose(bytes);
    }
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    if (loaded->w != header.width || loaded->h != header.height) {
        SDL_FreeSurface(loaded);
        error = "picture size differs from its header";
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
