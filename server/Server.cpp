#include "server/Server.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include "server/AccountRoutes.h"
#include "server/CompetitionRoutes.h"
#include "server/EconomyRoutes.h"
#include "server/Framing.h"
#include "server/HttpLayer.h"
#include "server/LeagueRoutes.h"
#include "server/MiniGameRoutes.h"
#include "server/TutorialRoutes.h"
#include "server/MatchRoutes.h"
#include "server/PushRoutes.h"
#include "server/ServiceContent.h"
#include "server/ServiceRoutes.h"
#include "server/StartRoutes.h"

namespace server {

namespace {

constexpr const char* LOOPBACK = "127.0.0.1";

// A quarter of the cores: a password hash takes its memory's bandwidth as well as a core, and
// the rest stay for the calls.
unsigned slowWorkThreads() {
    unsigned cores = std::thread::hardware_concurrency();
    return cores >= 8 ? cores / 4 : 2;
}

// Half the cores for shots: each is one simulation of the table, and the computer's own turns
// have threads of their own.
unsigned tableThreads() {
    return std::max(2u, std::thread::hardware_concurrency() / 2);
}

constexpr unsigned HASHES_PER_THREAD = 4;
constexpr const char* RETRY_AFTER_SECONDS = "1";

// Each password hash maps its memory (19 MiB) of its own and unmaps it after, and the mapping is
// one lock for the whole process, held while a hashing thread (which yields to everything) fills
// that memory in. A call whose allocation grows or trims its thread's heap waits for that lock
// too, for up to tens of milliseconds in the server's first minutes. So the heaps grow in large
// steps, keep what was freed, and large blocks come from the heaps instead of their own mappings:
// once grown, a call's allocations touch no mapping at all. Process-wide, once.
void keepHeapsOffTheMappingLock() {
    static const bool tuned = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)tuned;
}

}  // namespace

void ServerContext::offloadHash(const std::shared_ptr<HeldAnswer>& answer, std::function<Response()> job) const {
    if (hashing->fetch_add(1) >= hashLimit) {
        hashing->fetch_sub(1);
        Response busy;
        Framing::answerError(busy, 429, SERVER_BUSY);
        busy.headers.emplace_back("Retry-After", RETRY_AFTER_SECONDS);
        answer->send(std::move(busy));
        return;
    }
    // Counted down however the job ends, also when the pool drops it unrun on shutdown.
    struct Slot {
        explicit Slot(std::shared_ptr<std::atomic<unsigned>> counted) : count(std::move(counted)) {}
        ~Slot() { count->fetch_sub(1); }
        std::shared_ptr<std::atomic<unsigned>> count;
    };
    auto slot = std::make_shared<Slot>(hashing);
    workers.post([slot, answer, job = std::move(job)]() mutable {
        Response res = job();
        // Free before the answer leaves: a client that calls again on hearing it finds room.
        slot.reset();
        answer->send(std::move(res));
    });
}

void ServerContext::log(const std::string& line) const {
    std::string safe = Server::escapeForLog(line);
    if (settings.log)
        settings.log(safe);
    else
        std::fprintf(stderr, "pool-server: %s\n", safe.c_str());
}

std::string Server::escapeForLog(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            escaped += "\\x";
            escaped.push_back(digits[c >> 4]);
            escaped.push_back(digits[c & 0x0f]);
        } else {
            escaped.push_back(static_cast<char>(c));
        }
    }
    return escaped;
}

