#pragma once

#include <functional>
#include <memory>

#include "net/ServerRequest.h"

namespace pool {

class WebResponse;

// One poll of the game server at a time, for the loops that stand in for push messages: the next
// poll leaves `period` after the last one was answered, or after a delay that doubles (up to
// `maxDelay`) while polls fail or are dropped by the server client, which then calls nothing.
// Owned by value by its user, which stops it (or lets it go) before it goes. GUI thread.
class ServerPoll {
  public:
    // Sends one poll; the callback must be the request's, so that a dropped request is seen.
    using Send = std::function<void(const ServerRequest::Callback& callback)>;
    // Hears each poll's end: the answer, or null when the server client dropped it. Returns
    // whether the poll succeeded.
    using Answered = std::function<bool(WebResponse* response)>;

    ServerPoll(float period, float maxDelay);
    ~ServerPoll();
    ServerPoll(const ServerPoll&) = delete;
    ServerPoll& operator=(const ServerPoll&) = delete;

    // The first poll after firstDelay; a running loop is stopped first.
    void start(float firstDelay, Send send, Answered answered);
    void stop();
    bool isRunning() const;
    bool isInFlight() const;

    // Wraps done so that it also runs, with a null response and on the GUI thread, when the
    // server client drops the request without calling it back.
    static ServerRequest::Callback answerOrDrop(std::function<void(WebResponse*)> done);

  private:
    struct Loop;
    std::shared_ptr<Loop> loop_;
};

}  // namespace pool
