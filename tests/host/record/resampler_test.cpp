// The resampler keeps what is below the lower Nyquist rate, removes what is above it, and
// gives the same samples however the input arrives.
#include "host/record/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t kCardRate = 38587500;  // millihertz: 16 active voices
constexpr double kCardHz = kCardRate / 1000.0;

// One second of a stereo sine of `hz`, the right channel at half the left's amplitude.
std::vector<int16_t> Tone(double hz, double amplitude, double rate = kCardHz) {
    const size_t frames = static_cast<size_t>(rate);
    std::vector<int16_t> samples(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        const double s =
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        samples[2 * i] = static_cast<int16_t>(std::lround(s));
        samples[2 * i + 1] = static_cast<int16_t>(std::lround(s / 2));
    }
    return samples;
}

// Amplitude of the `hz` component of one channel over its middle part (Goertzel).
double Amplitude(const std::vector<int16_t>& samples, int channel, double hz, double rate) {
    const size_t frames = samples.size() / 2;
    const size_t first = frames / 8, last = frames - frames / 8;
    const double w = 2 * std::numbers::pi * hz / rate;
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < last; ++i) {
        const double s = samples[2 * i + channel] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(power) / static_cast<double>(last - first);
}

std::vector<int16_t> Convert(const std::vector<int16_t>& input, size_t block) {
    host::Resampler resampler(48000);
    std::vector<int16_t> out;
    for (size_t i = 0; i < input.size() / 2; i += block) {
        const size_t n = std::min(block, input.size() / 2 - i);
        resampler.Push(input.data() + 2 * i, n, kCardRate, out);
    }
    resampler.Finish(out);
    return out;
}

TEST(ResamplerTest, KeepsAToneAndItsLengthAt48Khz) {
    const std::vector<int16_t> out = Convert(Tone(1000, 16000), 4096);
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 38587 * 48000 / kCardHz, 2);
    EXPECT_NEAR(Amplitude(out, 0, 1000, 48000), 16000, 16);
    EXPECT_NEAR(Amplitude(out, 1, 1000, 48000), 8000, 8);
}

TEST(ResamplerTest, RemovesTheImagesAboveTheCardsNyquistRate) {
    // A 17 kHz tone has an image at 38587.5 - 17000 Hz, which 48 kHz could carry; linear
    // interpolation would leave it some 20 dB down.
    const std::vector<int16_t> out = Convert(Tone(17000, 16000), 4096);
    EXPECT_NEAR(Amplitude(out, 0, 17000, 48000), 16000, 160);
    EXPECT_LT(Amplitude(out, 0, kCardHz - 17000, 48000), 16000 * 1e-4);  // below -80 dB
}

TEST(ResamplerTest, SameSamplesWhateverTheBlockSize) {
    const std::vector<int16_t> input = Tone(440, 20000);
    const std::vector<int16_t> whole = Convert(input, input.size());
    EXPECT_EQ(Convert(input, 256), whole);
    EXPECT_EQ(Convert(input, 1), whole);
}

// A second at the card's rate, then a second at another: the output is the first tone for a
// second and then the second tone, each whole, neither dropped nor mixed into the other.
TEST(ResamplerTest, ARateChangeFinishesTheOldStreamFirst) {
    host::Resampler resampler(48000);
    std::vector<int16_t> out;
    const std::vector<int16_t> a = Tone(1000, 8000);
    const std::vector<int16_t> b = Tone(3000, 8000, 44100);
    resampler.Push(a.data(), a.size() / 2, kCardRate, out);
    resampler.Push(b.data(), b.size() / 2, 44100000, out);
    resampler.Finish(out);
    ASSERT_NEAR(static_cast<double>(out.size() / 2), 2 * 48000, 4);
    const std::vector<int16_t> first(out.begin(), out.begin() + 2 * 48000),
        second(out.begin() + 2 * 48000, out.end());
    EXPECT_NEAR(Amplitude(first, 0, 1000, 48000), 8000, 8);
    EXPECT_LT(Amplitude(first, 0, 3000, 48000), 8);
    EXPECT_NEAR(Amplitude(second, 0, 3000, 48000), 8000, 8);
    EXPECT_LT(Amplitude(second, 0, 1000, 48000), 8);
}

TEST(ResamplerTest, AnAdjustableOneStretchesItsOutputWithinItsLimit) {
    const struct {
        double factor;
        double expected;  // output frames per second of input
    } cases[] = {
        {1.0, 48000},
        {1.004, 48000 * 1.004},
        {0.997, 48000 * 0.997},
        // Never more than the limit, however far the queue is off.
        {1.5, 48000 * (1 + host::Resampler::kMaxAdjustment)},
        {0.5, 48000 * (1 - host::Resampler::kMaxAdjustment)},
    };
    const std::vector<int16_t> input = Tone(1000, 16000);
    for (const auto& c : cases) {
        host::Resampler resampler(48000, true);
        resampler.Adjust(c.factor);
        std::vector<int16_t> out;
        for (size_t i = 0; i < input.size() / 2; i += 1024) {
            resampler.Push(input.data() + 2 * i, std::min<size_t>(1024, input.size() / 2 - i),
                           kCardRate, out);
        }
        resampler.Finish(out);
        const double seconds = static_cast<double>(input.size() / 2) / kCardHz;
        EXPECT_NEAR(static_cast<double>(out.size() / 2) / seconds, c.expected, 10) << c.factor;
        // The tone keeps its strength, a little lower in pitch for more frames.
        EXPECT_NEAR(Amplitude(out, 0, 1000 / std::clamp(c.factor, 0.995, 1.005), 48000), 16000, 300)
            << c.factor;
    }
    // One for files ignores it: its samples are the same on every run.
    host::Resampler fixed(48000);
    fixed.Adjust(1.004);
    EXPECT_EQ(
        [&] {
            std::vector<int16_t> out;
            fixed.Push(input.data(), input.size() / 2, kCardRate, out);
            fixed.Finish(out);
            return out;
        }(),
        Convert(input, input.size()));
}

// What the filter holds back is what the end of the stream still brings out: the sound
// device's latency counts it.
TEST(ResamplerTest, ItsDelayIsWhatTheEndStillBringsOut) {
    const std::vector<int16_t> input = Tone(1000, 16000);
    for (const bool adjustable : {false, true}) {
        host::Resampler resampler(48000, adjustable);
        EXPECT_EQ(resampler.Delay(), 0);
        std::vector<int16_t> out;
        resampler.Push(input.data(), input.size() / 2, kCardRate, out);
        const double delay = resampler.Delay();
        const size_t before = out.size() / 2;
        resampler.Finish(out);
        EXPECT_GT(delay, 100) << adjustable;
        EXPECT_NEAR(static_cast<double>(out.size() / 2 - before), delay, 2) << adjustable;
    }
}

}  // namespace
