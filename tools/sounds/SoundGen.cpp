// sound-gen: synthesises the package's sound effects and music at build time.
//   sound-gen OUTPUT_DIR NAME...
// Writes each named sound into OUTPUT_DIR as 16-bit mono PCM in a WAV container, under the name
// the game asks for (".mp3"): the audio engine recognises the format by content. Every sound is
// computed from a fixed recipe and a fixed noise seed, so builds are byte for byte the same.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const int RATE = 22050;
const double PI = 3.14159265358979323846;

class Track {
  public:
    explicit Track(double seconds) : samples_(static_cast<size_t>(seconds * RATE), 0.0) {}

    double length() const { return static_cast<double>(samples_.size()) / RATE; }

    // A tone with a short attack and an exponential decay (decay = time to fall to 1/e).
    // Harmonics add overtones at the given relative strengths.
    void tone(double start, double duration, double freq, double amp, double decay,
              const std::vector<double>& harmonics = {}) {
        forEach(start, duration, [&](double t) {
            double attack = std::min(1.0, t / 0.004);
            double release = std::min(1.0, (duration - t) / 0.01);
            double v = std::sin(2 * PI * freq * t);
            for (size_t h = 0; h < harmonics.size(); ++h)
                v += harmonics[h] * std::sin(2 * PI * freq * (h + 2) * t);
            return amp * attack * release * std::exp(-t / decay) * v;
        });
    }

    // A tone whose frequency glides from one value to another.
    void sweep(double start, double duration, double from, double to, double amp) {
        double phase = 0;
        forEach(start, duration, [&](double t) {
            phase += 2 * PI * (from + (to - from) * t / duration) / RATE;
            double envelope = std::min(1.0, t / 0.005) * std::min(1.0, (duration - t) / 0.02);
            return amp * envelope * std::sin(phase);
        });
    }

    // Noise through a one-pole low-pass (cutoff in Hz), decaying like a tone.
    void noise(double start, double duration, double cutoff, double amp, double decay) {
        double alpha = 1 - std::exp(-2 * PI * cutoff / RATE), state = 0;
        forEach(start, duration, [&](double t) {
            state += alpha * (nextNoise() - state);
            double release = std::min(1.0, (duration - t) / 0.01);
            return amp * release * std::exp(-t / decay) * state;
        });
    }

    // Scales the loudest sample to 0.7 of full scale.
    void normalise() {
        double peak = 0;
        for (double s : samples_) peak = std::max(peak, std::fabs(s));
        if (peak > 0)
            for (double& s : samples_) s *= 0.7 / peak;
    }

    bool writeWav(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        auto u16 = [&](uint16_t v) {
            out.put(static_cast<char>(v & 0xFF));
            out.put(static_cast<char>(v >> 8));
        };
        uint32_t dataBytes = static_cast<uint32_t>(samples_.size() * 2);
        out.write("RIFF", 4);
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(RATE);
        u32(RATE * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
        for (double s : samples_) {
            long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767);
            u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
        }
        return static_cast<bool>(out);
    }

  private:
    void forEach(double start, double duration, const std::function<double(double)>& sample) {
        size_t first = static_cast<size_t>(std::max(0.0, start) * RATE);
        size_t count = static_cast<size_t>(duration * RATE);
        for (size_t i = 0; i < count && first + i < samples_.size(); ++i)
            samples_[first + i] += sample(static_cast<double>(i) / RATE);
    }

    double nextNoise() {
        // xorshift32: the same noise on every build.
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 17;
        seed_ ^= seed_ << 5;
        return static_cast<double>(seed_) / 2147483648.0 - 1.0;
    }

    std::vector<double> samples_;
    uint32_t seed_ = 0x2008u;
};

double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Wheel ticks that slow down from one interval to another over the length of the track.
Track wheel(double seconds, double firstGap, double lastGap) {
    Track t(seconds + 0.1);
    for (double at = 0; at < seconds;) {
        t.tone(at, 0.03, 1900, 0.8, 0.008, {0.3});
        t.noise(at, 0.02, 5000, 0.4, 0.005);
        at += firstGap + (lastGap - firstGap) * (at / seconds);
    }
    return t;
}

// A rising chime of `notes` notes from C.
Track landing(int notes) {
    const int steps[] = {3, 7, 10, 15, 19};
    Track t(0.15 * notes + 0.5);
    for (int i = 0; i < notes && i < 5; ++i) t.tone(0.15 * i, 0.45, note(steps[i]), 0.5, 0.3, {0.3, 0.1});
    return t;
}

Track clink(double length, const std::vector<double>& starts, double freq) {
    Track t(length);
    for (double at : starts) {
        t.tone(at, 0.3, freq, 0.6, 0.07, {0.0, 0.4, 0.0, 0.2});
        t.tone(at, 0.25, freq * 1.5, 0.3, 0.05);
    }
    return t;
}

// A calm loop of four chords, two bars each at 96 beats a minute; every note dies out before the
// loop ends, so it repeats without a click.
Track theme() {
    const double beat = 60.0 / 96;
    const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};  // C Am F G
    const int melody[16] = {3, 7, 10, 7, 3, 0, 3, 7, 0, 3, 5, 3, 2, 5, 10, 7};
    Track t(beat * 32);
    for (int c = 0; c < 4; ++c) {
        double bar = c * 8 * beat;
        for (int n : chords[c]) t.tone(bar, 8 * beat - 0.05, note(n), 0.18, 1.6, {0.2});
        t.tone(bar, 4 * beat - 0.05, note(chords[c][0] - 12), 0.35, 0.9, {0.3});
        t.tone(bar + 4 * beat, 4 * beat - 0.05, note(chords[c][0] - 12), 0.3, 0.9, {0.3});
        for (int m = 0; m < 4; ++m)
            t.tone(bar + 2 * m * beat, 2 * beat - 0.05, note(melody[c * 4 + m]), 0.22, 0.45, {0.1, 0.05});
    }
    return t;
}

