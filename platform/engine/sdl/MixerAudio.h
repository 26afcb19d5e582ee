#pragma once

#include <SDL_mixer.h>

#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudio.h"

namespace engine {

// The audio engine on SDL_mixer: one music stream and mixing channels for the effects. Files are
// found through FileUtils and recognised by their content, whatever their extension. Without an
// audio device it logs so once and plays silently, keeping the state a playing engine reports.
// Owned by the host, installed with AudioEngine::setCurrent; GUI thread only.
class MixerAudio : public AudioEngine {
  public:
    static constexpr int CHANNELS = 16;
    static constexpr int FREQUENCY = 44100;

    struct Settings {
        // An SDL audio driver to insist on ("dummy" mixes without a device); empty lets SDL choose.
        std::string driver;
    };

    MixerAudio();
    explicit MixerAudio(Settings settings);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the audio device; false (and silent from then on) when there is none.
    bool open();
    bool isSilent() const { return !opened_; }

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned int soundId) override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;

    // Effects whose data is loaded; for tests.
    size_t getLoadedEffectCount() const { return chunks_.size(); }

  private:
    Mix_Chunk* loadChunk(const std::string& path);
    Mix_Music* loadMusic(const std::string& path);
    void freeMusic();
    void close();

    Settings settings_;
    bool triedOpen_ = false;
    bool opened_ = false;
    bool audioStarted_ = false;
    bool driverHintSet_ = false;
    SilentAudio silent_;

    std::string musicPath_;
    Mix_Music* music_ = nullptr;
    float volume_ = 1;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> unplayable_;  // logged once, not retried
    // Which effect id each channel plays last, so a stale id never stops a later effect.
    unsigned int channelEffect_[CHANNELS] = {};
    std::map<unsigned int, int> effectChannel_;
    unsigned int lastEffectId_ = 0;
};

}  // namespace engine
