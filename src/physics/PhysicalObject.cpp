/*
 * Implements the overflow property map and the observer list, which notifyObservers walks in
 * place, so a callback that changed the list would invalidate the loop.
 */
#include "physics/PhysicalObject.h"

#include <utility>

namespace pool {

PhysicalObject::PhysicalObject(cpShape* shape, int types) : shape_(shape), types_(types) {}

// Uses find so that reading an absent id does not insert it.
int PhysicalObject::getOtherProperty(int id) const {
    const auto found = properties_.find(id);
    return found == properties_.end() ? 0 : found->second;
}

void PhysicalObject::addObserver(Observer observer) {
    observers_.push_back(std::move(observer));
}

void PhysicalObject::removeObservers() {
    observers_.clear();
}

void PhysicalObject::notifyObservers() {
    for (const Observer& observer : observers_) {
        observer(this);
    }
}

}  // namespace pool