const std::map<std::string, std::function<Track()>>& recipes() {
    static const std::map<std::string, std::function<Track()>> table = {
        {"music_theme_1.mp3", theme},
        {"button_1.mp3",
         [] {
             Track t(0.06);
             t.tone(0, 0.06, 1250, 1, 0.012, {0.2});
             return t;
         }},
        {"cue_to_ball_1.mp3",
         [] {
             Track t(0.12);
             t.tone(0, 0.12, 620, 0.8, 0.02, {0.5, 0.2});
             t.noise(0, 0.05, 3000, 0.6, 0.01);
             return t;
         }},
        {"ball_to_ball_1.mp3",
         [] {
             Track t(0.08);
             t.tone(0, 0.08, 2600, 0.7, 0.012);
             t.tone(0, 0.08, 3750, 0.4, 0.009);
             return t;
         }},
        {"ball_to_rail_1.mp3",
         [] {
             Track t(0.16);
             t.tone(0, 0.16, 170, 0.9, 0.04, {0.3});
             t.noise(0, 0.1, 900, 0.8, 0.025);
             return t;
         }},
        {"ball_to_pocket_2.mp3",
         [] {
             Track t(0.45);
             t.noise(0, 0.35, 400, 1, 0.15);
             t.tone(0.3, 0.15, 110, 0.8, 0.04, {0.4});
             return t;
         }},
        {"set_cue_start.mp3",
         [] {
             Track t(0.16);
             t.sweep(0, 0.16, 400, 900, 0.6);
             return t;
         }},
        {"skill_shot_hit_right_edge.mp3",
         [] {
             Track t(0.3);
             t.tone(0, 0.3, 1500, 0.8, 0.08, {0.3, 0.1});
             return t;
         }},
        // Where the skill shot's cue ball came to rest, one chime per prize: the rarer the prize,
        // the more notes rise.
        {"skill_shot_landing_1.mp3", [] { return landing(5); }},
        {"skill_shot_landing_2.mp3", [] { return landing(4); }},
        {"skill_shot_landing_3.mp3", [] { return landing(3); }},
        {"skill_shot_landing_4.mp3", [] { return landing(3); }},
        {"skill_shot_landing_5.mp3", [] { return landing(2); }},
        {"skill_shot_landing_6.mp3", [] { return landing(2); }},
        {"skill_shot_landing_7.mp3", [] { return landing(1); }},
        {"flipping_coin_start.mp3",
         [] {
             Track t(1.5);
             for (double at = 0; at < 1.4; at += 0.09)
                 t.tone(at, 0.09, 3000 + 400 * std::sin(at * 9), 0.5, 0.03, {0.2});
             return t;
         }},
        {"flipping_coin_end.mp3", [] { return clink(0.3, {0.0}, 2400); }},
        {"victory.mp3",
         [] {
             Track t(1.3);
             const int notes[] = {-9, -5, -2, 3};
             for (int i = 0; i < 4; ++i)
                 t.tone(i * 0.15, 1.3 - i * 0.15, note(notes[i]), 0.5, 0.35, {0.3, 0.1});
             return t;
         }},
        {"defeat.mp3",
         [] {
             Track t(1.3);
             const int notes[] = {-2, -3, -4, -5};
             for (int i = 0; i < 4; ++i)
                 t.tone(i * 0.25, i == 3 ? 0.55 : 0.25, note(notes[i] - 12), 0.5, 0.3, {0.4, 0.2});
             return t;
         }},
        {"season_promoted_pop_up.mp3",
         [] {
             Track t(0.8);
             t.tone(0, 0.2, note(-2), 0.5, 0.15, {0.4, 0.2});
             t.tone(0.18, 0.62, note(3), 0.6, 0.3, {0.4, 0.2});
             t.tone(0.18, 0.62, note(7), 0.3, 0.3);
             return t;
         }},
        {"wheel_spin_3_sec_slow.mp3", [] { return wheel(3.0, 0.08, 0.35); }},
        {"wheel_spin_4_sec_fast.mp3", [] { return wheel(4.0, 0.04, 0.25); }},
        {"coins_spent.mp3",
         [] {
             return clink(0.5, {0.0, 0.12}, 2100);
         }},
        {"coin_purchased1.mp3",
         [] {
             return clink(0.7, {0.0, 0.1, 0.2}, 2600);
         }},
        {"coin_purchased2.mp3",
         [] {
             return clink(1.0, {0.0, 0.08, 0.16, 0.24, 0.32, 0.4}, 3000);
         }},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR NAME...\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (dir.back() != '/')
        dir += '/';
    for (int i = 2; i < argc; ++i) {
        auto it = recipes().find(argv[i]);
        if (it == recipes().end()) {
            std::fprintf(stderr, "%s: no recipe for the sound %s\n", argv[0], argv[i]);
            return 1;
        }
        Track track = it->second();
        track.normalise();
        if (!track.writeWav(dir + argv[i])) {
            std::fprintf(stderr, "%s: could not write %s%s\n", argv[0], dir.c_str(), argv[i]);
            return 1;
        }
    }
    return 0;
}
