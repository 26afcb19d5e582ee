// The HTTP transport on Boost.Beast over Boost.Asio: a few threads serve every connection, so a
// held answer (a long poll, a call waiting for its hash) costs a connection, never a thread.
#include "server/HttpLayer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t MAX_BODY_BYTES = 1 << 20;
// Request line and headers together; the game sends a few hundred bytes.
constexpr size_t MAX_HEADER_BYTES = 16 * 1024;
// The listen queue: many clients may connect at once.
constexpr int BACKLOG = 1024;
// A request's header must arrive whole within this, however slowly it trickles in.
constexpr auto HEADER_TIME = std::chrono::seconds(10);
constexpr auto BODY_TIME = std::chrono::seconds(10);
// A kept-alive connection that sends nothing for this long is closed.
constexpr auto IDLE_TIME = std::chrono::seconds(15);
constexpr auto WRITE_TIME = std::chrono::seconds(10);
// Bytes a client may send ahead while its answer is held (pipelining); more ends the watch.
constexpr size_t MAX_AHEAD_BYTES = 64 * 1024;

unsigned serviceThreads() {
    return std::max(4u, std::thread::hardware_concurrency());
}

// Descriptors kept free below the open-file limit for everything but connections: the database
// files and their journals, the poll loop's own, a log file.
constexpr unsigned RESERVED_DESCRIPTORS = 64;
// With no descriptor left (taken by other parts or other processes) the accept waits this long
// before it tries again, unless a connection closes first.
constexpr auto NO_DESCRIPTOR_PAUSE = std::chrono::milliseconds(100);

unsigned connectionLimit(unsigned asked) {
    if (asked > 0) return asked;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 1u << 20;
    const rlim_t open = files.rlim_cur;
    if (open <= 2 * RESERVED_DESCRIPTORS) return static_cast<unsigned>(std::max<rlim_t>(1, open / 2));
    return static_cast<unsigned>(std::min<rlim_t>(open - RESERVED_DESCRIPTORS, 1u << 20));
}

bool outOfDescriptors(const boost::system::error_code& ec) {
    return ec == boost::asio::error::no_descriptors || ec == boost::asio::error::no_buffer_space ||
           ec == boost::asio::error::no_memory || ec.value() == ENFILE;
}

std::string_view view(beast::string_view text) {
    return {text.data(), text.size()};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoding; in a query string "+" stands for a space.
std::string decode(std::string_view text, bool query) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else if (c == '+' && query) {
            decoded.push_back(' ');
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

void parseTarget(std::string_view target, Request& request) {
    size_t question = target.find('?');
    request.path = decode(target.substr(0, question), false);
    if (question == std::string_view::npos) return;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        size_t equals = pair.find('=');
        if (!pair.empty())
            request.query.emplace(decode(pair.substr(0, equals), true),
                                  equals == std::string_view::npos ? "" : decode(pair.substr(equals + 1), true));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

// Anything but a plain body: the game never compresses, and a compressed body could inflate far
// past the body limit.
bool encodedBody(const http::request_parser<http::string_body>::value_type& header) {
    auto plain = [](beast::string_view value, const char* allowed) {
        std::string text(value);
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
                   text.end());
        return text.empty() || text == allowed;
    };
    return !plain(header[http::field::content_encoding], "identity") ||
           !plain(header[http::field::transfer_encoding], "chunked");
}

class Session;

}  // namespace

struct HttpLayer::Impl : std::enable_shared_from_this<HttpLayer::Impl> {
    HttpHooks hooks;
    asio::io_context io{static_cast<int>(serviceThreads())};
    tcp::acceptor acceptor{io};
    // The acceptor's own handlers and its close run here, one at a time: a close from stop()
    // must not race an accept that re-arms itself on another thread.
    asio::strand<asio::io_context::executor_type> acceptStrand{asio::make_strand(io)};
    std::atomic<bool> stopped{false};
    std::atomic<bool> running{false};
    std::mutex sessionsMutex;
    std::set<std::shared_ptr<Session>> sessions;
    // With sessionsMutex: the accept waits for a connection to close (at the limit, or with no
    // descriptor left) instead of being armed.
    bool acceptWaiting = false;
    unsigned maxConnections = 1;
    asio::steady_timer acceptPause{acceptStrand};
    bool starved = false;  // on the accept strand

    void accept();
    // On the accept strand.
    void onAccepted(beast::error_code ec, tcp::socket socket);
    // A connection closed: the accept goes on if it waited. Any thread.
    void sessionClosed(const std::shared_ptr<Session>& session);
    void closeAll();
};

namespace {

class SessionAnswer;

// One client connection: reads a request, hands it on, writes its answer, and reads the next.
// Everything of it runs on its strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpLayer::Impl& layer) : stream_(std::move(socket)), layer_(layer) {}

    void start() {
        beast::error_code ignored;
        // The answer leaves in one write; no waiting for the client's acknowledgement.
        stream_.socket().set_option(tcp::no_delay(true), ignored);
        readHeader();
    }

    asio::any_io_executor executor() { return stream_.get_executor(); }

    // From any thread.
    void deliver(Response response, std::function<void(bool)> sent);
    void close() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->shutDown(); });
    }

