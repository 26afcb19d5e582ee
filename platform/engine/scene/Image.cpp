/*
 * Fills an image with RGBA pixels, either decoded from file bytes or given directly. Both ways end
 * in initWithRawData, so its size checks also cover what a decoder delivers. The members change
 * only after those checks pass, so a failed call leaves the earlier picture.
 */
#include "engine/scene/Image.h"

#include <limits>

#include "engine/base/Log.h"
#include "engine/scene/ImageDecoder.h"

namespace engine {

Image* Image::create() {
    auto* image = new Image();
    image->autorelease();
    return image;
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    if (!data || size == 0) {
        log("Image: no image data");
        return false;
    }
    ImageDecoder* decoder = ImageDecoder::getCurrent();
    if (!decoder) {
        log("Image: no image decoder is installed");
        return false;
    }
    DecodedImage decoded;
    std::string error;
    if (!decoder->decode(data, size, decoded, error)) {
        log("Image: cannot decode %zu bytes: %s", size, error.c_str());
        return false;
    }
    return initWithRawData(decoded.rgba.data(), decoded.rgba.size(), decoded.width, decoded.height);
}

bool Image::initWithRawData(const unsigned char* rgba, size_t size, int width, int height) {
    // Dividing the limit keeps the check itself from overflowing: with a 32-bit size_t and height
    // 65536, the widest accepted row is 16383 pixels. The sign tests come first and rule out a
    // division by zero.
    if (!rgba || width <= 0 || height <= 0 ||
        static_cast<size_t>(width) > std::numeric_limits<size_t>::max() / 4 / static_cast<size_t>(height) ||
        size < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log("Image: %dx%d pixels do not fit %zu bytes", width, height, size);
        return false;
    }
    width_ = width;
    height_ = height;
    rgba_.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return true;
}

}  // namespace engine
