#pragma once

#include <chipmunk/chipmunk.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "physics/QuaternionDouble.h"

namespace pool {

// What the physics engine keeps beside each Chipmunk shape: the kind of object, integer
// properties, and a ball's own velocity, spin and orientation. The engine creates, owns and
// deletes these; others hold plain pointers until the next table is built. GUI thread.
class PhysicalObject {
  public:
    // Type bits.
    static constexpr int CUSHION = 1;
    static constexpr int POCKET = 2;
    static constexpr int BALL = 4;
    static constexpr int CUE_BALL = 8;
    static constexpr int RIGHT_EDGE = 16;

    // Property ids; an absent property reads as 0.
    static constexpr int PROPERTY_POCKETED = 100;
    static constexpr int PROPERTY_IN_POCKET = 300;
    static constexpr int PROPERTY_REMOVED = 400;
    static constexpr int PROPERTY_BALL_NUMBER = 500;
    static constexpr int PROPERTY_MOVING = 600;
    static constexpr int PROPERTY_CUSHION_STEPS = 700;

    using Observer = std::function<void(PhysicalObject*)>;

    // Cushions carry no shape (null); pockets and balls do.
    PhysicalObject(cpShape* shape, int types);

    cpShape* getShape() const { return shape_; }
    int getTypes() const { return types_; }
    // True when the object shares at least one type bit with `bits`.
    bool isType(int bits) const { return (types_ & bits) != 0; }

    // The engine's own ids (100 to 700) live in fixed slots, read and written every sub-step;
    // any other id in a map.
    int getProperty(int id) const {
        return isSlot(id) ? slots_[static_cast<size_t>(id / SLOT_STEP)] : getOtherProperty(id);
    }
    void setProperty(int id, int value) {
        if (isSlot(id))
            slots_[static_cast<size_t>(id / SLOT_STEP)] = value;
        else
            properties_[id] = value;
    }

    cpVect getLinearVelocity() const { return linearVelocity_; }
    void setLinearVelocity(cpVect velocity) { linearVelocity_ = velocity; }

    void setRotation(QuaternionDouble rotation) { this->rotation = rotation; }

    // The same observer may be added twice; it is then called twice.
    void addObserver(Observer observer);
    void removeObservers();
    // Calls the observers in the order they were added. They must not add or remove observers.
    void notifyObservers();

    // Changed directly by the engine each sub-step and read by the ball record.
    double spinSpeed = 0;  // rad/s about spinAxis; may be negative
    Vec3Double spinAxis{1, 0, 0};
    QuaternionDouble rotation{};

  private:
    static constexpr int SLOT_STEP = 100;
    static constexpr int SLOT_COUNT = 8;
    static bool isSlot(int id) { return id >= 0 && id < SLOT_STEP * SLOT_COUNT && id % SLOT_STEP == 0; }
    int getOtherProperty(int id) const;

    cpShape* shape_;
    int types_;
    cpVect linearVelocity_{0, 0};
    std::vector<Observer> observers_;
    std::array<int, SLOT_COUNT> slots_{};
    std::map<int, int> properties_;
};

}  // namespace pool