private:
    void readHeader() {
        parser_.emplace();
        parser_->header_limit(MAX_HEADER_BYTES);
        parser_->body_limit(MAX_BODY_BYTES);
        // The first request gets the header time; later ones on a kept-alive connection the idle time.
        stream_.expires_after(served_ ? IDLE_TIME : HEADER_TIME);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        if (ec) return refuseOrClose(ec);
        if (encodedBody(parser_->get())) return refuse(415);
        if (parser_->is_done()) return onRequest();
        stream_.expires_after(BODY_TIME);
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            static const char CONTINUE[] = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(stream_, asio::buffer(CONTINUE, sizeof CONTINUE - 1),
                              [self = shared_from_this()](beast::error_code error, size_t) {
                                  if (error) return self->shutDown();
                                  self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, size_t) {
                             if (error) return self->refuseOrClose(error);
                             self->onRequest();
                         });
    }

    void refuseOrClose(beast::error_code ec) {
        if (ec == http::error::header_limit) return refuse(431);
        if (ec == http::error::body_limit) return refuse(413);
        if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset || !parser_->got_some())
            return shutDown();
        refuse(400);
    }

    // An answer the layer gives itself; the connection closes after it, since what follows on it
    // cannot be trusted.
    void refuse(int status) {
        keepAlive_ = false;
        refused_ = true;
        // A false positive of GCC 12 at -O3: -Wrestrict in std::string's assignment of a literal.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        method_ = "-";
        path_ = "-";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        if (parser_->is_header_done()) {
            Request request;
            parseTarget(view(parser_->get().target()), request);
            method_ = std::string(parser_->get().method_string());
            path_ = request.path;
        }
        awaiting_ = true;
        write(layer_.hooks.refusal(status), {});
    }

    // After a refusal the client may still be sending what was refused: that is read and dropped
    // (within limits) before the connection closes, so that the client reads the answer instead
    // of a reset connection.
    void drain() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(std::chrono::seconds(2));
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(64 * 1024), [self = shared_from_this()](beast::error_code ec, size_t bytes) {
            self->drained_ += bytes;
            if (ec || self->drained_ > 4 * MAX_BODY_BYTES) return self->shutDown();
            self->drain();
        });
    }

    void onRequest();
    void watch();
    void write(Response response, std::function<void(bool)> sent);

    void onWritten(beast::error_code ec, std::function<void(bool)> sent) {
        writing_ = false;
        if (sent) sent(!ec);
        if (!ec) layer_.hooks.answered(method_, path_, status_);
        answer_.reset();
        ++served_;
        if (!ec && refused_ && !layer_.stopped) return drain();
        if (ec || !keepAlive_ || layer_.stopped) return shutDown();
        if (watching_) {
            // The watch on the held connection ends first; it goes on to the next request.
            stream_.socket().cancel();
            return;
        }
        readHeader();
    }

    void shutDown();

    beast::tcp_stream stream_;
    HttpLayer::Impl& layer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    std::weak_ptr<SessionAnswer> answer_;
    std::string method_, path_;
    int status_ = 0;
    unsigned served_ = 0;
    bool keepAlive_ = true;
    bool awaiting_ = false;  // a request is out for its answer
    bool watching_ = false;  // a read watches for the client leaving while its answer is held
    bool writing_ = false;
    bool closed_ = false;
    bool refused_ = false;
    size_t drained_ = 0;

    friend class SessionAnswer;
};

