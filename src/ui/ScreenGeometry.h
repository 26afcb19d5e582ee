#pragma once

#include "core/DisplayHelper.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Types.h"

namespace pool {

// The sizes a view lays itself out by. GUI thread.
struct ScreenGeometry {
    static constexpr float DESIGN_WIDTH = 1280;
    static constexpr float DESIGN_HEIGHT = 720;

    // The target design size; the design area when the display bridge has none yet.
    static engine::Size intendedSize() {
        const engine::Size size = DisplayHelper::getIntendedResolutionSize();
        if (size.width <= 0 || size.height <= 0)
            return engine::Size(DESIGN_WIDTH, DESIGN_HEIGHT);
        return size;
    }

    // The window's design resolution; the intended size before a window exists.
    static engine::Size designSize() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        if (!view)
            return intendedSize();
        return view->getDesignResolutionSize();
    }
};

}  // namespace pool
