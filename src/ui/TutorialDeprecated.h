#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class ActionInterval;
class Layer;
class MenuItem;
class Node;
}  // namespace engine

namespace pool {

class BasicScreen;
class ScreenState;

// A hint overlay that a view lays over itself: the arrows, the hint elements (panels, titles,
// texts shown, hidden and faded together) and the buttons and ticks of a layout of its own. Whether
// it may still be shown is the settings boolean under its hint name (default true). Every show
// builds a new layer with new objects, which the view's object registry names; the view's owner
// holds the overlay. GUI thread.
class TutorialDeprecated : public engine::Ref {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* TICK = "chk_tick";
    static constexpr int OVERLAY_Z = 599;
    static constexpr int HINT_Z = 101;
    static constexpr int DEFAULT_ARROW_Z = 100;

    using Predicate = bool (*)();

    // With one reference, which the caller holds. Without a layout name the hint name is the
    // layout's.
    TutorialDeprecated(const std::string& screenName, const std::string& hintName);
    TutorialDeprecated(const std::string& screenName, const std::string& hintName, const std::string& layoutName);
    ~TutorialDeprecated() override;

    static bool shouldShow(const std::string& hintName);
    static void setShouldShow(const std::string& hintName, bool show);

    // Sets the names and puts movement, fade, predicate and dismissable back to their defaults;
    // arrows and hint elements stay.
    bool init(const std::string& screenName, const std::string& hintName, const std::string& layoutName);
    // An object that points at something; anchor (0.5, 0.5) and z-order 100 leave the layout's.
    void addArrowName(const std::string& name, bool animate, int zOrder, const engine::Vec2& anchor);
    void addHintName(const std::string& name);
    void setArrowMoveDuration(float seconds) { arrowMoveDuration = seconds; }
    void setArrowMoveDistance(const engine::Vec2& distance) { arrowMoveDistance = distance; }
    void setFadeDelay(float seconds) { fadeDelay = seconds; }
    void setFadeDuration(float seconds) { fadeDuration = seconds; }
    // A tutorial that must be read leaves the layout's ticks out.
    void setIsDismissable(bool dismissable) { isDismissable = dismissable; }
    void setIsValid(Predicate predicate) { isValid = predicate; }

    const std::string& getName() const { return hintName; }
    const std::string& getScreenName() const { return screenName; }
    const std::string& getLayoutName() const { return layoutName; }
    float getArrowMoveDuration() const { return arrowMoveDuration; }
    float getFadeDelay() const { return fadeDelay; }
    engine::Layer* getLayer() const { return layer.get(); }
    bool isVisible() const { return visible; }

    // The shown flag and the predicate, when one is set.
    bool shouldShow() const;
    // Builds the overlay on the parent (the screen when null) when shouldShow(); true when built.
    // The arrow action (repeated for ever on each animated arrow) replaces the default movement.
    bool show(BasicScreen* screen, engine::Node* parent, bool hintsVisible, engine::ActionInterval* arrowAction);
    // Takes the overlay layer off the screen, with its objects.
    void hide(BasicScreen* screen);
    void showHints(BasicScreen* screen);
    void hideHints(BasicScreen* screen);
    // Whether the first hint element (in name order) is visible; false without hint elements.
    bool isHintShown(BasicScreen* screen) const;
    // The controller to change to for one of the overlay's items, or null when it is none of them.
    virtual ScreenState* execute(engine::MenuItem* item);

  protected:
    // The name under which the last show recorded the item; empty when it did not.
    std::string itemName(engine::MenuItem* item) const;

  private:
    void setHintsVisible(BasicScreen* screen, bool shown);
    void removeLayer(BasicScreen* screen);

    std::string screenName;
    std::string hintName;
    std::string layoutName;
    std::map<std::string, bool> arrows;
    std::map<std::string, engine::Vec2> arrowAnchors;
    std::map<std::string, int> arrowZOrders;
    std::set<std::string> hintElements;
    std::map<std::string, engine::RefPtr<engine::MenuItem>> menuItems;
    float arrowMoveDuration = 0;
    engine::Vec2 arrowMoveDistance;
    float fadeDelay = 0;
    float fadeDuration = 0;
    bool isDismissable = true;
    Predicate isValid = nullptr;
    bool visible = false;
    engine::RefPtr<engine::Layer> layer;
};

}  // namespace pool
