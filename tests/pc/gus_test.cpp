// The GF1 as a DOS program sees it: registers, card memory, what the voices play, timers and
// the IRQ latch, all reached through the card's ports.
#include "pc/gus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

using testing_support::MachineTest;

constexpr uint16_t kBase = 0x240;
constexpr pc::Time kMicrosecond = 1000;

pc::MachineConfig CardConfig() {
    pc::MachineConfig config;
    config.gus_port = kBase;
    return config;
}

class GusTest : public MachineTest {
  protected:
    GusTest() : MachineTest(CardConfig()), gus(*machine.gus()) {
        machine.Hooks().audio = [this](const int16_t* samples, size_t frames, uint32_t rate,
                                       pc::Time) {
            audio.insert(audio.end(), samples, samples + 2 * frames);
            last_rate = rate;
        };
    }

    void Select(int voice) { pc::OutPort(kBase + 0x102, static_cast<uint8_t>(voice)); }
    void Write8(uint8_t reg, uint8_t value) {
        pc::OutPort(kBase + 0x103, reg);
        pc::OutPort(kBase + 0x105, value);
    }
    void Write16(uint8_t reg, uint16_t value) {
        pc::OutPort(kBase + 0x103, reg);
        pc::OutPortWord(kBase + 0x104, value);
    }
    uint8_t Read8(uint8_t reg) {
        pc::OutPort(kBase + 0x103, reg);
        return pc::InPort(kBase + 0x105);
    }
    uint16_t Read16(uint8_t reg) {
        pc::OutPort(kBase + 0x103, reg);
        return pc::InPortWord(kBase + 0x104);
    }
    // The register-pair format: address bits 19-7 in the high word, bits 6-0 and the
    // 9-bit fraction in the low word.
    void WriteAddress(uint8_t high_reg, uint32_t address, uint16_t fraction = 0) {
        Write16(high_reg, static_cast<uint16_t>(address >> 7));
        Write16(static_cast<uint8_t>(high_reg + 1),
                static_cast<uint16_t>((address & 0x7F) << 9 | fraction));
    }
    void Poke(uint32_t address, uint8_t value) {
        Write16(0x43, static_cast<uint16_t>(address));
        Write8(0x44, static_cast<uint8_t>(address >> 16));
        pc::OutPort(kBase + 0x107, value);
    }
    uint8_t Peek(uint32_t address) {
        Write16(0x43, static_cast<uint16_t>(address));
        Write8(0x44, static_cast<uint8_t>(address >> 16));
        return pc::InPort(kBase + 0x107);
    }
    // Out of reset with the DAC and interrupts on, 16 voices: 38587.5 Hz.
    void Run(uint8_t voices = 16) {
        Write8(0x4C, 0);
        Write8(0x4C, 7);
        // A new voice count restarts the output clock at the write.
        pc::OutPort(kBase + 0x103, 0x0E);
        if (voices != voices_) {
            epoch_frame_ = FrameAt(machine.Now());
            epoch_ = machine.Now();
            voices_ = voices;
        }
        pc::OutPort(kBase + 0x105, static_cast<uint8_t>((voices - 1) | 0xC0));
    }
    // Index of the first output frame rendered after time `t`.
    uint64_t FrameAt(pc::Time t) const {
        return epoch_frame_ + pc::TicksAt(t - epoch_, 617400, voices_);
    }
    // Writes an 8-bit register; returns the index of the first frame that hears it.
    uint64_t WriteNow(uint8_t reg, uint8_t value) {
        pc::OutPort(kBase + 0x103, reg);
        const pc::Time t = machine.Now();
        pc::OutPort(kBase + 0x105, value);
        return FrameAt(t);
    }
    // A stopped voice at `address`, full volume, the given pan.
    void Park(int voice, uint32_t address, uint8_t pan, uint16_t volume = 0xFFF0) {
        Select(voice);
        Write8(0x00, 3);
        WriteAddress(0x0A, address);
        Write8(0x0C, pan);
        Write16(0x09, volume);
    }
    // Lets `duration` of virtual time pass and collects everything the card rendered.
    void Play(pc::Time duration) {
        machine.WaitUntil(machine.Now() + duration);
        gus.FlushAudio();
    }
    int16_t Left(uint64_t frame) const { return audio[2 * frame]; }
    int16_t Right(uint64_t frame) const { return audio[2 * frame + 1]; }

