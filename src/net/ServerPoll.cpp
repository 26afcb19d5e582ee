/*
 * Repeats a request while the loop runs, scheduling the next one after the last was answered or
 * dropped, so polls of one run do not overlap. start arms a one-shot timer, poll hands send a
 * callback, and the verdict on the answer sets the next wait. That callback holds the loop weakly
 * and remembers its run number, so late answers change nothing.
 */
#include "net/ServerPoll.h"

#include <algorithm>
#include <utility>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

namespace pool {

namespace {

constexpr const char* POLL_TIMER = "server_poll";

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

// Held by every copy of a request's callback: when the last copy goes without having been
// called, the request was dropped.
class AnswerGuard {
  public:
    explicit AnswerGuard(std::function<void(WebResponse*)> done) : done_(std::move(done)) {}
    ~AnswerGuard() {
        if (answered_ || !done_)
            return;
        // The request may be let go anywhere; the drop is heard on the GUI thread, afterwards.
        scheduler()->runOnGuiThread([done = std::move(done_)] { done(nullptr); });
    }
    AnswerGuard(const AnswerGuard&) = delete;
    AnswerGuard& operator=(const AnswerGuard&) = delete;
    void answer(WebResponse* response) {
        // Set before the call, so the destructor stays silent once an answer has come, even a null
        // one.
        answered_ = true;
        if (done_)
            done_(response);
    }

  private:
    std::function<void(WebResponse*)> done_;
    bool answered_ = false;
};

}  // namespace

ServerRequest::Callback ServerPoll::answerOrDrop(std::function<void(WebResponse*)> done) {
    auto guard = std::make_shared<AnswerGuard>(std::move(done));
    return [guard](WebResponse* response) { guard->answer(response); };
}

struct ServerPoll::Loop : std::enable_shared_from_this<ServerPoll::Loop> {
    float period = 0;
    float maxDelay = 0;
    float delay = 0;
    bool running = false;
    bool inFlight = false;
    // Bumped by each start and stop, so the end of a poll of an earlier run changes nothing.
    unsigned long run = 0;
    Send send;
    Answered answered;

    // The timer's callback holds a bare pointer to this loop, so it must not outlive it.
    ~Loop() { scheduler()->unschedule(POLL_TIMER, this); }

    void schedule(float after) {
        scheduler()->scheduleOnce([this](float) { poll(); }, this, after, POLL_TIMER);
    }

    void poll() {
        if (!running || inFlight)
            return;
        inFlight = true;
        const unsigned long thisRun = run;
        std::weak_ptr<Loop> weak = weak_from_this();
        send(answerOrDrop([weak, thisRun](WebResponse* response) {
            std::shared_ptr<Loop> self = weak.lock();
            // The lock keeps the loop alive through answered, even if that call destroys the
            // ServerPoll.
            if (!self || self->run != thisRun)
                return;
            self->inFlight = false;
            const bool ok = self->answered ? self->answered(response) : response != nullptr;
            if (!self->running || self->run != thisRun)
                return;  // the answer stopped or restarted the loop
            if (ok) {
                self->delay = self->period;
                self->schedule(self->period);
            } else {
                // The wait is taken before doubling: with period 5 and maxDelay 30, failures in a
                // row wait 5, 10, 20, 30, 30.
                const float after = self->delay;
                self->delay = std::min(self->maxDelay, self->delay * 2);
                self->schedule(after);
            }
        }));
    }
};

ServerPoll::ServerPoll(float period, float maxDelay) : loop_(std::make_shared<Loop>()) {
    loop_->period = period;
    // A maxDelay below period is raised to it, so failures never shorten the wait.
    loop_->maxDelay = std::max(period, maxDelay);
    loop_->delay = period;
}

ServerPoll::~ServerPoll() {
    stop();
}

void ServerPoll::start(float firstDelay, Send send, Answered answered) {
    stop();
    loop_->send = std::move(send);
    loop_->answered = std::move(answered);
    loop_->running = true;
    loop_->delay = loop_->period;
    loop_->schedule(firstDelay);
}

void ServerPoll::stop() {
    scheduler()->unschedule(POLL_TIMER, loop_.get());
    loop_->running = false;
    // Lets a new start poll while the old request is still out; the old answer then fails the run
    // check.
    loop_->inFlight = false;
    ++loop_->run;
}

bool ServerPoll::isRunning() const {
    return loop_->running;
}

bool ServerPoll::isInFlight() const {
    return loop_->inFlight;
}

}  // namespace pool
