#pragma once

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "engine/sdl/SdlPlatform.h"
#include "java/desktop/DesktopAds.h"

namespace engine {
class MixerAudio;
class SdlImageDecoder;
class SdlRenderer;
class SdlTextMeasurer;
}  // namespace engine

namespace host {

// The game as the desktop program runs it: the SDL window (or its headless stand-in) with SDL's
// text measurer, image decoder, renderer and mixer installed in the engine, the desktop's Java
// layer, and the library started through its application delegate; then the main loop, frame by
// frame. The desktop program runs it to its end; the end-to-end tests step the same loop.
// One at a time per process, on the GUI thread.
class DesktopGame {
  public:
    // Files of the data folder.
    static constexpr const char* PUSH_ID_FILE = "push-registration-id";
    // The sandbox store's signing key (its public half beside it), the items it holds for the
    // player, and the sandbox social network's session.
    static constexpr const char* STORE_KEY_FILE = "store-signing.key";
    static constexpr const char* STORE_OWNED_FILE = "store-owned.json";
    // The font of the sandbox store's own sheet, in the assets folder.
    static constexpr const char* STORE_SHEET_FONT = "fonts/LiberationSans-Bold.ttf";
    static constexpr const char* SOCIAL_SESSION_FILE = "social-session.json";
    // The simulated ad network's signing key of its rewarded videos (its public half beside it).
    static constexpr const char* AD_KEY_FILE = "ad-signing.key";

    struct Settings {
        // Both end in "/".
        std::string assetsDir;
        std::string dataDir;
        std::string serverUrl;
        std::string statusUrl;
        // The sandbox store's key file; empty: STORE_KEY_FILE in the data folder.
        std::string storeKeyFile;
        // The simulated ad networks; their rewarded videos report to serverUrl, signed with the
        // key in adKeyFile (empty: AD_KEY_FILE in the data folder).
        java::DesktopAdSettings ads;
        std::string adKeyFile;
        // No window on screen (SDL's offscreen driver), no sound device, no browser.
        bool headless = false;
        // The sandbox store asks the player in a sheet of its own how each purchase ends; off,
        // purchases end as the store was told (tests script them).
        bool storeDialog = false;
        // The developer's test table once a player is signed in.
        bool testTable = false;
        // Frame timing (SdlPlatform::Settings).
        bool paced = true;
        bool fixedStep = false;
        // Whether frames are drawn; off, only screenshot() draws (a test that never looks at the
        // pixels spares the software renderer).
        bool draw = true;
        // Whether sounds are mixed (on a device, or on the dummy driver when headless).
        bool sound = true;
        // The last frame of run() is written there as PNG; empty: none.
        std::string screenshotPath;
        // Blocks the GUI thread where the game waits (see AppDelegate); empty: really sleeps.
        pool::AppDelegate::SleepFunction sleep;
    };

    explicit DesktopGame(Settings settings);
    // Stops the game if it still runs.
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // Opens the window, installs the engine's services and the Java layer, and launches the
    // library; false with the reason in getError.
    bool start();
    const std::string& getError() const { return error_; }

    // One pass of the main loop (SdlPlatform::stepFrame); false once the game ends.
    bool stepFrame(bool last = false);
    // Runs the loop until the game ends, or for maxFrames frames when maxFrames > 0; the number
    // of frames run.
    unsigned long run(unsigned long maxFrames = 0);
    // Draws the next frame and writes it to a PNG file (the frame runs, as any other); false with
    // the reason in getError.
    bool screenshot(const std::string& path);

    // Ends the game as a desktop does (a phone never ends the process under it): writes what is
    // delayed, waits for running background batches, and takes the engine's services and the
    // Java layer down before what they point to goes.
    void stop();

    engine::SdlPlatform& platform() { return *platform_; }

  private:
    void uninstall();

    Settings settings_;
    std::string error_;
    std::unique_ptr<engine::SdlPlatform> platform_;
    std::unique_ptr<engine::SdlTextMeasurer> measurer_;
    std::unique_ptr<engine::SdlImageDecoder> decoder_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<engine::MixerAudio> audio_;
    std::unique_ptr<pool::AppDelegate> app_;
    bool installed_ = false;
    bool javaStarted_ = false;
    bool launched_ = false;
};

}  // namespace host
