#include "engine/audio/SilentAudio.h"

#include <algorithm>

namespace engine {

void SilentAudio::playBackgroundMusic(const std::string& path, bool /*loop*/) {
    // Silent music never ends, looped or not: there is no length to run out.
    musicPath_ = path;
    musicStarted_ = true;
    musicPaused_ = false;
}

void SilentAudio::stopBackgroundMusic(bool releaseData) {
    musicStarted_ = false;
    musicPaused_ = false;
    if (releaseData)
        musicPath_.clear();
}

void SilentAudio::pauseBackgroundMusic() {
    if (musicStarted_)
        musicPaused_ = true;
}

void SilentAudio::resumeBackgroundMusic() {
    musicPaused_ = false;
}

bool SilentAudio::isBackgroundMusicPlaying() const {
    return musicStarted_ && !musicPaused_;
}

void SilentAudio::setBackgroundMusicVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

unsigned int SilentAudio::playEffect(const std::string& /*path*/, bool /*loop*/, float /*pitch*/,
                                     float /*pan*/, float /*gain*/) {
    if (++lastEffectId_ == 0)  // 0 means "nothing played"
        ++lastEffectId_;
    return lastEffectId_;
}

void SilentAudio::stopEffect(unsigned int /*soundId*/) {}

void SilentAudio::preloadEffect(const std::string& /*path*/) {}

void SilentAudio::unloadEffect(const std::string& /*path*/) {}

void SilentAudio::reset() {
    *this = SilentAudio();
}

}  // namespace engine
