#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/time.h>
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

#include "support/TempDir.h"
#include "server/Server.h"

namespace server {

// A list of error codes as an answer carries it.
inline Json::Value codes(std::initializer_list<int> list) {
    Json::Value array(Json::arrayValue);
    for (int code : list) array.append(code);
    return array;
}

// A bare TCP connection to the server, for requests no HTTP client would send and for many held
// polls without a thread each. Closed when destroyed.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A generous bound, so that a server that never answers fails the test instead of hanging it.
        timeval timeout{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
    }
    ~RawConnection() { close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the server stopped taking what is sent (it may have refused and closed).
    bool send(const std::string& bytes) {
        size_t done = 0;
        while (fd_ >= 0 && done < bytes.size()) {
            ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            done += static_cast<size_t>(sent);
        }
        return fd_ >= 0;
    }
    // The status of the next answer (its body read too), or 0 when the connection ended first.
    int readStatus(std::string* body = nullptr) {
        std::string& text = pending_;
        size_t headerEnd;
        while ((headerEnd = text.find("\r\n\r\n")) == std::string::npos)
            if (!readMore()) return 0;
        size_t length = 0;
        size_t field = lowered(text.substr(0, headerEnd)).find("content-length:");
        if (field != std::string::npos) length = std::stoul(text.substr(field + 15));
        while (text.size() < headerEnd + 4 + length)
            if (!readMore()) return 0;
        int status = std::stoi(text.substr(9, 3));
        if (body) *body = text.substr(headerEnd + 4, length);
        text.erase(0, headerEnd + 4 + length);
        return status;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    static std::string lowered(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    bool readMore() {
        char buffer[16384];
        ssize_t got = fd_ >= 0 ? ::recv(fd_, buffer, sizeof buffer, 0) : -1;
        if (got <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(got));
        return true;
    }

    int fd_ = -1;
    std::string pending_;
};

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

    std::unique_ptr<httplib::Client> client(int readTimeoutSeconds = 5) const {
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

    // Waits for a condition that another thread brings about, up to a generous deadline.
    static bool eventually(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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
