/*
 * Shows a dismissible tip over a view and remembers in the settings that it was closed. Names are
 * registered with addHintName() before show(), which builds those layout objects on a layer of its
 * own; hide() takes them off again, and execute() handles the close button and the tick while the
 * tip is visible.
 */
#include "screens/menu/TutorialDeprecated.h"

#include "core/ConfigStore.h"
#include "core/ScreenState.h"
#include "engine/action/Action.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "ui/BasicScreen.h"

namespace pool {

TutorialDeprecated::TutorialDeprecated(std::string groupName, std::string hintName, std::string layoutName)
    : groupName_(std::move(groupName)), hintName_(std::move(hintName)), layoutName_(std::move(layoutName)) {}

TutorialDeprecated::~TutorialDeprecated() {
    // The layer exists only if show() once got past its checks; this gives back the reference
    // taken there.
    if (layer_)
        layer_->release();
}

bool TutorialDeprecated::shouldShow(const std::string& hintName) {
    return getConfigBool(hintName, true);
}

void TutorialDeprecated::setShouldShow(const std::string& hintName, bool show) {
    setConfigBool(hintName, show, true);
}

void TutorialDeprecated::addHintName(const std::string& name) {
    hintNames_.insert(name);
}

bool TutorialDeprecated::show(BasicScreen* view, engine::Node* parentLayer, bool, engine::Action* arrowAction) {
    // A tip already visible is refused as well, so the layer is not added to a parent twice.
    if (!view || visible_ || !shouldShow(hintName_))
        return false;
    view_ = view;
    // The layer is made once and retained, so that it survives removeFromParent() in hide() and
    // can serve the next show().
    if (!layer_) {
        layer_ = engine::Layer::create();
        layer_->retain();
    }
    engine::Node* parent = parentLayer ? parentLayer : view;
    parent->addChild(layer_, OVERLAY_Z);
    // Everything of the layout but the texts of the other tips.
    InitParams params;
    // The skip set is the layout minus the registered names and the two own buttons: with a layout
    // of A, B, close and tick, and only A registered, just B is skipped.
    for (const auto& [name, value] : view->getLayoutPlist(layoutName_))
        if (!hintNames_.count(name) && name != CLOSE_BUTTON && name != TICK)
            params.skip.insert(name);
    view->addObjects(groupName_, layoutName_, params, layer_);
    for (const char* own : {CLOSE_BUTTON, TICK})
        if (engine::Node* node = view->getObject(own))
            if (auto* item = dynamic_cast<engine::MenuItem*>(node))
                item->setEnabled(true);
    if (arrowAction)
        layer_->runAction(arrowAction);
    visible_ = true;
    return true;
}

void TutorialDeprecated::hide() {
    if (!visible_)
        return;
    visible_ = false;
    // Goes through the whole layout, including names that show() skipped, and limits the removal
    // to this layer.
    if (view_)
        for (const auto& [name, value] : view_->getLayoutPlist(layoutName_)) view_->removeObject(name, layer_);
    // The layer is reused, so an arrow action left on it must not run into the next show().
    layer_->stopAllActions();
    layer_->removeFromParent();
}

ScreenState* TutorialDeprecated::execute(engine::MenuItem* item) {
    if (!item || !visible_)
        return nullptr;
    if (item->getName() == TICK) {
        // Only the flag in memory flips; the settings are untouched and the current controller
        // stays.
        ticked_ = !ticked_;
        return ScreenState::getCurrentState();
    }
    if (item->getName() != CLOSE_BUTTON)
        return nullptr;
    // hide() leaves view_ set, which the setEnabled() call below relies on. The stored false makes
    // later show() calls return at once.
    hide();
    setShouldShow(hintName_, false);
    if (view_)
        view_->setEnabled(true);
    return ScreenState::getStoredState();
}

}  // namespace pool
