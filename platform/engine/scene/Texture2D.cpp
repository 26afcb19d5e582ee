/*
 * Stores a picture from raw pixels, an image or ready-made runs, and rebuilds its RGBA form on
 * demand. The init methods check their input before changing any member, so a refused call leaves
 * the earlier content and id in place. The pixel paths set the buffer and size first, then let
 * compressPixels choose between runs and plain RGBA, and take a new id last. Reading goes through
 * getPixels, which calls restorePixels when the buffer is empty; takePixels empties it again if
 * the content can be rebuilt.
 */
#include "engine/scene/Texture2D.h"

#include <atomic>
#include <limits>

#include "engine/base/Log.h"
#include "engine/scene/Image.h"
#include "engine/scene/ImageDecoder.h"

namespace engine {

namespace {
// Starts at 1, so the initial id 0 of a texture without content matches no assigned id.
std::atomic<unsigned long long> nextTextureId{1};
// Pixels are kept as runs when these take at most this share of them (one in ...).
constexpr size_t COMPRESSED_SHARE = 4;

size_t bytesPerPixel(Texture2D::PixelFormat format) {
    switch (format) {
        case Texture2D::PixelFormat::RGBA8888:
            return 4;
        case Texture2D::PixelFormat::RGB888:
            return 3;
        case Texture2D::PixelFormat::A8:
            return 1;
    }
    // Reached only by a value outside the enumerators.
    return 4;
}
}  // namespace

Texture2D::Texture2D() = default;

Texture2D* Texture2D::create() {
    auto* texture = new Texture2D();
    texture->autorelease();
    return texture;
}

void Texture2D::assignNewId() {
    id_ = nextTextureId.fetch_add(1);
}

const std::vector<uint8_t>& Texture2D::getPixels() const {
    // After a failed restore the buffer stays empty, so the next call tries, and logs, again.
    if (rgba_.empty() && hasPixels())
        restorePixels();
    return rgba_;
}

std::vector<uint8_t> Texture2D::takePixels() {
    getPixels();
    // With neither runs nor an encoded file this buffer is the only copy, so the caller gets a
    // duplicate.
    if (!canRestorePixels())
        return rgba_;
    std::vector<uint8_t> taken;
    taken.swap(rgba_);
    return taken;
}

// A 100×100 picture takes 40000 bytes as RGBA, so its runs may use at most 10000.
bool Texture2D::worthKeepingAsRuns(const RunLengthPicture& runs) {
    // Runs pay where a picture has long stretches of one colour; a photograph stays as it is.
    return !runs.empty() && runs.bytes() * COMPRESSED_SHARE <= static_cast<size_t>(runs.getWidth()) *
                                                                     static_cast<size_t>(runs.getHeight()) * 4;
}

bool Texture2D::initWithRuns(RunLengthPicture&& runs) {
    if (runs.empty())
        return false;
    width_ = runs.getWidth();
    height_ = runs.getHeight();
    contentSize_ = Size(static_cast<float>(width_), static_cast<float>(height_));
    compressed_ = std::move(runs);
    // Swapping with a temporary frees the memory; clear() would keep the capacity.
    std::vector<uint8_t>().swap(rgba_);
    encoded_.clear();
    assignNewId();
    return true;
}

// Needs rgba_, width_ and height_ already set for the new content.
void Texture2D::compressPixels() {
    compressed_ = RunLengthPicture::encode(rgba_, width_, height_);
    if (!worthKeepingAsRuns(compressed_)) {
        // Empty runs make getCompressed return null and send restorePixels to the encoded file.
        compressed_ = RunLengthPicture();
        return;
    }
    std::vector<uint8_t>().swap(rgba_);
    encoded_.clear();
}

// Runs come first, since they need no decoder. The id stays, because the content is the same.
void Texture2D::restorePixels() const {
    if (!compressed_.empty()) {
        rgba_ = compressed_.cut(0, 0, width_, height_);
        return;
    }
    ImageDecoder* decoder = ImageDecoder::getCurrent();
    DecodedImage decoded;
    std::string error;
    if (!decoder)
        error = "no image decoder is installed";
    else if (decoder->decode(encoded_.data(), encoded_.size(), decoded, error) &&
             (decoded.width != width_ || decoded.height != height_))
        error = "its size changed";
    if (!error.empty()) {
        log("Texture2D: the %dx%d pixels cannot be decoded again (%s)", width_, height_, error.c_str());
        return;
    }
    rgba_ = std::move(decoded.rgba);
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->isEmpty()) {
        log("Texture2D: no image");
        return false;
    }
    return initWithData(image->getData().data(), image->getData().size(), PixelFormat::RGBA8888,
                        image->getWidth(), image->getHeight(),
                        Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())));
}

