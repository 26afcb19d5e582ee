/*
 * Drives the HTTP client against real servers on the loopback address and checks what reaches the
 * peer, what the callback receives and when. Server handlers run on the peer's threads and record
 * requests under mutexes. A test sends from its own thread, then steps Director frames until the
 * callback has filled `answers`; since delivery happens inside a frame, that list needs no lock.
 * The client is one shared instance, so the fixture resets it before and after each test. A gate
 * behind /slow holds one exchange open while others run, and the TLS tests generate their own
 * certificates.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "support/PeerThread.h"
#include "support/TempDir.h"
#include "engine/base/Director.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace engine {
namespace {

using Type = HttpRequest::Type;

// What the peer saw of the last request.
struct Seen {
    std::string method, header, body, query;
};

// A real HTTP peer on 127.0.0.1, run on its own thread for the length of a test.
class Peer {
public:
    // With no server given, the peer uses its own plain one. A server passed in is pointed at, not
    // owned, so it has to outlive the peer.
    explicit Peer(httplib::Server* server = nullptr) : server_(server ? server : &plain_) {}
    ~Peer() { stop(); }

    httplib::Server& server() { return *server_; }
    // The port is bound here, before the thread starts, so url() is right as soon as this returns.
    // Routes are registered before the call, as SetUp and TlsPeer both do. A failed ASSERT leaves
    // only this function, so the caller carries on without a server thread.
    void start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_.start(*server_);
    }
    void stop() { thread_.stop(); }
    // Meaningful only after start(); until then the port is still 0.
    std::string url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server plain_;
    httplib::Server* server_;
    int port_ = 0;
    pool::testing::PeerThread thread_;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings left on the shared client by an earlier test, such as a read time-out or a CA
        // file, must not leak into this one.
        HttpClient::resetForTests();
        peer.server().Get("/echo", [this](const httplib::Request& req, httplib::Response& res) { echo(req, res); });
        peer.server().Post("/echo", [this](const httplib::Request& req, httplib::Response& res) { echo(req, res); });
        peer.server().Put("/echo", [this](const httplib::Request& req, httplib::Response& res) { echo(req, res); });
        peer.server().Delete("/echo",
                             [this](const httplib::Request& req, httplib::Response& res) { echo(req, res); });
        // The digits in the path become the status: /status/404 answers 404 with the body
        // {"status":404}.
        peer.server().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // HTTP allows no body on a 204 answer.
            if (res.status != 204) res.set_content("{\"status\":" + req.matches[1].str() + "}", "application/json");
        });
        // Held until the test opens the gate.
        peer.server().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Waiting gives up the lock, so openGate() and waitUntilEntered() can take it
            // meanwhile. The 20 second limit ends the handler even if the gate stays shut; it then
            // answers "slow" all the same.
            std::unique_lock<std::mutex> lock(gateMutex);
            entered = true;
            gateChanged.notify_all();
            gateChanged.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
            res.set_content("slow", "text/plain");
        });
        peer.start();
    }
    void TearDown() override {
        // The order matters. The gate opens first so that a handler waiting in /slow can return,
        // the client is reset next so that no callback reaches a fixture that is going away, and
        // the peer stops last, while the mutexes its handlers use still exist.
        openGate();
        HttpClient::resetForTests();
        peer.stop();
    }

    void openGate() {
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        gateChanged.notify_all();
    }
    // Gives false after 10 seconds without a request for /slow. The flag stays set once raised, so
    // a handler that got there before this call is noticed too.
    bool waitUntilEntered() {
        std::unique_lock<std::mutex> lock(gateMutex);
        return gateChanged.wait_for(lock, std::chrono::seconds(10), [&] { return entered; });
    }

    // Runs on a server thread. The record is written before the answer goes out, so a test that
    // has received its answer finds `seen` filled in for that request. Each call overwrites the
    // previous record, while `handled` keeps counting.
    void echo(const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            seen = {req.method, req.get_header_value("X-Pool-Test"), req.body,
                    req.has_param("q") ? req.get_param_value("q") : ""};
            ++handled;
        }
        handledChanged.notify_all();
        res.set_content("echo:" + req.method, "text/plain");
    }

    // Steps frames until the condition holds, giving the workers real time to talk to the peer.
    bool stepUntil(const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all, and one met by a frame is seen after that frame has ended. Each pass advances the
        // engine by 1/60 s but sleeps for only about 1 ms, so the 10 second limit is measured on
        // the real clock, not in engine time.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Director::getInstance()->stepFrame(1.0f / 60);
        }
        return true;
    }

    // A request whose answer is recorded into `answers`.
    HttpRequest* makeRequest(Type type, const std::string& url) {
        // The caller gets a plain pointer without a reference of its own: it either sends the
        // request at once or wraps it in a RefPtr when it wants to look at it later.
        HttpRequest* request = HttpRequest::create();
        request->setRequestType(type);
        request->setUrl(url);
        // The tag repeats the URL, so a recorded answer shows which request it belongs to.
        request->setTag(url);
        request->setResponseCallback([this](HttpClient* client, HttpResponse* response) {
            EXPECT_EQ(client, HttpClient::getInstance());
            // The values are copied out because the response itself normally dies at the end of
            // the frame.
            answers.push_back({response->getResponseCode(), response->isSucceed(),
                               response->getResponseDataString(), response->getErrorBuffer(),
                               response->getHttpRequest()->getTag()});
        });
        return request;
    }

    // The callback fills this with a braced list, so the order of the fields has to match the
    // order there.
    struct Answer {
        long code;
        bool succeed;
        std::string body, error, tag;
    };

    // Declared first, so destroyed last, after the mutexes and flags its handlers use. That is why
    // TearDown stops it explicitly.
    Peer peer;
    std::mutex seenMutex;
    std::condition_variable handledChanged;
    Seen seen;
    // Counts /echo requests only; guarded by seenMutex, like `seen`.
    int handled = 0;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    // Both are guarded by gateMutex and only ever go from false to true; each test starts with a
    // fresh fixture.
    bool entered = false, open = false;
    // Touched only on the test's thread, because callbacks run inside stepFrame().
    std::vector<Answer> answers;
};

TEST_F(HttpClientTest, EachMethodSendsItsHeadersAndBody) {
    struct Case {
        Type type;
        const char* method;
        const char* body;
        const char* expectedBody;  // GET carries none
    };
    // The GET row sets data on purpose, to show that it is not sent. DELETE appears twice because
    // its body is optional: none is sent for empty data, and "gone" goes through.
    const Case cases[] = {
        {Type::GET, "GET", "ignored", ""},
        {Type::POST, "POST", "{\"a\":1}", "{\"a\":1}"},
        {Type::PUT, "PUT", "{\"b\":2}", "{\"b\":2}"},
        {Type::DELETE, "DELETE", "", ""},
        {Type::DELETE, "DELETE", "gone", "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + std::string(" ") + c.body);
        // Emptied for each case so that a size of 1 means this case's answer.
        answers.clear();
        HttpRequest* request = makeRequest(c.type, peer.url("/echo?q=x%20y"));
        request->setHeaders({"X-Pool-Test: marked", "Accept: application/json"});
        request->setRequestData(c.body, std::strlen(c.body));
        HttpClient::getInstance()->send(request);
        ASSERT_TRUE(stepUntil([&] { return answers.size() == 1; }));
        EXPECT_EQ(answers[0].code, 200);
        EXPECT_TRUE(answers[0].succeed);
        EXPECT_EQ(answers[0].body, std::string("echo:") + c.method);
        EXPECT_EQ(answers[0].error, "");
        // The tag keeps the URL exactly as given, with %20, while the peer sees the decoded query
        // "x y".
        EXPECT_EQ(answers[0].tag, peer.url("/echo?q=x%20y"));
        // Held to the end of the loop body and released before the next send, so the handler of
        // the next case is not blocked.
        std::lock_guard<std::mutex> lock(seenMutex);
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.header, "marked");
        EXPECT_EQ(seen.body, c.expectedBody);
        EXPECT_EQ(seen.query, "x y");
    }
}

TEST_F(HttpClientTest, SuccessOnlyFor2xxStatuses) {
    // 204 and 299 probe the 2xx range beyond the usual 200: one has no body, the other is the last
    // status that counts as success.
    const std::pair<long, bool> cases[] = {{200, true}, {204, true}, {299, true}, {404, false},
                                           {422, false}, {500, false}, {503, false}};
    for (auto [status, succeed] : cases) {
        SCOPED_TRACE(status);
        answers.clear();
        HttpClient::getInstance()->send(makeRequest(Type::GET, peer.url("/status/" + std::to_string(status))));
        ASSERT_TRUE(stepUntil([&] { return answers.size() == 1; }));
        EXPECT_EQ(answers[0].code, status);
        EXPECT_EQ(answers[0].succeed, succeed);
        // An HTTP failure status is not a transport failure: the error text stays empty and the
        // body still arrives.
        EXPECT_EQ(answers[0].error, "");
        EXPECT_EQ(answers[0].body, status == 204 ? "" : "{\"status\":" + std::to_string(status) + "}");
    }
}

TEST_F(HttpClientTest, RefusedConnectionGivesMinusOneWithTheTransportsText) {
    // A port that was free a moment ago and has no listener.
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind() lets the kernel pick a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // getsockname() writes the chosen port back into the same address. It is in network byte
    // order, hence the ntohs() below.
    socklen_t length = sizeof address;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(sock);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/nothing";

    HttpClient::getInstance()->send(makeRequest(Type::POST, url));
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0].code, HttpResponse::STATUS_NO_CONNECTION);
    EXPECT_FALSE(answers[0].succeed);
    // Only the presence of a text is checked, since its wording belongs to the transport.
    EXPECT_NE(answers[0].error, "");
    EXPECT_EQ(answers[0].tag, url);
}

// A peer on 127.0.0.1 that lets connections in (the kernel completes them) and then never reads
// nor answers.
class SilentPeer {
public:
    // There is no accept() anywhere: the backlog of 64 has room for the six connections that a
    // test below opens at once. The port comes from the kernel, as in the test above.
    SilentPeer() {
        sock_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(sock_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(sock_, 64);
        socklen_t length = sizeof address;
        ::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentPeer() { ::close(sock_); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int sock_ = -1;
    int port_ = 0;
};

TEST_F(HttpClientTest, APeerThatGoesSilentIsGivenUpAfterTheReadTimeOut) {
    SilentPeer silent;
    // Checks that the reset in SetUp left the default in place before it is shortened.
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), HttpClient::READ_TIMEOUT_SECONDS);
    // One second is well inside the 10 seconds stepUntil() allows, so a client that ignored the
    // setting would fail here by timing out.
    HttpClient::getInstance()->setTimeoutForRead(1);
    // No time-out of the caller's own: the transfer must still end.
    HttpClient::getInstance()->send(makeRequest(Type::GET, silent.url("/status.json")));
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0].code, HttpResponse::STATUS_NO_CONNECTION);
    EXPECT_FALSE(answers[0].succeed);
    EXPECT_NE(answers[0].error, "");
}

TEST_F(HttpClientTest, StalledDownloadsDoNotStarveOtherCalls) {
    SilentPeer silent;
    // Six transfers that cannot finish are started first, so a client that let them take up all
    // its capacity would never get to the seventh.
    for (int i = 0; i < 6; ++i)
        HttpClient::getInstance()->send(makeRequest(Type::GET, silent.url("/file/bundle" + std::to_string(i))));
    HttpClient::getInstance()->send(makeRequest(Type::GET, peer.url("/echo")));
    // Waits for any answer, not for exactly one, so that the size check below can report a silent
    // transfer that ended early.
    ASSERT_TRUE(stepUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0].body, "echo:GET");
    EXPECT_EQ(answers.size(), 1u) << "the silent transfers are still waiting";
}

TEST_F(HttpClientTest, AnswersArriveOnlyWhenAFrameRuns) {
    HttpClient::getInstance()->send(makeRequest(Type::GET, peer.url("/echo")));
    {
        // Waits on the handler instead of using stepUntil(), which would run frames and deliver
        // the answer.
        std::unique_lock<std::mutex> lock(seenMutex);
        ASSERT_TRUE(handledChanged.wait_for(lock, std::chrono::seconds(10), [&] { return handled == 1; }));
    }
    // The answer waits for the GUI thread once the transfer thread has queued it; without a frame
    // nothing is delivered.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The handler counts the request before its answer has travelled back, so the transfer may
    // still be running here. A count of 0 means that it has finished.
    while (HttpClient::getInstance()->getTransferCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(HttpClient::getInstance()->getTransferCount(), 0);
    EXPECT_TRUE(answers.empty());
    // A single frame of zero length is enough to deliver, so delivery does not depend on engine
    // time passing.
    Director::getInstance()->stepFrame(0);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(HttpClientTest, ResponseLivesUntilTheEndOfItsFrameUnlessRetained) {
    // Held by the test, so that its reference count can still be read after the client is done
    // with it.
    RefPtr<HttpRequest> request(HttpRequest::create());
    request->setUrl(peer.url("/echo"));
    RefPtr<HttpResponse> kept;
    unsigned int countInCallback = 0;
    request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        // The count goes from 1 here to 2 when `kept` takes hold, and back to 1 when the frame
        // drops its own reference.
        countInCallback = response->getReferenceCount();
        kept = response;
    });
    HttpClient::getInstance()->send(request.get());
    ASSERT_TRUE(stepUntil([&] { return kept.get() != nullptr; }));
    EXPECT_EQ(countInCallback, 1u);              // only the frame's autorelease holds it
    EXPECT_EQ(kept->getReferenceCount(), 1u);    // the frame has ended: only ours is left
    EXPECT_EQ(kept->getHttpRequest(), request.get());
    EXPECT_EQ(request->getReferenceCount(), 2u);  // ours and the response's
}

TEST_F(HttpClientTest, ClearedCallbackDropsTheAnswer) {
    RefPtr<HttpRequest> request(makeRequest(Type::GET, peer.url("/echo")));
    HttpClient::getInstance()->send(request.get());
    // No frame has run since the send, so the answer cannot have been delivered yet. The callback
    // therefore has to be looked up at delivery, not remembered from the send.
    request->setResponseCallback(nullptr);
    // A second request sent after it tells when the first one must have been delivered too.
    HttpClient::getInstance()->send(makeRequest(Type::GET, peer.url("/status/200")));
    // Transfers overlap, so the second answer alone does not prove that the first is done. A count
    // of 1 does: neither the client nor a response holds the first request any more.
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 1 && request->getReferenceCount() == 1; }));
    EXPECT_EQ(answers[0].code, 200);
    // The body identifies the second request; an answer from the first would read "echo:GET".
    EXPECT_EQ(answers[0].body, "{\"status\":200}");
}

TEST_F(HttpClientTest, SlowExchangeDoesNotHoldUpTheOthers) {
    HttpClient::getInstance()->send(makeRequest(Type::GET, peer.url("/slow")));
    // Makes sure the slow exchange really is in progress before the second one starts.
    ASSERT_TRUE(waitUntilEntered());
    HttpClient::getInstance()->send(makeRequest(Type::GET, peer.url("/echo")));
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0].body, "echo:GET");
    openGate();
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1].body, "slow");
}

TEST_F(HttpClientTest, ResetAbortsTransfersInFlightAndDeliversNothing) {
    RefPtr<HttpRequest> request(makeRequest(Type::GET, peer.url("/slow")));
    HttpClient::getInstance()->send(request.get());
    ASSERT_TRUE(waitUntilEntered());
    auto started = std::chrono::steady_clock::now();
    HttpClient::resetForTests();
    // The handler is still blocked behind the gate, which would hold for up to 20 seconds. A reset
    // that waited for the peer would break the 5 second bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    openGate();
    // Gives a wrongly queued answer several frames in which to show up.
    for (int i = 0; i < 5; ++i) Director::getInstance()->stepFrame(0);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(request->getReferenceCount(), 1u);  // the client let go of it

    // The client works again after the reset.
    HttpClient::getInstance()->send(makeRequest(Type::GET, peer.url("/echo")));
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 1; }));
}

// A self-signed certificate for 127.0.0.1, written as PEM files into a temporary folder.
struct SelfSignedCertificate {
    // Must stay ahead of the two paths, whose initialisers call dir.path(). The file names are
    // appended directly, so that path has to end with a separator.
    TempDir dir;
    std::string certFile = dir.path() + "cert.pem";
    std::string keyFile = dir.path() + "key.pem";

    SelfSignedCertificate() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // X.509 versions count from zero, so 2 means version 3, which is the one that allows
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago for one hour from now; the start in the past tolerates small
        // clock differences.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        // This points into the certificate, so the entry is added in place and the name is not
        // freed here.
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                   -1, -1, 0);
        // Issuer equal to subject is what makes the certificate self-issued.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // A client that connects to an IP address checks it against an IP entry in this extension,
        // so the common name alone would not do.
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        // The certificate takes a copy, so the extension is still ours to free.
        X509_add_ext(cert, san, -1);
        X509_EXTENSION_free(san);
        // Marked as a CA so that it can vouch for itself when named as the CA file.
        X509_EXTENSION* basic = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
        X509_add_ext(cert, basic, -1);
        X509_EXTENSION_free(basic);
        // Signed last, because the signature covers everything set above.
        X509_sign(cert, key, EVP_sha256());

        FILE* out = std::fopen(certFile.c_str(), "w");
        PEM_write_X509(out, cert);
        std::fclose(out);
        out = std::fopen(keyFile.c_str(), "w");
        // No cipher and no passphrase: the server has to read the key without being asked for one.
        PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// An HTTPS peer on 127.0.0.1 answering "/secure" with the given certificate.
struct TlsPeer {
    explicit TlsPeer(const SelfSignedCertificate& certificate)
        : server(certificate.certFile.c_str(), certificate.keyFile.c_str()), peer(&server) {
        EXPECT_TRUE(server.is_valid());
        // The route is added before start(), as Peer expects.
        server.Get("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret", "text/plain");
        });
        peer.start();
    }
    std::string url() const { return peer.url("/secure", "https"); }
    // Declared before `peer`, which points at it. So the server exists before the peer is built,
    // and the peer stops its thread before the server is destroyed.
    httplib::SSLServer server;
    Peer peer;
};

TEST_F(HttpClientTest, HttpsPeersAreAlwaysVerified) {
    SelfSignedCertificate certificate;
    TlsPeer tlsPeer(certificate);
    std::string url = tlsPeer.url();

    // No CA file named: the system's store, which does not know this peer.
    HttpClient::getInstance()->setSSLVerification("");
    HttpClient::getInstance()->send(makeRequest(Type::GET, url));
    // Named: the peer's own certificate vouches for it. The setting is taken at each send.
    HttpClient::getInstance()->setSSLVerification(certificate.certFile);
    HttpClient::getInstance()->send(makeRequest(Type::GET, url));
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 2; }));
    // The two transfers may finish in either order. Sorting by code puts the failed one first, as
    // its code is below 200.
    std::sort(answers.begin(), answers.end(), [](const Answer& a, const Answer& b) { return a.code < b.code; });
    EXPECT_EQ(answers[0].code, HttpResponse::STATUS_NO_CONNECTION);
    EXPECT_NE(answers[0].error, "");
    EXPECT_EQ(answers[1].code, 200);
    EXPECT_EQ(answers[1].body, "secret");
}

// The folder form of a trust store: the certificate under its subject hash.
std::string trustFolderFor(const SelfSignedCertificate& certificate, const TempDir& folder) {
    FILE* in = std::fopen(certificate.certFile.c_str(), "r");
    // Read back from the PEM file because SelfSignedCertificate frees its X509 once the files are
    // written.
    X509* cert = PEM_read_X509(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    char name[32];
    // OpenSSL looks up a certificate in a folder by this name: the subject hash as eight hex
    // digits, then a counter that starts at 0. A hash of 0x1a2b3c gives "001a2b3c.0".
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
    FILE* out = std::fopen((folder.path() + name).c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    X509_free(cert);
    return folder.path();
}

TEST_F(HttpClientTest, ANamedCaFileIsTheOnlyTrust) {
    // Both certificates carry the same subject name and address and differ in their keys, so a
    // match by name alone would wrongly accept the peer.
    SelfSignedCertificate certificate, other;
    TlsPeer tlsPeer(certificate);
    std::string url = tlsPeer.url();
    // The system's folder trusts the peer...
    TempDir folder;
    HttpClient::getInstance()->setSystemCertificateFolderForTests(trustFolderFor(certificate, folder));
    HttpClient::getInstance()->setSSLVerification("");
    HttpClient::getInstance()->send(makeRequest(Type::GET, url));
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 1; }));
    // Shows that the folder works, so the failure below can only come from the named CA file.
    EXPECT_EQ(answers[0].code, 200);

    // ...but a named CA file that does not vouch for it wins.
    HttpClient::getInstance()->setSSLVerification(other.certFile);
    HttpClient::getInstance()->send(makeRequest(Type::GET, url));
    // The answers are not cleared, so the second one is at index 1.
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1].code, HttpResponse::STATUS_NO_CONNECTION);
}

}  // namespace
}  // namespace engine