    pc::Gus& gus;
    std::vector<int16_t> audio;  // every frame since power-on, in order
    uint32_t last_rate = 0;

  private:
    pc::Time epoch_ = 0;
    uint64_t epoch_frame_ = 0;
    uint8_t voices_ = 14;
};

TEST(GusAbsentTest, NoCardMeansNoPortsAndNoDevice) {
    pc::Machine machine(testing_support::NoCardConfig());
    EXPECT_EQ(machine.gus(), nullptr);
    for (int offset : {0x006, 0x008, 0x102, 0x103, 0x104, 0x105, 0x107}) {
        machine.Out(static_cast<uint16_t>(0x220 + offset), 0x00);
        EXPECT_EQ(machine.In(static_cast<uint16_t>(0x220 + offset)), 0xFF) << offset;
    }
}

TEST_F(GusTest, PortsAnswerOnlyAtTheBaseTheHostChose) {
    EXPECT_EQ(pc::InPort(0x226), 0xFF);  // the default base holds nothing
    EXPECT_EQ(pc::InPort(kBase + 0x106), 0xFF);
    Write8(0x4C, 1);
    EXPECT_EQ(Read8(0x4C), 1);
}

TEST_F(GusTest, AddressRegistersRoundTripInTheirBitFormat) {
    struct Case {
        uint32_t address;
        uint16_t fraction;
    };
    const Case cases[] = {
        {0x00000, 0}, {0x0007F, 0x1FF}, {0x00080, 1}, {0x12345, 0x0AB}, {0xFFFFF, 0x100}};
    Select(3);
    for (const Case& c : cases) {
        WriteAddress(0x0A, c.address, c.fraction);
        EXPECT_EQ(Read16(0x8A), c.address >> 7) << std::hex << c.address;
        EXPECT_EQ(Read16(0x8B), (c.address & 0x7F) << 9 | c.fraction) << std::hex << c.address;
        EXPECT_EQ(gus.Voice(3).position, c.address << 9 | c.fraction);
        // Loop start and end keep only the top 4 bits of the fraction.
        WriteAddress(0x02, c.address, c.fraction);
        EXPECT_EQ(gus.Voice(3).loop_start, c.address << 9 | (c.fraction & 0x1E0));
    }
    // The player's form of the same pair: high = L >> 7 | H << 9, low = L << 9.
    const uint16_t l = 0x2345, h = 0x1;
    Write16(0x04, static_cast<uint16_t>(l >> 7 | h << 9));
    Write16(0x05, static_cast<uint16_t>(l << 9));
    EXPECT_EQ(gus.Voice(3).end, 0x12345u << 9);
}

TEST_F(GusTest, SixteenBitRegistersTakeAWordOrALatchedLowByte) {
    Select(1);
    Write16(0x01, 0x1234);
    EXPECT_EQ(gus.Voice(1).frequency, 0x1234);
    // A byte at data low waits for data high.
    pc::OutPort(kBase + 0x103, 0x01);
    pc::OutPort(kBase + 0x104, 0xCD);
    EXPECT_EQ(gus.Voice(1).frequency, 0x1234);
    pc::OutPort(kBase + 0x105, 0xAB);
    EXPECT_EQ(gus.Voice(1).frequency, 0xABCD);
    EXPECT_EQ(pc::InPort(kBase + 0x104), 0x00);  // select still 01h, a write number
    pc::OutPort(kBase + 0x103, 0x81);
    EXPECT_EQ(pc::InPort(kBase + 0x104), 0xCD);
    EXPECT_EQ(pc::InPort(kBase + 0x105), 0xAB);
    // An 8-bit register written as a word takes bits 15-8.
    Write16(0x0C, 0x0B00);
    EXPECT_EQ(gus.Voice(1).pan, 0x0B);
    // Voice select and register select as one word OUT: the bus splits it.
    pc::OutPortWord(kBase + 0x102, 0x0C05);
    pc::OutPort(kBase + 0x105, 4);
    EXPECT_EQ(gus.Voice(5).pan, 4);
}

