/*
 * Keeps a touch's points in view pixels and converts them to design points each time a location is
 * asked for. A location therefore depends on the GL view at the time of the call, not at the time
 * of the touch. Without a GL view both conversions return their input.
 */
#include "engine/event/Touch.h"

#include "engine/base/Director.h"
#include "engine/base/GLView.h"

namespace engine {

namespace {
// A design size with a zero or negative side counts as unset, and the frame size is used.
Size designArea(const GLView& view) {
    Size design = view.getDesignResolutionSize();
    return (design.width > 0 && design.height > 0) ? design : view.getFrameSize();
}
}  // namespace

Touch* Touch::create() {
    auto* touch = new Touch();
    touch->autorelease();
    return touch;
}

Vec2 Touch::designPointFromView(const Vec2& view) {
    GLView* glView = Director::getInstance()->getOpenGLView();
    return glView ? glView->convertToDesign(view) : view;
}

Vec2 Touch::viewPointFromDesign(const Vec2& design) {
    GLView* glView = Director::getInstance()->getOpenGLView();
    if (!glView)
        return design;
    // The inverse of GLView::convertToDesign: the design area is centred in the frame.
    Size frame = glView->getFrameSize();
    Size area = designArea(*glView);
    // With a 1000x600 frame, a 400x300 design and scale 2, the area covers 800x600, so offsetX is
    // 100 and offsetY 0; design (0, 0) becomes pixel (100, 600).
    float offsetX = (frame.width - area.width * glView->getScaleX()) / 2;
    float offsetY = (frame.height - area.height * glView->getScaleY()) / 2;
    return Vec2(design.x * glView->getScaleX() + offsetX,
                (area.height - design.y) * glView->getScaleY() + offsetY);
}

Vec2 Touch::getLocation() const {
    return designPointFromView(point_);
}

Vec2 Touch::getPreviousLocation() const {
    return designPointFromView(previousPoint_);
}

Vec2 Touch::getStartLocation() const {
    return designPointFromView(startPoint_);
}

void Touch::setTouchInfo(int id, float x, float y) {
    id_ = id;
    startPoint_ = previousPoint_ = point_ = Vec2(x, y);
}

void Touch::moveTo(float x, float y) {
    previousPoint_ = point_;
    point_ = Vec2(x, y);
}

}  // namespace engine
