// Stems: the music's voices one file each, adding up to the mix; a block the session splits
// keeps each voice on its own frames; silence as long as the show without a card.
#include "host/record/stems_recorder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "intro/music/gus_player.h"
#include "intro/music/module_loader.h"
#include "intro/music/sequencer.h"
#include "pc/gus.h"
#include "pc/machine.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The samples of a 16-bit stereo WAV file as the writer lays it out (a 44-byte header).
std::vector<int16_t> ReadSamples(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                               static_cast<uint8_t>(bytes[at + 1]) << 8));
    return samples;
}

bool Silent(const std::vector<int16_t>& samples) {
    for (int16_t s : samples)
        if (s != 0) return false;
    return true;
}

class StemsRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("intro-stems-test-" + std::to_string(getpid()));
        fs::create_directories(dir / "whole");
        fs::create_directories(dir / "split");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The player's first three seconds: the chords on channel 3 and the pad on channel 5 only.
// One recorder takes the card's blocks whole, the other each in two parts, as the session's
// pacer cuts a block at the start of a recording.
TEST_F(StemsRecorderTest, EachVoiceOnItsOwnAndTogetherTheMix) {
    StemsRecorder whole((dir / "whole").string());
    StemsRecorder split((dir / "split").string());
    ASSERT_EQ(whole.Failure(), "");
    ASSERT_EQ(split.Failure(), "");

    pc::MachineHooks hooks;
    pc::Machine* card_machine = nullptr;
    hooks.audio = [&](const int16_t* samples, size_t frames, uint32_t rate, pc::Time time) {
        const pc::Gus* card = card_machine->gus();
        whole.TakeSamples({samples, frames, rate, time, card});
        const size_t half = frames / 2;
        split.TakeSamples({samples, half, rate, time, card});
        split.TakeSamples({samples + 2 * half, frames - half, rate, time, card, half});
    };
    pc::MachineConfig config;
    config.gus_card = true;
    config.gus_port = 0x220;
    pc::Machine machine(config, hooks);
    card_machine = &machine;
    machine.Bind();
    machine.gus()->KeepVoiceOutput(true);
    intro::ResetGusPlayer();
    intro::ResetSequencer();
    intro::ModuleCopy = nullptr;
    intro::GusInit(0x220, 5);
    intro::GusStart();
    machine.WaitUntil(machine.Now() + 3 * pc::kNanosecondsPerSecond);
    machine.gus()->FlushAudio();
    whole.Finish();
    split.Finish();
    ASSERT_EQ(whole.Failure(), "");
    ASSERT_EQ(split.Failure(), "");

    const std::vector<int16_t> mix = ReadSamples(StemsRecorder::MixPath((dir / "whole").string()));
    ASSERT_GT(mix.size(), 2u * 140000);
    EXPECT_EQ(mix, ReadSamples(StemsRecorder::MixPath((dir / "split").string())));
    std::vector<int> sum(mix.size(), 0);
    for (int v = 0; v < StemsRecorder::kVoices; ++v) {
        const std::vector<int16_t> voice =
            ReadSamples(StemsRecorder::VoicePath((dir / "whole").string(), v));
        ASSERT_EQ(voice.size(), mix.size()) << v;
        EXPECT_EQ(voice, ReadSamples(StemsRecorder::VoicePath((dir / "split").string(), v))) << v;
        EXPECT_EQ(Silent(voice), v != 3 && v != 5) << v;
        for (size_t i = 0; i < voice.size(); ++i)
            sum[i] += voice[i];
    }
    // Each of the seven files rounds on its own: at most half a step each.
    int worst = 0;
    for (size_t i = 0; i < mix.size(); ++i)
        worst = std::max(worst, std::abs(sum[i] - mix[i]));
    EXPECT_LE(worst, 4);
}

TEST_F(StemsRecorderTest, WithoutACardSilenceAsLongAsTheShow) {
    StemsRecorder stems(dir.string());
    pc::Frame frame;
    frame.time = pc::kNanosecondsPerSecond / 2;
    stems.TakeFrame(frame);
    stems.Finish();
    ASSERT_EQ(stems.Failure(), "");
    for (int v = 0; v < StemsRecorder::kVoices; ++v) {
        const std::vector<int16_t> voice = ReadSamples(StemsRecorder::VoicePath(dir.string(), v));
        EXPECT_EQ(voice.size(), 2u * 24000) << v;
        EXPECT_TRUE(Silent(voice)) << v;
    }
    EXPECT_EQ(ReadSamples(StemsRecorder::MixPath(dir.string())).size(), 2u * 24000);
}

// The disk fills while the mix is written, after the six voices took that tenth of a second:
// all seven files end at the same sample. The full disk is the mix's descriptor turned onto
// /dev/full, which refuses every write with ENOSPC.
TEST_F(StemsRecorderTest, AFullDiskEndsAllSevenAtTheSameSample) {
    StemsRecorder stems(dir.string());
    ASSERT_EQ(stems.Failure(), "");
    const fs::path mix = StemsRecorder::MixPath(dir.string());
    int mix_fd = -1;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) == mix) mix_fd = std::stoi(entry.path().filename());
    }
    ASSERT_GE(mix_fd, 0);
    const std::vector<int16_t> tone(2 * 4410, 1000);  // a tenth of a second at 44.1 kHz
    pc::Time time = 0;
    const auto block = [&] {
        stems.TakeSamples({tone.data(), 4410, 44'100'000, time});
        time += pc::kNanosecondsPerSecond / 10;
    };
    for (int i = 0; i < 10; ++i)
        block();
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_EQ(dup2(full, mix_fd), mix_fd);
    close(full);
    for (int i = 0; i < 3 && stems.Failure().empty(); ++i)
        block();
    EXPECT_NE(stems.Failure().find("mix.wav"), std::string::npos) << stems.Failure();
    stems.Finish();
    const size_t length = ReadSamples(mix).size();
    EXPECT_GT(length, 2u * 48000 / 2);
    for (int v = 0; v < StemsRecorder::kVoices; ++v)
        EXPECT_EQ(ReadSamples(StemsRecorder::VoicePath(dir.string(), v)).size(), length) << v;
}

// As --png does: a missing folder is made, a file in its place is named.
TEST_F(StemsRecorderTest, AMissingFolderIsMadeAndAFileInItsPlaceNamed) {
    {
        StemsRecorder stems((dir / "missing" / "stems").string());
        stems.Finish();
        EXPECT_EQ(stems.Failure(), "");
    }
    EXPECT_TRUE(fs::exists(dir / "missing" / "stems" / "mix.wav"));
    std::ofstream(dir / "plain-file") << "x";
    StemsRecorder stems((dir / "plain-file").string());
    EXPECT_NE(stems.Failure().find("plain-file: it is not a folder"), std::string::npos)
        << stems.Failure();
    stems.Finish();
}

}  // namespace
}  // namespace host