TEST_F(GusTest, CardMemoryKeepsBytesAsWrittenAndPlaysThemSigned) {
    for (int i = 0; i < 256; ++i)
        Poke(0xFFF00 + static_cast<uint32_t>(i), static_cast<uint8_t>(i));
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(Peek(0xFFF00 + static_cast<uint32_t>(i)), i);
    }
    // Bits 19-16 come from 44h's low nibble only.
    Write16(0x43, 0xFF10);
    Write8(0x44, 0xFF);
    EXPECT_EQ(Read8(0x44), 0x0F);
    EXPECT_EQ(pc::InPort(kBase + 0x107), 0x10);  // byte FFF10h

    // Full volume, pan full left: a sample s comes out as s x 256 on the left only.
    Run();
    struct Case {
        uint8_t stored;
        int16_t left;
    };
    for (const Case& c :
         {Case{0x7F, 32512}, Case{0x80, -32768}, Case{0xFF, -256}, Case{0x01, 256}}) {
        Park(0, 0xFFF00 + c.stored, 0);
        const uint64_t from = gus.FramesRendered();
        Play(100 * kMicrosecond);
        EXPECT_EQ(Left(from), c.left) << int{c.stored};
        EXPECT_EQ(Right(from), 0);
    }
    // Interpolation past the top of memory reads byte 0: halfway from 7Fh to 00h.
    Poke(0, 0);
    Poke(0xFFFFF, 0x7F);
    Select(0);
    WriteAddress(0x0A, 0xFFFFF, 0x100);
    const uint64_t from = gus.FramesRendered();
    Play(100 * kMicrosecond);
    EXPECT_EQ(Left(from), 127 * 128);

    // So it does for a running voice, whose run of frames ends on the last byte: half a
    // sample a frame from FFFFEh (7Fh, 7Fh) up to an end at the top of memory.
    Poke(0xFFFFE, 0x7F);
    Write8(0x00, 3);
    WriteAddress(0x0A, 0xFFFFE);
    WriteAddress(0x04, 0xFFFFF, 0x1E0);
    Write16(0x01, 0x200);
    const uint64_t start = WriteNow(0x00, 0);
    Play(100 * kMicrosecond);
    const int16_t expected[] = {127 * 256, 127 * 256, 127 * 256, 127 * 128};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Left(start + static_cast<uint64_t>(i)), expected[i]) << i;
}

// A ramp 0, 1, 2, ... in card memory; one voice plays from 10 with the loop 10..20.
class GusVoiceTest : public GusTest {
  protected:
    GusVoiceTest() {
        for (uint32_t i = 0; i < 64; ++i)
            Poke(i, static_cast<uint8_t>(i));
        Run();
        Select(0);
        Write8(0x00, 3);
        WriteAddress(0x02, 10);
        WriteAddress(0x04, 20);
        WriteAddress(0x0A, 10);
        Write8(0x0C, 0);
        Write16(0x09, 0xFFF0);
    }
    // Starts the voice; returns the left channel of the next `count` frames in samples.
    std::vector<double> Start(uint8_t control, uint16_t frequency, int count) {
        Write16(0x01, frequency);
        const uint64_t from = WriteNow(0x00, control);
        Play(static_cast<pc::Time>(count) * 26 * kMicrosecond);
        std::vector<double> played;
        for (int i = 0; i < count; ++i)
            played.push_back(Left(from + i) / 256.0);
        return played;
    }
};

TEST_F(GusVoiceTest, OneShotStopsAtItsEndAndHoldsTheEndSample) {
    const std::vector<double> played = Start(0x00, 0x0400, 14);  // one sample a frame
    EXPECT_EQ(played,
              (std::vector<double>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 20, 20, 20}));
    EXPECT_EQ(gus.Voice(0).control & 0x01, 0x01);
    EXPECT_EQ(gus.Voice(0).position, 20u << 9);
}

