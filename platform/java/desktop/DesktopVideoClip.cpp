/*
 * Draws a short pool scene in place of a rewarded video. Starting a clip hides the running scene's
 * visible nodes and puts a layer over them; closing or destroying it brings them back. Nothing
 * here advances time: the caller passes frame numbers, and each frame is drawn afresh from its
 * number alone. The clip holds references to its layer and to the nodes it hid until it is closed.
 */
#include "java/desktop/DesktopVideoClip.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace java {

namespace {

// Above everything the game draws, the sandbox store's sheet included.
constexpr int CLIP_Z_ORDER = (1 << 20) + 1;
const engine::Color4B BACKDROP(8, 10, 14, 255);
const engine::Color4B CLOTH(22, 110, 64, 255);
const engine::Color4B RAIL(92, 54, 28, 255);
const engine::Color4B POCKET(4, 4, 4, 255);
const engine::Color4B CUE_BALL(246, 244, 236, 255);
const engine::Color4B RED_BALL(200, 40, 36, 255);
const engine::Color4B BAR_EMPTY(60, 66, 78, 255);
const engine::Color4B BAR_FULL(232, 193, 90, 255);

// Returns null without a font or when the label cannot be made, and the clip then runs without
// that text. The parent keeps the label, so the pointer is good only as long as the parent is.
engine::Label* text(engine::Node* parent, const std::string& fontFile, const std::string& words, float size,
                    const engine::Vec2& at) {
    if (fontFile.empty())
        return nullptr;
    engine::TTFConfig config;
    config.fontFilePath = fontFile;
    config.fontSize = size;
    engine::Label* label = engine::Label::createWithTTF(config, words, engine::TextHAlignment::CENTER);
    if (!label)
        return nullptr;
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

}  // namespace

// Returns a new clip that the caller must delete, or null when no scene is running.
DesktopVideoClip* DesktopVideoClip::play(const std::string& network, int frameCount, float seconds,
                                         const std::string& fontFile) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene)
        return nullptr;
    auto* clip = new DesktopVideoClip();
    // At least one frame, because showFrame divides by this count.
    clip->frameCount_ = std::max(1, frameCount);
    clip->seconds_ = seconds;
    const engine::Size window = director->getWinSize();
    clip->layer_ = engine::LayerColor::create(BACKDROP, window.width, window.height);
    clip->layer_->setName(NODE_NAME);
    // The clip's own hold on the layer, given back in close. The picture and the countdown have
    // none and live through the layer.
    clip->layer_->retain();
    clip->picture_ = engine::DrawNode::create();
    clip->layer_->addChild(clip->picture_);
    text(clip->layer_, fontFile, "Rewarded video", 30, engine::Vec2(window.width / 2, window.height - 60));
    text(clip->layer_, fontFile, network, 20, engine::Vec2(window.width / 2, window.height - 100));
    clip->countdown_ = text(clip->layer_, fontFile, "", 26, engine::Vec2(window.width / 2, 110));
    if (clip->countdown_)
        clip->countdown_->setName(COUNTDOWN_NAME);
    // Done before the clip's layer joins the scene, or the layer would hide itself. Nodes already
    // invisible are not recorded, so close does not reveal them. The retain keeps a node valid
    // even if the game removes it during the clip.
    for (engine::Node* child : scene->getChildren())
        if (child->isVisible()) {
            child->retain();
            child->setVisible(false);
            clip->hidden_.push_back(child);
        }
    scene->addChild(clip->layer_, CLIP_Z_ORDER);
    clip->showFrame(0);
    return clip;
}

DesktopVideoClip::~DesktopVideoClip() {
    close();
}

// Frames may come in any order, and after close a call does nothing.
void DesktopVideoClip::showFrame(int frame) {
    if (!layer_)
        return;
    // The frame equal to the count is allowed and means the end: with 300 frames, 150 gives a
    // progress of 0.5 and 300 gives 1.
    frame_ = std::clamp(frame, 0, frameCount_);
    const float progress = static_cast<float>(frame_) / static_cast<float>(frameCount_);
    const engine::Size window = layer_->getContentSize();
    // Without this, each frame's shapes would pile up on those of the frames before.
    picture_->clear();

    // A table across the middle, a pocket at its far end.
    const float left = window.width * 0.15f, right = window.width * 0.85f;
    const float bottom = window.height * 0.35f, top = window.height * 0.68f;
    // Larger than the cloth by 24 on each side and drawn first, so only a border of it stays
    // visible.
    picture_->drawSolidRect({left - 24, bottom - 24}, {right + 24, top + 24}, RAIL);
    picture_->drawSolidRect({left, bottom}, {right, top}, CLOTH);
    const float middle = (bottom + top) / 2;
    const engine::Vec2 pocket(right - 6, middle);
    picture_->drawSolidCircle(pocket, 26, 0, 32, POCKET);

    // The cue ball strikes the red one at a third of the clip; the red rolls on into the pocket.
    const float radius = 20;
    // Both are ball centres. In a window 1000 wide the table runs from 150 to 850, the cue ball
    // starts at 210 and the red one waits at 465.
    const float start = left + 60, contact = left + (right - left) * 0.45f;
    const float hit = 1.0f / 3.0f;
    // The cue ball's centre stops two radii short of the red one's, where they touch: from 210 to
    // 425 in that window. It then drifts 30 further until two thirds of the clip.
    const float cueX = progress < hit ? start + (contact - 2 * radius - start) * (progress / hit)
                                      : contact - 2 * radius + 30 * std::min(1.0f, (progress - hit) * 3);
    // The red ball takes half the clip to reach the pocket, so it arrives at five sixths. At a
    // progress of 0.5 it is a third of the way: about 591 on its path from 465 to 844.
    const float redX = progress < hit ? contact : contact + (pocket.x - contact) * std::min(1.0f, (progress - hit) / 0.5f);
    // Not drawn once it has arrived, so it seems to drop in. The margin of 1 absorbs rounding.
    if (redX < pocket.x - 1)
        picture_->drawSolidCircle({redX, middle}, radius, 0, 32, RED_BALL);
    picture_->drawSolidCircle({cueX, middle}, radius, 0, 32, CUE_BALL);

    // The bar of the video's progress along the bottom.
    const float barLeft = window.width * 0.2f, barRight = window.width * 0.8f;
    picture_->drawSolidRect({barLeft, 150}, {barRight, 162}, BAR_EMPTY);
    picture_->drawSolidRect({barLeft, 150}, {barLeft + (barRight - barLeft) * progress, 162}, BAR_FULL);
    if (countdown_) {
        // Rounds up, so 14.2 seconds left show as 15. The small amount taken off first keeps a
        // rounding error just above a whole second from showing one too many, and at the end the
        // result is 0.
        const int remaining = static_cast<int>(std::ceil(seconds_ * (1 - progress) - 1e-3f));
        countdown_->setString(remaining > 0 ? "Reward in " + std::to_string(remaining) + " s" : "Reward earned");
    }
}

// A second call returns at once, so the destructor may follow an explicit close.
void DesktopVideoClip::close() {
    if (!layer_)
        return;
    layer_->removeFromParent();
    layer_->release();
    for (engine::Node* node : hidden_) {
        node->setVisible(true);
        node->release();
    }
    hidden_.clear();
    // The release above may have destroyed the layer with its children, so all three pointers are
    // cleared.
    layer_ = nullptr;
    picture_ = nullptr;
    countdown_ = nullptr;
}

}  // namespace java
