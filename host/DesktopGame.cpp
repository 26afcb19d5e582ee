#include "DesktopGame.h"

#include <malloc.h>

#include "StoreChoiceDialog.h"

#include "core/Database.h"
#include "core/Localiser.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "engine/sdl/MixerAudio.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "java/desktop/DesktopJava.h"
#include "java/desktop/DesktopStore.h"
#include "core/DisplayHelper.h"

namespace host {

namespace {
constexpr int MMAP_THRESHOLD_BYTES = 128 * 1024;
}  // namespace

DesktopGame::DesktopGame(Settings settings) : settings_(std::move(settings)) {
    // An empty key path becomes a file of the data folder by plain concatenation, which is why
    // dataDir must end in "/": "/data/" gives "/data/store-signing.key".
    if (settings_.storeKeyFile.empty())
        settings_.storeKeyFile = settings_.dataDir + STORE_KEY_FILE;
    if (settings_.adKeyFile.empty())
        settings_.adKeyFile = settings_.dataDir + AD_KEY_FILE;
}

// After an explicit stop() this one does nothing. The members then go in reverse order of
// declaration: the renderer before the measurer it draws with, and both before the platform.
DesktopGame::~DesktopGame() {
    stop();
}

bool DesktopGame::start() {
    // Pictures (decoded sheets, uploaded pieces) are large blocks that come and go with the
    // screens: each gets a mapping of its own, given back to the system when freed, rather than
    // the heap's growing threshold leaving them in a heap that stays as large as its peak.
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD_BYTES);
    engine::FileUtils::getInstance()->setSearchPaths({settings_.assetsDir});
    engine::FileUtils::getInstance()->setWritablePath(settings_.dataDir);

    engine::SdlPlatform::Settings windowSettings;
    windowSettings.headless = settings_.headless;
    windowSettings.paced = settings_.paced;
    windowSettings.fixedStep = settings_.fixedStep;
    platform_ = std::make_unique<engine::SdlPlatform>(windowSettings);
    if (!platform_->init()) {
        error_ = platform_->getError();
        return false;
    }
    installed_ = true;
    measurer_ = std::make_unique<engine::SdlTextMeasurer>();
    engine::TextMeasurer::setCurrent(measurer_.get());
    decoder_ = std::make_unique<engine::SdlImageDecoder>();
    engine::ImageDecoder::setCurrent(decoder_.get());
    // Draws with the measurer's faces, so texts are as wide on screen as they were measured.
    if (platform_->getRenderer()) {
        renderer_ = std::make_unique<engine::SdlRenderer>(platform_->getRenderer(), *measurer_);
        if (settings_.draw)
            renderer_->install();
    }
    platform_->setScreenshotPath(settings_.screenshotPath);

    if (settings_.sound) {
        // A headless run mixes without a device: a check makes no sound.
        engine::MixerAudio::Settings audioSettings;
        if (settings_.headless)
            audioSettings.driver = "dummy";
        audio_ = std::make_unique<engine::MixerAudio>(audioSettings);
        audio_->open();
        engine::AudioEngine::setCurrent(audio_.get());
    }

    // The Java layer answers the display bridge with the window's size, so it must know it
    // before the library starts.
    java::DesktopSettings javaSettings;
    javaSettings.openExternal = !settings_.headless;
    javaSettings.pushServerUrl = settings_.serverUrl;
    javaSettings.pushIdFile = settings_.dataDir + PUSH_ID_FILE;
    javaSettings.storeKeyFile = settings_.storeKeyFile;
    javaSettings.storeOwnedFile = settings_.dataDir + STORE_OWNED_FILE;
    javaSettings.socialServerUrl = settings_.serverUrl;
    javaSettings.socialSessionFile = settings_.dataDir + SOCIAL_SESSION_FILE;
    javaSettings.ads = settings_.ads;
    javaSettings.ads.rewardServerUrl = settings_.serverUrl;
    javaSettings.ads.rewardKeyFile = settings_.adKeyFile;
    javaSettings.ads.clipFontFile = settings_.assetsDir + STORE_SHEET_FONT;
    java::registerDesktopImplementations(javaSettings);
    if (std::shared_ptr<java::DesktopStore> store = java::getDesktopStore(); store && settings_.storeDialog) {
        const std::string fontFile = settings_.assetsDir + STORE_SHEET_FONT;
        store->setChooser([fontFile](const java::DesktopStore::Product& product,
                                     std::function<void(java::DesktopStore::Outcome)> answer) {
            showStoreChoiceDialog(product, fontFile, std::move(answer));
        });
    }
    javaStarted_ = true;
    java::setDesktopWindowSize(platform_->getWindowWidth(), platform_->getWindowHeight());
    platform_->setResizeCallback([](int width, int height) { java::setDesktopWindowSize(width, height); });

