// The desktop program: opens the window, starts the game library as the device's engine would,
// and runs the main loop until the window closes or the game ends.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "core/AppDelegate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/TextMeasurer.h"
#include "engine/sdl/MixerAudio.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "java/desktop/DesktopJava.h"

namespace {

const char* const PROGRAM = "pool-game";
const int EXIT_USAGE = 2;

std::string executableDir() {
    char* base = SDL_GetBasePath();
    std::string dir = base ? base : "./";
    SDL_free(base);
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::ParseResult parsed = host::parseCommandLine(args, host::Environment::process(executableDir()));
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s: %s\n%s", PROGRAM, parsed.error.c_str(), host::usage(PROGRAM).c_str());
        return EXIT_USAGE;
    }
    const host::Options& options = parsed.options;
    if (options.help) {
        std::fputs(host::usage(PROGRAM).c_str(), stdout);
        return EXIT_SUCCESS;
    }

    std::error_code ec;
    if (!std::filesystem::is_directory(options.assetsDir, ec)) {
        std::fprintf(stderr, "%s: no assets folder at %s (build the 'assets' target, or pass --assets DIR)\n",
                     PROGRAM, options.assetsDir.c_str());
        return EXIT_USAGE;
    }
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options.dataDir)) {
        std::fprintf(stderr, "%s: cannot create the data folder %s: %s\n", PROGRAM, options.dataDir.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return EXIT_FAILURE;
    }
    engine::FileUtils::getInstance()->setSearchPaths({options.assetsDir});
    engine::FileUtils::getInstance()->setWritablePath(options.dataDir);

    engine::SdlPlatform::Settings settings;
    settings.headless = options.headless;
    // A counted headless run is a check, not a game: it runs its frames back to back.
    settings.paced = !(options.headless && options.frames > 0);
    engine::SdlPlatform platform(settings);
    if (!platform.init()) {
        std::fprintf(stderr, "%s: %s\n", PROGRAM, platform.getError().c_str());
        return EXIT_FAILURE;
    }
    engine::SdlTextMeasurer measurer;
    engine::TextMeasurer::setCurrent(&measurer);
    engine::SdlImageDecoder decoder;
    engine::ImageDecoder::setCurrent(&decoder);
    // Draws with the measurer's faces, so texts are as wide on screen as they were measured.
    std::unique_ptr<engine::SdlRenderer> renderer;
    if (platform.getRenderer()) {
        renderer = std::make_unique<engine::SdlRenderer>(platform.getRenderer(), measurer);
        renderer->install();
    }
    platform.setScreenshotPath(options.screenshotPath);

    // A headless run mixes without a device: a check makes no sound.
    engine::MixerAudio::Settings audioSettings;
    if (options.headless)
        audioSettings.driver = "dummy";
    engine::MixerAudio audio(audioSettings);
    audio.open();
    engine::AudioEngine::setCurrent(&audio);
    // The engine's services must not outlive what they point to.
    auto uninstall = [] {
        engine::AudioEngine::setCurrent(nullptr);
        engine::ImageDecoder::setCurrent(nullptr);
        engine::TextMeasurer::setCurrent(nullptr);
    };

    // The Java layer answers the display bridge with the window's size, so it must know it
    // before the library starts.
    java::DesktopSettings javaSettings;
    javaSettings.openExternal = !options.headless;
    java::registerDesktopImplementations(javaSettings);
    java::setDesktopWindowSize(platform.getWindowWidth(), platform.getWindowHeight());
    platform.setResizeCallback([](int width, int height) { java::setDesktopWindowSize(width, height); });

    pool::AppSettings appSettings;
    appSettings.serverBaseUrl = options.serverUrl;
    appSettings.serverStatusUrl = options.statusUrl;
    pool::AppDelegate app(appSettings);
    if (!app.applicationDidFinishLaunching()) {
        engine::log("The game did not start");
        uninstall();
        return EXIT_FAILURE;
    }
    unsigned long frames = platform.run(options.frames);
    engine::log("Ended after %lu frames", frames);
    uninstall();
    if (!options.screenshotPath.empty() && !platform.wasScreenshotWritten()) {
        std::fprintf(stderr, "%s: no screenshot: %s\n", PROGRAM, platform.getError().c_str());
        return EXIT_FAILURE;
    }
    if (!options.screenshotPath.empty())
        engine::log("Screenshot written to %s", options.screenshotPath.c_str());
    return EXIT_SUCCESS;
}
