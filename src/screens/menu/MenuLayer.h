#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class ScrollableLayer;

// Base of the exchangeable middle of the main menu: a row of big buttons, each with its text
// under it, in a horizontal scroll view between the top bar and the broadcast centre, with the
// title (or the logo) that the top bar shows while the layer is hosted. Owned by the main menu
// view that hosts it; GUI thread.
class MenuLayer : public QuillmoorScreen {
  public:
    // The tag every scrolled list keeps its scroll view under.
    static constexpr int SCROLL_TAG = 29346986;
    static constexpr int SCROLL_Z_ORDER = -499;
    static constexpr int ROW_PADDING = 5;
    static constexpr int BADGE_Z_ORDER = 401;

    // The row's padding; subclasses call it last.
    void display() override;
    // Scrolling and the layer's own buttons.
    void setEnabled(bool enabled) override;

    const std::string& getLayerTitle() const { return layerTitle; }
    bool shouldShowLogo() const { return showLogo; }
    const std::vector<std::string>& getButtonNames() const { return buttonNames; }
    ScrollableLayer* getScrollView() const;

  protected:
    explicit MenuLayer(std::string screenName) : QuillmoorScreen(std::move(screenName)) {}

    // The row's scroll view, sized between the layout's collision marks, and the places of its
    // first button and text and the step between items. The items go on inner.
    struct Row {
        engine::Node* inner = nullptr;
        engine::Vec2 step;
        engine::Vec2 button;
        engine::Vec2 text;
        engine::Vec2 buttonAt(size_t i) const { return button + step * static_cast<float>(i); }
        engine::Vec2 textAt(size_t i) const { return text + step * static_cast<float>(i); }
    };
    Row buildRow(const std::string& layout);

    std::vector<std::string> buttonNames;
    std::vector<std::string> textNames;
    std::string layerTitle;
    bool showLogo = false;
};

}  // namespace pool
