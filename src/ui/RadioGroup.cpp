#include "ui/RadioGroup.h"

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "ui/QMCheckBox.h"

namespace pool {

RadioGroup* RadioGroup::create() {
    auto* group = new RadioGroup();
    group->autorelease();
    return group;
}

RadioGroup::RadioGroup() {
    addListener(QMCheckBox::STATUS_CHANGED, [this](engine::EventCustom* event) {
        auto* box = static_cast<QMCheckBox*>(event->getUserData());
        // Membership is checked before the box is touched; the unchecks this group causes
        // itself arrive here too and are ignored for being unchecked.
        if (contains(box) && box->isChecked())
            statusChanged(box);
    });
}

RadioGroup::~RadioGroup() {
    cleanup();
}

void RadioGroup::addButton(QMCheckBox* box) {
    if (box)
        boxes_.insert(box);
}

void RadioGroup::removeButton(QMCheckBox* box) {
    boxes_.erase(box);
}

bool RadioGroup::contains(QMCheckBox* box) const {
    return boxes_.count(box) != 0;
}

void RadioGroup::setEnabled(bool enabled) {
    for (QMCheckBox* box : boxes_) box->setEnabled(box->isChecked() ? false : enabled);
}

void RadioGroup::statusChanged(QMCheckBox* box) {
    ChangedBoxes changed{box};
    // A copy: a listener of the boxes' own events may change the group meanwhile.
    const std::set<QMCheckBox*> boxes = boxes_;
    for (QMCheckBox* other : boxes) {
        if (other == box) {
            other->setEnabled(false);
            continue;
        }
        if (other->isChecked()) {
            changed.push_back(other);
            other->setChecked(false);
        }
        other->setEnabled(true);
    }
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(STATUS_CHANGED, &changed);
}

void RadioGroup::cleanup() {
    removeListener(QMCheckBox::STATUS_CHANGED);
    boxes_.clear();
}

}  // namespace pool