TEST_F(GusVoiceTest, LoopWrapsToItsStartKeepingTheOvershoot) {
    EXPECT_EQ(Start(0x08, 0x0400, 22),
              (std::vector<double>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 10,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 10, 11}));
    EXPECT_EQ(gus.Voice(0).control & 0x03, 0x00);
}

TEST_F(GusVoiceTest, HalfStepsInterpolateAndOvershootCarriesIntoTheLoop) {
    // 0.75 samples a frame: 10, 10.75, ..., 19.75, then 20.5 - 10 = 10.5.
    EXPECT_EQ(Start(0x08, 0x0300, 15),
              (std::vector<double>{10, 10.75, 11.5, 12.25, 13, 13.75, 14.5, 15.25, 16, 16.75, 17.5,
                                   18.25, 19, 19.75, 10.5}));
}

TEST_F(GusVoiceTest, StoppingFreezesTheVoiceOnItsCurrentSample) {
    Start(0x08, 0x0400, 5);
    const uint64_t stop = WriteNow(0x00, 0x0A);  // stop, loop still set
    const int held = static_cast<int>(gus.Voice(0).position);
    Play(200 * kMicrosecond);
    EXPECT_EQ(static_cast<int>(gus.Voice(0).position), held);
    EXPECT_EQ(Left(stop - 1), ((held >> 9) - 1) * 256);
    EXPECT_EQ(Left(stop), (held >> 9) * 256);
    EXPECT_EQ(Left(stop + 5), (held >> 9) * 256);
    // Volume 0 silences it, from the frame after the write.
    pc::OutPort(kBase + 0x103, 0x09);
    const uint64_t silent = FrameAt(machine.Now());
    pc::OutPortWord(kBase + 0x104, 0);
    Play(200 * kMicrosecond);
    EXPECT_EQ(Left(silent - 1), (held >> 9) * 256);
    EXPECT_EQ(Left(silent), 0);
}

// The card plays a voice only when something needs it, so these check that every frame is
// still the one the card's state at that frame gives. The voice loops 10..19, one a frame.
TEST_F(GusVoiceTest, MemoryWrittenUnderAPlayingVoiceIsHeardFromTheWriteOn) {
    Write16(0x01, 0x0400);
    const uint64_t first = WriteNow(0x00, 0x08);
    // Another voice's registers change meanwhile, which must not hold voice 0 up.
    Select(1);
    Write8(0x0C, 3);
    machine.WaitUntil(machine.Now() + 300 * kMicrosecond);
    const uint64_t before = FrameAt(machine.Now());
    for (uint32_t i = 10; i < 20; ++i)
        Poke(i, 100);
    const uint64_t after = FrameAt(machine.Now());
    Play(300 * kMicrosecond);
    ASSERT_GT(before, first + 10);
    for (uint64_t f = first; f < before; ++f)
        EXPECT_EQ(Left(f), static_cast<int16_t>((10 + (f - first) % 10) * 256)) << f;
    for (uint64_t f = after; f < after + 10; ++f)
        EXPECT_EQ(Left(f), 100 * 256) << f;
}

TEST_F(GusVoiceTest, WhileTheDacIsOffAVoiceStandsStillAndIsSilent) {
    Write16(0x01, 0x0400);
    const uint64_t first = WriteNow(0x00, 0x08);
    machine.WaitUntil(machine.Now() + 130 * kMicrosecond);
    const uint64_t off = WriteNow(0x4C, 0x05);  // running, DAC off
    machine.WaitUntil(machine.Now() + 200 * kMicrosecond);
    const uint64_t on = WriteNow(0x4C, 0x07);
    Play(100 * kMicrosecond);
    ASSERT_GT(off, first + 3);
    ASSERT_GT(on, off + 5);
    const auto ramp = [](uint64_t played) {
        return static_cast<int16_t>((10 + played % 10) * 256);
    };
    EXPECT_EQ(Left(off - 1), ramp(off - 1 - first));
    for (uint64_t f = off; f < on; ++f)
        EXPECT_EQ(Left(f), 0) << f;
    // The loop goes on from the sample it had reached when the DAC went off.
    EXPECT_EQ(Left(on), ramp(off - first));
    EXPECT_EQ(Left(on + 1), ramp(off + 1 - first));
}

