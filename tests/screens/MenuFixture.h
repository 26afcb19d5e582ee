#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "engine/ui/MenuItem.h"
#include "java/FakeJava.h"
#include "model/Player.h"
#include "net/ServerClientFixture.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "net/platform/PesterHelper.h"
#include "ui/QuillmoorScreen.h"
#include "ui/ViewFixture.h"

namespace pool::testing {

// Controllers of the way back into the menu on views from the real asset pack, a signed-in player
// and the server client pointed at a scripted peer, with a wall clock the test moves by days.
class MenuFixture : public ViewFixture {
  protected:
    static constexpr int ME = 7;
    static constexpr time_t DAY = 86400;

    void SetUp() override {
        ViewFixture::SetUp();
        ServerRequest::init(20, peer.url(), peer.url() + "status", false);
        ServerRequest::setCurrentUserForTests(ME);
        PesterHelper::setClock([this] { return wallClock_; });
        ScreenState::setShouldListentoNetworkChange(false);
        // What the prompts and dialogs send is answered plainly unless a test scripts more.
        peer.script("PUT", "/viewed_xp", {200, "{}"});
        peer.script("POST", "/users/rate", {200, "{}"});
        peer.script("POST", "/users/like_facebook", {200, "{}"});
        // The layer's methods the prompts reach, answering nothing, so that their calls are heard.
        const std::string activity = java::classPath("QMActivity");
        const std::string analytics = java::classPath("analytics/AnalyticsAdapter");
        for (const auto& [path, method, signature] :
             {std::tuple{activity, "showAppStore", "()V"}, {activity, "openUrl", "(Ljava/lang/String;)V"},
              {activity, "openUrlWithBackup", "(Ljava/lang/String;Ljava/lang/String;)V"},
              {analytics, "log", "(ILjava/lang/String;)V"},
              {analytics, "log", "(ILjava/lang/String;Ljava/lang/String;)V"}})
            java::JavaRegistry::getInstance().registerMethod(path, method, signature,
                                                             [](const java::JArgs&) { return java::JValue(); });
    }

    // Frames of 1/60 s (animations run, answers arrive) until the condition holds; false once
    // maxSeconds of game time have passed in frames that awaited no answer. While an answer is on
    // its way the frames keep to real time and do not count: the peer takes the time a busy
    // machine gives it, and a request's time-out counts game time (see TestPeer::stepUntil). The
    // minute of real time is reached only by a test that hangs.
    bool framesUntil(const std::function<bool()>& condition, float maxSeconds = 10) {
        constexpr float FRAME = 1.0f / 60;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (float t = 0; !condition();) {
            if (t > maxSeconds || std::chrono::steady_clock::now() > deadline)
                return false;
            const bool awaiting = TestPeer::answerOnItsWay();
            step(FRAME);
            if (awaiting) {
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
            } else {
                t += FRAME;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }

    static size_t javaCalls(const std::string& method) {
        return java::JavaRegistry::getInstance().callsTo(method).size();
    }
    size_t requests(const std::string& method, const std::string& path) const {
        size_t count = 0;
        for (const auto& request : peer.received()) count += request.method == method && request.path == path;
        return count;
    }

    static Player* me() { return Player::getCurrentPlayer(); }
    // Noon of day d since the epoch.
    void setDay(int day) { wallClock_ = day * DAY + DAY / 2; }
    static int today() { return PesterHelper::getToday(); }

    // A level rise: the xp last shown is that of one level, the player's xp reaches another.
    static void riseFromTo(int viewedXp, int xp) {
        setConfigInt(Player::VIEWED_XP_KEY, viewedXp, false);
        me()->setXp(xp);
    }

    // A plain current screen with a few visible children, shown at once.
    static QuillmoorScreen* hostScreen(const std::string& name) {
        QuillmoorScreen* view = QuillmoorScreen::create(name);
        view->init("", {}, true, false);
        view->addRectLayer(100, 100, 10, 20, 30, 255, {200, 200}, nullptr);
        view->addObject("btn_back", {70, 650}, {}, nullptr);
        view->showAsScene();
        return view;
    }

    // The dialog layer on the current screen once loaded (frames run meanwhile).
    BasicScreen* dialogLayer(const std::string& name, int maxFrames = 120) {
        for (int i = 0; i < maxFrames; ++i) {
            BasicScreen* screen = BasicScreen::getCurrentScreen();
            if (BasicScreen* dialog = screen ? screen->getDialogLayer(name) : nullptr)
                return dialog;
            step();
        }
        return nullptr;
    }

    // Presses a button of a view as the view's dispatch does: the current controller's answer
    // becomes current.
    static void press(BasicScreen* view, const std::string& name) {
        auto* item = dynamic_cast<engine::MenuItem*>(view ? view->getObject(name) : nullptr);
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        view->execute(item);
    }

    // The custom analytics events logged so far (screen views left out), as the event's name
    // followed by its parameters' "key=value" pairs.
    static std::vector<std::string> customEvents() {
        std::vector<std::string> events;
        for (const auto& call : java::JavaRegistry::getInstance().callsTo("log")) {
            if (call.args.size() < 2 || std::get<int32_t>(call.args[0]) != 1)
                continue;
            std::string text = std::get<std::string>(call.args[1]);
            if (call.args.size() > 2) {
                const Json::Value parameters = parseJson(std::get<std::string>(call.args[2]));
                for (const std::string& key : parameters.getMemberNames())
                    text += " " + key + "=" + parameters[key].asString();
            }
            events.push_back(text);
        }
        return events;
    }

    TestPeer peer;
    time_t wallClock_ = 20000 * DAY + DAY / 2;
};

}  // namespace pool::testing
