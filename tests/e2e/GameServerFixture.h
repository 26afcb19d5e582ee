#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/Server.h"
// The resolver headers that cpp-httplib pulls in define DELETE, an HTTP method name of the engine.
#ifdef DELETE
#undef DELETE
#endif

#include "core/LocaliserFixture.h"
#include "java/FakeJava.h"
#include "java/desktop/DesktopPush.h"
#include "java/desktop/DesktopStore.h"
#include "net/ServerClientFixture.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "net/platform/PoolDeviceNotificationHelper.h"

namespace pool::testing {

// The library against the real game server, in-process on a free loopback port with its database
// in a fresh temporary folder, and the desktop's push service polling it: what a fresh install on
// the desktop meets. The library runs on this thread, driven frame by frame.
class GameServerFixture : public LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        serverDir_ = makeTempDir();
        server::Settings settings;
        settings.databasePath = serverDir_ + "server.db";
        settings.pushHold = std::chrono::milliseconds(300);
        settings.passwordCost = server::PasswordCost::lowest();  // the real cost makes every sign-up slow
        settings.log = [](const std::string&) {};
        // The server checks purchases with the public half of the desktop store's key.
        ASSERT_TRUE(java::DesktopStore::prepareKey(storeKeyFile()));
        settings.purchaseKeyFile = storeKeyFile() + java::DesktopStore::PUBLIC_KEY_SUFFIX;
        server_ = std::make_unique<server::Server>(settings);
        ASSERT_GT(server_->bind(), 0);
        serverThread_ = std::thread([this] { server_->listen(); });
        baseUrl = "http://127.0.0.1:" + std::to_string(server_->port()) + "/";
        // Stopping a server that has not started listening would leave it listening for ever.
        httplib::Client probe("127.0.0.1", server_->port());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!probe.Get("/status") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

        java::registerValue(java::classPath("QMActivity"), "getStoreType", "()I", int32_t(1));
        java::DesktopPushSettings pushSettings;
        pushSettings.serverUrl = baseUrl;
        pushSettings.idFile = idFile();
        pushSettings.retryDelay = std::chrono::milliseconds(20);
        push = std::make_shared<java::DesktopPush>(pushSettings);
        java::registerNotificationAdapter(push);

        PoolDeviceNotificationHelper::create();
        ServerRequest::init(20, baseUrl, baseUrl + "status", false);
    }

    void TearDown() override {
        push->stop();
        server_->stop();
        if (serverThread_.joinable())
            serverThread_.join();
        server_.reset();
        LocaliserFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(serverDir_, ec);
    }

    // Runs the call and steps frames until its callback has run.
    template <class Call>
    Answer await(Call&& call) {
        Answer answer;
        call(recordInto(answer));
        EXPECT_TRUE(TestPeer::stepUntil([&] { return answer.calls > 0; })) << "no answer";
        return answer;
    }

    server::Server& server() { return *server_; }
    std::string idFile() const { return serverDir_ + "push-id"; }
    std::string storeKeyFile() const { return serverDir_ + "store-signing.key"; }
    std::string dataDir() const { return serverDir_; }

    std::string baseUrl;
    std::shared_ptr<java::DesktopPush> push;

  private:
    std::string serverDir_;
    std::unique_ptr<server::Server> server_;
    std::thread serverThread_;
};

}  // namespace pool::testing
