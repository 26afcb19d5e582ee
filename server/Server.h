#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/Crypto.h"
#include "server/Database.h"
#include "server/MatchSettings.h"
#include "server/PushQueue.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/WorkerPool.h"

namespace server {

using LogFunction = std::function<void(const std::string& line)>;

struct Settings {
    int port = 0;  // 0: any free port (tests)
    std::string databasePath;
    // How long a push poll waits for a message before it answers empty.
    std::chrono::milliseconds pushHold{25000};
    // Work of each password hash; tests lower it.
    PasswordCost passwordCost = PasswordCost::standard();
    // Password hashes queued or running at once; a call that would hash past it is answered 429.
    // 0: four for each hashing thread.
    unsigned hashesInFlight = 0;
    // Open connections at once; 0: a little below the open-file limit. Past it the server takes
    // no new connection until one closes (the others wait in the listen queue).
    unsigned maxConnections = 0;
    // Failed sign-ins one login may have before each further attempt must wait (a second, doubling
    // with each failure, at most the window); a login quiet for the window starts afresh.
    int signInFailureLimit = 5;
    std::chrono::seconds signInFailureWindow{15 * 60};
    // The server's clock for such windows; tests drive it by hand.
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
    // Clients older than this are told to update.
    int minimumApi = 20;
    // The store's public key (Ed25519, base64 in a file) that purchase records must be signed
    // with; without it no purchase is accepted.
    std::string purchaseKeyFile;
    // The ad network's public key (the same form) that its records of rewarded videos watched to
    // their end must be signed with; without it no video pays an event's entry.
    std::string adRewardKeyFile;
    // Match play: the computer's miss rate and delay, the random seed.
    MatchSettings match;
    // Where log lines go; stderr when empty. Lines never hold tokens, passwords or registration ids.
    LogFunction log;
    // The folder of the files it hands out (asset bundles, house-ad pictures); empty: the one the
    // build makes.
    std::string contentPath;
    // The wall clock (seconds since the epoch) of league seasons and daily achievements; tests
    // set their own.
    std::function<long long()> wallClock = [] { return static_cast<long long>(std::time(nullptr)); };
    // The same in milliseconds, for what must outlast a restart to the millisecond (the start of
    // a live turn); tests keep it in step with `clock`.
    std::function<long long()> wallClockMs = [] {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
    };
    int leagueSeasonSeconds = 7 * 24 * 3600;
    // How long after a free mini-game ticket is used the next one comes (the wall clock above).
    int freeTicketSeconds = 24 * 3600;
    // The balls of every event's table in place of the catalogue's own, each {number, x, y} in
    // table units (tests: a table that a few aimed shots clear); empty keeps the catalogue's.
    std::vector<std::array<double, 3>> competitionBalls;
};

// What the route groups share.
struct ServerContext {
    const Settings& settings;
    // The one database every store of the routes is made on: a change that spans stores is one
    // transaction of it.
    Database& database;
    Store& store;
    PushQueue& push;
    // Password hashes; shots and live calls. Apart, so that a shot never waits behind a hash.
    WorkerPool& workers;
    WorkerPool& table;
    // printf-style is avoided on purpose: callers pass finished lines without secrets in them.
    // Control bytes are escaped, so no part of a line can forge another.
    void log(const std::string& line) const;
    // Runs a call that hashes a password on the hashing threads, never on the threads that answer
    // requests; the held route answers from there. With the most hashes in flight already, the
    // call is answered 429 at once instead; otherwise the job's response is the answer. Any thread.
    void offloadHash(const std::shared_ptr<HeldAnswer>& answer, std::function<Response()> job) const;
    // Runs other slow work (long computations) on the same threads as the hashes, uncapped.
    void offload(std::function<void()> job) const { workers.post(std::move(job)); }
    // Runs a shot or a live call (work on the server's table) on the table's threads.
    void offloadTable(std::function<void()> job) const { table.post(std::move(job)); }
    // Members that route groups add to every sign-in answer (the bank's balances, the player's
    // record, leagues, achievements): each group adds its own while the routes are registered,
    // before serving, and every one runs, in the order added. Any thread.
    using SignInMembers = std::function<void(long long user, Json::Value& answer)>;
    void addSignInMembers(SignInMembers members) { signInMembers.push_back(std::move(members)); }
    void fillSignInMembers(long long user, Json::Value& answer) const {
        for (const SignInMembers& members : signInMembers) members(user, answer);
    }
    std::vector<SignInMembers> signInMembers;
    // The same for every configuration answer, with the call's parameters; a group composes with
    // what is set before it.
    std::function<void(long long user, const Json::Value& params, Json::Value& answer)> addConfigMembers;
    // True while the computer has no turn to play or playing (set by the match routes).
    std::function<bool()> isComputerIdle;
    // Password hashes queued or running, and how many may be.
    std::shared_ptr<std::atomic<unsigned>> hashing;
    unsigned hashLimit = 1;
    // Adds the league points of a match that ended (set by the league routes, called by match
    // play inside the transaction that stores the result, so that both are kept or neither).
    // Any thread; it must take no lock that is held while waiting for the database.
    std::function<void(long long user, int points, long long endedAt)> addLeaguePoints = {};
    // The account linked to a sandbox social profile (the service routes fill it in), and a
    // player's record as the match answers list it (the match routes fill it in). Any thread.
    std::function<std::optional<long long>(const std::string& profileId)> userForSocialProfile = {};
    // The other way: the sandbox profile linked to an account (the service routes fill it in).
    std::function<std::optional<std::string>(long long user)> socialProfileOfUser = {};
    // Every answer that lists players lists them by this one, so that each record carries the
    // linked profile ("fb"), which the device takes from any such answer.
    std::function<Json::Value(long long user)> playerRecord = {};
    // What the league routes add to the match list and to a player's statistics: whether the
    // player's achievement progress changed since his last answer that showed it, and his league
    // record ("p", "td", "tp"). Any thread.
    std::function<bool(long long user)> achievementsChanged = {};
    std::function<void(long long user, Json::Value& answer)> addPlayerStats = {};
    // Moves the running league season's end to that many seconds from now (set by the league
    // routes). Any thread.
    std::function<void(long long seconds)> endLeagueSeasonIn = {};
    // Gives up an event run by its id, as a forfeit of a match does (set by the event routes):
    // nothing when the id is no run's, else whether it was the player's run in progress, now
    // ended without a time. Any thread.
    std::function<std::optional<bool>(long long user, long long id)> giveUpRun = {};
};

class HttpLayer;

// The local game server: the game's endpoints over HTTP on 127.0.0.1 only, state in one SQLite
// file. bind() and listen() are separate so a test can learn the port before serving on its own
// thread; stop() may be called from any thread and ends listen().
class Server {
public:
    // Opens the store; throws StoreError when the file cannot be used.
    explicit Server(Settings settings);
    ~Server();