bool Texture2D::initWithRgba(std::vector<uint8_t>&& rgba, int pixelsWide, int pixelsHigh,
                             std::vector<unsigned char> encoded) {
    // Dividing avoids an overflowing product. For 3×2 pixels, 24 bytes give 24/4/3 = 2 rows and
    // pass; 23 give 1 and are refused.
    if (pixelsWide <= 0 || pixelsHigh <= 0 ||
        rgba.size() / 4 / static_cast<size_t>(pixelsWide) < static_cast<size_t>(pixelsHigh)) {
        log("Texture2D: refused %dx%d pixels in %zu bytes", pixelsWide, pixelsHigh, rgba.size());
        return false;
    }
    // Cuts off surplus bytes after the last row.
    rgba.resize(static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) * 4);
    rgba_ = std::move(rgba);
    encoded_ = std::move(encoded);
    width_ = pixelsWide;
    height_ = pixelsHigh;
    contentSize_ = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    compressPixels();
    assignNewId();
    return true;
}

bool Texture2D::initWithData(const void* data, size_t dataLength, PixelFormat format, int pixelsWide,
                             int pixelsHigh, const Size& contentSize) {
    const size_t bpp = bytesPerPixel(format);
    // Proves that width × height × bpp fits size_t before the products below are formed.
    if (!data || pixelsWide <= 0 || pixelsHigh <= 0 ||
        static_cast<size_t>(pixelsWide) >
            std::numeric_limits<size_t>::max() / bpp / static_cast<size_t>(pixelsHigh)) {
        log("Texture2D: refused %dx%d pixels", pixelsWide, pixelsHigh);
        return false;
    }
    const size_t pixels = static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh);
    if (dataLength < pixels * bpp) {
        log("Texture2D: %dx%d pixels need %zu bytes, got %zu", pixelsWide, pixelsHigh, pixels * bpp,
            dataLength);
        return false;
    }
    const auto* in = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* out = &rgba[i * 4];
        switch (format) {
            case PixelFormat::RGBA8888:
                out[0] = in[i * 4], out[1] = in[i * 4 + 1], out[2] = in[i * 4 + 2], out[3] = in[i * 4 + 3];
                break;
            case PixelFormat::RGB888:
                // Pixel 1 reads bytes 3 to 5 and writes bytes 4 to 7.
                out[0] = in[i * 3], out[1] = in[i * 3 + 1], out[2] = in[i * 3 + 2], out[3] = 255;
                break;
            case PixelFormat::A8:
                out[0] = out[1] = out[2] = 255, out[3] = in[i];
                break;
        }
    }
    rgba_ = std::move(rgba);
    // Drops the previous content's file, so setEncodedSource has to come after this call.
    encoded_.clear();
    width_ = pixelsWide;
    height_ = pixelsHigh;
    // Both sides must be positive: 50×0 falls back to the pixel size entirely.
    contentSize_ = (contentSize.width > 0 && contentSize.height > 0)
                       ? contentSize
                       : Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    compressPixels();
    assignNewId();
    return true;
}

}  // namespace engine
