#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class DrawNode;
class Node;
class Label;
class LayerColor;
}  // namespace engine

namespace java {

// The desktop ad network's rewarded video: a short clip of its own drawn at run time over the whole
// window, above everything the game draws, as a phone's video player covers the app. Each frame is
// drawn when the network's clock reaches it (the game's loop is paused while a video plays, so the
// clip cannot run on the game's scheduler): a cue ball rolls along a table into the far pocket, a
// bar fills and the seconds to the reward count down. GUI thread.
class DesktopVideoClip : public engine::Ref {
  public:
    // Node names, for tests and screenshots.
    static constexpr const char* NODE_NAME = "desktop_video_clip";
    static constexpr const char* COUNTDOWN_NAME = "desktop_video_countdown";

    // Put on the running scene at once, on frame 0 of frameCount; null without a running scene.
    // fontFile: the TrueType font of its texts (empty: no texts).
    static DesktopVideoClip* play(const std::string& network, int frameCount, float seconds,
                                  const std::string& fontFile);

    void showFrame(int frame);
    // Taken off the scene; idempotent.
    void close();
    int getFrame() const { return frame_; }

  private:
    DesktopVideoClip() = default;
    ~DesktopVideoClip() override;

    // What the clip hid under it (the game's 3D waiting ball draws over any 2D layer), shown again
    // when it closes; held meanwhile.
    std::vector<engine::Node*> hidden_;
    engine::LayerColor* layer_ = nullptr;
    engine::DrawNode* picture_ = nullptr;
    engine::Label* countdown_ = nullptr;
    int frame_ = 0;
    int frameCount_ = 1;
    float seconds_ = 0;
};

}  // namespace java
