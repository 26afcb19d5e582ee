#include "core/BackgroundTask.h"

#include <functional>
#include <thread>

#include "engine/base/OutsideWork.h"
#include <utility>

#include "core/NotificationQueue.h"
#include "core/ReferenceManager.h"

namespace pool {

// The call that a task prepares: a function of a node, executed outside any node with a null
// one. It touches no engine state, so a worker may execute it.
class PreparedCall : public engine::Ref {
public:
    explicit PreparedCall(std::function<void(engine::Node*)> call) : call_(std::move(call)) {}
    void execute(engine::Node* node) { call_(node); }

private:
    std::function<void(engine::Node*)> call_;
};

BackgroundTask* BackgroundTask::create(engine::Ref* target, Function function, const char* name) {
    return create(target, function, nullptr, name);
}

BackgroundTask* BackgroundTask::create(engine::Ref* target, Function function, engine::Ref* data,
                                       const char* name) {
    return new BackgroundTask(target, function, data, name);
}

BackgroundTask::BackgroundTask(engine::Ref* target, Function function, engine::Ref* data, const char* name)
    : target_(target), function_(function), data_(data), notificationName_(name) {
    target_->retain();
    if (data_ != nullptr) {
        data_->retain();
    }
    action_ = new PreparedCall([target = target_, function = function_, data = data_](engine::Node* node) {
        (target->*function)(node, data);
    });
}

BackgroundTask::~BackgroundTask() {
    target_->release();
    if (data_ != nullptr) {
        data_->release();
    }
    action_->release();
}

void BackgroundTask::run() {
    // Ended once its result is queued for the GUI thread (see OutsideWork).
    engine::OutsideWork::begin();
    std::thread([this] {
        execute();
        engine::OutsideWork::end();
    }).detach();
}

void BackgroundTask::runImmediate() { execute(); }

void BackgroundTask::execute() {
    if (notificationName_ != nullptr) {
        // This reference belongs to the notification; the queue drops it after posting.
        target_->retain();
    }
    action_->execute(nullptr);
    if (notificationName_ != nullptr) {
        NotificationQueue::pushNotification(notificationName_, target_, true);
    }
    // The creation reference: dropped on the GUI thread, never here.
    ReferenceManager::getInstance()->autorelease(this);
}

}  // namespace pool
