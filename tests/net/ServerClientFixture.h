#pragma once

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/LocaliserFixture.h"
#include "core/NotificationQueue.h"
#include "engine/base/Director.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "net/WebResponse.h"

namespace pool::testing {

inline Json::Value parseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

// What one server-client callback saw (the response lives only until the end of its frame).
struct Answer {
    int calls = 0;
    long status = 0;
    std::string error;
    Json::Value json;
};

inline ServerRequest::Callback recordInto(Answer& answer) {
    return [&answer](WebResponse* response) {
        ++answer.calls;
        answer.status = response->getStatusCode();
        answer.error = response->getError();
        if (response->getType() == WebResponseType::JSON)
            answer.json = *static_cast<Json::Value*>(response->getData());
    };
}

// Records the custom events the server client raises, in the order the queue dispatches them.
class EventRecorder {
  public:
    explicit EventRecorder(const std::vector<std::string>& names) {
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (const std::string& name : names) {
            auto* listener =
                engine::EventListenerCustom::create(name, [this, name](engine::EventCustom* event) {
                    events_.push_back(name);
                    userData_.push_back(event->getUserData());
                });
            dispatcher->addEventListenerWithFixedPriority(listener, 1);
            listeners_.push_back(listener);
        }
    }
    ~EventRecorder() {
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (auto* listener : listeners_) dispatcher->removeEventListener(listener);
    }

    // Dispatches what the queue holds and gives every event heard so far.
    const std::vector<std::string>& drain() {
        NotificationQueue::postAll();
        return events_;
    }
    void* lastUserData() const { return userData_.empty() ? nullptr : userData_.back(); }

  private:
    std::vector<engine::EventListenerCustom*> listeners_;
    std::vector<std::string> events_;
    std::vector<void*> userData_;
};

// The server client pointed at a scripted peer ("status" is its status document), with the real
// configuration store and display texts behind it.
class ServerClientFixture : public LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        ServerRequest::init(API, peer.url(), peer.url() + "status", false);
    }

    void call(const std::string& path, const Json::Value& params, ServerRequest::Method method,
              Answer& answer) {
        ServerRequest::requestServer(path, params, method, recordInto(answer));
    }

    static bool answered(const Answer& answer) {
        return TestPeer::stepUntil([&] { return answer.calls > 0; });
    }

    // Waits for the status document to be fetched and its answer to be handled.
    bool statusChecked(size_t times = 1) {
        if (!TestPeer::stepUntil([&] { return peer.count("/status") >= times; }))
            return false;
        TestPeer::stepFor(std::chrono::milliseconds(150));
        return true;
    }

    static constexpr int API = 20;
    TestPeer peer;
    EventRecorder events{{"authorisation_failed", "server_up", "server_unreachable", "server_maintenance",
                          "update_required", "version_valid"}};
};

}  // namespace pool::testing