// The answer to one request, handed to the routes. Keeps its connection alive until it is sent,
// and the layer's loop with it: a route may hold an answer past the layer's end (a slow job
// finishing after the server stopped), and the connection must go before its loop.
class SessionAnswer : public HeldAnswer {
public:
    SessionAnswer(std::shared_ptr<HttpLayer::Impl> layer, std::shared_ptr<Session> session)
        : layer_(std::move(layer)), session_(std::move(session)) {}
    ~SessionAnswer() override {
        if (done_.exchange(true)) return;
        // A route that dropped its answer unsent: the client hears of a failure, not nothing;
        // a client that has gone hears nothing, and nothing is written or logged for it.
        bool gone = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gone = gone_;
        }
        if (!gone) session_->deliver(session_->layer_.hooks.refusal(500), {});
    }

    void send(Response response, std::function<void(bool)> sent) override {
        if (done_.exchange(true)) return;
        session_->deliver(std::move(response), std::move(sent));
    }

    void onGone(std::function<void()> gone) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!gone_) {
                goneHandlers_.push_back(std::move(gone));
                return;
            }
        }
        gone();
    }

    // On the session's strand.
    void clientGone() {
        std::vector<std::function<void()>> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (gone_) return;
            gone_ = true;
            handlers.swap(goneHandlers_);
        }
        for (auto& handler : handlers) handler();
    }

private:
    std::shared_ptr<HttpLayer::Impl> layer_;  // first in, last out
    std::shared_ptr<Session> session_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    bool gone_ = false;
    std::vector<std::function<void()>> goneHandlers_;
};

void Session::onRequest() {
    stream_.expires_never();
    auto& message = parser_->get();
    Request request;
    request.method = std::string(message.method_string());
    parseTarget(view(message.target()), request);
    for (const auto& field : message) request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
    request.body = std::move(message.body());
    beast::error_code unknown;
    tcp::endpoint peer = stream_.socket().remote_endpoint(unknown);
    if (!unknown) {
        request.remoteAddress = peer.address().to_string();
        request.remotePort = peer.port();
    }
    keepAlive_ = message.keep_alive();
    method_ = request.method;
    path_ = request.path;

    auto answer = std::make_shared<SessionAnswer>(layer_.shared_from_this(), shared_from_this());
    answer_ = answer;
    awaiting_ = true;
    layer_.hooks.dispatch(std::move(request), std::move(answer));
    // An answer given at once has been written by now; only a held one needs the watch.
    if (awaiting_) watch();
}

// While the answer is held, a read on the connection tells when the client closes it.
void Session::watch() {
    if (watching_ || closed_ || buffer_.size() >= MAX_AHEAD_BYTES) return;
    watching_ = true;
    stream_.socket().async_read_some(
        buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t bytes) {
            self->watching_ = false;
            self->buffer_.commit(bytes);
            if (ec && ec != asio::error::operation_aborted) {
                // The client went before its answer: the connection closes without one (the
                // closing tells the answer, whose route lets it go unsent).
                if (!self->writing_)
                    self->shutDown();
                else if (auto answer = self->answer_.lock())
                    answer->clientGone();
                return;
            }
            if (self->closed_) return;
            if (self->awaiting_) {
                self->watch();
            } else if (!self->writing_) {
                // The answer went out while this watched: on to the next request.
                self->readHeader();
            }
        });
}

void Session::deliver(Response response, std::function<void(bool)> sent) {
    asio::dispatch(stream_.get_executor(),
                   [self = shared_from_this(), response = std::move(response), sent = std::move(sent)]() mutable {
                       if (self->closed_ || !self->awaiting_) {
                           if (sent) sent(false);
                           return;
                       }
                       self->write(std::move(response), std::move(sent));
                   });
}

void Session::write(Response response, std::function<void(bool)> sent) {
    awaiting_ = false;
    writing_ = true;
    status_ = response.status;
    response_.emplace(static_cast<http::status>(response.status), 11);
    auto& message = *response_;
    message.set(http::field::content_type, response.contentType);
    for (const auto& [name, value] : response.headers) message.set(name, value);
    message.body() = std::move(response.body);
    message.keep_alive(keepAlive_ && !layer_.stopped);
    message.prepare_payload();
    stream_.expires_after(WRITE_TIME);
    // Header and body go out together in one gathered write.
    http::async_write(stream_, message, [self = shared_from_this(), sent = std::move(sent)](beast::error_code ec, size_t) mutable {
        self->onWritten(ec, std::move(sent));
    });
}