TEST_F(GusTest, FrequencyControlSetsSamplesPerSecond) {
    struct Case {
        uint8_t voices;
        uint64_t frames_per_second;  // 617400 / n, whole frames in the first second
        uint32_t rate_millihertz;
        uint16_t frequency;
    };
    const Case cases[] = {{16, 38587, 38587500, 0x0400},
                          {14, 44100, 44100000, 0x0A6A},
                          {32, 19293, 19293750, 0x0001}};
    for (const Case& c : cases) {
        Run(c.voices);
        Select(2);
        Write8(0x00, 3);
        WriteAddress(0x04, 0xFFFFF);
        WriteAddress(0x0A, 0);
        Write16(0x01, c.frequency);
        const uint64_t from = WriteNow(0x00, 0);
        Play(pc::kNanosecondsPerSecond);
        const uint64_t frames = gus.FramesRendered() - from;
        EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(c.frames_per_second), 1);
        // f = (FC >> 1) x R / 512: the position moves FC >> 1 in 1/512 samples each frame.
        EXPECT_EQ(gus.Voice(2).position, frames * (c.frequency >> 1)) << int{c.voices};
        EXPECT_EQ(last_rate, c.rate_millihertz);
    }
}

// Recordings line sound up with frames by these times: a block's is the virtual time of its
// first output frame, counted on the output clock from power-on (44.1 kHz at 14 voices).
TEST_F(GusTest, EachBlockOfSoundCarriesTheTimeOfItsFirstFrame) {
    std::vector<std::pair<uint64_t, pc::Time>> blocks;  // first frame, time
    machine.Hooks().audio = [&](const int16_t* samples, size_t frames, uint32_t, pc::Time time) {
        blocks.emplace_back(audio.size() / 2, time);
        audio.insert(audio.end(), samples, samples + 2 * frames);
    };
    Run(14);
    Play(50 * 1000 * kMicrosecond);
    ASSERT_GT(blocks.size(), 2u);
    for (const auto& [first, time] : blocks)
        EXPECT_EQ(time, pc::TimeOfTick(first, 617400, 14));
}

// Stems: each voice's share of a block, read during the audio hook, sums to the block.
TEST_F(GusTest, EachVoicesShareOfABlockSumsToTheMix) {
    std::vector<std::array<std::vector<int32_t>, 3>> shares;  // voices 0-2, block by block
    size_t blocks = 0, mismatches = 0, idle_voice_values = 0;
    std::vector<int16_t> last_mix;
    for (uint32_t i = 0; i < 64; ++i)
        Poke(i, static_cast<uint8_t>(i * 4));
    Run();
    gus.KeepVoiceOutput(true);
    machine.Hooks().audio = [&](const int16_t* samples, size_t frames, uint32_t, pc::Time) {
        ++blocks;
        std::array<std::vector<int32_t>, 3> block;
        for (int v = 0; v < pc::Gus::kVoices; ++v) {
            const std::span<const int32_t> share = gus.VoiceOutput(v);
            ASSERT_EQ(share.size(), 2 * frames) << "voice " << v;
            if (v < 3) block[v].assign(share.begin(), share.end());
            // Voices 16-31 are not serviced with 16 active.
            if (v >= 16)
                idle_voice_values += share.size() - std::count(share.begin(), share.end(), 0);
        }
        for (size_t i = 0; i < 2 * frames; ++i) {
            const int32_t sum = block[0][i] + block[1][i] + block[2][i];
            if (samples[i] != std::clamp(sum, -32768, 32767)) ++mismatches;
        }
        shares.push_back(std::move(block));
        last_mix.assign(samples, samples + 2 * frames);
    };
    // Two voices held on 7Fh, full left: their sum clips. A third loops the ramp on the right.
    Poke(0x100, 0x7F);
    Park(0, 0x100, 0);
    Park(1, 0x100, 0);
    Park(2, 0, 15);
    WriteAddress(0x04, 31);
    Write16(0x01, 0x0400);
    Write8(0x00, 0x08);
    Play(20 * 1000 * kMicrosecond);
    ASSERT_GT(blocks, 2u);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(idle_voice_values, 0u);
    const std::array<std::vector<int32_t>, 3>& last = shares.back();
    EXPECT_EQ(last[0][0], 32512);  // 7Fh x 256, left
    EXPECT_EQ(last[0][1], 0);
    EXPECT_EQ(last_mix[0], 32767);      // 2 x 32512 saturates
    EXPECT_NE(last[2][1], last[2][3]);  // the ramp moves on the right

    // Off again: nothing is kept.
    gus.KeepVoiceOutput(false);
    machine.Hooks().audio = [&](const int16_t*, size_t, uint32_t, pc::Time) {
        EXPECT_TRUE(gus.VoiceOutput(0).empty());
    };
    Play(10 * 1000 * kMicrosecond);
}

