#pragma once

// The library on the headless SDL platform for the benchmarks of its views: a fresh writable
// folder, the built package, SDL's image decoder and text measurer, a 1280x720 design and the
// two databases; on the way out every singleton goes back to a fresh process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Database.h"
#include "core/Localiser.h"
#include "app/ProcessReset.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlTextMeasurer.h"

namespace pool::bench {

// The slowest of the frames timed: by the wall clock, which shows a wait, and by the thread's own
// time, which is the logic alone whatever else the machine runs meanwhile.
struct FrameTimer {
    // The frame budget of the views' logic.
    static constexpr double BUDGET_MS = 2.0;
    double slowestMs = 0;
    double slowestCpuMs = 0;
    int overBudget = 0;  // frames whose own time passed the budget

    template <class Frame>
    void time(Frame&& frame) {
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadMilliseconds();
        frame();
        const double cpu = threadMilliseconds() - cpuBegin;
        slowestCpuMs = std::max(slowestCpuMs, cpu);
        overBudget += cpu > BUDGET_MS ? 1 : 0;
        slowestMs = std::max(slowestMs,
                             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    void report(benchmark::State& state) const {
        state.counters["slowest_frame_ms"] = slowestMs;
        state.counters["slowest_frame_cpu_ms"] = slowestCpuMs;
        state.counters["frames_over_2ms_cpu"] = overBudget;
    }
    static double threadMilliseconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};

struct LibraryHost {
    std::unique_ptr<engine::SdlPlatform> platform;
    engine::SdlTextMeasurer measurer;
    engine::SdlImageDecoder decoder;
    std::string writable;

    // False (the benchmark skipped with the reason) when the platform cannot start, or has no
    // renderer though one is needed.
    bool start(benchmark::State& state, const std::string& folder, bool needsRenderer) {
        resetProcessStateForTests();
        const std::string build =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
        writable = (std::filesystem::temp_directory_path() / folder).string() + "/";
        std::filesystem::remove_all(writable);
        std::filesystem::create_directories(writable);
        engine::FileUtils::getInstance()->setWritablePath(writable);
        engine::FileUtils::getInstance()->addSearchPath(build + "/assets/", true);
        engine::SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        platform = std::make_unique<engine::SdlPlatform>(settings);
        if (!platform->init() || (needsRenderer && !platform->getRenderer())) {
            state.SkipWithError("no SDL renderer");
            return false;
        }
        engine::ImageDecoder::setCurrent(&decoder);
        engine::GLView* glView = engine::GLView::create("Pool");
        glView->setFrameSize(1280, 720);
        glView->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(glView);
        Database::getInstance()->init("pool.db", 2008, false);
        Localiser::init(2008);
        return true;
    }

    ~LibraryHost() {
        engine::ImageDecoder::setCurrent(nullptr);
        resetProcessStateForTests();
        std::filesystem::remove_all(writable);
    }
};

}  // namespace pool::bench
