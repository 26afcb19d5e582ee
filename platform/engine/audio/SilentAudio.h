#pragma once

#include <string>

#include "engine/audio/AudioEngine.h"

namespace engine {

// An audio engine without sound: it keeps the state a playing engine would report (which music
// is started, paused, its volume) and hands out effect ids, so the game behaves the same on a
// machine without an audio device. GUI thread only.
class SilentAudio : public AudioEngine {
  public:
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return volume_; }

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned int soundId) override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;

    // The music last played (empty before any, or after a stop that released it).
    const std::string& getBackgroundMusicPath() const { return musicPath_; }
    bool isBackgroundMusicPaused() const { return musicStarted_ && musicPaused_; }
    void reset();

  private:
    std::string musicPath_;
    bool musicStarted_ = false;
    bool musicPaused_ = false;
    float volume_ = 1;
    unsigned int lastEffectId_ = 0;
};

}  // namespace engine
