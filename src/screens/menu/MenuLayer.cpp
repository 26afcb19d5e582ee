/*
 * Builds the scrolling row of a menu layer and finds it again by tag. buildRow adds the scroll
 * view under SCROLL_TAG, and display and setEnabled fetch it through getScrollView, doing without
 * it while no row is built.
 */
#include "screens/menu/MenuLayer.h"

#include "core/NodeHelper.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "core/DisplayHelper.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {
// The row may stretch with wide screens up to this much.
constexpr float MAX_ROW_SCALE = 1.2f;
}  // namespace

ScrollableLayer* MenuLayer::getScrollView() const {
    return dynamic_cast<ScrollableLayer*>(getChildByTag(SCROLL_TAG));
}

void MenuLayer::display() {
    if (ScrollableLayer* scroll = getScrollView())
        scroll->setPadding(ROW_PADDING);
}

void MenuLayer::setEnabled(bool enabled) {
    if (ScrollableLayer* scroll = getScrollView())
        scroll->setEnabled(enabled);
    QuillmoorScreen::setEnabled(enabled);
}

MenuLayer::Row MenuLayer::buildRow(const std::string& layout) {
    const engine::ValueMap& dictionary = getLayoutPlist(layout);
    ScrollableLayer* scroll = ScrollableLayer::create(false);
    addChild(scroll, SCROLL_Z_ORDER, SCROLL_TAG);

    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const float design = view ? view->getDesignResolutionSize().height : engine::Director::getInstance()->getWinSize().height;
    const engine::Size intended = DisplayHelper::getIntendedResolutionSize();
    // Layout marks are given for the intended resolution and scaled to the design height: a mark
    // at y 480 with an intended height of 640 and a design height of 720 lands at 480 / 640 * 720
    // = 540. Without an intended height the factor is 1.
    const float layoutHeight = intended.height > 0 ? intended.height : design;
    const float top = getPositionFromDict(dictionary, "pos_collision_upper").y / layoutHeight * design;
    const float bottom = getPositionFromDict(dictionary, "pos_collision_lower").y / layoutHeight * design;
    // The height is the gap between the two marks, so the upper one must lie above the lower one.
    scroll->setContentSize(engine::Size(scroll->getContentSize().width, top - bottom));
    scroll->setPositionY(bottom);
    anchorAndResize(scroll, this, top, MAX_ROW_SCALE);

    Row row;
    row.inner = scroll->getInternalLayer();
    row.step = getPositionFromDict(dictionary, "pos_x_offset");
    row.button = getPositionFromDict(dictionary, "pos_button");
    row.text = getPositionFromDict(dictionary, "pos_text");
    return row;
}

}  // namespace pool