    // Binds 127.0.0.1 on the configured port (0: any free port). The port, or -1.
    int bind();
    // Serves until stop(); false when it could not serve at all.
    bool listen();
    void stop();
    int port() const { return port_; }
    // Puts the server into maintenance or out of it: the status document and "health" say so
    // from the next call on. Any thread.
    void setMaintenance(bool on);
    // The switch that ends the running league season `seconds` from now; the next league call
    // after that closes it (results, rewards, divisions). Any thread.
    void endLeagueSeasonIn(long long seconds);

    Store& store() { return *store_; }
    PushQueue& pushQueue() { return *push_; }
    // True once the computer opponent has played every turn it was due (tests that follow a match
    // against it).
    bool isComputerIdle();

    // Log lines hold the request's path with its control bytes escaped as \xNN.
    static std::string escapeForLog(const std::string& text);

private:
    void dispatch(Request request, std::shared_ptr<HeldAnswer> answer);

    // Destroyed in reverse: the HTTP layer goes first, while everything its routes use is there.
    Settings settings_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<PushQueue> push_;
    std::unique_ptr<WorkerPool> workers_;
    std::unique_ptr<WorkerPool> table_;
    std::unique_ptr<ServerContext> context_;
    std::shared_ptr<std::atomic<bool>> maintenance_ = std::make_shared<std::atomic<bool>>(false);
    Router router_;
    std::unique_ptr<HttpLayer> http_;
    int port_ = -1;
};

}  // namespace server
