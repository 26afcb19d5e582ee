/*
 * Keeps one view's dialogs and switches input between dialog and view: display() and showLayer()
 * raise the dimmer and disable the view, hide() and removeLayer() reverse both. Message dialogs
 * and named layers share a single dimmer, found among the view's children by its tag. The timers
 * are keyed on the view, so ask() and hide() cancel pending ones before touching the dialog.
 */
#include "ui/DialogStack.h"

#include <cstdint>
#include <vector>

#include "engine/scene/Layer.h"
#include "ui/BasicScreen.h"
#include "ui/ScreenGeometry.h"
#include "ui/ScreenRegistry.h"

namespace pool {

namespace {
constexpr uint8_t DIMMER_ALPHA = 204;
}  // namespace

void DialogStack::ask(const Dialog& dialog) {
    last_ = dialog;
    ++count_;
    if (BasicScreen* current = ScreenRegistry::getCurrent())
        current->unschedule(BasicScreen::HIDE_ALL_DIALOGS_KEY);
    view_.unschedule(DISPLAY_DIALOG_KEY);
    // A hide still pending for the dialog replaced here would close the new one early.
    view_.unschedule(HIDE_DIALOG_KEY);
    view_.hideDialog(0);
}

void DialogStack::display() {
    setDimmed(true);
    view_.setEnabled(false);
    if (engine::Node* dialog = view_.getChildByTag(BasicScreen::DIALOG_TAG))
        dialog->setVisible(true);
}

void DialogStack::hide() {
    view_.unschedule(DISPLAY_DIALOG_KEY);
    engine::Node* dialog = view_.getChildByTag(BasicScreen::DIALOG_TAG);
    // With no dialog, or with the view off screen, the dimmer and the view's input stay as they
    // are; only the display timer is gone.
    if (!dialog || !ScreenRegistry::isOnScreen(&view_))
        return;
    view_.removeChild(dialog, true);
    view_.setEnabled(true);
    if (engine::Node* dimmer = view_.getChildByTag(BasicScreen::DIMMER_TAG))
        dimmer->setVisible(false);
}

void DialogStack::hideAll() {
    // Collected first, because hiding dialogs can change child lists while a loop runs over them.
    std::vector<BasicScreen*> views;
    for (engine::Node* child : view_.getChildren())
        if (auto* view = dynamic_cast<BasicScreen*>(child))
            views.push_back(view);
    for (BasicScreen* view : views)
        view->hideAllDialogs(0);
    view_.hideDialog(0);
}

void DialogStack::setDimmed(bool on) {
    if (engine::Node* dimmer = view_.getChildByTag(BasicScreen::DIMMER_TAG)) {
        dimmer->setVisible(on);
        return;
    }
    if (!on)
        return;
    const engine::Size intended = ScreenGeometry::intendedSize();
    const engine::Size design = ScreenGeometry::designSize();
    engine::LayerColor* dimmer =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, DIMMER_ALPHA), intended.width, intended.height);
    // Only ever enlarges: a design width of 1200 over an intended 960 scales by 1.25, while 800
    // over 960 leaves the scale alone.
    if (design.width / intended.width > 1)
        dimmer->setScaleX(design.width / intended.width);
    if (design.height / intended.height > 1)
        dimmer->setScaleY(design.height / intended.height);
    view_.addChild(dimmer, BasicScreen::DIMMER_Z_ORDER, BasicScreen::DIMMER_TAG);
}

void DialogStack::addLayer(const std::string& name, BasicScreen* dialog) {
    layers_[name] = dialog;
}

BasicScreen* DialogStack::getLayer(const std::string& name) const {
    auto found = layers_.find(name);
    return found == layers_.end() ? nullptr : found->second;
}

void DialogStack::showLayer(const std::string& name) {
    // Runs even for an unknown name, and before dimming, since hide() switches the dimmer off and
    // the view back on.
    view_.hideDialog(0);
    BasicScreen* dialog = getLayer(name);
    if (!dialog)
        return;
    setDimmed(true);
    view_.setEnabled(false);
    dialog->setVisible(true);
    dialog->setEnabled(true);
}

void DialogStack::removeLayer(const std::string& name) {
    BasicScreen* dialog = getLayer(name);
    layers_.erase(name);
    // A dialog under another parent is only forgotten, not removed. The map owns nothing, so the
    // pointer must still be valid here.
    if (dialog && dialog->getParent() == &view_)
        view_.removeChild(dialog, true);
    if (engine::Node* dimmer = view_.getChildByTag(BasicScreen::DIMMER_TAG))
        dimmer->setVisible(false);
    view_.setEnabled(true);
}

}  // namespace pool
