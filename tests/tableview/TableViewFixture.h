#pragma once

// The table view on the engine stand-in with the real package (the sheets "balls" and "table_0",
// the layouts "game_pool" and "gameplay", the ball model and textures, the cue pictures), the
// reference table's configuration, a cue catalogue, real databases, a recording audio engine,
// the wall clock and the frames driven by hand, and the SDL renderer headless at 1280x720 for
// screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "core/JsonHelper.h"
#include "core/LocaliserFixture.h"
#include "core/NotificationQueue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/TouchInjector.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Sprite3D.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "model/Ball.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "physics/Engine.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"
#include "model/MatchAction.h"
#include "model/MatchState.h"
#include "model/Move.h"
#include "table/PoolLayer.h"

namespace pool::testing {

// Cue 1 (force rating 0: greatest force 1900) and cue 5 with rewards for legal balls.
inline const char* const TABLE_CUES = R"({"lu": 17, "cl": [
    {"id": 1, "i_id": 101, "ct": 0, "ml": 1, "f": 0, "al": 0, "s": 0, "c": [0, 0, 0], "a": true, "sat": [], "sav": []},
    {"id": 5, "i_id": 105, "ct": 2, "ml": 6, "f": 10, "al": 8, "s": 9, "c": [0, 0, 120], "a": true,
     "sat": [1, 2], "sav": [10, 3]}
]})";

class TableViewFixture : public LocaliserFixture {
  protected:
    static constexpr int W = 1280, H = 720;
    static constexpr int ME = 1, OPPONENT = 2, MATCH_ID = 10;
    // A turn of the mover in a running match.
    static constexpr int PLAY_STATE = 203;

