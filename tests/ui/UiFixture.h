#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/TouchInjector.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {

// A frame of a solid picture, in the sprite-frame cache under the name.
inline void addFrame(const std::string& name, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    auto* texture = engine::Texture2D::create();
    texture->initWithData(pixels.data(), pixels.size(), engine::Texture2D::PixelFormat::RGBA8888, width,
                          height, engine::Size::ZERO);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height))),
        name);
}

inline engine::Sprite* sprite(const std::string& frame) {
    return engine::Sprite::createWithSpriteFrameName(frame);
}

// Widgets on the headless engine: a 1280 x 720 design in a running scene, sprite frames of solid
// pictures made on the spot, touches injected through the dispatcher, time driven by hand (the
// director's frames and the scroll layer's wall clock move together), and a record of custom
// events by name.
class UiFixture : public ::testing::Test {
  protected:
    static constexpr float FRAME = 1.0f / 60;

    void SetUp() override {
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(1280, 720);
        view->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        ScrollableLayer::setClock([this] { return now_; });
    }

    // One frame of dt seconds; the wall clock moves first.
    void step(float dt = FRAME) {
        now_ += static_cast<int64_t>(static_cast<double>(dt) * 1000000.0 + 0.5);
        engine::Director::getInstance()->stepFrame(dt);
    }
    void steps(int count, float dt = FRAME) {
        for (int i = 0; i < count; ++i) step(dt);
    }
    // Moves only the wall clock (time passing between two input events of one frame).
    void wait(float seconds) { now_ += static_cast<int64_t>(static_cast<double>(seconds) * 1000000.0 + 0.5); }

    // Counts the custom events of that name from now on, and keeps the last user data.
    void record(const std::string& name) {
        auto* listener = engine::EventListenerCustom::create(name, [this, name](engine::EventCustom* event) {
            ++events_[name];
            lastUserData_[name] = event->getUserData();
        });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    int count(const std::string& name) const {
        auto found = events_.find(name);
        return found == events_.end() ? 0 : found->second;
    }

    engine::Scene* scene_ = nullptr;
    engine::TouchInjector touches_;
    int64_t now_ = 1700000000LL * 1000000;
    std::map<std::string, int> events_;
    std::map<std::string, void*> lastUserData_;
};

}  // namespace pool::testing
