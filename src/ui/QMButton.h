#pragma once

#include <functional>

#include "engine/ui/MenuItem.h"

namespace engine {
class Label;
}

namespace pool {

// The push button of every screen: a sprite menu item with a normal, a pressed and an optional
// disabled image, and an optional text label whose grey level follows the button's state (255
// normal, 176 pressed, 128 disabled). Without a label, a state callback is told of each change
// instead, so that the view can shade what lies on the button. Owned by the menu that holds it;
// GUI thread.
class QMButton : public engine::MenuItemSprite {
  public:
    using StateCallback = std::function<void(QMButton* button)>;

    static constexpr uint8_t PRESSED_SHADE = 176;
    static constexpr uint8_t DISABLED_SHADE = 128;

    // Autoreleased. The disabled image may be null.
    static QMButton* create(engine::Node* normal, engine::Node* pressed, engine::Node* disabled,
                            const Callback& activateCallback, const StateCallback& stateCallback);
    static QMButton* create(engine::Node* normal, engine::Node* pressed, const Callback& activateCallback,
                            const StateCallback& stateCallback);
    bool initWithNormalSprite(engine::Node* normal, engine::Node* pressed, engine::Node* disabled,
                              const Callback& activateCallback, const StateCallback& stateCallback);

    // Not owned: another object of the same screen, which outlives the button's use of it.
    void setLabel(engine::Label* label) { label_ = label; }
    engine::Label* getLabel() const { return label_; }
    // Shades the label now; without a label tells the state callback.
    void updateLabelColour();

    // Each shades only when the state really changes.
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // The label shows and hides with the button.
    void setVisible(bool visible) override;

  protected:
    QMButton() = default;

  private:
    engine::Label* label_ = nullptr;
    StateCallback stateCallback_;
};

}  // namespace pool
