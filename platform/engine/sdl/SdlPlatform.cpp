#include "engine/sdl/SdlPlatform.h"

#include <SDL_image.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/OutsideWork.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchInjector.h"
#include "engine/net/HttpClient.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {

const char* const OFFSCREEN_DRIVER = "offscreen";
const char* const DUMMY_DRIVER = "dummy";
constexpr double AWAIT_POLL_SECONDS = 0.001;
// A GL probe that has not answered by then is given up (and asked in this process instead).
constexpr int PROBE_TIMEOUT_MS = 10000;

bool startVideo(const char* driver) {
    // An override, so that a SDL_VIDEODRIVER left in the environment cannot put a headless run
    // on screen.
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_AC_BACK;
}

bool isTaken(const std::map<SDL_FingerID, int>& fingers, int id) {
    for (const auto& entry : fingers)
        if (entry.second == id)
            return true;
    return false;
}

// A device numbers its fingers from 0 upwards, reusing the lowest free number; a held mouse
// button holds 0.
int lowestFreeId(const std::map<SDL_FingerID, int>& fingers, bool mouseDown) {
    int id = mouseDown ? 1 : 0;
    while (isTaken(fingers, id)) ++id;
    return id;
}

}  // namespace

SdlPlatform::Clock SdlPlatform::Clock::system() {
    Clock clock;
    clock.now = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    clock.sleep = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    return clock;
}

SdlPlatform::SdlPlatform(Settings settings, Clock clock)
    : settings_(std::move(settings)), clock_(std::move(clock)), touches_(std::make_unique<TouchInjector>()) {}