void Session::shutDown() {
    if (closed_) return;
    closed_ = true;
    if (auto answer = answer_.lock()) answer->clientGone();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
    layer_.sessionClosed(shared_from_this());
}

}  // namespace

void HttpLayer::Impl::accept() {
    {
        // At the limit the next connection waits in the listen queue until one closes.
        std::lock_guard<std::mutex> lock(sessionsMutex);
        if (sessions.size() >= maxConnections) {
            acceptWaiting = true;
            return;
        }
    }
    acceptor.async_accept(asio::make_strand(io), asio::bind_executor(acceptStrand, [this](beast::error_code ec, tcp::socket socket) {
        onAccepted(ec, std::move(socket));
    }));
}

void HttpLayer::Impl::onAccepted(beast::error_code ec, tcp::socket socket) {
    if (stopped || !acceptor.is_open()) return;
    if (outOfDescriptors(ec)) {
        // Accepting again at once would fail at once, round and round: it waits for a
        // connection to close, or for the pause (the descriptors may be held elsewhere).
        {
            std::lock_guard<std::mutex> lock(sessionsMutex);
            acceptWaiting = true;
        }
        // Said once while it lasts.
        if (!starved && hooks.log) hooks.log("no file descriptor left for a new connection (" + ec.message() + "); waiting");
        starved = true;
        acceptPause.expires_after(NO_DESCRIPTOR_PAUSE);
        acceptPause.async_wait([this](beast::error_code) {
            if (stopped) return;
            {
                std::lock_guard<std::mutex> lock(sessionsMutex);
                if (!acceptWaiting) return;  // a closing connection went on already
                acceptWaiting = false;
            }
            accept();
        });
        return;
    }
    if (!ec) {
        starved = false;
        auto session = std::make_shared<Session>(std::move(socket), *this);
        {
            std::lock_guard<std::mutex> lock(sessionsMutex);
            sessions.insert(session);
        }
        // Started on its own strand, like everything else it does.
        asio::dispatch(session->executor(), [session] { session->start(); });
    }
    accept();
}

void HttpLayer::Impl::sessionClosed(const std::shared_ptr<Session>& session) {
    bool resume = false;
    {
        std::lock_guard<std::mutex> lock(sessionsMutex);
        sessions.erase(session);
        if (acceptWaiting && sessions.size() < maxConnections) {
            acceptWaiting = false;
            resume = true;
        }
    }
    if (resume && !stopped) asio::post(acceptStrand, [this] { accept(); });
}

void HttpLayer::Impl::closeAll() {
    std::set<std::shared_ptr<Session>> open;
    {
        std::lock_guard<std::mutex> lock(sessionsMutex);
        open = sessions;
    }
    for (const auto& session : open) session->close();
}

HttpLayer::HttpLayer(HttpHooks hooks) : impl_(std::make_shared<Impl>()) {
    impl_->maxConnections = connectionLimit(hooks.maxConnections);
    impl_->hooks = std::move(hooks);
}

HttpLayer::~HttpLayer() {
    stop();
}

int HttpLayer::bind(const std::string& host, int port) {
    beast::error_code ec;
    tcp::endpoint endpoint(asio::ip::make_address(host, ec), static_cast<unsigned short>(port));
    if (ec) return -1;
    tcp::acceptor& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(BACKLOG, ec);
    if (ec) {
        beast::error_code ignored;
        acceptor.close(ignored);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

bool HttpLayer::listen() {
    if (impl_->stopped || !impl_->acceptor.is_open()) return false;
    impl_->running = true;
    impl_->accept();
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < serviceThreads(); ++i) threads.emplace_back([this] { impl_->io.run(); });
    impl_->io.run();
    for (std::thread& thread : threads) thread.join();
    // The loop has ended, so nothing else uses the acceptor now: the port is free at once, and no
    // client connects to a server that no longer answers.
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    return true;
}

void HttpLayer::stop() {
    if (impl_->stopped.exchange(true)) return;
    asio::post(impl_->acceptStrand, [impl = impl_.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->acceptPause.cancel();
    });
    impl_->closeAll();
    // The connections close on their own threads; they get a moment before the loop ends.
    if (impl_->running) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(impl_->sessionsMutex);
                if (impl_->sessions.empty()) break;
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    impl_->io.stop();
}

}  // namespace server