TEST_F(GusTest, VolumeIsLogarithmicAndPanLinear) {
    Poke(0x100, 0x7F);
    Run();
    struct Case {
        uint16_t volume;
        uint8_t pan;
        double gain;  // 2^((v - 4095) / 256), 0 at v = 0
        double left, right;
    };
    const Case cases[] = {
        {0x0000, 0, 0.0, 1, 0},
        {0x8000, 0, std::exp2((0x800 - 4095) / 256.0), 1, 0},  // about -48 dB
        {0xEFF0, 0, 0.5, 1, 0},                                // 256 steps: -6 dB
        {0xFFF0, 0, 1.0, 1, 0},                                // full scale
        {0xFFF0, 7, 1.0, 8 / 15.0, 7 / 15.0},                  // the player's centre
        {0xFFF0, 15, 1.0, 0, 1},
    };
    for (const Case& c : cases) {
        Park(0, 0x100, c.pan, c.volume);
        const uint64_t from = gus.FramesRendered();
        Play(100 * kMicrosecond);
        EXPECT_NEAR(Left(from), 32512 * c.gain * c.left, 1) << std::hex << c.volume;
        EXPECT_NEAR(Right(from), 32512 * c.gain * c.right, 1) << std::hex << c.volume;
    }
    // Three full voices on one side saturate the sum instead of wrapping.
    for (int v = 0; v < 3; ++v)
        Park(v, 0x100, 0);
    const uint64_t from = gus.FramesRendered();
    Play(100 * kMicrosecond);
    EXPECT_EQ(Left(from), 32767);
    // Voices past the active count are not heard.
    for (int v = 0; v < 3; ++v)
        Park(v, 0x100, 0, 0);
    Park(16, 0x100, 0);
    const uint64_t after = gus.FramesRendered();
    Play(100 * kMicrosecond);
    EXPECT_EQ(Left(after), 0);
}

TEST_F(GusTest, ResetStopsAndSilencesEveryVoice) {
    Poke(0x100, 0x40);
    Run();
    Park(0, 0x100, 0);
    Select(0);
    Write8(0x00, 0x08);
    Write8(0x4C, 0);
    for (int v = 0; v < pc::Gus::kVoices; ++v) {
        EXPECT_EQ(gus.Voice(v).control & 0x03, 0x03);
        EXPECT_EQ(gus.Voice(v).volume, 0);
    }
    const uint64_t from = gus.FramesRendered();
    Play(100 * kMicrosecond);
    EXPECT_EQ(Left(from), 0);
}

// Timers and the IRQ latch programmed as the player does it, for IRQ 11.
class GusIrqTest : public GusTest {
  protected:
    GusIrqTest() {
        machine.SetInterruptFlag(false);
        pc::OutPort(0x21, 0xFB);  // only the cascade open on the master
        pc::OutPort(0xA1, 0xFF);
        Run();
    }
    void SetLatches(uint8_t irq_code) {
        for (int dma : {0x81, 0x01}) {
            pc::OutPort(kBase, 0x08);
            pc::OutPort(kBase + 0x0B, static_cast<uint8_t>(dma));
            pc::OutPort(kBase, 0x48);
            pc::OutPort(kBase + 0x0B, irq_code);
        }
        Select(0);
        pc::OutPort(kBase, 0x09);
        Select(0);
    }
    // Timer 1 interrupt enabled and started; returns the start time.
    pc::Time StartTimer1(uint8_t count) {
        Write8(0x46, count);
        Write8(0x45, 0x04);
        pc::OutPort(kBase + 0x08, 0x04);
        const pc::Time start = machine.Now();
        pc::OutPort(kBase + 0x09, 0x01);
        return start;
    }
    uint8_t Status() { return pc::InPort(kBase + 0x006); }

