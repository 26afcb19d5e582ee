#pragma once

#include <chipmunk/chipmunk.h>

namespace engine {
class Node;
}

namespace pool {

// What the live aim stream reads and drives on the table view.
class AimTable {
  public:
    virtual ~AimTable() = default;
    // The node the replay's animations run on; the handler holds a reference on it.
    virtual engine::Node* getAimNode() = 0;
    virtual cpVect getCueBallPos() const = 0;
    virtual void setCueBallPos(cpVect position) = 0;
    virtual engine::Node* getCue() const = 0;
    virtual void setCueRotation(float degrees) = 0;
    virtual bool isSpinSelectorShown() const = 0;
    virtual void showSpinSelector() = 0;
    virtual void hideSpinSelector() = 0;
    virtual void resetSpinSelectorSpot() = 0;
    virtual void hideSpinSelectorArrow() = 0;
    virtual double getSpinRadius() const = 0;
    virtual double getSpinAngle() const = 0;
    virtual void setSpinSelectorSpot(double radius, double angle) = 0;
    virtual bool isMovingCueBall() const = 0;
    virtual void setHandIconVisible(bool visible) = 0;
    virtual int getCurrentCueId() const = 0;
    virtual void setShouldDisplayGuideline(bool value) = 0;
};

}  // namespace pool
