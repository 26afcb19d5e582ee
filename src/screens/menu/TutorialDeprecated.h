#pragma once

#include <set>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class Action;
class Layer;
class MenuItem;
class Node;
}  // namespace engine

namespace pool {

class BasicScreen;
class ScreenState;

// A tip overlay over a view, built from the hint elements of a layout, with a close button and a
// tick. Whether it is still to be shown is the settings boolean under its hint name (default
// true). The view's owner holds the overlay; the overlay's objects live on the view. GUI thread.
class TutorialDeprecated : public engine::Ref {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_close";
    static constexpr const char* TICK = "chk_tick";
    static constexpr int OVERLAY_Z = 650;

    // With one reference, which the caller holds.
    TutorialDeprecated(std::string groupName, std::string hintName, std::string layoutName);
    ~TutorialDeprecated() override;

    static bool shouldShow(const std::string& hintName);
    static void setShouldShow(const std::string& hintName, bool show);

    // A layout object that the overlay shows.
    void addHintName(const std::string& name);
    // Builds the overlay on the parent layer (the view when null) while its flag allows; true
    // when it is shown. The arrow action, when given, runs on the overlay.
    bool show(BasicScreen* view, engine::Node* parentLayer, bool showHintsNow, engine::Action* arrowAction);
    bool isVisible() const { return visible_; }
    // Takes the overlay's objects off the view.
    void hide();
    // The overlay's own buttons; the controller to change to, or null for items it does not handle.
    virtual ScreenState* execute(engine::MenuItem* item);

    const std::string& getGroupName() const { return groupName_; }
    const std::string& getHintName() const { return hintName_; }

  protected:
    BasicScreen* getView() const { return view_; }
    bool isTicked() const { return ticked_; }
    void setTicked(bool ticked) { ticked_ = ticked; }

  private:
    std::string groupName_;
    std::string hintName_;
    std::string layoutName_;
    std::set<std::string> hintNames_;
    BasicScreen* view_ = nullptr;  // the view it is shown on, which outlives the shown overlay
    engine::Layer* layer_ = nullptr;
    bool visible_ = false;
    bool ticked_ = false;
};

}  // namespace pool
