#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>

#include <random>

#include "ServerFixture.h"
#include "ShotBody.h"
#include "server/ComputerOpponent.h"
#include "server/CueCatalogue.h"
#include "server/ErrorCode.h"

namespace server {
namespace {

using namespace std::chrono_literals;

std::string request(const std::string& method, const std::string& path, const std::string& body) {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string STATUS = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class ServerCapacityTest : public ServerFixture {
protected:
    std::string signInBody() {
        return R"({"api": 20, "login": "alice", "password": "secret-pw", "language": "en"})";
    }
    bool logHas(const std::string& text) {
        for (const std::string& line : logCopy())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// Past the hashes in flight a sign-in is refused at once with 429, and those let in are answered.
TEST_F(ServerCapacityTest, SignInsPastTheHashesInFlightAreAnswered429) {
    stop();
    settings.passwordCost = PasswordCost::standard();
    settings.hashesInFlight = 2;
    start();
    ASSERT_EQ(signUp("alice", "alice@example.org", "secret-pw", "secret-pw").status, 200);
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < 12; ++i) {
        connections.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(connections.back()->send(request("POST", "/users/sign_in", signInBody())));
    }
    int busy = 0, signedIn = 0;
    for (auto& connection : connections) {
        std::string body;
        const int status = connection->readStatus(&body);
        if (status == 429) {
            ++busy;
            EXPECT_NE(body.find(std::to_string(SERVER_BUSY)), std::string::npos) << body;
        } else {
            EXPECT_EQ(status, 200) << body;
            ++signedIn;
        }
    }
    EXPECT_GE(signedIn, 2);
    EXPECT_GE(busy, 1);
    // Once they are done, the next is let in again.
    EXPECT_EQ(signIn("alice", "secret-pw").status, 200);
}

// A shot has threads of its own: it is answered while many password hashes still wait.
TEST_F(ServerCapacityTest, AShotIsAnsweredWhileHashesQueue) {
    stop();
    settings.passwordCost = PasswordCost::standard();
    settings.hashesInFlight = 1000;
    settings.match.computerDelay = 0ms;
    settings.match.seed = 77;
    start();
    ASSERT_EQ(signUp("alice", "alice@example.org", "secret-pw", "secret-pw").status, 200);
    Player me = guest();
    Reply started = callAs(me, "POST", "/start_match_with_bot");
    ASSERT_EQ(started.status, 200) << started.body;
    const std::string id = std::to_string(started.json["id"].asInt64());
    ASSERT_TRUE(eventually([&] { return server->isComputerIdle(); }));
    Json::Value m = callAs(me, "GET", "/matches/" + id).json;
    ASSERT_EQ(m["cui"].asInt64(), me.id);

    std::vector<std::unique_ptr<RawConnection>> signIns;
    for (int i = 0; i < 40; ++i) {
        signIns.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(signIns.back()->send(request("POST", "/users/sign_in", signInBody())));
    }
    EightBallRules::Turn turn;
    turn.balls = ballsOf(m);
    turn.breakShot = m["ms"].asInt() % 100 == EightBallRules::START_RULE;
    std::mt19937_64 random(1);
    const Strike s = ComputerOpponent::choose(turn, false, *CueCatalogue::find(1), 0.0, random).strike;
    Json::Value shot = shotBody(s, 1, true);
    shot["lu"] = started.json["lu"];
    Reply played = callAs(me, "PUT", "/play/" + id, shot);
    ASSERT_EQ(played.status, 200) << played.body;
    int waiting = 0;
    for (auto& connection : signIns) waiting += connection->answerArrived() ? 0 : 1;
    // Behind the hashes the shot would have come after nearly all of them.
    EXPECT_GE(waiting, 20);
    for (auto& connection : signIns) EXPECT_EQ(connection->readStatus(), 200);
}

// At the connection limit the server takes no new connection until one closes: the next client
// waits in the listen queue and is served then.
TEST_F(ServerCapacityTest, PastTheConnectionLimitANewClientWaitsForOneToClose) {
    stop();
    settings.maxConnections = 4;
    start();
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(open.back()->send(STATUS));
        ASSERT_EQ(open.back()->readStatus(), 200);
    }
    RawConnection next(port);
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(next.send(STATUS));
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(next.answerArrived());
    open.front()->close();
    EXPECT_EQ(next.readStatus(), 200);
}

// With no file descriptor left the accept waits instead of failing round and round, and serves
// the waiting client once descriptors are free again.
TEST_F(ServerCapacityTest, WithNoDescriptorLeftTheAcceptWaitsInsteadOfSpinning) {
    // What the process spends with the server idle (its own timers, a sanitizer's threads) is the
    // baseline: only a loop that fails round and round adds a large share of a core to it.
    const double idleBefore = processCpuSeconds();
    std::this_thread::sleep_for(500ms);
    const double idleUsed = processCpuSeconds() - idleBefore;
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = std::min<rlim_t>(original.rlim_cur, 2048);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
    ASSERT_FALSE(fillers.empty());
    // One free descriptor: the client's socket takes it, none is left for the server's accept.
    ::close(fillers.back());
    fillers.pop_back();
    auto client = std::make_unique<RawConnection>(port);
    const bool connected = client->connected() && client->send(STATUS);

    const double cpuBefore = processCpuSeconds();
    std::this_thread::sleep_for(500ms);
    const double cpuUsed = processCpuSeconds() - cpuBefore;
    for (int fd : fillers) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &original);
    ASSERT_TRUE(connected);
    // A spinning loop gets a good share of a core over the half second even on a busy machine.
    EXPECT_LT(cpuUsed - idleUsed, 0.15) << "the accept loop spun (idle: " << idleUsed << " s)";
    EXPECT_EQ(client->readStatus(), 200);
    EXPECT_TRUE(logHas("no file descriptor left"));
}

// A poll whose client left is closed without an answer: nothing is written, nothing logged as
// an error, and its payloads stay for the next poll.
TEST_F(ServerCapacityTest, APollWhoseClientLeftIsClosedWithoutAnAnswer) {
    stop();
    settings.pushHold = 20s;
    start();
    Player me = guest();
    auto poller = std::make_unique<RawConnection>(port);
    ASSERT_TRUE(poller->send("GET /push/poll?api=20&auth_token=" + me.token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    ASSERT_TRUE(eventually([&] { return server->pushQueue().waiting() == 1; }));
    poller->close();
    ASSERT_TRUE(eventually([&] { return server->pushQueue().waiting() == 0; }));
    // A call after it: its line comes after anything the departed poll could have logged.
    RawConnection later(port);
    ASSERT_TRUE(later.send(STATUS));
    ASSERT_EQ(later.readStatus(), 200);
    ASSERT_TRUE(eventually([&] { return logHas("GET /status 200"); }));
    for (const std::string& line : logCopy()) {
        EXPECT_EQ(line.find("/push/poll 500"), std::string::npos) << line;
        EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }
    server->pushQueue().queue(me.id, PushQueue::matchPayload(3, 1));
    EXPECT_EQ(poll(me.token).json["messages"].size(), 1u);
}

}  // namespace
}  // namespace server
