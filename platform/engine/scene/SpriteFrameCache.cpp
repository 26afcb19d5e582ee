/*
 * Loads sprite sheets and keeps their frames by name, with a record of which sheet each came from
 * so that a sheet can be unloaded again. Loading has two halves: readSheet finds, parses and
 * decodes the files without touching the cache's maps, then sheetTexture and addSheet fill the
 * texture cache and those maps. The synchronous call runs both in turn; the asynchronous one runs
 * the first on the worker and hands the second to the GUI thread through finishAsync. When sheets
 * share a frame name the last one added wins, and removing it brings back the frame of the latest
 * other loaded sheet.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/WorkerQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/res/Plist.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/Image.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/RunLengthPicture.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

namespace engine {

// A sheet read from disk: its dictionary, its texture's full path and the texture's bytes
// decoded when that worked. Made on either thread; touches no engine state.
struct detail::SheetFile {
    // True once the list has a frames dictionary, even when its texture is missing or cannot be
    // decoded.
    bool ok = false;
    ValueMap dictionary;
    std::string texturePath;  // full path; empty when the texture file is missing
    bool decoded = false;
    DecodedImage image;
    std::vector<unsigned char> encoded;  // the texture file's bytes, once decoded
    RunLengthPicture runs;               // the pixels as runs, when they are kept so
};

namespace {

using detail::SheetFile;

// Keeps the trailing slash so that a name can be appended directly: "ui/a.plist" gives "ui/", a
// bare "a.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Compares whole path components, so "a/../b" is caught at its second component while "a..b"
// passes.
bool hasParentComponent(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// The length is checked first because std::equal would otherwise read past the end of a short
// file. The magic's chars are compared as unsigned, since char may be signed.
bool startsWith(const std::vector<unsigned char>& bytes, const char* magic, size_t length) {
    return bytes.size() >= length &&
           std::equal(magic, magic + length, bytes.begin(),
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

// The texture's content decides how it is read: sheet textures keep the engine's compressed
// texture name but hold PNG bytes.
bool decodeTexture(const std::string& path, const std::vector<unsigned char>& bytes, DecodedImage& out) {
    if (startsWith(bytes, "CCZ!", 4) || startsWith(bytes, "CCZp", 4) || startsWith(bytes, "PVR\3", 4)) {
        log("SpriteFrameCache: %s is a compressed PVR texture, which this engine cannot read", path.c_str());
        return false;
    }
    ImageDecoder* decoder = ImageDecoder::getCurrent();
    if (!decoder) {
        log("SpriteFrameCache: no image decoder for %s", path.c_str());
        return false;
    }
    std::string error;
    if (!decoder->decode(bytes.data(), bytes.size(), out, error)) {
        log("SpriteFrameCache: cannot decode %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// A failure up to the frames check returns with ok false. A texture failure after it leaves ok
// true, with texturePath empty or decoded false, so the sheet still loads its frames.
SheetFile readSheet(const std::string& plist, bool decode) {
    SheetFile sheet;
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(plist);
    std::vector<unsigned char> data =
        fullPath.empty() ? std::vector<unsigned char>() : files->getDataFromFile(fullPath);
    if (data.empty()) {
        log("SpriteFrameCache: no sheet %s", plist.c_str());
        return sheet;
    }
    std::string error;
    sheet.dictionary = Plist::parseDictionary(reinterpret_cast<const char*>(data.data()), data.size(), error);
    if (!error.empty()) {
        log("SpriteFrameCache: sheet %s is broken (%s)", plist.c_str(), error.c_str());
        return sheet;
    }
    if (sheet.dictionary.get("frames").getType() != Value::Type::MAP) {
        log("SpriteFrameCache: sheet %s has no frames dictionary", plist.c_str());
        return sheet;
    }
    // Set before the texture is looked for, because the early returns below must still count as a
    // loaded sheet.
    sheet.ok = true;

    // The texture: metadata's name beside the list, else the list's name as ".png".
    std::string textureName = sheet.dictionary.get("metadata").asValueMap().get("textureFileName").asString();
    std::string candidate;
    // The name comes from the file (downloaded bundles too): it may only name a file beside it
    // or below it.
    if (!textureName.empty() && (textureName.front() == '/' || hasParentComponent(textureName))) {
        log("SpriteFrameCache: sheet %s names the texture %s outside its folder; its frames draw nothing",
            plist.c_str(), textureName.c_str());
        return sheet;
    }
    if (!textureName.empty()) {
        // A file beside the list comes first; only when there is none is the bare name looked up
        // through FileUtils.
        candidate = folderOf(fullPath) + textureName;
        if (!files->isFileExist(candidate) && files->isFileExist(textureName))
            candidate = files->fullPathForFilename(textureName);
    } else {
        candidate = fullPath;
        // "ui/a.plist" loses its last 6 characters and becomes "ui/a.png"; a list with another
        // ending just gets ".png" added.
        if (candidate.size() >= 6 && candidate.compare(candidate.size() - 6, 6, ".plist") == 0)
            candidate.resize(candidate.size() - 6);
        candidate += ".png";
    }
    if (!files->isFileExist(candidate)) {
        log("SpriteFrameCache: sheet %s has no texture file (%s); its frames draw nothing", plist.c_str(),
            candidate.c_str());
        return sheet;
    }
    // The full path is also the texture cache's key, so sheets that resolve to the same image
    // share one texture.
    sheet.texturePath = files->fullPathForFilename(candidate);
    if (decode) {
        std::vector<unsigned char> bytes = files->getDataFromFile(sheet.texturePath);
        sheet.decoded = decodeTexture(sheet.texturePath, bytes, sheet.image);
        if (sheet.decoded) {
            // Compressed here, on the loader's thread, so that sheets decoded one after the other
            // do not wait for the GUI thread as whole pixels.
            sheet.runs = RunLengthPicture::encode(sheet.image.rgba, sheet.image.width, sheet.image.height);
            // Only one form of the pixels is kept. Assigning a new vector hands back the old one's
            // memory, and whether runs is empty later tells sheetTexture which form it has.
            if (Texture2D::worthKeepingAsRuns(sheet.runs))
                sheet.image.rgba = std::vector<uint8_t>();
            else
                sheet.runs = RunLengthPicture();
            sheet.encoded = std::move(bytes);
        }
    }
    return sheet;
}

// The sheet's texture on the GUI thread: the cached one, or one made from the decoded pixels, or
// (logged) an empty one that draws nothing, so that the frames still exist.
Texture2D* sheetTexture(SheetFile& sheet) {
    // Takes what it needs out of the sheet by moving, so a SheetFile can be turned into a texture
    // only once.
    TextureCache* cache = TextureCache::getInstance();
    if (!sheet.texturePath.empty()) {
        // Another sheet may have brought in the same image while this one was being read; its
        // texture is then used and the pixels decoded here are dropped with the sheet.
        if (Texture2D* known = cache->getTextureForKey(sheet.texturePath))
            return known;
    }
    Texture2D* texture = Texture2D::create();
    if (sheet.decoded) {
        if (!sheet.runs.empty())
            texture->initWithRuns(std::move(sheet.runs));
        else
            texture->initWithRgba(std::move(sheet.image.rgba), sheet.image.width, sheet.image.height,
                                  std::move(sheet.encoded));
    } else if (!sheet.texturePath.empty()) {
        log("SpriteFrameCache: %s could not be decoded; its frames draw nothing", sheet.texturePath.c_str());
    }
    // A texture without a path has no key to be found by, so it is left out of the cache.
    if (!sheet.texturePath.empty())
        cache->addTexture(texture, sheet.texturePath);
    return texture;
}

}  // namespace

// Sheets asked for asynchronously are read on one worker, in order; a reset's generation drops
// completions queued before it.
struct SpriteFrameCache::Loader {
    // One worker reads one sheet at a time, so requests finish reading in the order they were
    // made.
    WorkerQueue worker;
    // Each request carries the value it was made under; finishAsync drops it when the two no
    // longer match.
    std::atomic<unsigned long long> generation{0};
};

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Never destroyed: frames may be released while the process exits, and the loader thread
    // lives as long as the process.
    static SpriteFrameCache* const instance = new SpriteFrameCache();
    return instance;
}

SpriteFrameCache::SpriteFrameCache() : loader_(std::make_unique<Loader>()) {}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

// The cache holds its own reference to the frame. A name already present is replaced, and a null
// frame is ignored.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame)
        return;
    // Retained before the old frame is released, so that adding the same frame again under its
    // name cannot destroy it in between.
    frame->retain();
    auto [it, inserted] = frames_.emplace(name, frame);
    if (!inserted) {
        SpriteFrame* old = it->second;
        it->second = frame;
        old->release();
    }
    // A frame added by hand belongs to no sheet, so unloading a sheet leaves it alone. Callers
    // that add for a sheet must therefore set the owner after this call.
    frameOwner_.erase(name);
}

// The caller gets no reference of its own and must retain the frame to keep it beyond its removal
// from the cache.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end())
        return;
    SpriteFrame* frame = it->second;
    // Both entries go before the release, so the maps do not hold a pointer to a frame that may
    // just have been destroyed.
    frames_.erase(it);
    frameOwner_.erase(name);
    frame->release();
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, SpriteFrame*> frames;
    // The frames are moved aside and all records cleared first, so the cache is already empty
    // while the references are released.
    frames.swap(frames_);
    frameOwner_.clear();
    loadedFiles_.clear();
    sheetFrames_.clear();
    sheetFrameObjects_.clear();
    for (auto& [name, frame] : frames) frame->release();
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> names;
    for (const auto& [name, frame] : frames_) names.push_back(name);
    return names;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // A loaded sheet is not read again, so changes to its file show only after it has been
    // removed.
    if (isSpriteFramesWithFileLoaded(plist))
        return true;
    SheetFile sheet = readSheet(plist, true);
    if (!sheet.ok)
        return false;
    addSheet(plist, sheet.dictionary, sheetTexture(sheet));
    return true;
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture,
                                                     const std::string& plist) {
    addSheet(plist, dictionary, texture);
}

// Builds a frame for each usable entry and records it under the sheet. A broken entry is logged
// and skipped without failing the rest. With an empty plist name the frames are added without an
// owner and no sheet is listed as loaded.
void SpriteFrameCache::addSheet(const std::string& plist, const ValueMap& dictionary, Texture2D* texture) {
    const ValueMap& frames = dictionary.get("frames").asValueMap();
    std::set<std::string>& owned = sheetFrames_[plist];
    for (const auto& [name, entry] : frames) {
        const ValueMap& info = entry.asValueMap();
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size source;
        if (info.contains("frame")) {  // format 1 and 2
            rect = rectFromString(info.get("frame").asString());
            rotated = info.get("rotated").asBool();
            offset = pointFromString(info.get("offset").asString());
            source = sizeFromString(info.get("sourceSize").asString());
        } else if (info.contains("textureRect")) {  // format 3
            rect = rectFromString(info.get("textureRect").asString());
            rotated = info.get("textureRotated").asBool();
            offset = pointFromString(info.get("spriteOffset").asString());
            source = sizeFromString(info.get("spriteSourceSize").asString());
        } else {
            log("SpriteFrameCache: frame %s of %s has no rectangle; skipped", name.c_str(), plist.c_str());
            continue;
        }
        // Written as negated comparisons so that a NaN, which fails every comparison, is rejected
        // too.
        if (!(rect.size.width > 0 && rect.size.height > 0) || !(rect.origin.x >= 0 && rect.origin.y >= 0)) {
            log("SpriteFrameCache: frame %s of %s has an empty rectangle; skipped", name.c_str(),
                plist.c_str());
            continue;
        }
        // Without a usable source size the picture counts as untrimmed: a 30 by 20 rectangle gets
        // an original size of 30 by 20.
        if (!(source.width > 0 && source.height > 0))
            source = rect.size;
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, source);
        addSpriteFrame(frame, name);
        if (!plist.empty()) {
            // Must follow addSpriteFrame, which erases the name's owner.
            frameOwner_[name] = plist;
            owned.insert(name);
            // Kept per sheet besides the shared name map, so that a frame hidden by a later sheet
            // of the same name can be given back.
            sheetFrameObjects_[plist][name] = frame;
        }
    }
    // The lookup at the top created an entry for the empty name; it is removed here so that
    // unowned frames are not taken for a sheet's.
    if (plist.empty()) {
        sheetFrames_.erase(plist);
        sheetFrameObjects_.erase(plist);
        return;
    }
    // A sheet added again keeps its old place in the list, which is also the order used to choose
    // a replacement frame on removal.
    if (std::find(loadedFiles_.begin(), loadedFiles_.end(), plist) == loadedFiles_.end())
        loadedFiles_.push_back(plist);
}

void SpriteFrameCache::addSpriteFramesWithFileAsync(const std::string& plist, SheetLoaded done) {
    // The generation and the loaded state are taken here, at the time of the request, so the
    // worker does not read the cache's lists.
    const unsigned long long generation = loader_->generation.load();
    const bool alreadyLoaded = isSpriteFramesWithFileLoaded(plist);
    // The lambda is mutable so that done can be moved on to the completion; in a const closure
    // std::move would only copy it.
    loader_->worker.post([this, generation, plist, done = std::move(done), alreadyLoaded]() mutable {
        // Shared so that copies of the completion do not copy the pixels, and so that the
        // completion can still move them out of the sheet.
        auto sheet = std::make_shared<SheetFile>();
        if (!alreadyLoaded)
            *sheet = readSheet(plist, true);
        // The completion goes to the GUI thread; requests of an earlier generation (before a
        // reset) are dropped there.
        Director::getInstance()->getScheduler()->runOnGuiThread(
            [this, generation, plist, done = std::move(done), sheet]() {
                finishAsync(generation, plist, done, *sheet);
            });
    });
}

void SpriteFrameCache::finishAsync(unsigned long long generation, const std::string& plist,
                                   const SheetLoaded& done, SheetFile& sheet) {
    // A dropped request does not call done at all.
    if (generation != loader_->generation.load())
        return;
    bool loaded = true;
    // Checked again because the sheet may have been loaded since the request. When the same sheet
    // is asked for twice in a row, both may read it, but the second finds it loaded, discards its
    // data and reports true.
    if (!isSpriteFramesWithFileLoaded(plist)) {
        loaded = sheet.ok;
        if (loaded)
            addSheet(plist, sheet.dictionary, sheetTexture(sheet));
    }
    // Called after addSheet, so the callback can already look up the sheet's frames.
    if (done)
        done(plist, loaded);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return std::find(loadedFiles_.begin(), loadedFiles_.end(), plist) != loadedFiles_.end();
}

std::vector<std::string> SpriteFrameCache::getLoadedFiles() const {
    return loadedFiles_;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto owned = sheetFrames_.find(plist);
    // Taken off the list before the loop below, which would otherwise find this very sheet as the
    // latest one and give its own frames back.
    loadedFiles_.erase(std::remove(loadedFiles_.begin(), loadedFiles_.end(), plist), loadedFiles_.end());
    if (owned != sheetFrames_.end()) {
        for (const std::string& name : owned->second) {
            auto owner = frameOwner_.find(name);
            // A name since taken over by another sheet, or by a frame added by hand, stays as it
            // is. If A and then B both bring "x", removing A leaves B's frame, while removing B
            // restores A's.
            if (owner == frameOwner_.end() || owner->second != plist)
                continue;
            removeSpriteFrameByName(name);
            // The latest other loaded sheet with a frame of that name gives it back.
            for (auto other = loadedFiles_.rbegin(); other != loadedFiles_.rend(); ++other) {
                auto objects = sheetFrameObjects_.find(*other);
                if (objects == sheetFrameObjects_.end())
                    continue;
                auto frame = objects->second.find(name);
                if (frame == objects->second.end())
                    continue;
                addSpriteFrame(frame->second.get(), name);
                // addSpriteFrame has just cleared the owner; without this line, removing the other
                // sheet later would leave the frame behind.
                frameOwner_[name] = *other;
                break;
            }
        }
        // Erased only after the loop, which walks the set of names stored in this entry.
        sheetFrames_.erase(owned);
    }
    sheetFrameObjects_.erase(plist);
}

// Waits for the worker only. Completions run separately on the GUI thread, so frames need not be
// in the cache when this returns.
void SpriteFrameCache::waitForLoader() {
    loader_->worker.waitUntilIdle();
}

void SpriteFrameCache::resetForTests() {
    loader_->worker.dropWaiting();
    // A sheet already being read, or a completion already handed to the GUI thread, carries the
    // old number and is dropped in finishAsync instead of refilling the emptied cache.
    ++loader_->generation;
    removeSpriteFrames();
}

}  // namespace engine
