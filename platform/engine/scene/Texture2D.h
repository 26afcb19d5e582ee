#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/RunLengthPicture.h"

namespace engine {

class Image;

// Pixels that sprites draw from, as RGBA (8 bits a channel, rows top to bottom); the renderer
// uploads them on first use, keyed by the texture's id (unique for the process, bumped with every
// new content). Pictures are not kept twice: one that compresses well as runs of equal pixels (a
// sheet of flat colours) is kept only so, and the renderer cuts the parts it draws from that; one
// that knows the encoded file its pixels were decoded from (a photograph from the network) gives
// its pixels to the renderer once uploaded and decodes them again should a later upload need them.
// Only one made from raw pixels that do not compress keeps them as they are. GUI thread only.
class Texture2D : public Ref {
  public:
    enum class PixelFormat { RGBA8888, RGB888, A8 };

    Texture2D();
    static Texture2D* create();  // autoreleased, empty

    bool initWithImage(const Image* image);
    // data holds pixelsWide × pixelsHigh pixels in the format (RGB888: opaque; A8: white with
    // that alpha). contentSize is the size in points (the pixel size when zero).
    bool initWithData(const void* data, size_t dataLength, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);

    // The encoded file (PNG, JPEG) the pixels were decoded from, kept in place of the pixels
    // while they are given away (takePixels).
    void setEncodedSource(std::vector<unsigned char> encoded) {
        if (compressed_.empty())
            encoded_ = std::move(encoded);
    }
    bool canRestorePixels() const { return !encoded_.empty() || !compressed_.empty(); }
    // The pixels as runs, when they are kept so; null otherwise.
    const RunLengthPicture* getCompressed() const { return compressed_.empty() ? nullptr : &compressed_; }

    // Takes RGBA pixels (width × height × 4 bytes) and the encoded file they were decoded from
    // (empty: none).
    bool initWithRgba(std::vector<uint8_t>&& rgba, int pixelsWide, int pixelsHigh,
                      std::vector<unsigned char> encoded = {});

    // Takes pixels already kept as runs (made where the picture was decoded).
    bool initWithRuns(RunLengthPicture&& runs);
    // Whether the texture would keep pixels so as runs (they compress well enough).
    static bool worthKeepingAsRuns(const RunLengthPicture& runs);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return contentSize_; }
    // The pixels as they are: held on from now on, expanded from the runs or decoded again first
    // when need be; empty when that fails (logged).
    const std::vector<uint8_t>& getPixels() const;
    // The pixels, handed over: a texture that can restore them then holds none; one that cannot
    // keeps a copy.
    std::vector<uint8_t> takePixels();
    bool holdsPixels() const { return !rgba_.empty(); }
    unsigned long long getId() const { return id_; }
    bool hasPixels() const { return width_ > 0 && height_ > 0; }

  private:
    void assignNewId();
    void restorePixels() const;
    // Keeps the pixels as runs instead when they compress well.
    void compressPixels();

    int width_ = 0;
    int height_ = 0;
    Size contentSize_;
    // Mutable: pixels given away are decoded again when read.
    mutable std::vector<uint8_t> rgba_;
    std::vector<unsigned char> encoded_;
    RunLengthPicture compressed_;
    unsigned long long id_ = 0;
};

}  // namespace engine