    void SetUp() override {
        LocaliserFixture::SetUp();
        const std::filesystem::path assets =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
        engine::FileUtils::getInstance()->addSearchPath(assets.string() + "/", false);
        engine::SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        settings.width = W;
        settings.height = H;
        platform_ = std::make_unique<engine::SdlPlatform>(settings);
        ASSERT_TRUE(platform_->init()) << platform_->getError();
        engine::ImageDecoder::setCurrent(&decoder_);
        renderer_ = std::make_unique<engine::SdlRenderer>(platform_->getRenderer(), measurer_);
        renderer_->install();
        engine::GLView* view = engine::GLView::create("Pool");
        view->setFrameSize(W, H);
        view->setDesignResolutionSize(W, H, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
        engine::AudioEngine::setCurrent(&audio_);
        ServerRequest::setCurrentUserForTests(ME);
        setWallClockForTests([this] { return clock_; });

        EIGHT_BALL_CONFIG = gameConfigFromNamedNumbers(referenceTableConfig());
        recalibrateGameConfig(&EIGHT_BALL_CONFIG);
        Json::Value cues;
        ASSERT_TRUE(parseJsonText(TABLE_CUES, cues));
        Cue::onUpdateCompleted(cues);

        // The play screens load the table's sheet beside the view's own.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/table_0.plist"));
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        view_ = PoolLayer::create();
        ASSERT_NE(view_, nullptr);
        view_->addTable();
        scene_->addChild(view_);
        step();
    }
    void TearDown() override {
        engine::AudioEngine::setCurrent(nullptr);
        renderer_.reset();
        engine::ImageDecoder::setCurrent(nullptr);
        LocaliserFixture::TearDown();
    }

    // A match in a state where the mover may play, with the rack where the physics starts it.
    Match* rack(int cueId = 1, int state = PLAY_STATE) {
        Match* match = new Match(MATCH_ID, ME, ME, OPPONENT, getStateForInt(state));
        match->setCurrentCueId(cueId);
        for (int n = 0; n < 16; ++n) {
            const cpVect p = EIGHT_BALL_CONFIG.ball_positions[static_cast<size_t>(n)];
            match->addBall(new Ball(100 + n, n, MATCH_ID, p.x, p.y));
        }
        matches_.emplace_back(match);
        match->release();
        return match;
    }

    // One frame: the clock moves on, actions and the per-frame updates run, the queue drains.
    void step(float dt = 1.0f / 60) {
        clock_.tv_usec += static_cast<long>(dt * 1000000.0f + 0.5f);
        clock_.tv_sec += clock_.tv_usec / 1000000;
        clock_.tv_usec %= 1000000;
        engine::Director::getInstance()->stepFrame(dt);
        NotificationQueue::postAll();
    }
    void advanceMicroseconds(long us) {
        clock_.tv_usec += us;
        clock_.tv_sec += clock_.tv_usec / 1000000;
        clock_.tv_usec %= 1000000;
    }
    // Frames until the notification arrives; the number of frames, or -1 after `limit`.
    int runUntil(const std::string& name, int limit = 3000) {
        bool seen = false;
        engine::NotificationCenter::getInstance()->addObserver(
            view_, [&seen](engine::Ref*) { seen = true; }, name);
        for (int frame = 1; frame <= limit; ++frame) {
            step();
            if (seen) {
                engine::NotificationCenter::getInstance()->removeObserver(view_, name);
                return frame;
            }
        }
        engine::NotificationCenter::getInstance()->removeObserver(view_, name);
        return -1;
    }

    // Every ball's sprite where the physics holds its body.
    void expectSpritesOnBodies(Match* match) {
        const auto& objects = Engine::getInstance().getObjects();
        int checked = 0;
        for (const auto& object : objects) {
            const int n = object->getProperty(PhysicalObject::PROPERTY_BALL_NUMBER);
            if (!(object->getTypes() & (PhysicalObject::BALL | PhysicalObject::CUE_BALL)))
                continue;
            BallSprite* sprite = view_->getBallSprite(n);
            ASSERT_NE(sprite, nullptr);
            const cpVect body = cpBodyGetPosition(cpShapeGetBody(object->getShape()));
            const cpVect ball = match->getBalls()[static_cast<size_t>(n)]->getPos();
            EXPECT_EQ(ball.x, body.x) << n;
            EXPECT_EQ(ball.y, body.y) << n;
            ++checked;
            if (body.x == Ball::OFF_TABLE && body.y == Ball::OFF_TABLE) {
                EXPECT_FALSE(sprite->ball->isVisible()) << n << " is off the table";
                continue;
            }
            const engine::Vec2 at = view_->toDisplayPos(body);
            EXPECT_EQ(sprite->ball->getPosition().x, at.x) << n;
            EXPECT_EQ(sprite->ball->getPosition().y, at.y) << n;
            EXPECT_EQ(sprite->gloss->getPosition().x, at.x) << n;
        }
        EXPECT_EQ(checked, 16);
    }

    // Counts a custom event from the moment of the call.
    struct EventCount {
        explicit EventCount(const char* name) {
            listener = engine::EventListenerCustom::create(name, [this](engine::EventCustom*) { ++count; });
            engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        }
        ~EventCount() { engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener); }
        int count = 0;
        engine::EventListenerCustom* listener = nullptr;
    };
    // Where a node of the view's panels stands in touch coordinates.
    static engine::Vec2 onScreen(engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    std::vector<engine::RecordingAudio::Call> effects(const std::string& name) const {
        std::vector<engine::RecordingAudio::Call> found;
        for (const auto& call : audio_.callsOf(engine::RecordingAudio::Op::PLAY_EFFECT))
            if (call.path.find(name) != std::string::npos)
                found.push_back(call);
        return found;
    }

    void shoot(const std::string& name, std::vector<uint8_t>& pixels) {
        ASSERT_TRUE(test::shootFrame(*platform_, scene_, name, W, H, pixels));
    }

    engine::SdlTextMeasurer measurer_;
    engine::SdlImageDecoder decoder_;
    std::unique_ptr<engine::SdlPlatform> platform_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    engine::RecordingAudio audio_;
    engine::TouchInjector touches_;
    engine::Scene* scene_ = nullptr;
    PoolLayer* view_ = nullptr;
    timeval clock_{1000, 0};
    std::vector<engine::RefPtr<Match>> matches_;
};

}  // namespace pool::testing
