#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class HttpRequest;

// The engine's asynchronous HTTP client, one per process. send() is called on the GUI thread;
// every transfer runs at the same time as the others on one transfer thread (so a slow or stalled
// exchange, such as a long poll or a silent download, holds up no other), and every answer is
// handed back to the GUI thread through the scheduler's run-on-GUI-thread queue, where the
// request's callback receives it. The transfer thread never touches engine objects: it works on a
// copy of the request and hands everything back to the GUI thread.
class HttpClient {
public:
    // The game arms its own time-outs on top of these; they only keep a transfer from waiting for
    // ever on a peer that never accepts, goes silent, or trickles.
    static constexpr long CONNECT_TIMEOUT_SECONDS = 60;
    // Longest a transfer may go on receiving (almost) nothing.
    static constexpr long READ_TIMEOUT_SECONDS = 30;
    // Longest any transfer may take in all, however it progresses.
    static constexpr long TRANSFER_TIMEOUT_SECONDS = 300;

    static HttpClient* getInstance();
    // Aborts the transfers in flight, waits for the transfer thread to stop, drops waiting
    // requests and answers not yet delivered, and restores the SSL and time-out settings. GUI
    // thread; call it before Director::resetForTests, which replaces the scheduler the transfers
    // deliver to.
    static void resetForTests();

    // Sends a copy of the request as it stands now (address, method, header lines, body and the
    // current SSL and time-out settings); the request is retained until its answer has been
    // delivered.
    void send(HttpRequest* request);
    // Requests sent whose answer has not reached its callback yet (any thread): tests step until
    // the answers in flight have arrived rather than for a guessed while.
    int getUnansweredCount() const { return unanswered_.load(); }
    // Requests sent whose answer (or failure) has not been queued for the GUI thread yet (any
    // thread): a loop that must not let game time pass while answers are on their way waits
    // until this is 0; the next frame then delivers them.
    int getTransferCount() const { return inTransfer_.load(); }

    // The CA file against which HTTPS peers are verified; empty means the system's certificate
    // store. When a file is named it is the only trust. Peers are always verified. Shared by
    // every request: set it right before each send.
    void setSSLVerification(const std::string& caFile) { caFile_ = caFile; }
    const std::string& getSSLVerification() const { return caFile_; }

    // Seconds; a failed transfer is answered with STATUS_NO_CONNECTION and the transport's text.
    void setTimeoutForConnect(long seconds) { connectTimeout_ = seconds; }
    long getTimeoutForConnect() const { return connectTimeout_; }
    // A transfer that receives less than a byte a second for this long is given up.
    void setTimeoutForRead(long seconds) { readTimeout_ = seconds; }
    long getTimeoutForRead() const { return readTimeout_; }

    // Stands in for the system's certificate folder (empty: the one the transport knows), so a
    // test can show which trust a transfer uses.
    void setSystemCertificateFolderForTests(const std::string& folder) { systemCertificates_ = folder; }

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Job;

    HttpClient();
    ~HttpClient() = default;  // never runs: the client lives for the whole process, like its thread

    void transferLoop();
    void start(Job& job);
    // The transfer's body writer: out is the job, whose limit it keeps.
    static size_t appendBody(char* data, size_t size, size_t count, void* out);
    void deliver(std::unique_ptr<Job> job);
    void stopTransfers();

    // GUI thread only.
    std::string caFile_;
    long connectTimeout_ = CONNECT_TIMEOUT_SECONDS;
    long readTimeout_ = READ_TIMEOUT_SECONDS;
    std::string systemCertificates_;

    std::mutex mutex_;
    std::deque<std::unique_ptr<Job>> waiting_;
    std::thread transfers_;
    // The transfer thread's curl multi handle; curl_multi_wakeup on it is safe from any thread.
    void* multi_ = nullptr;
    // Jobs taken back from the stopping transfer thread; released on the GUI thread by
    // resetForTests.
    std::vector<std::unique_ptr<Job>> abandoned_;
    std::atomic<bool> stopping_{false};
    // Answers queued for the GUI thread before a reset are dropped when they run.
    std::atomic<unsigned long> generation_{0};
    std::atomic<int> unanswered_{0};
    std::atomic<int> inTransfer_{0};
};

}  // namespace engine
