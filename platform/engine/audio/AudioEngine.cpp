/*
 * Keeps one replaceable engine pointer for the whole process and falls back to a single static
 * silent engine while it is null.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/SilentAudio.h"

namespace engine {

namespace {

// Returns a reference so that setCurrent and resetForTests can assign through it.
AudioEngine*& currentEngine() {
    static AudioEngine* engine = nullptr;
    return engine;
}

SilentAudio* silentEngine() {
    static SilentAudio engine;
    return &engine;
}

}  // namespace

AudioEngine::~AudioEngine() = default;

AudioEngine* AudioEngine::getInstance() {
    AudioEngine* engine = currentEngine();
    return engine ? engine : silentEngine();
}

void AudioEngine::setCurrent(AudioEngine* engine) {
    currentEngine() = engine;
}

void AudioEngine::resetForTests() {
    currentEngine() = nullptr;
    silentEngine()->reset();
}

}  // namespace engine
