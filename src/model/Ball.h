#pragma once

#include <chipmunk/chipmunk.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "physics/QuaternionDouble.h"

namespace pool {

class PhysicalObject;

// True when a and b differ by less than 1e-8, the simulation's rounding step.
bool isEqual(double a, double b);

// One ball of a match: server id, number, pose on the table and whether it has been pocketed
// or has left the table. Owned by its match; during a shot it follows its physics object and
// tells its observers (the table view's sprites). GUI thread.
class Ball : public engine::Ref {
  public:
    // Engine custom event raised when the ball enters a pocket; its user data is the ball.
    static constexpr const char* BALL_POCKETED = "ball_pocketed";
    // The id of a placeholder for a ball the server did not send.
    static constexpr int UNUSED_BALL_ID = -255;
    // Both coordinates at this value mark a ball that is off the table.
    static constexpr double OFF_TABLE = -12345;

    using Callback = std::function<void(Ball*)>;

    Ball(int id, int ballNumber, int matchId, double x, double y);

    // A placeholder off the table; one reference, owned by the caller.
    static Ball* newUnusedBall(int ballNumber, int matchId);
    // Same values and flags, no observers; one reference, owned by the caller.
    Ball* clone() const;

    int getId() const { return id_; }
    void setId(int id) { id_ = id; }
    int getBallNum() const { return ballNumber_; }
    int getMatchId() const { return matchId_; }
    cpVect getPos() const { return pos_; }
    // Ignored when both coordinates are within 1e-8 of the stored ones; otherwise marks the
    // ball changed, and pocketed and removed exactly when the position is off the table.
    void setPos(cpVect pos);
    const QuaternionDouble& getRotation() const { return rotation_; }
    void setRotation(const QuaternionDouble& rotation) { rotation_ = rotation; }
    void resetRotation() { rotation_ = QuaternionDouble{}; }
    bool isRemoved() const { return removed_; }
    bool isPocketed() const { return pocketed_; }
    bool shouldSave() const { return changed_; }
    void touch() { changed_ = true; }
    void setSaved() { changed_ = false; }

    // Takes over the pose and the pocketing of the ball's physics object; raises BALL_POCKETED
    // before the observers are called.
    void update(PhysicalObject* object);

    // One callback per target; a second registration for the same target replaces the first.
    void addObserver(void* target, Callback callback);
    void removeObservers() { observers_.clear(); }
    // Drops the target's callback only: two tables may show the same ball.
    void removeObserver(void* target);
    void notifyObservers();

    // Writes this ball's row when it changed and has a server id; then it counts as saved.
    void save(bool background);

  private:
    int id_;
    int ballNumber_;
    int matchId_;
    QuaternionDouble rotation_{};
    cpVect pos_;
    bool changed_ = false;
    bool removed_ = false;
    bool pocketed_;
    // In registration order, so that observers are called in the same order on every run.
    std::vector<std::pair<void*, Callback>> observers_;
};

}  // namespace pool
