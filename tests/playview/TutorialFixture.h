#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "PlayPeerFixture.h"
#include "ui/ScreenState.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "model/Achievement.h"
#include "net/ServerClientFixture.h"
#include "net/TestPeer.h"
#include "net/WebResponse.h"

namespace pool::testing {

// The tutorial list, which stores itself as the controller to return to.
class ListStandIn : public ScreenState {
  public:
    ScreenState* show() override { return this; }
};

// A tutorial's view on the real table view: the tutorials' texts, the server client on a
// scripted peer that answers the completion, analytics heard, presses told apart by the
// fixture's clock.
class TutorialFixture : public PlayPeerFixture {
  protected:
    void SetUp() override {
        PlayPeerFixture::SetUp();
        const std::string texts = readSourceFile("assets/sql/display-texts-tutorial.sql");
        for (size_t at = 0, end; (end = texts.find(";\n", at)) != std::string::npos; at = end + 2)
            exec(texts.substr(at, end - at + 1));
        java::JavaRegistry::getInstance().registerMethod(
            java::classPath("analytics/AnalyticsAdapter"), "log", "(ILjava/lang/String;Ljava/lang/String;)V",
            [](const java::JArgs&) { return java::JValue(); });
        BasicScreen::setClock([this] { return static_cast<int64_t>(clock_.tv_sec) * 1000000 + clock_.tv_usec; });
    }
    void TearDown() override {
        TestPeer::stepFor(std::chrono::milliseconds(20));
        PlayPeerFixture::TearDown();
    }

    // A tutorial's achievement as a sign-in reply gives it, with this progress.
    static void achievement(int id, int progress) {
        const std::string number = std::to_string(id);
        auto* response = new WebResponse(
            "achievements", "",
            new Json::Value(parseJson(R"({"lu": 1, "ac": {"na": [{"id": )" + number +
                                      R"(, "bt": 0, "bc": 100, "xp": 20, "t": 1, "c": 4, "v": 1}], "ua": [{"id": )" +
                                      number + R"(, "p": )" + std::to_string(progress) + R"(, "ct": 0}]}})")),
            WebResponseType::JSON, 200);
        Achievement::handleResponse(response);
        response->release();
    }

    bool until(const std::function<bool()>& condition, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            if (condition())
                return true;
            step();
        }
        return condition();
    }

    size_t completions() const { return peer_->count("/complete_tutorial"); }
    // The completion events logged with that content ("normal", "spin").
    static size_t completionEvents(const std::string& content) {
        size_t count = 0;
        for (const auto& call : java::JavaRegistry::getInstance().callsTo("log"))
            if (call.args.size() > 2 && std::get<std::string>(call.args[1]) == "af_tutorial_completion" &&
                std::get<std::string>(call.args[2]).find("\"" + content + "\"") != std::string::npos)
                ++count;
        return count;
    }
};

}  // namespace pool::testing
