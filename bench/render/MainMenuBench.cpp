// One frame of the main menu while its row scrolls: the frame's logic (the scheduler with the
// scroll view's move and the season countdown, the notification drain) and the visit of the scene
// into the render queue, on the package's layouts, sheets and texts at 1280x720. The row is sent
// from one end to the other over a second; at each end it turns round, untimed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "LibraryHost.h"
#include "app/ProcessReset.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "model/Conference.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/MenuLayer.h"
#include "ui/ScrollableLayer.h"

namespace {

using namespace engine;

struct MenuHost {
    pool::bench::LibraryHost library;
    pool::ScrollableLayer* row = nullptr;
    bool towardsEnd = true;

    bool start(benchmark::State& state) {
        if (!library.start(state, "pool-menu-bench", false))
            return false;
        TextMeasurer::setCurrent(&library.measurer);
        Json::Value season;
        season["did"] = 3;
        season["det"] = 3 * 24 * 3600;
        pool::Conference::getCurrentConference()->updateConference(season);
        pool::ScreenState::changeState(pool::MainScreenState::getInstance());
        for (int i = 0; i < 200 && !menuRow(); ++i) frame();
        row = menuRow();
        if (!row) {
            state.SkipWithError("build the sheets, the layouts and the seed databases first");
            return false;
        }
        turn();
        return true;
    }
    static pool::ScrollableLayer* menuRow() {
        SpriteFrameCache::getInstance()->waitForLoader();
        pool::MainScreen* screen = pool::MainScreenState::getMainScreen();
        return screen && screen->getLayer() ? screen->getLayer()->getScrollView() : nullptr;
    }
    // Sends the row to its other end over a second.
    void turn() {
        if (towardsEnd)
            row->scrollToRight(1.0f);
        else
            row->scrollToLeft(1.0f);
        towardsEnd = !towardsEnd;
    }
    bool moving() const { return row->getInternalLayer()->getNumberOfRunningActions() > 0; }
    static void frame() { Director::getInstance()->stepFrame(1.0f / 60); }
    ~MenuHost() { TextMeasurer::setCurrent(nullptr); }
};

void BM_MainMenuScrollFrameLogic(benchmark::State& state) {
    MenuHost host;
    if (!host.start(state))
        return;
    size_t items = 0;
    for (auto _ : state) {
        MenuHost::frame();
        RenderQueue queue;
        Director::getInstance()->getRunningScene()->visit(queue, AffineTransform::IDENTITY);
        items = queue.items().size();
        benchmark::DoNotOptimize(items);
        if (!host.moving()) {
            state.PauseTiming();
            host.turn();
            state.ResumeTiming();
        }
    }
    state.counters["render_items"] = static_cast<double>(items);
}
BENCHMARK(BM_MainMenuScrollFrameLogic)->Unit(benchmark::kMicrosecond);

}  // namespace
