#pragma once

#include <map>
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
    // Adds a ready texture under the key, replacing any texture there.
    void addTexture(Texture2D* texture, const std::string& key);

    // Null when absent. A file name is also looked up by its full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    std::vector<std::string> getTextureKeys() const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();

    void resetForTests() { removeAllTextures(); }

  private:
    TextureCache() = default;
    ~TextureCache();

    std::map<std::string, Texture2D*> textures_;
};

}  // namespace engine
