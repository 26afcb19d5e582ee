// One frame of the table during a break, as the engine sees it: the packaged table with its
// pockets and floor, sixteen balls (mesh, gloss and shadow) moving and turning by their spin every
// frame, the cue and an aim line. The frame's logic (placing and spinning the balls, visiting the
// tree into the render queue) is measured apart from its drawing (SDL's software renderer on the
// offscreen driver at 1280x720). The physics and the table view's own work are not included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "support/TableScene.h"

namespace {

using namespace engine;

struct TableHost {
    std::unique_ptr<SdlPlatform> platform;
    SdlTextMeasurer measurer;
    SdlImageDecoder decoder;
    std::unique_ptr<SdlRenderer> renderer;
    test::TableScene table;
    std::vector<test::TableScene::Ball> balls;
    Scene* scene = nullptr;
    int frame = 0;

    bool start(benchmark::State& state) {
        Director::resetForTests();
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
        FileUtils::getInstance()->addSearchPath(exe + "/assets/", true);
        SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        platform = std::make_unique<SdlPlatform>(settings);
        if (!platform->init() || !platform->getRenderer()) {
            state.SkipWithError("no SDL renderer");
            return false;
        }
        ImageDecoder::setCurrent(&decoder);
        renderer = std::make_unique<SdlRenderer>(platform->getRenderer(), measurer);
        GLView* view = GLView::create("Pool");
        view->setFrameSize(1280, 720);
        view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->setOpenGLView(view);
        if (!table.load()) {
            state.SkipWithError("build the sheets, the layouts and the models first");
            return false;
        }
        scene = Scene::create();
        scene->retain();
        table.addTable(scene, Size(1280, 720));
        for (int n = 0; n <= 15; ++n) balls.push_back(table.addBall(scene, n, table.ballAt(n)));
        table.addCue(scene, balls[0], table.ballAt(1));
        table.addAimLine(scene, table.ballAt(0) + Vec2(12, 0), 500);
        return true;
    }
    // Every ball a little further along a circle and turned a little more, as in a break.
    void moveBalls() {
        ++frame;
        for (size_t n = 0; n < balls.size(); ++n) {
            const float t = static_cast<float>(frame) * 0.01f + static_cast<float>(n);
            const Vec2 at = table.ballAt(static_cast<int>(n)) + Vec2(std::cos(t), std::sin(t)) * 40;
            table.place(balls[n], at);
            balls[n].mesh->setAdditionalTransform(Mat4::createRotation(
                Quaternion::fromAxisAngle(Vec3(std::sin(t), std::cos(t), 0), static_cast<float>(frame) * 0.1f)));
        }
    }
    ~TableHost() {
        if (scene)
            scene->release();
        renderer.reset();
        ImageDecoder::setCurrent(nullptr);
        Director::resetForTests();
    }
};

void BM_TableFrameLogic(benchmark::State& state) {
    TableHost host;
    if (!host.start(state))
        return;
    size_t items = 0;
    for (auto _ : state) {
        host.moveBalls();
        RenderQueue queue;
        host.scene->visit(queue, AffineTransform::IDENTITY);
        items = queue.items().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["draw_items"] = static_cast<double>(items);
}
BENCHMARK(BM_TableFrameLogic)->Unit(benchmark::kMicrosecond);

// Drawing one frame's queue (clear included), with the textures already uploaded.
void BM_TableFrameDraw(benchmark::State& state) {
    TableHost host;
    if (!host.start(state))
        return;
    SDL_Renderer* sdl = host.platform->getRenderer();
    host.moveBalls();
    RenderQueue queue;
    host.scene->visit(queue, AffineTransform::IDENTITY);
    host.renderer->draw(queue);  // uploads the textures
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        host.renderer->draw(queue);
        SDL_RenderFlush(sdl);
    }
    state.counters["draw_items"] = static_cast<double>(queue.items().size());
}
BENCHMARK(BM_TableFrameDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
