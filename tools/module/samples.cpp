// Instrument synthesis. Tone instruments are built from whole cycles, so a loop over the last
// cycle (or over a whole number of cycles) joins without a click; drums are one-shots.
#include "module/samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace tools {
namespace {

constexpr double Pi = std::numbers::pi;

uint8_t ToUnsigned(double value) {
    const double clipped = std::clamp(value, -1.0, 1.0);
    return static_cast<uint8_t>(std::lround(clipped * 127.0) + 128);
}

// The card interpolates from a loop's last byte towards the byte after it, which it takes
// from memory, even across the loop end; a copy of the loop's first byte there keeps the
// join as smooth as the loop itself.
void AddLoopGuard(Sample& s) {
    s.data.push_back(s.data[s.loop_begin]);
}

// A one-shot ends with its voice stopped at its end address, still sounding the byte there:
// the next sample's first. So every drum starts from silence (a one-sample lead-in), and the
// drums lie together in front of a tone that starts at a zero crossing.
constexpr uint8_t Silence = 0x80;

// Soft clipping: louder drums in the same 8 bits, with a little of a driven mixer's crunch.
double Drive(double value, double amount) {
    return std::tanh(amount * value) / std::tanh(amount);
}

// The same noise on every build: a 32-bit linear congruential generator.
class Noise {
  public:
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

