#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace engine {

// What a transfer needs and produces. The request reference is taken and dropped on the GUI
// thread only: a job is destroyed either by the delivery (which runs there) or by resetForTests.
struct HttpClient::Job {
    RefPtr<HttpRequest> request;
    unsigned long generation = 0;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<std::string> headers;
    std::vector<char> body;
    std::string caFile;
    std::string systemCertificates;
    long connectTimeout = 0;
    long readTimeout = 0;
    // 0: no limit. The body is cut off (and the transfer fails) once it would pass the limit.
    size_t maxResponseSize = 0;
    bool overflowed = false;

    long responseCode = 0;
    bool succeed = false;
    std::vector<char> data;
    std::vector<char> header;
    std::string error;

    // Owned by the transfer thread while the transfer runs.
    CURL* curl = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    void finish(CURLcode result) {
        if (result == CURLE_OK) {
            long code = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
            responseCode = code;
            succeed = code >= 200 && code <= 299;
        } else {
            responseCode = HttpResponse::STATUS_NO_CONNECTION;
            error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
            if (overflowed || result == CURLE_FILESIZE_EXCEEDED) {
                error = "answer larger than " + std::to_string(maxResponseSize) + " bytes";
                data.clear();
            }
        }
        release();
    }
    void release() {
        if (curl) curl_easy_cleanup(curl);
        curl = nullptr;
        curl_slist_free_all(headerList);
        headerList = nullptr;
    }
    ~Job() { release(); }
};

namespace {

HttpClient* instance = nullptr;
// The longest the transfer thread sleeps when nothing happens; a send or a reset wakes it at once.
constexpr int IDLE_POLL_MILLISECONDS = 1000;
// Below this many bytes a second for the read time-out, a transfer counts as stalled.
constexpr long STALLED_BYTES_PER_SECOND = 1;

size_t appendBytes(char* data, size_t size, size_t count, void* out) {
    auto* bytes = static_cast<std::vector<char>*>(out);
    bytes->insert(bytes->end(), data, data + size * count);
    return size * count;
}

}  // namespace

size_t HttpClient::appendBody(char* data, size_t size, size_t count, void* out) {
    auto* job = static_cast<Job*>(out);
    const size_t length = size * count;
    if (job->maxResponseSize && job->data.size() + length > job->maxResponseSize) {
        job->overflowed = true;
        return 0;
    }
    job->data.insert(job->data.end(), data, data + length);
    return length;
}

namespace {

CURLM* multiOf(void* handle) {
    return static_cast<CURLM*>(handle);
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    // curl's global set-up is not thread-safe, so it happens here, on the GUI thread, once.
    static HttpClient* const client = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        instance = new HttpClient();
        return instance;
    }();
    return client;
}

HttpClient::HttpClient() = default;

void HttpClient::resetForTests() {
    if (!instance) return;
    HttpClient* client = instance;
    client->stopTransfers();
    std::vector<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(client->mutex_);
        for (auto& job : client->waiting_) dropped.push_back(std::move(job));
        client->waiting_.clear();
        for (auto& job : client->abandoned_) dropped.push_back(std::move(job));
        client->abandoned_.clear();
        client->stopping_ = false;
        ++client->generation_;
        client->unanswered_ = 0;
        client->inTransfer_ = 0;
    }
    dropped.clear();  // releases the requests, here on the GUI thread
    client->caFile_.clear();
    client->connectTimeout_ = CONNECT_TIMEOUT_SECONDS;
    client->readTimeout_ = READ_TIMEOUT_SECONDS;
    client->systemCertificates_.clear();
}

void HttpClient::stopTransfers() {
    std::thread stopping;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        if (multi_) curl_multi_wakeup(multiOf(multi_));
        stopping.swap(transfers_);
    }
    if (stopping.joinable()) stopping.join();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    auto job = std::make_unique<Job>();
    job->request = request;
    job->generation = generation_.load();
    job->type = request->getRequestType();
    job->url = request->getUrl();
    job->headers = request->getHeaders();
    job->body = request->getRequestData();
    job->caFile = caFile_;
    job->systemCertificates = systemCertificates_;
    job->connectTimeout = connectTimeout_;
    job->readTimeout = readTimeout_;
    job->maxResponseSize = request->getMaxResponseSize();

    std::lock_guard<std::mutex> lock(mutex_);
    ++unanswered_;
    ++inTransfer_;
    waiting_.push_back(std::move(job));
    if (!transfers_.joinable()) {
        multi_ = curl_multi_init();
        transfers_ = std::thread([this] { transferLoop(); });
    } else if (multi_) {
        curl_multi_wakeup(multiOf(multi_));
    }
}

