#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class HttpRequest;

// The engine's asynchronous HTTP client, one per process. send() is called on the GUI thread;
// transfers run on a few worker threads (so one slow exchange, such as a long poll, does not hold
// up the others), and every answer is handed back to the GUI thread through the scheduler's
// run-on-GUI-thread queue, where the request's callback receives it. Workers never touch engine
// objects: they work on a copy of the request and hand everything back to the GUI thread.
class HttpClient {
public:
    // Workers are started as requests wait, up to this many.
    static constexpr size_t MAX_WORKERS = 4;
    // The game arms its own time-outs; this only keeps a worker from waiting forever on a peer
    // that never accepts the connection.
    static constexpr long CONNECT_TIMEOUT_SECONDS = 60;

    static HttpClient* getInstance();
    // Aborts the transfers in flight, waits for the workers to stop, drops waiting requests and
    // answers not yet delivered, and clears the SSL setting. GUI thread; call it before
    // Director::resetForTests, which replaces the scheduler the workers deliver to.
    static void resetForTests();

    // Sends a copy of the request as it stands now (address, method, header lines, body and the
    // current SSL setting); the request is retained until its answer has been delivered.
    void send(HttpRequest* request);

    // The CA file against which HTTPS peers are verified; empty means the system's certificate
    // store. Peers are always verified. Shared by every request: set it right before each send.
    void setSSLVerification(const std::string& caFile) { caFile_ = caFile; }
    const std::string& getSSLVerification() const { return caFile_; }

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Job;

    HttpClient();
    ~HttpClient() = default;  // never runs: the client lives for the whole process, like its workers

    void workerLoop();
    void perform(Job& job);
    void deliver(std::unique_ptr<Job> job);
    void stopWorkers();

    std::string caFile_;  // GUI thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Job>> waiting_;
    std::vector<std::thread> workers_;
    size_t busy_ = 0;
    // Jobs taken back from stopping workers; released on the GUI thread by resetForTests.
    std::vector<std::unique_ptr<Job>> abandoned_;
    std::atomic<bool> stopping_{false};
    // Answers queued for the GUI thread before a reset are dropped when they run.
    std::atomic<unsigned long> generation_{0};
};

}  // namespace engine
