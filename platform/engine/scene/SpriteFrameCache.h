#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;
namespace detail {
struct SheetFile;
}

// Sprite frames by global name ("btn_play_unpressed.png"). A frame added under a name that is
// taken replaces the earlier one, so a sheet loaded later (a language variant) overrides
// same-named frames of an earlier one. Holds a reference on each frame. GUI thread only.
//
// Sheets are property lists (format 2: frames/frame, offset, rotated, sourceSize; format 3:
// textureRect, textureRotated, spriteOffset, spriteSourceSize) with a texture beside them:
// metadata/textureFileName relative to the list's folder, else the list's name with ".png". The
// texture's content decides its decoding (PNG, JPEG; a name such as "sheet.pvr.ccz" may hold
// PNG bytes). A sheet whose texture is missing or cannot be decoded still registers its frames,
// on a texture without pixels (they draw nothing), and says so in the log.
class SpriteFrameCache {
  public:
    // Completion of an asynchronous sheet request: the list's name as requested, and whether
    // its frames are now loaded (false: the list is missing or broken).
    using SheetLoaded = std::function<void(const std::string& plist, bool loaded)>;

    static SpriteFrameCache* getInstance();

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Every frame, and the list of loaded sheets.
    void removeSpriteFrames();
    std::vector<std::string> getSpriteFrameNames() const;

    // Loads a sheet at once. A sheet already loaded is not read again (true). False (logged)
    // when the list is missing or broken.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The frames of a sheet dictionary on a given texture, recorded as loaded from plist (when
    // not empty).
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture,
                                       const std::string& plist = "");
    // Loads a sheet on the loader thread (one thread, requests in order). done runs exactly once
    // per request on the GUI thread, in request order, also for a sheet already loaded or one
    // that is missing. done may be empty.
    void addSpriteFramesWithFileAsync(const std::string& plist, SheetLoaded done);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // The sheets loaded, by their names as requested, in load order.
    std::vector<std::string> getLoadedFiles() const;
    // Removes the frames that the sheet added and that no later sheet has replaced, and forgets
    // that it was loaded (a later request reads it again). A removed name that another sheet
    // still loaded also has takes that sheet's frame again (the latest such sheet's), so two
    // sheets sharing a frame name cannot leave it missing. Textures stay in the texture cache.
    void removeSpriteFramesFromFile(const std::string& plist);

    // Blocks until the loader thread has finished every request made so far (their completions
    // are then queued for the next GUI-thread frame). For tests and shutdown.
    void waitForLoader();
    // Forgets every frame and sheet; completions of requests made before are dropped.
    void resetForTests();

  private:
    struct Loader;
    // Applies a sheet read by the loader (GUI thread).
    void finishAsync(unsigned long long generation, const std::string& plist, const SheetLoaded& done,
                     detail::SheetFile& sheet);

    SpriteFrameCache();
    ~SpriteFrameCache();
    // Adds the frames of a parsed sheet (GUI thread).
    void addSheet(const std::string& plist, const ValueMap& dictionary, Texture2D* texture);

    std::map<std::string, SpriteFrame*> frames_;
    std::map<std::string, std::string> frameOwner_;  // frame name → sheet that added it
    std::vector<std::string> loadedFiles_;
    std::map<std::string, std::set<std::string>> sheetFrames_;  // sheet → frame names it added
    // sheet → the frames it made, by name (held), to fall back on when a later sheet goes.
    std::map<std::string, std::map<std::string, RefPtr<SpriteFrame>>> sheetFrameObjects_;
    std::unique_ptr<Loader> loader_;
};

}  // namespace engine
