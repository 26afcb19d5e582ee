#include "engine/res/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Image.h"
#include "engine/scene/Texture2D.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    // Never destroyed: textures may be released while the process exits.
    static TextureCache* const instance = new TextureCache();
    return instance;
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        log("TextureCache: no image file %s", path.c_str());
        return nullptr;
    }
    if (Texture2D* known = getTextureForKey(fullPath))
        return known;
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    return addImageFromData(bytes.data(), bytes.size(), fullPath);
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (Texture2D* known = getTextureForKey(key))
        return known;
    if (!image || image->isEmpty()) {
        log("TextureCache: no image for %s", key.c_str());
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    textures_[key] = texture;  // the cache keeps the creation reference
    return texture;
}

Texture2D* TextureCache::addImageFromData(const unsigned char* data, size_t size, const std::string& key) {
    if (Texture2D* known = getTextureForKey(key))
        return known;
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageData(data, size))
        texture = addImage(image, key);
    else
        log("TextureCache: %s is no image", key.c_str());
    image->release();
    return texture;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture)
        return;
    texture->retain();
    auto [it, inserted] = textures_.emplace(key, texture);
    if (!inserted) {
        Texture2D* old = it->second;
        it->second = texture;
        old->release();
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    if (it != textures_.end())
        return it->second;
    // A file name finds the texture made from its full path.
    if (!key.empty() && key.front() != '/' && key.find("://") == std::string::npos) {
        std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
        if (!fullPath.empty() && fullPath != key) {
            it = textures_.find(fullPath);
            if (it != textures_.end())
                return it->second;
        }
    }
    return nullptr;
}

std::vector<std::string> TextureCache::getTextureKeys() const {
    std::vector<std::string> keys;
    keys.reserve(textures_.size());
    for (const auto& entry : textures_) keys.push_back(entry.first);
    return keys;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
        if (fullPath.empty() || (it = textures_.find(fullPath)) == textures_.end())
            return;
    }
    Texture2D* texture = it->second;
    textures_.erase(it);
    texture->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture)
        return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == texture) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> textures;
    textures.swap(textures_);
    for (auto& entry : textures) entry.second->release();
}

}  // namespace engine
