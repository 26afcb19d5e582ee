// One frame of the table view during a break: the view's per-frame run (the physics stepped by
// the frame time, the balls' observers moving and turning every sprite, the actions) and the
// visit of the scene into the render queue, measured apart from drawing that queue with SDL's
// software renderer on the offscreen driver at 1280x720. The break is struck through the power
// bar as a finger would; once the balls rest it is racked and struck again, untimed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Database.h"
#include "core/JsonHelper.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "app/ProcessReset.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/event/TouchInjector.h"
#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "model/Ball.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "physics/Engine.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"
#include "model/MatchState.h"
#include "table/PoolLayer.h"
#include "LibraryHost.h"
#include "TableRack.h"

namespace {

using namespace engine;

struct PoolLayerHost {
    pool::bench::LibraryHost library;
    std::unique_ptr<SdlRenderer> renderer;
    Scene* scene = nullptr;
    pool::PoolLayer* view = nullptr;
    TouchInjector touches;

    bool start(benchmark::State& state) {
        if (!library.start(state, "pool-table-bench", true))
            return false;
        renderer = std::make_unique<SdlRenderer>(library.platform->getRenderer(), library.measurer);
        view = pool::bench::tableOnNewScene(state, scene);
        if (!view)
            return false;
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->stepFrame(0);
        return true;
    }
    void rack(int guidelineType = pool::Match::STANDARD_GUIDELINE) { pool::bench::rack(view, guidelineType); }
    // The rack, and the break struck through the power bar; the stroke's 0.15 s run untimed.
    void breakRack() {
        rack();
        pool::bench::strike(view, touches, [] {});
        for (int i = 0; i < 12; ++i) frame();
    }
    void frame() {
        Director::getInstance()->stepFrame(1.0f / 60);
        pool::NotificationQueue::postAll();
    }
    // The renderer goes before the library's singletons.
    ~PoolLayerHost() { renderer.reset(); }
};

void BM_PoolLayerBreakFrameLogic(benchmark::State& state) {
    PoolLayerHost host;
    if (!host.start(state))
        return;
    host.breakRack();
    size_t items = 0;
    for (auto _ : state) {
        host.frame();
        RenderQueue queue;
        host.scene->visit(queue, AffineTransform::IDENTITY);
        items = queue.items().size();
        benchmark::DoNotOptimize(items);
        if (pool::Engine::getInstance().isDone()) {
            state.PauseTiming();
            host.breakRack();
            state.ResumeTiming();
        }
    }
    state.counters["draw_items"] = static_cast<double>(items);
}
BENCHMARK(BM_PoolLayerBreakFrameLogic)->Unit(benchmark::kMicrosecond);

// Drawing the view's queue of a frame early in the break (clear included), textures uploaded.
void BM_PoolLayerBreakFrameDraw(benchmark::State& state) {
    PoolLayerHost host;
    if (!host.start(state))
        return;
    host.breakRack();
    for (int i = 0; i < 40; ++i) host.frame();
    SDL_Renderer* sdl = host.library.platform->getRenderer();
    RenderQueue queue;
    host.scene->visit(queue, AffineTransform::IDENTITY);
    host.renderer->draw(queue);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        host.renderer->draw(queue);
        SDL_RenderFlush(sdl);
    }
    state.counters["draw_items"] = static_cast<double>(queue.items().size());
}
BENCHMARK(BM_PoolLayerBreakFrameDraw)->Unit(benchmark::kMicrosecond);

// One guideline update while aiming on the full rack, as the table view makes it at every step
// of an aiming drag: the cue turned, the searches, and every node of the guideline placed, its
// cones' masks redrawn. The aim sweeps across the rack as a finger would.
void BM_PoolLayerGuidelineUpdateFullRack(benchmark::State& state) {
    PoolLayerHost host;
    if (!host.start(state))
        return;
    host.rack(static_cast<int>(state.range(0)));
    const float rotation = host.view->getCue()->getRotation();
    int i = 0;
    for (auto _ : state) host.view->setCueRotation(rotation - 3.0f + 6.0f * static_cast<float>(i++ % 100) / 100.0f);
}
BENCHMARK(BM_PoolLayerGuidelineUpdateFullRack)->Arg(-100)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