void HttpClient::transferLoop() {
    CURLM* multi = multiOf(multi_);
    std::vector<std::unique_ptr<Job>> running;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            while (!waiting_.empty()) {
                running.push_back(std::move(waiting_.front()));
                waiting_.pop_front();
                start(*running.back());
                if (running.back()->curl) {
                    curl_multi_add_handle(multi, running.back()->curl);
                } else {
                    deliver(std::move(running.back()));
                    running.pop_back();
                }
            }
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(running.begin(), running.end(),
                                   [&](const std::unique_ptr<Job>& job) { return job->curl == message->easy_handle; });
            if (it == running.end()) continue;
            CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, (*it)->curl);
            (*it)->finish(result);
            std::unique_ptr<Job> done = std::move(*it);
            running.erase(it);
            // Under the lock, so a reset cannot swap the scheduler while this is handed over.
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                abandoned_.push_back(std::move(done));
            } else {
                deliver(std::move(done));
            }
        }
        curl_multi_poll(multi, nullptr, 0, IDLE_POLL_MILLISECONDS, nullptr);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& job : running) {
        curl_multi_remove_handle(multi, job->curl);
        job->release();
        abandoned_.push_back(std::move(job));
    }
    curl_multi_cleanup(multi);
    multi_ = nullptr;
}

void HttpClient::start(Job& job) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        job.responseCode = HttpResponse::STATUS_NO_CONNECTION;
        job.error = "could not start a transfer";
        return;
    }
    job.curl = curl;
    for (const std::string& line : job.headers) job.headerList = curl_slist_append(job.headerList, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, job.errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Each exchange has a connection of its own, closed when it ends, as a peer may expect.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // Every transfer ends: a peer that accepts and then goes silent, or trickles, is given up.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, STALLED_BYTES_PER_SECOND);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.readTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, TRANSFER_TIMEOUT_SECONDS);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, job.headerList);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
    if (job.maxResponseSize)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxResponseSize));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &job.header);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) {
        // The named file is the only trust: the system's certificate folder is left out.
        curl_easy_setopt(curl, CURLOPT_CAINFO, job.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    } else if (!job.systemCertificates.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(curl, CURLOPT_CAPATH, job.systemCertificates.c_str());
    }

    auto sendBody = [&] {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
    };
    switch (job.type) {
        case HttpRequest::Type::GET:
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            break;
        case HttpRequest::Type::POST:
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            sendBody();
            break;
        case HttpRequest::Type::PUT:
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
            sendBody();
            break;
        case HttpRequest::Type::DELETE:
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
            if (!job.body.empty()) sendBody();
            break;
    }
}

void HttpClient::deliver(std::unique_ptr<Job> job) {
    // The job moves into the queued function and from there dies on the GUI thread; no copy stays
    // behind on this worker.
    std::shared_ptr<Job> owned(std::move(job));
    std::function<void()> delivery = [owned = std::move(owned)]() {
        HttpClient* client = HttpClient::getInstance();
        if (owned->generation != client->generation_.load()) return;
        // Counted as answered once its callback has run (or found no callback).
        struct Answered {
            std::atomic<int>& count;
            ~Answered() { --count; }
        } answered{client->unanswered_};
        HttpResponse* response = HttpResponse::create(owned->request.get());
        response->setResponseCode(owned->responseCode);
        response->setSucceed(owned->succeed);
        response->setResponseData(std::move(owned->data));
        response->setResponseHeader(std::move(owned->header));
        response->setErrorBuffer(std::move(owned->error));
        // A copy, because the callback may clear or replace itself while it runs.
        HttpResponseCallback callback = owned->request->getResponseCallback();
        if (callback) callback(client, response);
    };
    Director::getInstance()->getScheduler()->runOnGuiThread(std::move(delivery));
    --inTransfer_;
}

}  // namespace engine