Server::Server(Settings settings) : settings_(std::move(settings)) {
    keepHeapsOffTheMappingLock();
    database_ = std::make_unique<Database>(settings_.databasePath);
    store_ = std::make_unique<Store>(*database_);
    push_ = std::make_unique<PushQueue>(*store_);
    workers_ = std::make_unique<WorkerPool>(slowWorkThreads(), [this](const std::string& what) {
        context_->log("internal error in slow work: " + what);
    });
    table_ = std::make_unique<WorkerPool>(
        tableThreads(), [this](const std::string& what) { context_->log("internal error in a shot: " + what); },
        WorkerPool::Priority::CALLS);
    const unsigned hashLimit = settings_.hashesInFlight ? settings_.hashesInFlight : HASHES_PER_THREAD * slowWorkThreads();
    context_ = std::make_unique<ServerContext>(ServerContext{settings_, *database_, *store_, *push_, *workers_, *table_, {}, {}, {},
                                                             std::make_shared<std::atomic<unsigned>>(0), hashLimit});
    ServerContext* context = context_.get();

    addStartRoutes(router_, *context, maintenance_);
    addAccountRoutes(router_, *context);
    addServiceRoutes(router_, *context);
    addPushRoutes(router_, *context);
    addServiceContentRoutes(router_, *context);
    addMatchRoutes(router_, *context);
    addEconomyRoutes(router_, *context);
    addLeagueRoutes(router_, *context);
    addTutorialRoutes(router_, *context);
    addMiniGameRoutes(router_, *context);
    addCompetitionRoutes(router_, *context);

    HttpHooks hooks;
    hooks.dispatch = [this](Request request, std::shared_ptr<HeldAnswer> answer) {
        dispatch(std::move(request), std::move(answer));
    };
    hooks.refusal = [](int status) {
        Response res;
        Framing::answerError(res, status, status == 404 ? UNKNOWN_PATH : BAD_REQUEST);
        return res;
    };
    // The path only: query strings can carry the session token.
    hooks.answered = [context](const std::string& method, const std::string& path, int status) {
        context->log(method + " " + path + " " + std::to_string(status));
    };
    hooks.log = [context](const std::string& line) { context->log(line); };
    hooks.maxConnections = settings_.maxConnections;
    http_ = std::make_unique<HttpLayer>(std::move(hooks));
}

bool Server::isComputerIdle() {
    return !context_->isComputerIdle || context_->isComputerIdle();
}

Server::~Server() {
    stop();
    // The workers first: a job still running may answer through the HTTP layer.
    workers_->stop();
    table_->stop();
    http_.reset();
}

void Server::dispatch(Request request, std::shared_ptr<HeldAnswer> answer) {
    // A base address ending in "/" joined to a path starting with "/" gives "//": the same
    // resource, as web servers take it.
    request.path.erase(std::unique(request.path.begin(), request.path.end(),
                                   [](char a, char b) { return a == '/' && b == '/'; }),
                       request.path.end());
    std::optional<Router::Match> match = router_.find(request.method, request.path);
    if (!match) {
        Response res;
        Framing::answerError(res, 404, UNKNOWN_PATH);
        answer->send(std::move(res));
        return;
    }
    request.pathId = match->pathId;
    try {
        if (match->handler) {
            Response res;
            (*match->handler)(request, res);
            answer->send(std::move(res));
        } else {
            (*match->held)(request, answer);
        }
    } catch (const std::exception& e) {
        context_->log("internal error on " + request.method + " " + request.path + ": " + e.what());
        Response res;
        Framing::answerError(res, 500, INTERNAL_ERROR);
        answer->send(std::move(res));
    }
}

int Server::bind() {
    port_ = http_->bind(LOOPBACK, settings_.port);
    return port_;
}

bool Server::listen() {
    if (port_ < 0) return false;
    context_->log("serving on http://" + std::string(LOOPBACK) + ":" + std::to_string(port_) + "/");
    return http_->listen();
}

void Server::endLeagueSeasonIn(long long seconds) {
    if (context_->endLeagueSeasonIn) context_->endLeagueSeasonIn(seconds);
}

void Server::setMaintenance(bool on) {
    maintenance_->store(on);
}

void Server::stop() {
    // Polls first: they answer empty instead of being cut off.
    push_->stop();
    http_->stop();
}

}  // namespace server
