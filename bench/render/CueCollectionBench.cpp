// The cue collection's first frame: from the change to its controller to the first frame drawn
// into the render queue (the view built from its layouts, every panel of the catalogue with its
// picture, stars, price or ticks, the sheets loaded and the standard tab applied), on the
// package's layouts, sheets and texts at 1280x720. The argument is the catalogue's size: the
// local server's twelve cues, and five times as many.
#include <benchmark/benchmark.h>

#include <json/value.h>

#include "LibraryHost.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "model/Cue.h"
#include "screens/shop/CueManagementScreen.h"
#include "screens/shop/CueManagementScreenState.h"
#include "ui/QuillmoorScreen.h"

namespace {

using namespace engine;

// A catalogue of n cues as the server describes it: half standard, half premium, some owned, with
// and without special attributes, at levels 1 to 30.
Json::Value catalogue(int n) {
    Json::Value list(Json::arrayValue);
    for (int id = 1; id <= n; ++id) {
        Json::Value cue(Json::objectValue);
        cue["id"] = id;
        cue["i_id"] = 100 + id;
        cue["ct"] = id % 2 + 1;
        cue["ml"] = 1 + id % 30;
        cue["f"] = id % 11;
        cue["al"] = (id * 3) % 11;
        cue["s"] = (id * 7) % 11;
        cue["c"] = Json::Value(Json::arrayValue);
        for (int amount : {id % 2 ? 0 : 100 * id, 0, id % 2 ? 10 * id : 0}) cue["c"].append(amount);
        cue["a"] = id % 5 == 1;
        cue["sat"] = Json::Value(Json::arrayValue);
        cue["sav"] = Json::Value(Json::arrayValue);
        if (id % 3 == 0) {
            cue["sat"].append(2);
            cue["sav"].append(5);
        }
        list.append(cue);
    }
    Json::Value items(Json::objectValue);
    items["cl"] = list;
    items["lu"] = 1;
    return items;
}

// A plain screen to leave the collection for, so that it is built afresh.
class OtherState : public pool::ScreenState {
  public:
    pool::ScreenState* show() override {
        pool::QuillmoorScreen* view = pool::QuillmoorScreen::create("bench_other");
        view->init("", {}, true, false);
        view->showAsScene();
        return this;
    }
};

pool::CueManagementScreen* shownCollection() {
    SpriteFrameCache::getInstance()->waitForLoader();
    auto* view = dynamic_cast<pool::CueManagementScreen*>(pool::BasicScreen::getCurrentScreen());
    return view && view->isRunning() && view->getPanel(1) ? view : nullptr;
}

void BM_CueCollectionFirstFrame(benchmark::State& state) {
    pool::bench::LibraryHost library;
    if (!library.start(state, "pool-cue-bench", false))
        return;
    TextMeasurer::setCurrent(&library.measurer);
    pool::Cue::onUpdateCompleted(catalogue(static_cast<int>(state.range(0))));
    // The process reset on the way out releases it with the other controllers.
    auto* other = new OtherState();
    size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pool::ScreenState::changeState(other);
        Director::getInstance()->stepFrame(1.0f / 60);
        state.ResumeTiming();

        pool::ScreenState::changeState(pool::CueManagementScreenState::getInstance());
        for (int i = 0; i < 600 && !shownCollection(); ++i) Director::getInstance()->stepFrame(1.0f / 60);
        if (!shownCollection()) {
            state.SkipWithError("build the sheets, the layouts and the seed databases first");
            break;
        }
        RenderQueue queue;
        Director::getInstance()->getRunningScene()->visit(queue, AffineTransform::IDENTITY);
        items = queue.items().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["render_items"] = static_cast<double>(items);
    pool::ScreenState::changeState(other);
    TextMeasurer::setCurrent(nullptr);
}
BENCHMARK(BM_CueCollectionFirstFrame)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
