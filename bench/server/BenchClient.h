#pragma once

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"
#include "server/ShotTable.h"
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

// The player's next shot in the match record: straight at one of the balls the player may hit,
// a little off, with some power and spin, from a spot of its own where the ball is in hand. As
// cheap as a player's aim costs the server's clients, so that the clients' process never starves
// the server's.
inline Json::Value aimedShot(const Json::Value& m, long long me, std::mt19937_64& random) {
    using server::EightBallRules;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const server::BallLayout balls = server::ballsOf(m);
    const int rule = m["ms"].asInt() % 100;
    const bool breaking = rule == EightBallRules::START_RULE;
    const bool inHand = breaking || rule == EightBallRules::BALL_IN_HAND_RULE;
    const int group = m["cui"].asInt64() == me ? m["cug"].asInt() : m["oug"].asInt();
    std::vector<int> targets;
    for (int ball = 1; ball < server::BALL_COUNT; ++ball)
        if (!server::isOffTable(balls[ball]) && EightBallRules::isCorrectBall(balls, group, ball) &&
            !(group == EightBallRules::OPEN && ball == EightBallRules::BLACK_BALL))
            targets.push_back(ball);
    if (targets.empty()) targets.push_back(EightBallRules::BLACK_BALL);
    const server::TablePoint target = balls[targets[random() % targets.size()]];
    server::Strike s;
    s.cueBall = balls[0];
    if (inHand) {
        const auto& spot = server::ShotTable::config().ball_positions[0];
        s.cueBall = server::ShotTable::nearestValidCueBallPosition(
            balls, {spot.x + (unit(random) - 0.5) * 200, spot.y + (unit(random) - 0.5) * 200}, breaking);
    }
    const double angle = std::atan2(target.y - s.cueBall.y, target.x - s.cueBall.x) + (unit(random) - 0.5) * 0.05;
    const server::CueInfo& cue = *server::CueCatalogue::find(1);
    const double force = (0.4 + 0.5 * unit(random)) * cue.maxForce();
    s.forceX = std::cos(angle) * force;
    s.forceY = std::sin(angle) * force;
    s.spinRadius = 0.2 * unit(random);
    s.spinAngle = (unit(random) - 0.5) * 6.283185307179586;
    s.maxSpin = cue.maxSpin();
    return server::shotBody(s, 1, inHand);
}

// How long a player lines up a shot before taking it.
inline std::chrono::milliseconds thinkingTime(std::mt19937_64& random) {
    return std::chrono::milliseconds(500 + static_cast<long long>(random() % 1000));
}

}  // namespace bench
