#include "engine/sdl/MixerAudio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"

namespace engine {

namespace {

const int CHUNK_SAMPLES = 1024;

// ALSA's library prints a line to stderr for each step of a failed device look-up (eight of them
// on a machine without a sound card) before SDL reports the failure, which open() logs once. Its
// error handler is set here to drop those lines. The library is the one SDL loads itself; where it
// is not installed there is nothing to quieten.
void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietenAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa)
            return false;
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler)
            setHandler(dropAlsaError);
        // Kept loaded: the handler is the library's own global, which SDL's loading shares.
        return true;
    }();
    (void)done;
}

int mixerVolume(float level) {
    return static_cast<int>(std::lround(std::clamp(level, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudio::MixerAudio() : MixerAudio(Settings{}) {}

MixerAudio::MixerAudio(Settings settings) : settings_(std::move(settings)) {}

MixerAudio::~MixerAudio() {
    close();
}

bool MixerAudio::open() {
    if (triedOpen_)
        return opened_;
    triedOpen_ = true;
    if (!settings_.driver.empty()) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, settings_.driver.c_str(), SDL_HINT_OVERRIDE);
        driverHintSet_ = true;
    }
    quietenAlsa();
    audioStarted_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioStarted_ && Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, 2, CHUNK_SAMPLES) == 0) {
        opened_ = true;
        Mix_AllocateChannels(CHANNELS);
        log("Audio: %s driver, %d Hz", SDL_GetCurrentAudioDriver(), FREQUENCY);
        return true;
    }
    // The one line that says why the game is quiet; every later call plays silently.
    log("Audio: no audio device (%s); music and sounds play silently", SDL_GetError());
    if (audioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
    }
    return false;
}

void MixerAudio::close() {
    if (opened_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        freeMusic();
        for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
        chunks_.clear();
        Mix_CloseAudio();
        opened_ = false;
    }
    if (audioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
    }
    // The override must not outlive this engine.
    if (driverHintSet_) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        driverHintSet_ = false;
    }
}

Mix_Music* MixerAudio::loadMusic(const std::string& path) {
    if (music_ && path == musicPath_)
        return music_;
    freeMusic();
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("Audio: music %s is not in the package", path.c_str());
        return nullptr;
    }
    // Recognised by content, not by name (Mix_LoadMUS would trust the extension): the package's
    // ".mp3" names may hold any format SDL_mixer reads.
    if (SDL_RWops* file = SDL_RWFromFile(full.c_str(), "rb"))
        music_ = Mix_LoadMUS_RW(file, 1);
    if (!music_) {
        log("Audio: could not load music %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    musicPath_ = path;
    return music_;
}

void MixerAudio::freeMusic() {
    if (music_) {
        Mix_FreeMusic(music_);  // halts it first when it plays
        music_ = nullptr;
    }
    musicPath_.clear();
}

void MixerAudio::playBackgroundMusic(const std::string& path, bool loop) {
    if (!opened_)
        return silent_.playBackgroundMusic(path, loop);
    Mix_HaltMusic();
    Mix_Music* music = loadMusic(path);
    if (!music)
        return;
    Mix_VolumeMusic(mixerVolume(volume_));
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0)
        log("Audio: could not play music %s: %s", path.c_str(), Mix_GetError());
}

void MixerAudio::stopBackgroundMusic(bool releaseData) {
    if (!opened_)
        return silent_.stopBackgroundMusic(releaseData);
    Mix_HaltMusic();
    if (releaseData)
        freeMusic();
}

void MixerAudio::pauseBackgroundMusic() {
    if (!opened_)
        return silent_.pauseBackgroundMusic();
    Mix_PauseMusic();
}

void MixerAudio::resumeBackgroundMusic() {
    if (!opened_)
        return silent_.resumeBackgroundMusic();
    Mix_ResumeMusic();
}

bool MixerAudio::isBackgroundMusicPlaying() const {
    if (!opened_)
        return silent_.isBackgroundMusicPlaying();
    return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void MixerAudio::setBackgroundMusicVolume(float volume) {
    if (!opened_)
        return silent_.setBackgroundMusicVolume(volume);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(mixerVolume(volume_));
}

float MixerAudio::getBackgroundMusicVolume() const {
    return opened_ ? volume_ : silent_.getBackgroundMusicVolume();
}

Mix_Chunk* MixerAudio::loadChunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end())
        return it->second;
    if (unplayable_.count(path))
        return nullptr;
    Mix_Chunk* chunk = nullptr;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty())
        log("Audio: sound %s is not in the package", path.c_str());
    else if (!(chunk = Mix_LoadWAV(full.c_str())))
        log("Audio: could not load sound %s: %s", path.c_str(), Mix_GetError());
    if (!chunk) {
        unplayable_.insert(path);
        return nullptr;
    }
    chunks_.emplace(path, chunk);
    return chunk;
}

unsigned int MixerAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (!opened_)
        return silent_.playEffect(path, loop, pitch, pan, gain);
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk)
        return 0;
    // Volume and panning go on the channel before the sound starts, so no sample plays louder.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= CHANNELS)
        return 0;  // every channel busy: this effect is dropped
    Mix_Volume(channel, mixerVolume(gain));
    float right = 1 + std::min(pan, 0.0f), left = 1 - std::max(pan, 0.0f);
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(std::clamp(left, 0.0f, 1.0f) * 255)),
                   static_cast<Uint8>(std::lround(std::clamp(right, 0.0f, 1.0f) * 255)));
    // SDL_mixer cannot change the pitch; every effect of the game plays at 1.0.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("Audio: could not play sound %s: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    if (++lastEffectId_ == 0)
        ++lastEffectId_;
    effectChannel_.erase(channelEffect_[channel]);
    channelEffect_[channel] = lastEffectId_;
    effectChannel_[lastEffectId_] = channel;
    return lastEffectId_;
}

void MixerAudio::stopEffect(unsigned int soundId) {
    if (!opened_)
        return silent_.stopEffect(soundId);
    auto it = effectChannel_.find(soundId);
    if (it == effectChannel_.end())
        return;
    int channel = it->second;
    effectChannel_.erase(it);
    if (channelEffect_[channel] == soundId) {
        channelEffect_[channel] = 0;
        Mix_HaltChannel(channel);
    }
}

void MixerAudio::preloadEffect(const std::string& path) {
    if (!opened_)
        return silent_.preloadEffect(path);
    loadChunk(path);
}

void MixerAudio::unloadEffect(const std::string& path) {
    if (!opened_)
        return silent_.unloadEffect(path);
    unplayable_.erase(path);
    auto it = chunks_.find(path);
    if (it == chunks_.end())
        return;
    // A chunk must not be freed while a channel still reads it.
    for (int channel = 0; channel < CHANNELS; ++channel) {
        if (Mix_GetChunk(channel) == it->second) {
            Mix_HaltChannel(channel);
            effectChannel_.erase(channelEffect_[channel]);
            channelEffect_[channel] = 0;
        }
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

}  // namespace engine
