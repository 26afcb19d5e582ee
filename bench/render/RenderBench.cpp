// One frame of a busy scene: 500 nodes (sprites turning, 9-patches, colour layers, labels, half of
// them moving), with the frame's logic (scheduler, actions, visiting the tree into the render
// queue) measured apart from its drawing (SDL's software renderer on the offscreen driver, at
// 1280x720, the headless host's set-up).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Types.h"
#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"

namespace {

using namespace engine;

constexpr int NODES = 500;
constexpr float FRAME = 1.0f / 60;

Texture2D* checkerTexture(int side) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
            bool dark = ((x / 8) + (y / 8)) % 2;
            p[0] = dark ? 40 : 220, p[1] = dark ? 120 : 200, p[2] = dark ? 60 : 90, p[3] = 255;
        }
    Texture2D* texture = Texture2D::create();
    texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, side, side, Size::ZERO);
    return texture;
}

// 300 sprites, 100 colour layers, 60 9-patches and 40 labels over the design area; every other
// node runs an action.
Scene* buildScene() {
    Scene* scene = Scene::create();
    Texture2D* texture = checkerTexture(64);
    for (int i = 0; i < NODES; ++i) {
        float x = static_cast<float>((i * 97) % 1280), y = static_cast<float>((i * 53) % 720);
        Node* node = nullptr;
        if (i < 300) {
            node = Sprite::createWithTexture(texture);
            node->setScale(0.5f + static_cast<float>(i % 4) * 0.25f);
        } else if (i < 400) {
            node = LayerColor::create(Color4B(static_cast<uint8_t>(i), 80, 160, 160), 120, 40);
        } else if (i < 460) {
            Scale9Sprite* nine = Scale9Sprite::createWithSpriteFrame(
                SpriteFrame::createWithTexture(texture, Rect(0, 0, 64, 64)));
            nine->setPreferredSize(Size(180, 70));
            node = nine;
        } else {
            Label* label = Label::createWithTTF(
                TTFConfig("fonts/Lato.ttf", 24, GlyphCollection::DYNAMIC, nullptr, false, 1),
                "Player " + std::to_string(i));
            node = label;
        }
        node->setPosition(x, y);
        if (i % 2 == 0)
            node->runAction(RepeatForever::create(i < 300
                                                      ? static_cast<ActionInterval*>(RotateBy::create(2, 360))
                                                      : MoveBy::create(1, Vec2(0, 0.5f))));
        scene->addChild(node, i % 7);
    }
    return scene;
}

// The headless host: a 1280x720 offscreen window, the real measurer and renderer.
struct Host {
    std::unique_ptr<SdlPlatform> platform;
    std::unique_ptr<SdlTextMeasurer> measurer;
    std::unique_ptr<SdlRenderer> renderer;

    bool start(benchmark::State& state) {
        Director::resetForTests();
        std::string exe =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
        FileUtils::getInstance()->addSearchPath(exe + "/assets/", true);
        SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        platform = std::make_unique<SdlPlatform>(settings);
        if (!platform->init() || !platform->getRenderer()) {
            state.SkipWithError("no SDL renderer");
            return false;
        }
        measurer = std::make_unique<SdlTextMeasurer>();
        TextMeasurer::setCurrent(measurer.get());
        renderer = std::make_unique<SdlRenderer>(platform->getRenderer(), *measurer);
        GLView* view = GLView::create("Pool");
        view->setFrameSize(1280, 720);
        view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->setOpenGLView(view);
        Director::getInstance()->runWithScene(buildScene());
        return true;
    }
    ~Host() {
        renderer.reset();
        Director::resetForTests();
        TextMeasurer::setCurrent(nullptr);
    }
};

// Scheduler and actions, then visiting the tree into a fresh render queue.
void BM_FrameLogic500(benchmark::State& state) {
    Host host;
    if (!host.start(state))
        return;
    Director* director = Director::getInstance();
    size_t items = 0;
    for (auto _ : state) {
        director->stepFrame(FRAME);  // no draw hook installed: scheduler, actions, pool
        RenderQueue queue;
        director->getRunningScene()->visit(queue, AffineTransform::IDENTITY);
        items = queue.items().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["draw_items"] = static_cast<double>(items);
}
BENCHMARK(BM_FrameLogic500)->Unit(benchmark::kMicrosecond);

// Drawing one frame's queue (clear included), with textures and texts already cached.
void BM_FrameDraw500(benchmark::State& state) {
    Host host;
    if (!host.start(state))
        return;
    RenderQueue queue;
    Director::getInstance()->getRunningScene()->visit(queue, AffineTransform::IDENTITY);
    SDL_Renderer* sdl = host.platform->getRenderer();
    host.renderer->draw(queue);  // warms the caches
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 60, 30, 255);
        SDL_RenderClear(sdl);
        host.renderer->draw(queue);
        SDL_RenderFlush(sdl);
    }
    state.counters["draw_items"] = static_cast<double>(queue.items().size());
}
BENCHMARK(BM_FrameDraw500)->Unit(benchmark::kMicrosecond);

}  // namespace
