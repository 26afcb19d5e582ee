#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

// The view the game draws into: its frame size in pixels and the design resolution in points.
// SHOW_ALL scales by the smaller of the two axis ratios, NO_BORDER by the larger, EXACT_FIT each
// axis by its own; the design area is centred in the frame. GUI thread.
class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName);  // autoreleased

    const std::string& getViewName() const { return viewName_; }

    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designResolution_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Pixels per design point on each axis (1 until a design resolution is set).
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The part of the design area that is on screen.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Converts a point of the view in pixels (origin top left, y down) to design points (y up).
    Vec2 convertToDesign(const Vec2& pixel) const;

    // The scissor rectangle in design points, as given; the renderer converts it to pixels.
    void setScissorInPoints(float x, float y, float w, float h);
    Rect getScissorRect() const { return scissor_; }
    void setScissorEnabled(bool enabled) { scissorEnabled_ = enabled; }
    bool isScissorEnabled() const { return scissorEnabled_; }

private:
    explicit GLView(std::string name) : viewName_(std::move(name)) {}
    void updateScale();

    std::string viewName_;
    Size frameSize_;
    Size designResolution_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1, scaleY_ = 1;
    Rect scissor_;
    bool scissorEnabled_ = false;
};

}  // namespace engine