    static inline std::vector<pc::Time> interrupts;
};

TEST_F(GusIrqTest, Timer1WithCount251InterruptsEvery400Microseconds) {
    interrupts.clear();
    SetLatches(5);  // IRQ 11
    pc::OutPort(0xA1, 0xF7);
    pc::SetInterruptVector(0x73, [] {
        interrupts.push_back(pc::Machine::Current().Now());
        pc::OutPort(0x20, 0x20);
        pc::OutPort(0xA0, 0x20);
        if (pc::InPort(kBase + 0x006) & 0x04) {
            pc::OutPort(kBase + 0x103, 0x45);
            pc::OutPort(kBase + 0x105, 0x00);
            pc::OutPort(kBase + 0x105, 0x04);
        }
    });
    const pc::Time start = StartTimer1(251);
    machine.SetInterruptFlag(true);
    machine.WaitUntil(start + 4000 * kMicrosecond + 1);
    ASSERT_EQ(interrupts.size(), 10u);
    for (size_t i = 0; i < interrupts.size(); ++i) {
        EXPECT_EQ(interrupts[i], start + (i + 1) * 400 * kMicrosecond) << i;
    }
}

TEST_F(GusIrqTest, UnacknowledgedTimerRaisesTheLineOnlyOnce) {
    SetLatches(5);
    const pc::Time start = StartTimer1(251);
    machine.WaitUntil(start + 400 * kMicrosecond);
    EXPECT_EQ(Status(), 0x04);
    EXPECT_EQ(machine.pic().Requests(1), 0x08);
    // Take the request off the PIC and watch for a new edge: none while 45h is pending.
    machine.pic().Acknowledge(11);
    machine.WaitUntil(start + 2000 * kMicrosecond);
    EXPECT_EQ(machine.pic().Requests(1), 0x00);
    // 45h := 0, then 4: acknowledged and re-armed; the next expiry raises it again.
    Write8(0x45, 0x00);
    EXPECT_EQ(Status(), 0x00);
    Write8(0x45, 0x04);
    machine.WaitUntil(start + 2400 * kMicrosecond);
    EXPECT_EQ(Status(), 0x04);
    EXPECT_EQ(machine.pic().Requests(1), 0x08);
}

TEST_F(GusIrqTest, LatchCodeChoosesThePicLine) {
    struct Case {
        uint8_t code;
        int line;  // the bus's IRQ 2 arrives at input 9 on an AT
    };
    const Case cases[] = {{1, 9}, {2, 5}, {3, 3}, {4, 7}, {5, 11}, {6, 12}, {7, 15}};
    for (const Case& c : cases) {
        pc::OutPort(0x20, 0x20);
        machine.pic().Reset();
        pc::OutPort(0x21, 0xFF);
        pc::OutPort(0xA1, 0xFF);
        Run();
        SetLatches(c.code);
        StartTimer1(251);
        Play(400 * kMicrosecond);
        const uint16_t requests =
            static_cast<uint16_t>(machine.pic().Requests(0) | machine.pic().Requests(1) << 8);
        EXPECT_EQ(requests & ~1u, 1u << c.line) << int{c.code};
    }
}

