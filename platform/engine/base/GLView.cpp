/*
 * Turns a frame size in pixels and a design resolution in points into a scale for each axis, then
 * uses the scales to map between the two spaces. Both setters store their input and recompute the
 * scales, so they may be called in either order. The visible area and the pixel conversion read
 * the stored scales and hold no state of their own.
 */
#include "engine/base/GLView.h"

#include <algorithm>

namespace engine {

GLView* GLView::create(const std::string& viewName) {
    auto* view = new GLView(viewName);
    // The new view starts with one reference, which goes to the pool; a caller that keeps the view
    // must retain it.
    view->autorelease();
    return view;
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    designResolution_ = Size(width, height);
    policy_ = policy;
    updateScale();
}

void GLView::updateScale() {
    // Reset first, so that the early return and UNKNOWN leave 1 and not the scale of an earlier
    // setting.
    scaleX_ = scaleY_ = 1;
    // A zero design area or frame (a window not yet shown) has no meaningful ratio: keep 1.
    if (designResolution_.width <= 0 || designResolution_.height <= 0 || frameSize_.width <= 0 ||
        frameSize_.height <= 0)
        return;
    float rx = frameSize_.width / designResolution_.width;
    float ry = frameSize_.height / designResolution_.height;
    switch (policy_) {
        case ResolutionPolicy::EXACT_FIT:
            scaleX_ = rx;
            scaleY_ = ry;
            break;
        case ResolutionPolicy::NO_BORDER:
            // A 1000x500 frame over a 500x500 design gives rx = 2 and ry = 1: NO_BORDER takes 2
            // and overflows vertically, SHOW_ALL takes 1 and leaves side margins.
            scaleX_ = scaleY_ = std::max(rx, ry);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(rx, ry);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_ = ry;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleX_ = scaleY_ = rx;
            break;
        case ResolutionPolicy::UNKNOWN:
            break;
    }
}

namespace {
bool hasArea(const Size& s) {
    return s.width > 0 && s.height > 0;
}
}  // namespace

Size GLView::getVisibleSize() const {
    if (!hasArea(designResolution_)) return frameSize_;
    // With that frame at scale 2, 500x250 points are visible, starting at (0, 125).
    if (policy_ == ResolutionPolicy::NO_BORDER && hasArea(frameSize_))
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designResolution_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER && hasArea(designResolution_) && hasArea(frameSize_))
        return Vec2((designResolution_.width - frameSize_.width / scaleX_) / 2,
                    (designResolution_.height - frameSize_.height / scaleY_) / 2);
    return Vec2::ZERO;
}

Vec2 GLView::convertToDesign(const Vec2& pixel) const {
    // Without a design area the scale is 1 and both offsets are 0, so only the y flip remains.
    Size design = hasArea(designResolution_) ? designResolution_ : frameSize_;
    // The design area is centred in the frame; its margins (or overflow) are the viewport offset.
    float offsetX = (frameSize_.width - design.width * scaleX_) / 2;
    float offsetY = (frameSize_.height - design.height * scaleY_) / 2;
    float x = (pixel.x - offsetX) / scaleX_;
    float yDown = (pixel.y - offsetY) / scaleY_;
    return Vec2(x, design.height - yDown);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    scissor_ = Rect(x, y, w, h);
}

}  // namespace engine
