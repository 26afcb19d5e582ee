// The event list and a leaderboard page as the entrants grow: two servers, each in its own
// process, one with 100 entrants in the running event and one with many more, called in turn
// (so that whatever else the machine does falls on both alike); each call's cost is the
// server's processor time over it, read from its process clock. The counters give the median
// microseconds per call of each, and the ratio of the large to the small (at 10,000 entrants it
// should stay within 1.5, at 100,000 within 3).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "BenchClient.h"
#include "ServerProcess.h"
#include "server/CompetitionStore.h"

namespace {

constexpr int SMALL = 100;
constexpr int PAGE = 25;

// A server whose running events are made before it starts, with `entrants` finished runs in the
// first, and a signed-up caller ranked in the middle of them.
class EventServer {
public:
    EventServer(const std::string& name, int entrants) : folder_(name) {
        settings_.databasePath = folder_.path() + "/server.db";
        settings_.log = [](const std::string&) {};
        {
            server::Database database(settings_.databasePath);
            server::CompetitionStore store(database);
            const long long now = static_cast<long long>(std::time(nullptr));
            // The catalogue's three kinds, running for a day more: the server lists these.
            for (int kind = 1; kind <= 3; ++kind) {
                const long long id = store.addCompetition(kind, now, now + 24 * 3600);
                if (kind == 1) event_ = id;
            }
            std::mt19937 random(static_cast<unsigned>(entrants));
            database.transaction([&] {
                for (int i = 0; i < entrants; ++i)
                    store.saveEntry({event_, 1000000 + i, 1, 0, 20000 + static_cast<int>(random() % 180000), false});
            });
        }
        process_ = std::make_unique<bench::ServerProcess>(settings_);
        if (process_->port() < 0 || clock_getcpuclockid(process_->pid(), &clock_) != 0) return;
        caller_ = std::make_unique<bench::BenchClient>(process_->port());
        if (!caller_->signUpGuest()) return;
        // The caller's own best, in the middle of the times: written beside the running server,
        // which takes it from the file's log.
        server::Database database(settings_.databasePath);
        server::CompetitionStore(database).saveEntry({event_, caller_->id, 1, 0, 110000, false});
        middle_ = std::max(1, entrants / 2);
        ready_ = true;
    }

    bool ready() const { return ready_; }

    // The server's processor microseconds over one call; negative when the call failed.
    double cost(const std::string& method, const std::string& path, const Json::Value& body) {
        const double before = cpuMicros();
        const bench::BenchClient::Answer answer = caller_->call(method, path, body);
        const double after = cpuMicros();
        return answer.status == 200 ? after - before : -1;
    }

    double list() { return cost("GET", "/mini_game_competitions", Json::Value(Json::objectValue)); }
    double page(int top) {
        Json::Value query(Json::objectValue);
        query["id"] = std::to_string(event_);
        query["top"] = std::to_string(top);
        query["bottom"] = std::to_string(top + PAGE - 1);
        return cost("GET", "/mini_game_competitions/leaderboard", query);
    }
    int middle() const { return middle_; }

    ~EventServer() {
        caller_.reset();
        if (process_) process_->stop();
    }

private:
    double cpuMicros() const {
        timespec t{};
        clock_gettime(clock_, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
    }

    bench::BenchFolder folder_;
    server::Settings settings_;
    std::unique_ptr<bench::ServerProcess> process_;
    std::unique_ptr<bench::BenchClient> caller_;
    clockid_t clock_{};
    long long event_ = 0;
    int middle_ = 1;
    bool ready_ = false;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_EventListAndLeaderboardAsEntrantsGrow(benchmark::State& state) {
    const int entrants = static_cast<int>(state.range(0));
    EventServer small(std::string("event-bench-small-").append(std::to_string(entrants)), SMALL);
    EventServer large(std::string("event-bench-large-").append(std::to_string(entrants)), entrants);
    if (!small.ready() || !large.ready()) {
        state.SkipWithError("a server did not start");
        return;
    }
    // The first calls take the entrants in (each server reads its file's ranking once).
    for (int i = 0; i < 5; ++i) {
        small.list(), large.list(), small.page(small.middle()), large.page(large.middle());
    }
    std::vector<double> costs[6];
    for (auto _ : state) {
        const double measured[6] = {small.list(),  large.list(),  small.page(1),
                                    large.page(1), small.page(small.middle()), large.page(large.middle())};
        for (int i = 0; i < 6; ++i) {
            if (measured[i] < 0) {
                state.SkipWithError("a call failed");
                return;
            }
            costs[i].push_back(measured[i]);
        }
    }
    const char* names[3] = {"list", "top_page", "middle_page"};
    for (int i = 0; i < 3; ++i) {
        const double base = median(costs[2 * i]), grown = median(costs[2 * i + 1]);
        state.counters[std::string(names[i]) + "_us_100"] = base;
        state.counters[std::string(names[i]) + "_us"] = grown;
        state.counters[std::string(names[i]) + "_ratio"] = base > 0 ? grown / base : 0;
    }
}
BENCHMARK(BM_EventListAndLeaderboardAsEntrantsGrow)->Arg(10000)->Arg(100000)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace
