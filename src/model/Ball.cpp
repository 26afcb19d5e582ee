/*
 * Keeps a ball's record in step with its physics body and writes it to the local database. During
 * a shot update() copies the pose and the pocket flags from the body, then calls the observers if
 * something differed. Position changes set the changed flag, which save() needs before it writes
 * and clears afterwards.
 */
#include "model/Ball.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Database.h"
#include "core/ToString.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "physics/PhysicalObject.h"

namespace pool {

namespace {

constexpr double EPSILON = 1e-8;

// Exact comparison works because the marker is a whole number that a double holds exactly. One
// matching coordinate is not enough.
bool isOffTable(cpVect pos) {
    return pos.x == Ball::OFF_TABLE && pos.y == Ball::OFF_TABLE;
}

}  // namespace

bool isEqual(double a, double b) {
    return std::fabs(a - b) < EPSILON;
}

// pocketed_ is computed from pos_, which is declared earlier in the class and so is initialised
// first. removed_ stays false even for a ball created off the table.
Ball::Ball(int id, int ballNumber, int matchId, double x, double y)
    : id_(id), ballNumber_(ballNumber), matchId_(matchId), pos_(cpv(x, y)), pocketed_(isOffTable(pos_)) {}

Ball* Ball::newUnusedBall(int ballNumber, int matchId) {
    return new Ball(UNUSED_BALL_ID, ballNumber, matchId, OFF_TABLE, OFF_TABLE);
}

Ball* Ball::clone() const {
    Ball* copy = new Ball(id_, ballNumber_, matchId_, pos_.x, pos_.y);
    copy->rotation_ = rotation_;
    copy->changed_ = changed_;
    copy->removed_ = removed_;
    // The constructor derived this from the position alone; a ball that update() marked as
    // pocketed may still have coordinates on the table.
    copy->pocketed_ = pocketed_;
    return copy;
}

// Does not call the observers. Moving a ball from the off-table marker back onto the table clears
// both flags again.
void Ball::setPos(cpVect pos) {
    if (isEqual(pos.x, pos_.x) && isEqual(pos.y, pos_.y)) {
        return;
    }
    pos_ = pos;
    changed_ = true;
    pocketed_ = isOffTable(pos);
    removed_ = pocketed_;
}

// The flags are only ever set here, never cleared; setPos() is what brings a ball back.
void Ball::update(PhysicalObject* object) {
    bool changed = false;
    const cpVect bodyPos = cpBodyGetPosition(cpShapeGetBody(object->getShape()));
    // Every bit of the body's position: the solver may still move a ball at rest against another
    // by less than the simulation's 1e-8, and the record is what a replay and the server compare.
    if (pos_.x != bodyPos.x || pos_.y != bodyPos.y) {
        pos_ = bodyPos;
        changed_ = true;
        changed = true;
    }
    const QuaternionDouble& r = object->rotation;
    if (!isEqual(rotation_.x, r.x) || !isEqual(rotation_.y, r.y) || !isEqual(rotation_.z, r.z) ||
        !isEqual(rotation_.w, r.w)) {
        rotation_ = r;  // orientation alone is not saved
        changed = true;
    }
    if (object->getProperty(PhysicalObject::PROPERTY_REMOVED) != 0 && !removed_) {
        removed_ = true;
        changed = true;
    }
    if (object->getProperty(PhysicalObject::PROPERTY_IN_POCKET) != 0 && !pocketed_) {
        pocketed_ = true;
        // Listeners learn of the drop before the sprites redraw the ball.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(BALL_POCKETED, this);
        notifyObservers();
        // The observers have just been called for everything that changed in this step, so
        // returning avoids a second call.
        return;
    }
    if (changed) {
        notifyObservers();
    }
}

void Ball::addObserver(void* target, Callback callback) {
    for (auto& [existing, existingCallback] : observers_) {
        if (existing == target) {
            // Replacing in place keeps the target's position in the calling order.
            existingCallback = std::move(callback);
            return;
        }
    }
    observers_.emplace_back(target, std::move(callback));
}

void Ball::removeObserver(void* target) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [target](const auto& entry) { return entry.first == target; }),
                     observers_.end());
}

void Ball::notifyObservers() {
    // A copy: an observer may register or drop others while it runs.
    const auto observers = observers_;
    for (const auto& [target, callback] : observers) {
        callback(this);
    }
}

void Ball::save(bool background) {
    // The id test also keeps out placeholders, whose id is -255.
    if (!changed_ || id_ < 0) {
        return;
    }
    const std::string statement = "INSERT OR REPLACE INTO ball (id, ball_num, match_id, x, y) VALUES (" +
                                  std::to_string(id_) + "," + std::to_string(ballNumber_) + "," +
                                  std::to_string(matchId_) + "," + toString<double>(pos_.x) + "," +
                                  toString<double>(pos_.y) + ");";
    if (background) {
        // A background write counts as saved once it is handed over; only the direct query below
        // can leave the ball marked as changed.
        Database::getInstance()->backgroundQuery(statement, false, "");
    } else {
        try {
            Database::getInstance()->query(statement, false);
        } catch (const std::string& error) {
            // Still marked changed, so the next save writes it again.
            engine::log("ball %d not saved: %s", id_, error.c_str());
            return;
        }
    }
    changed_ = false;
}

}  // namespace pool