    // A text field taking or leaving the keyboard is reported as the activity reports the
    // on-screen keyboard, from the same callback.
    engine::IMEDispatcher::getInstance()->setKeyboardHook([](bool shown) {
        Java_com_quillmoor_common_QMActivity_keyboardStatusChanged(nullptr, nullptr, shown ? 1 : 0);
    });

    pool::AppSettings appSettings;
    appSettings.serverBaseUrl = settings_.serverUrl;
    appSettings.serverStatusUrl = settings_.statusUrl;
    appSettings.developerTestTable = settings_.testTable;
    app_ = std::make_unique<pool::AppDelegate>(appSettings, settings_.sleep);
    if (!app_->applicationDidFinishLaunching()) {
        error_ = "the game did not start";
        return false;
    }
    launched_ = true;
    return true;
}

bool DesktopGame::stepFrame(bool last) {
    return platform_->stepFrame(last);
}

unsigned long DesktopGame::run(unsigned long maxFrames) {
    return platform_->run(maxFrames);
}

bool DesktopGame::screenshot(const std::string& path) {
    if (!renderer_) {
        error_ = "no renderer on the " + platform_->getVideoDriver() + " video driver";
        return false;
    }
    // With drawing off the renderer is put in for this one frame and its draw hook removed
    // afterwards.
    if (!settings_.draw)
        renderer_->install();
    platform_->setScreenshotPath(path);
    // The frame count must rise as well, say from 41 to 42: a written flag alone would not prove
    // that this call ran a frame.
    const unsigned long before = platform_->getFrames();
    platform_->stepFrame(true);
    const bool written = platform_->getFrames() > before && platform_->wasScreenshotWritten();
    // Puts back the path for the last frame of run(), which this call had replaced.
    platform_->setScreenshotPath(settings_.screenshotPath);
    if (!settings_.draw)
        engine::Director::getInstance()->setDrawHook(nullptr);
    if (!written)
        error_ = platform_->getError();
    return written;
}

void DesktopGame::stop() {
    // The flag is cleared first, so the database is closed once per launch, and while the
    // application and the Java layer still exist.
    if (launched_) {
        launched_ = false;
        pool::Database::getInstance()->close();
        pool::Localiser::stop();
    }
    uninstall();
    if (javaStarted_) {
        javaStarted_ = false;
        // Its own threads (the push poll) stop before the application they report to goes.
        java::stopDesktopImplementations();
    }
    // Also drops an application whose launch failed. The platform stays, so the caller can still
    // ask platform() about the screenshot after stop().
    app_.reset();
}

void DesktopGame::uninstall() {
    if (!installed_)
        return;
    installed_ = false;
    engine::IMEDispatcher::getInstance()->setKeyboardHook(nullptr);
    // The sheet loader may still be decoding with the decoder about to go.
    engine::SpriteFrameCache::getInstance()->waitForLoader();
    // Audio is cleared only if start() made a mixer; with sound off none was set here.
    if (audio_)
        engine::AudioEngine::setCurrent(nullptr);
    engine::ImageDecoder::setCurrent(nullptr);
    engine::TextMeasurer::setCurrent(nullptr);
}

}  // namespace host
