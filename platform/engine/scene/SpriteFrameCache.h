#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

class SpriteFrame;

// Sprite frames by global name ("btn_play_unpressed.png"). A frame added under a name that is
// taken replaces the earlier one. Holds a reference on each frame. GUI thread only.
class SpriteFrameCache {
  public:
    static SpriteFrameCache* getInstance();

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    std::vector<std::string> getSpriteFrameNames() const;

  private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();

    std::map<std::string, SpriteFrame*> frames_;
};

}  // namespace engine
