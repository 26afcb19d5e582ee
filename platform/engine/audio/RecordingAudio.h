#pragma once

#include <string>
#include <vector>

#include "engine/audio/SilentAudio.h"

namespace engine {

// A silent audio engine that records every call, for tests: install it with
// AudioEngine::setCurrent and assert the calls, their arguments and the ids handed out.
class RecordingAudio : public SilentAudio {
  public:
    enum class Op {
        PLAY_MUSIC,
        STOP_MUSIC,
        PAUSE_MUSIC,
        RESUME_MUSIC,
        SET_MUSIC_VOLUME,
        PLAY_EFFECT,
        STOP_EFFECT,
        PRELOAD_EFFECT,
        UNLOAD_EFFECT,
    };
    // Only the members that belong to the operation are set.
    struct Call {
        explicit Call(Op operation) : op(operation) {}
        Op op;
        std::string path;
        bool loop = false;
        bool releaseData = false;
        float volume = 0;
        float pitch = 0, pan = 0, gain = 0;
        unsigned int soundId = 0;  // handed out by PLAY_EFFECT, asked for by STOP_EFFECT
    };

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned int soundId) override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;

    const std::vector<Call>& calls() const { return calls_; }
    // The calls of one operation, in order.
    std::vector<Call> callsOf(Op op) const;
    void clearCalls() { calls_.clear(); }

  private:
    std::vector<Call> calls_;
};

}  // namespace engine
