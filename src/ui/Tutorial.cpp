/*
 * Lays two layers built from the screen's layouts over a parent and takes them off again. show
 * returns early once the setting under the tutorial's name is false, but neither show nor hide
 * writes that setting; setShouldShow does. Arrow actions are collected beforehand and start when
 * show runs, so one added later waits for the next show.
 */
#include "ui/Tutorial.h"

#include "core/ConfigStore.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Layer.h"
#include "ui/BasicScreen.h"
#include "ui/InitParams.h"

namespace pool {

bool Tutorial::shouldShow(const std::string& name) {
    return getConfigBool(name, true);
}

void Tutorial::setShouldShow(const std::string& name, bool show) {
    setConfigBool(name, show, true);
}

Tutorial::Tutorial(std::string firstText, std::string name, std::string layoutBase)
    : firstText_(std::move(firstText)), name_(std::move(name)), layoutBase_(std::move(layoutBase)) {}

Tutorial::~Tutorial() = default;

void Tutorial::addArrowAction(const std::string& objectName, engine::Action* action) {
    // Kept alive here, so a caller that lets go of its action early leaves nothing dangling.
    arrowActions_[objectName] = action;
}

void Tutorial::show(BasicScreen* screen, engine::Node* parent, float delay, float fade) {
    if (!screen || !shouldShow(name_))
        return;
    arrowLayer_ = engine::Layer::create();
    textLayer_ = engine::Layer::create();
    const InitParams params;
    screen->addObjects(SCREEN_NAME, layoutBase_ + ARROW_SUFFIX, params, arrowLayer_.get());
    screen->addObjects(SCREEN_NAME, layoutBase_ + TEXT_SUFFIX, params, textLayer_.get());
    engine::Node* target = parent ? parent : screen;
    target->addChild(arrowLayer_.get(), OVERLAY_Z_ORDER);
    target->addChild(textLayer_.get(), OVERLAY_Z_ORDER);
    // Arrows are looked up through the screen, so the addObjects calls above must come first; a
    // name without an object, or a null action, is skipped.
    for (const auto& [objectName, action] : arrowActions_) {
        if (engine::Node* object = screen->getObject(objectName); object && action)
            object->runAction(action.get());
    }
    if (delay > 0)
        textLayer_->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeOut::create(fade)));
}

void Tutorial::hide(engine::Node* parent) {
    if (!parent)
        return;
    for (engine::Layer* layer : {arrowLayer_.get(), textLayer_.get()}) {
        // Only a layer that still hangs on this parent is removed; called with a different parent,
        // hide leaves the overlay up.
        if (layer && layer->getParent() == parent)
            parent->removeChild(layer, true);
    }
}

}  // namespace pool
