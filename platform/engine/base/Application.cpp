/*
 * Tracks the most recently constructed application; destroying one that was already replaced
 * leaves the newer one registered, and getInstance returns null when none is.
 */
#include "engine/base/Application.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
Application* currentApplication = nullptr;
}

Application::Application() {
    if (currentApplication) log("Application: a second application replaces the first");
    currentApplication = this;
}

Application::~Application() {
    if (currentApplication == this) currentApplication = nullptr;
}

Application* Application::getInstance() {
    return currentApplication;
}

}  // namespace engine
