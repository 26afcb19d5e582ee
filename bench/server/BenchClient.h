#pragma once

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/ComputerOpponent.h"
#include "server/CueCatalogue.h"
#include "server/RawConnection.h"
#include "server/ShotBody.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

inline std::string compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

inline Json::Value parse(const std::string& text) {
    Json::Value value;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) return Json::Value();
    return value;
}

// One player of a benchmark, as the game speaks to the server: a kept-alive connection for its
// calls and another for its push poll. Used by one thread.
class BenchClient {
public:
    struct Answer {
        int status = 0;  // 0: the connection ended
        Json::Value json;
        double ms = 0;
    };

    explicit BenchClient(int port) : port_(port), calls_(std::make_unique<server::RawConnection>(port)) {}

    // A framed call: "api" and the session token added; a GET's members go into its query.
    Answer call(const std::string& method, const std::string& path, Json::Value body = Json::Value(Json::objectValue)) {
        body["api"] = 20;
        if (!token.empty()) body["auth_token"] = token;
        std::string request;
        if (method == "GET") {
            std::string query;
            for (const std::string& name : body.getMemberNames())
                query += (query.empty() ? "?" : "&") + name + "=" + body[name].asString();
            request = "GET " + path + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        } else {
            const std::string text = compact(body);
            request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                      "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
        }
        return exchange(calls_, request);
    }

    // The push poll, held by the server until a message comes or its hold is over.
    Answer poll() {
        if (!polls_) polls_ = std::make_unique<server::RawConnection>(port_);
        return exchange(polls_, "GET /push/poll?api=20&auth_token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    bool signUpGuest() {
        Json::Value body;
        body["user"]["language"] = "en";
        Answer a = call("POST", "/users/sign_up_guest", body);
        if (a.status != 200) return false;
        token = a.json["auth_token"].asString();
        id = a.json["id"].asInt64();
        return true;
    }

    void closePoll() {
        if (polls_) polls_->close();
    }

    std::string token;
    long long id = 0;

private:
    Answer exchange(std::unique_ptr<server::RawConnection>& connection, const std::string& request) {
        Answer answer;
        const Clock::time_point start = Clock::now();
        // A connection the server closed (a refusal, the idle time) is opened again once.
        for (int attempt = 0; attempt < 2 && answer.status == 0; ++attempt) {
            if (attempt > 0 || !connection->connected()) connection = std::make_unique<server::RawConnection>(port_);
            std::string body;
            if (connection->send(request)) answer.status = connection->readStatus(&body);
            if (answer.status != 0) answer.json = parse(body);
        }
        answer.ms = millisSince(start);
        return answer;
    }

    int port_;
    std::unique_ptr<server::RawConnection> calls_;
    std::unique_ptr<server::RawConnection> polls_;
};

// The player's next shot in the match record, aimed as the computer aims (the client's work,
// done in the clients' process).
inline Json::Value aimedShot(const Json::Value& m, long long me, std::mt19937_64& random) {
    server::EightBallRules::Turn turn;
    turn.balls = server::ballsOf(m);
    const int rule = m["ms"].asInt() % 100;
    const bool mine = m["cui"].asInt64() == me;
    turn.breakShot = rule == server::EightBallRules::START_RULE;
    turn.shooterGroup = mine ? m["cug"].asInt() : m["oug"].asInt();
    turn.otherGroup = mine ? m["oug"].asInt() : m["cug"].asInt();
    const bool inHand = rule == server::EightBallRules::BALL_IN_HAND_RULE;
    const server::Strike s =
        server::ComputerOpponent::choose(turn, inHand, *server::CueCatalogue::find(1), 0.3, random).strike;
    return server::shotBody(s, 1, inHand || turn.breakShot);
}

}  // namespace bench
