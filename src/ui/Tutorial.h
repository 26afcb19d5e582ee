#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class Action;
class Layer;
class Node;
}  // namespace engine

namespace pool {

class BasicScreen;

// A one-time hint over a screen: arrows and explanatory text from two layouts of the screen
// (base + "_arrow", base + "_text"), shown until the player has seen it once. Whether it is still
// to be shown is a boolean setting under the tutorial's name. The screen's owner keeps the
// overlay object; GUI thread.
class Tutorial : public engine::Ref {
  public:
    static constexpr const char* SCREEN_NAME = "tutorial";
    static constexpr const char* ARROW_SUFFIX = "_arrow";
    static constexpr const char* TEXT_SUFFIX = "_text";
    static constexpr int OVERLAY_Z_ORDER = 599;

    // True until setShouldShow(name, false).
    static bool shouldShow(const std::string& name);
    static void setShouldShow(const std::string& name, bool show);

    // With one reference, which the caller holds.
    Tutorial(std::string firstText, std::string name, std::string layoutBase);
    ~Tutorial() override;

    std::string getTutorialName() const { return name_; }
    // Runs on the arrow object of that name when the overlay is shown; replaces an earlier one.
    void addArrowAction(const std::string& objectName, engine::Action* action);

    // Builds both layers on the parent (the screen when null) unless the tutorial was seen; the
    // text fades out over fade seconds after delay seconds when delay is above 0.
    virtual void show(BasicScreen* screen, engine::Node* parent, float delay, float fade);
    // Takes both layers off the parent that show used, stopping their actions.
    void hide(engine::Node* parent);

    engine::Layer* getArrowLayer() const { return arrowLayer_.get(); }
    engine::Layer* getTextLayer() const { return textLayer_.get(); }

  private:
    std::string firstText_;
    std::string name_;
    std::string layoutBase_;
    std::map<std::string, engine::RefPtr<engine::Action>> arrowActions_;
    engine::RefPtr<engine::Layer> arrowLayer_;
    engine::RefPtr<engine::Layer> textLayer_;
};

}  // namespace pool
