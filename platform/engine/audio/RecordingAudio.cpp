/*
 * Logs each overridden call with its arguments, then forwards it to SilentAudio, so the music
 * state and effect ids behave as in the silent engine. The log keeps call order until clearCalls
 * empties it, and state queries are not logged.
 */
#include "engine/audio/RecordingAudio.h"

namespace engine {

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    Call call(Op::PLAY_MUSIC);
    call.path = path;
    call.loop = loop;
    calls_.push_back(call);
    SilentAudio::playBackgroundMusic(path, loop);
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    Call call(Op::STOP_MUSIC);
    call.releaseData = releaseData;
    calls_.push_back(call);
    SilentAudio::stopBackgroundMusic(releaseData);
}

void RecordingAudio::pauseBackgroundMusic() {
    calls_.emplace_back(Op::PAUSE_MUSIC);
    SilentAudio::pauseBackgroundMusic();
}

void RecordingAudio::resumeBackgroundMusic() {
    calls_.emplace_back(Op::RESUME_MUSIC);
    SilentAudio::resumeBackgroundMusic();
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    Call call(Op::SET_MUSIC_VOLUME);
    // Records the value as passed, before the base class clamps it: 1.5 is logged as 1.5 while
    // getBackgroundMusicVolume then returns 1.
    call.volume = volume;
    calls_.push_back(call);
    SilentAudio::setBackgroundMusicVolume(volume);
}

unsigned int RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                        float gain) {
    Call call(Op::PLAY_EFFECT);
    call.path = path;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    // Forwarded before logging, unlike the other calls, because the id to record exists only once
    // the base class has handed it out.
    call.soundId = SilentAudio::playEffect(path, loop, pitch, pan, gain);
    calls_.push_back(call);
    return call.soundId;
}

void RecordingAudio::stopEffect(unsigned int soundId) {
    Call call(Op::STOP_EFFECT);
    // Logged whether or not playEffect ever returned this id.
    call.soundId = soundId;
    calls_.push_back(call);
    SilentAudio::stopEffect(soundId);
}

void RecordingAudio::preloadEffect(const std::string& path) {
    Call call(Op::PRELOAD_EFFECT);
    call.path = path;
    calls_.push_back(call);
    SilentAudio::preloadEffect(path);
}

void RecordingAudio::unloadEffect(const std::string& path) {
    Call call(Op::UNLOAD_EFFECT);
    call.path = path;
    calls_.push_back(call);
    SilentAudio::unloadEffect(path);
}

// Returns copies, so the result outlives clearCalls and later recording.
std::vector<RecordingAudio::Call> RecordingAudio::callsOf(Op op) const {
    std::vector<Call> out;
    for (const Call& call : calls_)
        if (call.op == op)
            out.push_back(call);
    return out;
}

}  // namespace engine
