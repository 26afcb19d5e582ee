#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <utility>

#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace engine {

// What a worker needs and produces. The request reference is taken and dropped on the GUI thread
// only: a job is destroyed either by the delivery (which runs there) or by resetForTests.
struct HttpClient::Job {
    RefPtr<HttpRequest> request;
    unsigned long generation = 0;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<std::string> headers;
    std::vector<char> body;
    std::string caFile;

    long responseCode = 0;
    bool succeed = false;
    std::vector<char> data;
    std::vector<char> header;
    std::string error;
};

namespace {

HttpClient* instance = nullptr;

size_t appendBytes(char* data, size_t size, size_t count, void* out) {
    auto* bytes = static_cast<std::vector<char>*>(out);
    bytes->insert(bytes->end(), data, data + size * count);
    return size * count;
}

int abortWhenStopping(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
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
    client->stopWorkers();
    std::vector<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(client->mutex_);
        for (auto& job : client->waiting_) dropped.push_back(std::move(job));
        client->waiting_.clear();
        for (auto& job : client->abandoned_) dropped.push_back(std::move(job));
        client->abandoned_.clear();
        client->stopping_ = false;
        ++client->generation_;
    }
    dropped.clear();  // releases the requests, here on the GUI thread
    client->caFile_.clear();
}

void HttpClient::stopWorkers() {
    std::vector<std::thread> stopping;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        stopping.swap(workers_);
    }
    wake_.notify_all();
    for (auto& worker : stopping) worker.join();
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = 0;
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

    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(std::move(job));
    size_t idle = workers_.size() - busy_;
    if (waiting_.size() > idle && workers_.size() < MAX_WORKERS) {
        workers_.emplace_back([this] { workerLoop(); });
    }
    wake_.notify_one();
}

void HttpClient::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_.load() || !waiting_.empty(); });
        if (stopping_) return;
        std::unique_ptr<Job> job = std::move(waiting_.front());
        waiting_.pop_front();
        ++busy_;
        lock.unlock();
        perform(*job);
        lock.lock();
        --busy_;
        if (stopping_) {
            abandoned_.push_back(std::move(job));
            return;
        }
        // Still under the lock, so a reset cannot swap the scheduler while this is handed over.
        deliver(std::move(job));
    }
}

void HttpClient::perform(Job& job) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        job.responseCode = HttpResponse::STATUS_NO_CONNECTION;
        job.error = "could not start a transfer";
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headerList = nullptr;
    for (const std::string& line : job.headers) headerList = curl_slist_append(headerList, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // several workers: no alarm signals
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_SECONDS);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job.data);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &job.header);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping_);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, job.caFile.c_str());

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

    CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        job.responseCode = code;
        job.succeed = code >= 200 && code <= 299;
    } else {
        job.responseCode = HttpResponse::STATUS_NO_CONNECTION;
        job.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    }
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
}

void HttpClient::deliver(std::unique_ptr<Job> job) {
    // The job moves into the queued function and from there dies on the GUI thread; no copy stays
    // behind on this worker.
    std::shared_ptr<Job> owned(std::move(job));
    std::function<void()> delivery = [owned = std::move(owned)]() {
        HttpClient* client = HttpClient::getInstance();
        if (owned->generation != client->generation_.load()) return;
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
}

}  // namespace engine
