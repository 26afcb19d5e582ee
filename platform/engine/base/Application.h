#pragma once

namespace engine {

// The application object the engine calls: one per process, created by the host before the
// loop starts. All hooks run on the GUI thread.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
