#include "engine/scene/ImageDecoder.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<ImageDecoder*> currentDecoder{nullptr};
}

ImageDecoder::~ImageDecoder() = default;

ImageDecoder* ImageDecoder::getCurrent() {
    return currentDecoder.load();
}

void ImageDecoder::setCurrent(ImageDecoder* decoder) {
    currentDecoder.store(decoder);
}

}  // namespace engine