  private:
    uint32_t state_ = 0x1995u;
};

// The player's periods lose precision in high octaves (its octave shift drops the fraction:
// A-5 comes out 40 cents sharp), so the score writes notes low and the tone instruments play
// one or two octaves above the written note: C2Spd is the rate that sounds C-4 times 2 or 4.
constexpr uint32_t OneOctaveUp = 2;
constexpr uint32_t TwoOctavesUp = 4;
// The C2Spd at which a cycle of 32 samples sounds C-4; longer cycles scale it.
constexpr uint32_t Cycle32 = 8363;

// The first instrument: 24 bytes, a 4-byte attack and a 20-byte pulse cycle looped from 4 to
// 24. 20 x 261.6 Hz plays its C-4 in tune; written notes sound two octaves higher. The cycle
// starts on a mid-level step between its low and high halves: the player copies the loop's
// first byte over the next instrument's first byte, which is silence, so the two must agree.
Sample Lead() {
    Sample s{"square lead", {}, true, 4, 24, 44, 5233 * TwoOctavesUp};
    const double attack[4] = {0.0, 0.35, 0.6, 0.75};
    for (double a : attack)
        s.data.push_back(ToUnsigned(a));
    for (int i = 0; i < 20; ++i)
        s.data.push_back(ToUnsigned(i == 0 || i == 9 ? 0.0 : i < 9 ? 0.55 : -0.55));
    return s;
}

// A cycle of `length` samples from harmonics with amplitudes `gain(h)`.
std::vector<double> AdditiveCycle(int length, int harmonics, auto gain) {
    std::vector<double> cycle(static_cast<size_t>(length), 0.0);
    for (int h = 1; h <= harmonics; ++h)
        for (int i = 0; i < length; ++i)
            cycle[static_cast<size_t>(i)] += gain(h) * std::sin(2 * Pi * h * i / length);
    return cycle;
}

// A sawtooth bass whose upper harmonics die away over 16 cycles, as a closing low-pass
// filter would; the loop holds the last, darkest cycle. A long cycle of 128 samples keeps the
// card's frequency steps fine at these low notes.
Sample Bass() {
    constexpr int cycle = 128, cycles = 16;
    Sample s{"filter bass", {}, true, (cycles - 1) * cycle, cycles * cycle, 64, Cycle32 * 4};
    for (int k = 0; k < cycles; ++k) {
        const double open = std::exp(-k / 5.0);
        const auto wave = AdditiveCycle(cycle, 24, [&](int h) {
            return (1.0 / h) * std::exp(-(h - 1) * (1.0 - 0.9 * open) * 0.8) * 0.62;
        });
        for (double v : wave)
            s.data.push_back(ToUnsigned(v));
    }
    AddLoopGuard(s);
    return s;
}

// Two sawtooths 64 and 65 cycles to the 4096-sample loop: a slow beating, like two detuned
// oscillators, and still a seamless loop.
Sample Pad() {
    constexpr int length = 4096;
    Sample s{"string pad", {}, true, 0, length, 40, Cycle32 * 2 * OneOctaveUp};
    for (int i = 0; i < length; ++i) {
        double v = 0;
        for (int h = 1; h <= 8; ++h) {
            v += std::sin(2 * Pi * h * 64 * i / length) / h;
            v += std::sin(2 * Pi * h * 65 * i / length) / h;
        }
        s.data.push_back(ToUnsigned(v * 0.33));
    }
    AddLoopGuard(s);
    return s;
}

// A 25% pulse, the voice of the arpeggios, with its mean taken out (-0.3 for three quarters,
// +0.9 for the rest): the same tone, but no level of its own for as long as it plays, which the
// mix would carry as a DC offset. The cycle starts on its low part, which lies nearer the
// level a note starts from than its high part does.
Sample Chip() {
    Sample s{"chip pulse", {}, true, 0, 32, 36, Cycle32 * TwoOctavesUp};
    for (int i = 0; i < 32; ++i)
        s.data.push_back(ToUnsigned(i < 24 ? -0.3 : 0.9));
    AddLoopGuard(s);
    return s;
}

// A bell: a sine with a bright overtone that fades out over the first cycles.
Sample Bell() {
    constexpr int cycle = 32, cycles = 36;
    Sample s{"glass bell",          {}, true, (cycles - 1) * cycle, cycles * cycle, 48,
             Cycle32 * TwoOctavesUp};
    for (int k = 0; k < cycles; ++k) {
        const double bright = std::exp(-k / 6.0);
        const auto wave = AdditiveCycle(cycle, 5, [&](int h) {
            return h == 1 ? 0.7 : h == 3 ? 0.25 * bright : h == 5 ? 0.3 * bright : 0.0;
        });
        for (double v : wave)
            s.data.push_back(ToUnsigned(v));
    }
    AddLoopGuard(s);
    return s;
}

// Drums are recorded at twice the base rate, so C-4 plays them at 16726 Hz.
constexpr uint32_t DrumC2Spd = 2 * Cycle32;
constexpr double DrumRate = DrumC2Spd;

// A sine falling from 160 to 45 Hz.
Sample Kick() {
    Sample s{"kick", {}, false, 0, 0, 64, DrumC2Spd};
    s.data.push_back(Silence);
    double phase = 0;
    for (int i = 0; i < 2200; ++i) {
        const double t = i / DrumRate;
        const double frequency = 45 + 115 * std::exp(-t * 28);
        phase += 2 * Pi * frequency / DrumRate;
        const double click = i < 40 ? 0.3 * (1 - i / 40.0) : 0.0;
        s.data.push_back(ToUnsigned(Drive((std::sin(phase) + click) * std::exp(-t * 11), 2.0)));
    }
    return s;
}

// Noise over a short 190 Hz body.
Sample Snare() {
    Sample s{"snare", {}, false, 0, 0, 56, DrumC2Spd};
    s.data.push_back(Silence);
    Noise noise;
    for (int i = 0; i < 2600; ++i) {
        const double t = i / DrumRate;
        const double body = std::sin(2 * Pi * 190 * t) * std::exp(-t * 30) * 0.5;
        s.data.push_back(ToUnsigned(Drive(body + noise.Next() * 0.7 * std::exp(-t * 16), 1.8)));
    }
    return s;
}

// Noise with its low end taken off by differencing: a thin hat.
Sample Hat(const char* name, int length, double decay) {
    Sample s{name, {}, false, 0, 0, 40, DrumC2Spd};
    s.data.push_back(Silence);
    Noise noise;
    double previous = 0;
    for (int i = 0; i < length; ++i) {
        const double t = i / DrumRate;
        const double n = noise.Next();
        s.data.push_back(ToUnsigned((n - previous) * 0.45 * std::exp(-t * decay)));
        previous = n;
    }
    return s;
}

// A note starts on its sample's first byte at once, at the note's full volume: a first byte far
// from the level its tone sits around is a step, which the ear hears as a click at every note
// start. A third of the half range is about where that click starts to stand out of the music.
constexpr int MostStartStep = 127 / 3;

void CheckNoteStart(const Sample& s) {
    if (!s.loops) return;
    int sum = 0;
    for (uint32_t i = s.loop_begin; i < s.loop_end; ++i)
        sum += s.data[i];
    const double mean = static_cast<double>(sum) / (s.loop_end - s.loop_begin);
    const double step = std::abs(s.data[0] - mean);
    if (step > MostStartStep)
        throw std::runtime_error(
            "the sample \"" + s.name + "\" starts " + std::to_string(std::lround(step)) +
            " steps off the mean of its loop (at most " + std::to_string(MostStartStep) +
            "): each of its notes would start with a click");
}

}  // namespace

std::vector<Sample> MakeSamples() {
    // Each drum is followed by another's silent lead-in, the last one by the pad.
    std::vector<Sample> samples = {
        Lead(), Bass(), Kick(), Snare(), Hat("closed hat", 700, 90), Hat("open hat", 2600, 12),
        Pad(),  Chip(), Bell()};
    for (const Sample& s : samples)
        CheckNoteStart(s);
    return samples;
}

}  // namespace tools
