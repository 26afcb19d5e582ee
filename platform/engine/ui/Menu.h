#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class Event;
class Touch;

// A layer of menu items that reacts to touches: the topmost enabled, visible item under a finger
// is selected and the touch is claimed (and swallowed); moving onto another item moves the
// selection; lifting unselects and activates the item still under the finger; a cancel only
// unselects. Its one-by-one listener is registered at creation with the menu's scene-graph place;
// the touch handlers are public so that a scroll layer can forward touches itself. Position
// (0, 0), anchor ignored, content = the window size. GUI thread only.
class Menu : public Layer {
  public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... More>
    static Menu* create(MenuItem* first, More*... more) {
        return createWithArray(std::vector<MenuItem*>{first, more...});
    }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isTracking() const { return tracking_; }
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    EventListenerTouchOneByOne* getTouchListener() const { return listener_.get(); }

    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

    // The topmost enabled, visible item whose box holds the world point; null when none.
    MenuItem* getItemAtLocation(const Vec2& worldPoint) const;

    // Leaving the scene drops a selection in progress.
    void onExit() override;

  protected:
    Menu();
    bool initWithArray(const std::vector<MenuItem*>& items);

  private:
    bool enabled_ = true;
    bool tracking_ = false;
    RefPtr<MenuItem> selectedItem_;
    RefPtr<EventListenerTouchOneByOne> listener_;
};

}  // namespace engine
