#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

// A pressable entry of a Menu. The menu selects it while a finger is on it and activates it when
// the finger lifts on it; activate calls the callback with the item, if the item is enabled.
// Anchor (0.5, 0.5). GUI thread only.
class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(const Callback& callback = nullptr);

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(const Callback& callback) { callback_ = callback; }

    // The item's box in its parent's space (its bounding box).
    Rect rect() const;

  protected:
    MenuItem() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A menu item drawn with images: the normal one, the selected one while pressed and the disabled
// one while disabled (each falls back to the normal image when absent). The images are children
// of the item at its lower-left corner; the item is the size of the normal image.
class MenuItemSprite : public MenuItem {
  public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const Callback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  protected:
    MenuItemSprite() = default;
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback);

  private:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    // Children of the item (the tree holds the reference).
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// A menu item that cycles through entries: each activation shows the next entry, then calls the
// callback. Only the shown entry is a child; its size is the toggle's size.
class MenuItemToggle : public MenuItem {
  public:
    static MenuItemToggle* createWithCallback(const Callback& callback, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return selectedIndex_; }
    MenuItem* getSelectedItem() const;
    const std::vector<MenuItem*>& getSubItems() const { return subItems_; }
    void addSubItem(MenuItem* item);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  protected:
    MenuItemToggle() = default;
    bool initWithCallback(const Callback& callback, const std::vector<MenuItem*>& items);

  private:
    std::vector<MenuItem*> subItems_;  // retained
    unsigned int selectedIndex_ = 0;
    bool hasShownItem_ = false;
};

}  // namespace engine
