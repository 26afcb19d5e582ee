#include "app/ProcessReset.h"

#include "app/AppDelegate.h"
#include "core/Singleton.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"
#include "engine/scene/TextMeasurer.h"
#include "java/JavaRegistry.h"
#include "physics/Engine.h"

namespace pool {

void resetProcessStateForTests() {
    // The library first: each of its services registered its own reset beside itself, and they
    // may still hold engine objects.
    runProcessResets();
    // Then the libraries below it, which know nothing of its registry, in the order they need.
    Engine::resetForTests();
    engine::HttpClient::resetForTests();  // before the director: its workers deliver to the scheduler
    engine::Director::resetForTests();
    engine::FileUtils::getInstance()->resetForTests();
    engine::UserDefault::getInstance()->reload();
    engine::TextMeasurer::resetForTests();
    engine::AudioEngine::resetForTests();
    java::JavaRegistry::getInstance().clear();
    // A fresh process is wired as start-up wires it.
    AppDelegate::handDownScreenHooks();
}

}  // namespace pool
