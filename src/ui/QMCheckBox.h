#pragma once

#include <vector>

#include "engine/ui/MenuItem.h"

namespace engine {
class Label;
}

namespace pool {

// A two-state box: a toggle menu item whose entry 0 is the unchecked picture and entry 1 the
// checked one, with an optional label for each state (only the current state's label shows, in
// a grey level that follows the box's state). Every change of state, by a tap or by setChecked,
// dispatches "checkbox_status_changed" at once with the box as user data. Owned by the menu that
// holds it; GUI thread.
class QMCheckBox : public engine::MenuItemToggle {
  public:
    static constexpr const char* STATUS_CHANGED = "checkbox_status_changed";
    static constexpr int DEFAULT_PRESSED_TRANSPARENCY = 176;
    static constexpr int DEFAULT_DISABLED_TRANSPARENCY = 128;

    // Each picture is wrapped in a plain sprite menu item. Autoreleased, unchecked.
    static QMCheckBox* create(engine::Node* uncheckedNode, engine::Node* checkedNode,
                              const Callback& callback);
    bool initWithNormalSprite(const Callback& callback, const std::vector<engine::MenuItem*>& entries);

    void setPressedLabelTransparency(int value) { pressedLabelTransparency_ = value; }
    void setDisabledLabelTransparency(int value) { disabledLabelTransparency_ = value; }
    // Labels are not owned: other objects of the same screen.
    void setUncheckedLabel(engine::Label* label);
    void setCheckedLabel(engine::Label* label);

    bool isChecked() const { return getSelectedIndex() == 1; }
    // Nothing when the box is in that state already; never calls the tap callback.
    void setChecked(bool checked);

    // A tap: toggles and calls the callback, then shows and shades the labels and dispatches.
    void activate() override;
    void updateLabelVisibility();
    void updateLabelColour();

    // Each shades the current label only when the state really changes.
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Hidden, both labels hide; shown, the labels follow the state again.
    void setVisible(bool visible) override;

  protected:
    QMCheckBox() = default;

  private:
    void dispatchStatusChanged();

    engine::Label* uncheckedLabel_ = nullptr;
    engine::Label* checkedLabel_ = nullptr;
    int pressedLabelTransparency_ = DEFAULT_PRESSED_TRANSPARENCY;
    int disabledLabelTransparency_ = DEFAULT_DISABLED_TRANSPARENCY;
};

}  // namespace pool
