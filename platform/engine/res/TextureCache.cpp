/*
 * Keeps a map from key to texture in which each entry owns one reference, and fills it by two
 * routes. The synchronous route looks the key up, decodes on the calling thread and stores the
 * result. The asynchronous route decodes on a worker and posts a completion to the GUI thread, the
 * only place where that route touches the map. Pointers handed out are borrowed, so a caller that
 * needs a texture beyond its removal from the cache must retain it.
 */
#include "engine/res/TextureCache.h"

#include <atomic>
#include <memory>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/WorkerQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Image.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// Pictures asked for asynchronously are decoded on one worker, in order; a reset's generation
// drops completions queued before it.
struct TextureCache::Loader {
    WorkerQueue worker;
    // Each request carries the value current when it was made. After a reset moves it from 0 to 1,
    // a completion tagged 0 returns without storing a texture or calling its callback.
    std::atomic<unsigned long long> generation{0};
};

TextureCache::TextureCache() : loader_(std::make_unique<Loader>()) {}

TextureCache* TextureCache::getInstance() {
    // Never destroyed: textures may be released while the process exits.
    static TextureCache* const instance = new TextureCache();
    return instance;
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

void TextureCache::addImageFromDataAsync(std::vector<unsigned char> bytes, const std::string& key,
                                         TextureLoaded done) {
    const unsigned long long generation = loader_->generation.load();
    // The job is mutable so that the bytes and the callback can be moved out of it; const captures
    // would be copied instead.
    loader_->worker.post([this, generation, bytes = std::move(bytes), key, done = std::move(done)]() mutable {
        auto decoded = std::make_shared<DecodedImage>();
        // Shared pointers let the completion be copied without copying the buffers, and let it
        // move their contents out although its own captures are const.
        auto encoded = std::make_shared<std::vector<unsigned char>>(std::move(bytes));
        std::string error;
        ImageDecoder* decoder = ImageDecoder::getCurrent();
        if (!decoder)
            error = "no image decoder is installed";
        else if (!decoder->decode(encoded->data(), encoded->size(), *decoded, error))
            *decoded = DecodedImage();
        // The texture is made on the GUI thread.
        Director::getInstance()->getScheduler()->runOnGuiThread(
            [this, generation, key, done = std::move(done), decoded, encoded, error] {
                if (generation != loader_->generation.load())
                    return;
                // The key is looked up only now, since it may have been filled while the worker
                // decoded. Of two requests for one new key, both decode, the first stores its
                // texture, and the second drops its pixels and reports the first's texture.
                Texture2D* texture = getTextureForKey(key);
                if (!texture && !decoded->rgba.empty()) {
                    auto* made = new Texture2D();
                    if (made->initWithRgba(std::move(decoded->rgba), decoded->width, decoded->height,
                                           std::move(*encoded)))
                        textures_[key] = texture = made;  // the cache keeps the creation reference
                    else
                        made->release();
                }
                if (!texture)
                    log("TextureCache: %s is no image (%s)", key.c_str(), error.c_str());
                if (done)
                    done(texture);
            });
    });
}

void TextureCache::waitForLoader() {
    loader_->worker.waitUntilIdle();
}

void TextureCache::resetForTests() {
    loader_->worker.dropWaiting();
    // Dropping waiting jobs does not reach one already being decoded or a completion already
    // posted; the new generation makes those return early.
    ++loader_->generation;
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
    if (image->initWithImageData(data, size)) {
        texture = addImage(image, key);
        // Only a newly made texture gets here, as a taken key returned above. It receives its own
        // copy of the encoded bytes, so the caller's buffer may go afterwards.
        if (texture)
            texture->setEncodedSource(std::vector<unsigned char>(data, data + size));
    } else {
        log("TextureCache: %s is no image", key.c_str());
    }
    image->release();
    return texture;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture)
        return;
    // Retained before the old entry is released: adding the same texture again under its key goes
    // from one reference to two and back to one, instead of touching zero.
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
    // A texture stored under two keys holds two cache references, so the scan goes on after a
    // match and releases one for each entry.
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
    // Emptying the member first means that anything reaching the cache during a release finds it
    // empty and cannot disturb this loop.
    textures.swap(textures_);
    for (auto& entry : textures) entry.second->release();
}

}  // namespace engine
