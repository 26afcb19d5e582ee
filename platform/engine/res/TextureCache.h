#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Image;
class Texture2D;

// Textures by key: a file's full path (sheets, models) or a key the caller chooses (picture
// URLs, cue ids). Holds one reference on each texture. GUI thread only.
class TextureCache {
  public:
    static TextureCache* getInstance();

    // The texture of an image file found through FileUtils, keyed by its full path; decoded on
    // first use. Null (logged) when the file is missing or not an image.
    Texture2D* addImage(const std::string& path);
    // A texture of the image under the key. When the key is taken, the texture already there is
    // returned and the image is not used. Null for an empty image.
    Texture2D* addImage(Image* image, const std::string& key);
    // Decodes the bytes (PNG, JPEG) into a texture under the key; as above when the key is taken.
    Texture2D* addImageFromData(const unsigned char* data, size_t size, const std::string& key);
    // As addImageFromData, with the decoding on the cache's loader thread: done runs exactly once
    // per request, later, on the GUI thread, with the texture under the key (null when the bytes
    // are no picture). For pictures that arrive from outside, which may be large.
    using TextureLoaded = std::function<void(Texture2D* texture)>;
    void addImageFromDataAsync(std::vector<unsigned char> bytes, const std::string& key, TextureLoaded done);
    // Adds a ready texture under the key, replacing any texture there.
    void addTexture(Texture2D* texture, const std::string& key);

    // Null when absent. A file name is also looked up by its full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    std::vector<std::string> getTextureKeys() const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();

    // Blocks until the loader thread has decoded everything asked so far (the completions then
    // wait for the next GUI-thread frame). For tests and shutdown.
    void waitForLoader();
    // Drops waiting requests and completions not yet run, and every texture.
    void resetForTests();

  private:
    struct Loader;

    TextureCache();
    ~TextureCache();

    std::map<std::string, Texture2D*> textures_;
    std::unique_ptr<Loader> loader_;
};

}  // namespace engine
