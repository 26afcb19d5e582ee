#pragma once

// The table view of the benchmarks: the reference table's numbers, one cue owned, the table's
// sheet loaded, and the full rack with the cue aimed at the apex.

#include <benchmark/benchmark.h>

#include "core/JsonHelper.h"
#include "engine/event/TouchInjector.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "model/Ball.h"
#include "model/Cue.h"
#include "model/Match.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"
#include "model/MatchState.h"
#include "table/PoolLayer.h"
#include "ui/BasicScreen.h"

namespace pool::bench {

// False (the benchmark skipped with the reason) when the package's table sheet is missing.
inline bool prepareTable(benchmark::State& state) {
    EIGHT_BALL_CONFIG = gameConfigFromNamedNumbers(referenceTableConfig());
    recalibrateGameConfig(&EIGHT_BALL_CONFIG);
    Json::Value cues;
    parseJsonText(R"({"lu": 1, "cl": [{"id": 1, "i_id": 101, "ct": 0, "ml": 1, "f": 0, "al": 0, "s": 0,
        "c": [0, 0, 0], "a": true, "sat": [], "sav": []}]})",
                  cues);
    Cue::onUpdateCompleted(cues);
    if (!engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/table_0.plist")) {
        state.SkipWithError("build the sheets, the layouts and the models first");
        return false;
    }
    return true;
}

// The table view with its table on a new scene; null (the benchmark skipped) when it cannot
// start.
inline PoolLayer* tableOnNewScene(benchmark::State& state, engine::Scene*& scene) {
    if (!prepareTable(state))
        return nullptr;
    scene = engine::Scene::create();
    PoolLayer* view = PoolLayer::create();
    if (!view) {
        state.SkipWithError("the table view did not start");
        return nullptr;
    }
    view->addTable();
    scene->addChild(view);
    return view;
}

inline void rack(PoolLayer* view, int guidelineType = Match::STANDARD_GUIDELINE) {
    Match* match = new Match(10, 1, 1, 2, getStateForInt(203));
    match->setGuidelineType(guidelineType);
    for (int n = 0; n < 16; ++n) {
        const cpVect p = EIGHT_BALL_CONFIG.ball_positions[static_cast<size_t>(n)];
        match->addBall(new Ball(100 + n, n, 10, p.x, p.y));
    }
    view->displayBalls(match);
    match->release();
    view->displayCue(-2, PoolLayer::UNINITIALISED_CUE_ROTATION);
}

// The power bar pulled all the way down and let go as a finger does, frame() run after each
// step of the finger.
template <typename Frame>
void strike(PoolLayer* view, engine::TouchInjector& touches, Frame frame) {
    engine::Node* tab = view->getObject(view->getPowerBarTabName());
    const engine::Size size = tab->getContentSize();
    engine::Vec2 start = tab->convertToWorldSpace({size.width / 2, size.height / 2});
    // The view reads touches relative to the current screen's position.
    if (BasicScreen* screen = BasicScreen::getCurrentScreen())
        start = start + screen->getPosition();
    touches.began(0, start);
    frame();
    for (int i = 1; i <= 10; ++i) {
        touches.moved(0, engine::Vec2(start.x, start.y - 50.0f * static_cast<float>(i)));
        frame();
    }
    touches.ended(0, engine::Vec2(start.x, start.y - 500));
}

}  // namespace pool::bench