TEST_F(GusIrqTest, NoIrqWithoutEnabledLatchesOrTimerEnable) {
    SetLatches(5);
    pc::OutPort(kBase, 0x01);  // latches disabled
    StartTimer1(251);
    Play(1000 * kMicrosecond);
    EXPECT_EQ(Status(), 0x04);
    EXPECT_EQ(machine.pic().Requests(1), 0x00);

    // 45h without the timer's bit: no status and no line, only the AdLib-style flag.
    Run();
    SetLatches(5);
    Write8(0x46, 251);
    Write8(0x45, 0x00);
    pc::OutPort(kBase + 0x08, 0x04);
    pc::OutPort(kBase + 0x09, 0x01);
    Play(1000 * kMicrosecond);
    EXPECT_EQ(Status(), 0x00);
    EXPECT_EQ(pc::InPort(kBase + 0x08), 0xC0);
    pc::OutPort(kBase + 0x09, 0x80);  // resets the expired flags, leaves the timer running
    EXPECT_EQ(pc::InPort(kBase + 0x08), 0x00);
    // 20h: both timers stop.
    pc::OutPort(kBase + 0x09, 0x20);
    Play(1000 * kMicrosecond);
    EXPECT_EQ(pc::InPort(kBase + 0x08), 0x00);
    EXPECT_EQ(machine.pic().Requests(1), 0x00);
}

TEST_F(GusIrqTest, OpeningTheLatchesPassesAPendingInterruptOn) {
    SetLatches(5);
    pc::OutPort(kBase, 0x01);  // latches disabled
    StartTimer1(251);
    Play(400 * kMicrosecond);
    EXPECT_EQ(Status(), 0x04);
    EXPECT_EQ(machine.pic().Requests(1), 0x00);
    pc::OutPort(kBase, 0x09);
    EXPECT_EQ(machine.pic().Requests(1), 0x08);
}

TEST_F(GusIrqTest, Timer2CountsIn320MicrosecondSteps) {
    SetLatches(5);
    Write8(0x47, 256 - 3);
    Write8(0x45, 0x08);
    pc::OutPort(kBase + 0x08, 0x04);
    const pc::Time start = machine.Now();
    pc::OutPort(kBase + 0x09, 0x02);
    machine.WaitUntil(start + 960 * kMicrosecond - 1);
    EXPECT_EQ(Status(), 0x00);
    machine.WaitUntil(start + 960 * kMicrosecond);
    EXPECT_EQ(Status(), 0x08);
    Write8(0x45, 0x00);
    EXPECT_EQ(Status(), 0x00);
}

TEST_F(GusIrqTest, WaveInterruptShowsInStatusAndIrqSourceUntilRead) {
    SetLatches(5);
    EXPECT_EQ(Read8(0x8F), 0xE0);  // nothing pending
    Select(4);
    Write8(0x00, 3);
    WriteAddress(0x04, 4);
    WriteAddress(0x0A, 0);
    Write16(0x01, 0x0400);
    Write8(0x00, 0x20);  // one-shot with its wave IRQ enabled
    Play(400 * kMicrosecond);
    EXPECT_EQ(Status(), 0x20);
    EXPECT_EQ(machine.pic().Requests(1), 0x08);
    EXPECT_EQ(Read8(0x80) & 0x81, 0x81);      // stopped, IRQ pending
    EXPECT_EQ(Read8(0x8F), 0x40 | 0x20 | 4);  // voice 4, wave bit (7) active low
    EXPECT_EQ(Status(), 0x00);
    EXPECT_EQ(Read8(0x8F), 0xE4);

    // Without the master IRQ enable the voice's interrupt never reaches the line.
    Write8(0x4C, 0x03);
    machine.pic().Acknowledge(11);
    Write8(0x00, 0x00);
    WriteAddress(0x0A, 0);
    Write8(0x00, 0x20);
    Play(400 * kMicrosecond);
    EXPECT_EQ(Status(), 0x20);
    EXPECT_EQ(machine.pic().Requests(1), 0x00);
}

TEST_F(GusTest, ReadsOfDmaAndSamplingControlClearTheirFlags) {
    Write8(0x41, 0x00);
    Write8(0x49, 0x00);
    EXPECT_EQ(Read8(0x41) & 0x40, 0);
    EXPECT_EQ(Read8(0x49), 0);
    EXPECT_EQ(Read8(0x8E), 0xCD);  // 14 voices at power-on
}

}  // namespace
