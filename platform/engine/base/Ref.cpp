/*
 * Implements the reference count and the pool that later drops the references handed to it.
 */
#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    referenceCount_.fetch_add(1);
}

void Ref::release() {
    // fetch_sub returns the count before the decrement, so exactly one caller sees 1 and deletes.
    unsigned int before = referenceCount_.fetch_sub(1);
    assert(before > 0 && "release of an object without references");
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* object) {
    objects_.push_back(object);
}

void AutoreleasePool::clear() {
    std::vector<Ref*> releasing;
    // Swapped out first: a destructor run below may autorelease more objects, which then wait for
    // the next clear.
    releasing.swap(objects_);
    for (Ref* object : releasing) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    for (const Ref* o : objects_)
        if (o == object) return true;
    return false;
}

}  // namespace engine
