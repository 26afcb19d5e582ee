#pragma once

#include "engine/scene/ImageDecoder.h"

namespace engine {

// Decodes PNG and JPEG bytes with SDL_image into straight-alpha RGBA. Needs no window. The host
// owns it and installs it with ImageDecoder::setCurrent; decode may run on any thread (it keeps
// no state of its own).
class SdlImageDecoder : public ImageDecoder {
  public:
    SdlImageDecoder();
    ~SdlImageDecoder() override;
    SdlImageDecoder(const SdlImageDecoder&) = delete;
    SdlImageDecoder& operator=(const SdlImageDecoder&) = delete;

    bool decode(const unsigned char* data, size_t size, DecodedImage& out, std::string& error) override;
};

}  // namespace engine
