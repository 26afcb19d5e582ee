#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RawConnection.h"
#include "support/TempDir.h"
#include "server/Server.h"

namespace server {

// A list of error codes as an answer carries it.
inline Json::Value codes(std::initializer_list<int> list) {
    Json::Value array(Json::arrayValue);
    for (int code : list) array.append(code);
    return array;
}

// The game server in-process on a free loopback port, with its database in a fresh temporary
// folder, its log captured, and a plain HTTP client to talk to it.
class ServerFixture : public ::testing::Test {
protected:
    static constexpr int API = 20;

    struct Reply {
        int status = 0;
        Json::Value json;
        std::string body;
    };

    void SetUp() override {
        dir = makeTempDir("server-test");
        settings.databasePath = dir + "/server.db";
        settings.pushHold = std::chrono::milliseconds(200);
        settings.passwordCost = server::PasswordCost::lowest();  // the real cost makes every sign-up slow
        settings.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(line);
        };
        start();
    }

    void TearDown() override {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void start() {
        server = std::make_unique<Server>(settings);
        port = server->bind();
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen(); });
    }

    void stop() {
        if (!server) return;
        server->stop();
        if (thread.joinable()) thread.join();
        server.reset();
    }

    // The read time-out only ends a hang: a loaded machine can take seconds over one answer.
    std::unique_ptr<httplib::Client> client(int readTimeoutSeconds = 60) const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
        c->set_read_timeout(readTimeoutSeconds, 0);
        return c;
    }

    static std::string compact(const Json::Value& value) {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        return Json::writeString(builder, value);
    }

    static Reply toReply(const httplib::Result& result) {
        Reply reply;
        if (!result) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
            return reply;
        }
        reply.status = result->status;
        reply.body = result->body;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(reply.body.data(), reply.body.data() + reply.body.size(), &reply.json, &errors))
            ADD_FAILURE() << "answer is not JSON: " << reply.body;
        return reply;
    }

    // A framed POST or PUT: "api" is added unless the body has its own (null removes it).
    Reply send(const std::string& method, const std::string& path, Json::Value body = Json::Value(Json::objectValue)) {
        if (!body.isMember("api")) body["api"] = API;
        if (body["api"].isNull()) body.removeMember("api");
        auto c = client();
        std::string text = compact(body);
        return toReply(method == "PUT" ? c->Put(path.c_str(), text, "application/json")
                                       : c->Post(path.c_str(), text, "application/json"));
    }
    Reply post(const std::string& path, Json::Value body = Json::Value(Json::objectValue)) {
        return send("POST", path, std::move(body));
    }
    Reply put(const std::string& path, Json::Value body = Json::Value(Json::objectValue)) {
        return send("PUT", path, std::move(body));
    }
    // A framed GET: the parameters travel in the query string, "api" added.
    Reply get(const std::string& path, httplib::Params params = {}, int readTimeoutSeconds = 5) {
        if (params.find("api") == params.end()) params.emplace("api", std::to_string(API));
        return toReply(client(readTimeoutSeconds)->Get(path.c_str(), params, httplib::Headers()));
    }

    Reply signUpGuest() {
        Json::Value body;
        body["user"]["language"] = "en";
        return post("/users/sign_up_guest", body);
    }
    // A signed-up guest, and a call as that guest sends it: the session token with the body, or
    // in the query of a GET with the body's members.
    struct Player {
        long long id = 0;
        std::string token;
    };
    Player guest() {
        Reply r = signUpGuest();
        EXPECT_EQ(r.status, 200);
        return {r.json["id"].asInt64(), r.json["auth_token"].asString()};
    }
    Reply callAs(const Player& p, const std::string& method, const std::string& path,
                 Json::Value body = Json::Value(Json::objectValue)) {
        if (method == "GET") {
            httplib::Params params{{"auth_token", p.token}};
            for (const auto& name : body.getMemberNames()) params.emplace(name, body[name].asString());
            return get(path, params);
        }
        body["auth_token"] = p.token;
        return send(method, path, body);
    }
    Reply signUp(const std::string& username, const std::string& email, const std::string& password,
                 const std::string& confirmation) {
        Json::Value body;
        body["user"]["username"] = username;
        body["user"]["email"] = email;
        body["user"]["password"] = password;
        body["user"]["password_confirmation"] = confirmation;
        body["user"]["language"] = "en";
        return post("/users/sign_up", body);
    }
    Reply signIn(const std::string& login, const std::string& password) {
        Json::Value body;
        body["login"] = login;
        body["password"] = password;
        body["language"] = "en";
        return post("/users/sign_in", body);
    }
    Reply linkDevice(long long userId, const std::string& token, const std::string& regId) {
        Json::Value body;
        body["auth_token"] = token;
        body["reg_id"] = regId;
        body["type"] = 1;
        return put("/users/link_device/" + std::to_string(userId), body);
    }
    Reply signInWithDevice(const std::string& regId) {
        Json::Value body;
        body["device_reg_id"] = regId;
        return post("/users/sign_in_with_device_reg_id", body);
    }
    Reply poll(const std::string& token, int readTimeoutSeconds = 5) {
        return get("/push/poll", {{"auth_token", token}}, readTimeoutSeconds);
    }

    // Rows of a table in the server's file, read beside the running server.
    long long rowCount(const std::string& table) {
        sqlite3* db = nullptr;
        long long count = -1;
        if (sqlite3_open_v2(settings.databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            std::string sql = "SELECT count(*) FROM " + table;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
                count = sqlite3_column_int64(query, 0);
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return count;
    }

    // Runs statements on the server's file beside the running server, as another process would:
    // a trigger that raises stands for a server stopped before that write.
    // Answers the rows the last statement changed.
    int execOnFile(const std::string& sql) {
        sqlite3* db = nullptr;
        int changed = 0;
        EXPECT_EQ(sqlite3_open(settings.databasePath.c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        changed = sqlite3_changes(db);
        sqlite3_free(error);
        sqlite3_close(db);
        return changed;
    }

    // Waits for a condition that another thread brings about (a whole match between two computer
    // seats, say), up to a deadline that only a hang reaches, even under a sanitizer on a busy machine.
    static bool eventually(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::vector<std::string> logCopy() {
        std::lock_guard<std::mutex> lock(logMutex);
        return logLines;
    }

    std::string dir;
    Settings settings;
    std::unique_ptr<Server> server;
    std::thread thread;
    int port = 0;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

}  // namespace server
