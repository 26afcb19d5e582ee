#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class TouchInjector;

// The desktop's window and main loop: opens the SDL window, turns SDL's events into the device's
// (back key, touches, text input, background and foreground, end of the application), steps the
// director at its animation interval and presents each frame the director drew (a frame that
// looks like the last one is neither drawn nor presented: the window keeps it). One per process,
// on the GUI thread (the thread that calls run or stepFrame).
class SdlPlatform {
  public:
    struct Settings {
        std::string title = "Pool";
        int width = 1280;
        int height = 720;
        // Draws into SDL's offscreen video driver: no window on screen.
        bool headless = false;
        // Sleep out the rest of each animation interval; off runs frames back to back.
        bool paced = true;
        // Each frame advances the game by FIXED_STEP whatever time it took, and first waits for
        // the work under way outside the GUI thread that the game waits on (answers in transfer,
        // sheets and pictures loading, OutsideWork), which the frame then delivers: a counted run draws the same frames on
        // any machine, its waits for the server taking the time they take. Off, a frame gets the
        // time measured since the previous one began (as a device's loop does).
        bool fixedStep = false;
    };
    static constexpr double FIXED_STEP = 1.0 / 60;

    // Time in seconds on a monotonic clock, and a sleep; replaceable so that tests drive time.
    struct Clock {
        std::function<double()> now;
        std::function<void(double seconds)> sleep;
        static Clock system();
    };

    explicit SdlPlatform(Settings settings, Clock clock = Clock::system());
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL's video and opens the window; false (with the reason in getError) on failure.
    // Headless runs use the offscreen driver, or the dummy driver where that cannot start.
    bool init();
    const std::string& getError() const { return error_; }
    // The video driver SDL runs on ("offscreen", "dummy", "x11", ...); empty before init.
    std::string getVideoDriver() const;

    // The window's size in pixels.
    int getWindowWidth() const;
    int getWindowHeight() const;
    // Called with the new size when the window is resized.
    void setResizeCallback(std::function<void(int width, int height)> callback) {
        onResize_ = std::move(callback);
    }

    // The renderer frames are drawn with; null when the video driver offers none. Owned here.
    SDL_Renderer* getRenderer() const { return renderer_; }

    // Runs frames until the application ends (window closed, Director::end), or until maxFrames
    // frames have run when maxFrames > 0. Returns the number of frames run.
    unsigned long run(unsigned long maxFrames = 0);
    // One pass of the loop: the pending events, one director frame with its time, the present of
    // what it drew, and (paced, unless last) the sleep until the next frame is due. The
    // last frame of a run is the one a screenshot shows. False, without a frame, once the events
    // ended the application; a frame that ends it (Director::end) runs and returns false.
    bool stepFrame(bool last = false);
    // The timing of the frames from the next one on (see Settings); a test that steps the loop
    // runs frames back to back while it waits for nothing outside, and paced while it does.
    void setTiming(bool paced, bool fixedStep) {
        settings_.paced = paced;
        settings_.fixedStep = fixedStep;
    }
    // The game time the frames have advanced, in seconds, and the frames run.
    double getGameTime() const { return gameTime_; }
    unsigned long getFrames() const { return frames_; }

    // Asks run() to write the frame that ends the run (by its count or Director::end) to a PNG
    // file, before it is presented. A run ended by closing the window writes nothing.
    void setScreenshotPath(std::string path) { screenshotPath_ = std::move(path); }
    // Whether the last run wrote its screenshot; the reason is in getError when not.
    bool wasScreenshotWritten() const { return screenshotWritten_; }
    // Writes what the renderer holds now (the frame being drawn) to a PNG file; false with the
    // reason in getError.
    bool saveScreenshot(const std::string& path);

    // Handles every pending SDL event; false once the application is to end.
    bool pumpEvents();
    // Turns one SDL event into the engine's: the back key goes to the director's event
    // dispatcher; the left mouse button is touch 0 and fingers are touches by their index;
    // typed text, Backspace, Left, Right and Return go to the text field holding the keyboard;
    // minimise and restore reach the application's background and foreground hooks; a window
    // shown, exposed or resized, or a renderer that lost its targets, is drawn again.
    void handleEvent(const SDL_Event& event);
    bool isInBackground() const { return inBackground_; }

  private:
    // Blocks until no answer is in transfer, the loaders are idle and no OutsideWork is under
    // way (fixed steps).
    void awaitOutsideWork();
    // The name of the GL implementation behind an SDL GL renderer when it rasterises on the CPU
    // (llvmpipe and the like); empty for a graphics driver, another renderer, or a renderer
    // chosen by SDL_RENDER_DRIVER.
    static std::string softwareGlRasteriser(SDL_Renderer* renderer);
    // The same question asked in a child process before this one starts SDL's video, so that
    // the GL's libraries (tens of megabytes) never load here when the answer is to draw without
    // them. Unknown (false in known) when the child could not tell.
    static std::string probeSoftwareGl(bool& known);
    // The software renderer draws into the video driver's own framebuffer (headless, or a window
    // on a software GL), not into a texture of a GL renderer that SDL would make for it.
    static void useSoftwareFramebuffer();
    void enterBackground();
    void enterForeground();
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    void handleTextKey(SDL_Keycode key);
    void cancelTouches();

    Settings settings_;
    Clock clock_;
    std::string error_;
    bool videoStarted_ = false;
    // The window draws with SDL's software renderer, chosen before it opened (probeSoftwareGl).
    bool softwareChosen_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool inBackground_ = false;
    std::function<void(int, int)> onResize_;
    std::unique_ptr<TouchInjector> touches_;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingerTouchIds_;
    std::string screenshotPath_;
    bool screenshotWritten_ = false;
    bool screenshotTried_ = false;
    bool stepped_ = false;
    double previousStart_ = 0;
    double due_ = 0;  // when the current frame was due to start (paced)
    double gameTime_ = 0;
    unsigned long frames_ = 0;
};

}  // namespace engine
