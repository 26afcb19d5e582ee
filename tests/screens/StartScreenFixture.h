#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "core/LocaliserFixture.h"
#include "core/NotificationQueue.h"
#include "core/ScreenState.h"
#include "engine/res/FileUtils.h"
#include "java/FakeJava.h"
#include "screens/start/SplashScreenState.h"
#include "ui/BasicScreen.h"

namespace pool::testing {

// Real databases (texts are looked up) and the splash controller current, so that the named
// system states are registered as start-up leaves them.
class StartScreenFixture : public LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        setConnected(true);
        ScreenState::setShouldListentoNetworkChange(false);
        ScreenState::changeState(SplashScreenState::getInstance());
    }

    // The built package (<build>/tests/<suite> -> <build>/assets): layouts and sheets of views.
    static void addBuiltPackage() {
        engine::FileUtils::getInstance()->addSearchPath(
            (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets").string() +
            "/");
    }

    static void raise(const char* event) { NotificationQueue::pushEvent(event, nullptr, true); }

    static void setConnected(bool connected) {
        java::registerValue(java::classPath("NetworkAdapter"), "isConnected", "()Z", connected);
    }

    static const BasicScreen::Dialog& lastDialog() {
        static const BasicScreen::Dialog none;
        BasicScreen* view = BasicScreen::getCurrentScreen();
        return view && view->getLastDialog() ? *view->getLastDialog() : none;
    }
};

}  // namespace pool::testing