SdlPlatform::~SdlPlatform() {
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The overrides must not outlive this platform: a later windowed one would stay offscreen.
    if (settings_.headless)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

bool SdlPlatform::init() {
    if (videoStarted_)
        return true;
    if (settings_.headless) {
        videoStarted_ = startVideo(OFFSCREEN_DRIVER);
        if (!videoStarted_) {
            log("SDL offscreen video driver unavailable (%s); falling back to the dummy driver",
                SDL_GetError());
            videoStarted_ = startVideo(DUMMY_DRIVER);
        }
    } else {
        // Asked before video starts here: the child must open a display connection of its own.
        bool probed = false;
        std::string rasteriser;
        if (!SDL_WasInit(SDL_INIT_VIDEO) && !SDL_GetHint(SDL_HINT_RENDER_DRIVER))
            rasteriser = probeSoftwareGl(probed);
        if (probed && !rasteriser.empty()) {
            log("SDL renderer: software (the GL here is %s, a software rasteriser)", rasteriser.c_str());
            softwareChosen_ = true;
        }
        videoStarted_ = startVideo(nullptr);
    }
    if (!videoStarted_) {
        error_ = std::string("SDL video could not start: ") + SDL_GetError();
        return false;
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | (settings_.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings_.width, settings_.height, flags);
    if (!window_) {
        error_ = std::string("SDL window could not open: ") + SDL_GetError();
        return false;
    }

    if (settings_.headless || softwareChosen_)
        useSoftwareFramebuffer();
    // Pacing is the loop's own (the animation interval), so no vertical sync.
    renderer_ = SDL_CreateRenderer(window_, -1, settings_.headless || softwareChosen_ ? SDL_RENDERER_SOFTWARE : 0);
    if (renderer_ && !settings_.headless && !softwareChosen_) {
        const std::string rasteriser = softwareGlRasteriser(renderer_);
        if (!rasteriser.empty()) {
            // A GL that rasterises on the CPU (a virtual display, a machine without a graphics
            // driver) draws these frames several times slower than SDL's own software renderer,
            // and stalls on every mask read back; the software renderer draws straight into the
            // window's framebuffer.
            log("SDL renderer: software (the GL here is %s, a software rasteriser)", rasteriser.c_str());
            SDL_DestroyRenderer(renderer_);
            useSoftwareFramebuffer();
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!renderer_ && !settings_.headless)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        if (!settings_.headless) {
            error_ = std::string("SDL renderer could not start: ") + SDL_GetError();
            return false;
        }
        // A headless check can run on without drawing (it then writes no screenshot).
        log("SDL renderer unavailable on the %s driver (%s); frames are not drawn",
            SDL_GetCurrentVideoDriver(), SDL_GetError());
    }
    log("SDL video driver: %s", SDL_GetCurrentVideoDriver());
    return true;
}

std::string SdlPlatform::probeSoftwareGl(bool& known) {
    known = false;
    int answer[2];
    if (pipe(answer) != 0)
        return "";
    const pid_t child = fork();
    if (child < 0) {
        close(answer[0]);
        close(answer[1]);
        return "";
    }
    if (child == 0) {
        // The child only asks and exits at once (no clean-up: nothing of it outlives it).
        close(answer[0]);
        std::string name = "?";
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
            SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
            // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            if (renderer)
                name = "=" + softwareGlRasteriser(renderer);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        }
        ssize_t written = write(answer[1], name.data(), name.size());
        _exit(written == static_cast<ssize_t>(name.size()) ? 0 : 1);
    }
    close(answer[1]);
    std::string reply;
    pollfd readable{answer[0], POLLIN, 0};
    char buffer[256];
    while (poll(&readable, 1, PROBE_TIMEOUT_MS) > 0) {
        const ssize_t got = read(answer[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        reply.append(buffer, static_cast<size_t>(got));
    }
    close(answer[0]);
    if (reply.empty())
        kill(child, SIGKILL);  // it hangs: asked in this process instead
    int status = 0;
    waitpid(child, &status, 0);
    // "=" and the rasteriser's name (empty for a graphics driver); "?" when it had no renderer.
    known = !reply.empty() && reply.front() == '=';
    return known ? reply.substr(1) : "";
}

std::string SdlPlatform::softwareGlRasteriser(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Only SDL's GL renderers have a current GL context to ask; SDL_RENDER_DRIVER chooses alone.
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string(info.name).rfind("opengl", 0) != 0)
        return "";
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GL_RENDERER_NAME) : nullptr;
    const std::string text = name ? reinterpret_cast<const char*>(name) : "";
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (text.find(software) != std::string::npos)
            return text;
    return "";
}

void SdlPlatform::useSoftwareFramebuffer() {
    // The software renderer draws into the window's framebuffer. On the offscreen driver SDL would
    // otherwise emulate that framebuffer with a texture of a GL renderer of its own (EGL), which
    // costs a copy and a present per frame and tens of megabytes for nothing anyone sees; the
    // driver's own framebuffer is plain memory.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
}

std::string SdlPlatform::getVideoDriver() const {
    const char* driver = videoStarted_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

int SdlPlatform::getWindowWidth() const {
    int width = 0;
    if (window_)
        SDL_GetWindowSize(window_, &width, nullptr);
    return width;
}

int SdlPlatform::getWindowHeight() const {
    int height = 0;
    if (window_)
        SDL_GetWindowSize(window_, nullptr, &height);
    return height;
}

unsigned long SdlPlatform::run(unsigned long maxFrames) {
    unsigned long frames = 0;
    screenshotWritten_ = false;
    screenshotTried_ = false;
    // Each run starts its own measure of frame time.
    stepped_ = false;
    for (bool going = true; going;) {
        const bool last = maxFrames > 0 && frames + 1 >= maxFrames;
        const unsigned long before = frames_;
        going = stepFrame(last) && !last;
        frames += frames_ - before;
    }
    if (!screenshotPath_.empty() && !screenshotTried_) {
        error_ = "the run ended before its last frame was drawn";
        log("Screenshot not written: %s", error_.c_str());
    }
    return frames;
}

bool SdlPlatform::stepFrame(bool last) {
    Director* director = Director::getInstance();
    if (!pumpEvents())
        return false;
    const double start = clock_.now();
    const double measured = stepped_ ? start - previousStart_ : 0;
    if (!stepped_)
        due_ = start;
    stepped_ = true;
    previousStart_ = start;
    const double dt = settings_.fixedStep ? FIXED_STEP : measured;
    if (settings_.fixedStep)
        awaitOutsideWork();
    // A run that writes its last frame draws every frame: which one ends it may not be known
    // before it has run (Director::end), and after a present the back buffer's content is undefined.
    if (!screenshotPath_.empty())
        director->setNeedsRedraw();
    director->stepFrame(static_cast<float>(dt));
    gameTime_ += dt;
    ++frames_;
    const bool ending = director->isEnding();
    // Read before presenting.
    if ((last || ending) && !screenshotPath_.empty()) {
        screenshotTried_ = true;
        screenshotWritten_ = saveScreenshot(screenshotPath_);
        if (!screenshotWritten_)
            log("Screenshot not written: %s", error_.c_str());
    }
    if (renderer_ && director->drewLastFrame())
        SDL_RenderPresent(renderer_);
    if (ending)
        return false;
    if (settings_.paced && !last) {
        // Re-read each frame: screens change the interval as they become current. The next
        // frame is due an interval after this one was due, so a sleep that woke late is made up
        // by the next one and frames come at the interval on average; a loop that fell behind by
        // more than an interval starts afresh rather than rushing frames to catch up.
        const double interval = director->getAnimationInterval();
        const double now = clock_.now();
        double next = due_ + interval;
        if (next < now - interval)
            next = now;
        if (next > now)
            clock_.sleep(next - now);
        due_ = next;
    }
    return true;
}

void SdlPlatform::awaitOutsideWork() {
    // Sheets and pictures read on the loaders' threads, answers on the transfer thread and the
    // game's background work are queued for this frame once they are done.
    SpriteFrameCache::getInstance()->waitForLoader();
    TextureCache::getInstance()->waitForLoader();
    while (HttpClient::getInstance()->getTransferCount() > 0 || OutsideWork::count() > 0)
        clock_.sleep(AWAIT_POLL_SECONDS);
}

bool SdlPlatform::saveScreenshot(const std::string& path) {
    if (!renderer_) {
        error_ = "no renderer on the " + getVideoDriver() + " video driver";
        return false;
    }
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
        error_ = std::string("no frame to read: ") + SDL_GetError();
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error_ = std::string("out of memory for the frame: ") + SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                   surface->pitch) == 0;
    if (!ok)
        error_ = std::string("could not read the frame: ") + SDL_GetError();
    else if (!(ok = IMG_SavePNG(surface, path.c_str()) == 0))
        error_ = "could not write " + path + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

bool SdlPlatform::pumpEvents() {
    SDL_Event event;
    while (!Director::getInstance()->isEnding() && SDL_PollEvent(&event)) handleEvent(event);
    return !Director::getInstance()->isEnding();
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            Director::getInstance()->end();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (isBackKey(event.key.keysym.sym)) {
                EventKeyboard key(EventKeyboard::KeyCode::KEY_BACK, event.type == SDL_KEYDOWN);
                Director::getInstance()->getEventDispatcher()->dispatchEvent(&key);
            } else if (event.type == SDL_KEYDOWN) {
                handleTextKey(event.key.keysym.sym);
            }
            break;
        case SDL_TEXTINPUT:
            IMEDispatcher::getInstance()->dispatchInsertText(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            handleMouse(event);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(event);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            Director::getInstance()->setNeedsRedraw();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    Director::getInstance()->setNeedsRedraw();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // Also sent when a maximised window is restored: only a minimised one
                    // comes back to the foreground.
                    Director::getInstance()->setNeedsRedraw();
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Director::getInstance()->setNeedsRedraw();
                    if (onResize_)
                        onResize_(event.window.data1, event.window.data2);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void SdlPlatform::handleTextKey(SDL_Keycode key) {
    // Typed characters arrive as SDL_TEXTINPUT; these keys edit or end the text. Held keys repeat.
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    if (!ime->isAnyDelegateAttached())
        return;
    switch (key) {
        case SDLK_BACKSPACE:
            ime->dispatchDeleteBackward();
            break;
        case SDLK_LEFT:
            ime->dispatchMoveCursorOffset(-1);
            break;
        case SDLK_RIGHT:
            ime->dispatchMoveCursorOffset(1);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            ime->dispatchKeyEnter();
            break;
        default:
            break;
    }
}

void SdlPlatform::handleMouse(const SDL_Event& event) {
    // Fingers are handled as fingers; SDL's mouse copies of them would touch twice.
    if (event.button.which == SDL_TOUCH_MOUSEID)
        return;
    if (event.type == SDL_MOUSEMOTION) {
        if (mouseDown_)
            touches_->movedInView(
                0, Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        return;
    }
    if (event.button.button != SDL_BUTTON_LEFT)
        return;
    Vec2 pixel(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
    if (event.type == SDL_MOUSEBUTTONDOWN && !mouseDown_ && !isTaken(fingerTouchIds_, 0)) {
        mouseDown_ = true;
        touches_->beganInView(0, pixel);
    } else if (event.type == SDL_MOUSEBUTTONUP && mouseDown_) {
        mouseDown_ = false;
        touches_->endedInView(0, pixel);
    }
}

void SdlPlatform::handleFinger(const SDL_Event& event) {
    // Finger positions are fractions of the window.
    Vec2 pixel(event.tfinger.x * static_cast<float>(getWindowWidth()),
               event.tfinger.y * static_cast<float>(getWindowHeight()));
    auto it = fingerTouchIds_.find(event.tfinger.fingerId);
    if (event.type == SDL_FINGERDOWN) {
        if (it != fingerTouchIds_.end())
            return;
        int id = lowestFreeId(fingerTouchIds_, mouseDown_);
        fingerTouchIds_.emplace(event.tfinger.fingerId, id);
        touches_->beganInView(id, pixel);
        return;
    }
    if (it == fingerTouchIds_.end())
        return;
    if (event.type == SDL_FINGERMOTION) {
        touches_->movedInView(it->second, pixel);
    } else {
        int id = it->second;
        fingerTouchIds_.erase(it);
        touches_->endedInView(id, pixel);
    }
}

void SdlPlatform::cancelTouches() {
    if (mouseDown_)
        touches_->cancelled(0);
    mouseDown_ = false;
    for (const auto& entry : fingerTouchIds_) touches_->cancelled(entry.second);
    fingerTouchIds_.clear();
}

void SdlPlatform::enterBackground() {
    if (inBackground_)
        return;
    inBackground_ = true;
    // A device cancels the touches that are down when the application leaves the screen.
    cancelTouches();
    if (Application* app = Application::getInstance())
        app->applicationDidEnterBackground();
}

void SdlPlatform::enterForeground() {
    if (!inBackground_)
        return;
    inBackground_ = false;
    if (Application* app = Application::getInstance())
        app->applicationWillEnterForeground();
}

}  // namespace engine
