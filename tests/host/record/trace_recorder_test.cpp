// --trace as a user runs it: the lines of frames whose hardware work is known by hand, the
// same bytes on every run and from --from, and no other output changed by it.
#include "host/record/trace_recorder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/intro_process.h"

namespace {

using testing_support::RunProgram;
using testing_support::TakeFile;
using testing_support::TempPath;

// The trace's lines by frame number.
std::map<uint64_t, std::string> Lines(const std::string& text) {
    std::map<uint64_t, std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const uint64_t frame = std::stoull(line.substr(line.find(':') + 1));
        lines[frame] = line;
    }
    return lines;
}

// The whole show with a card, traced once for all the tests that read it.
class TraceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const testing_support::ProgramRun run =
            RunProgram({"--headless", "--keys", "y25", "--seed", "1", "--trace", "-"}, {},
                       std::chrono::seconds(300));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // Console text goes to stderr while the lines take standard output.
        EXPECT_NE(run.err.find("Gus?"), std::string::npos);
        whole = new std::string(run.out);
    }
    static void TearDownTestSuite() { delete whole; }
    static std::string Line(uint64_t frame) { return Lines(*whole).at(frame); }
    static inline std::string* whole = nullptr;
};

TEST_F(TraceTest, FramesWhoseWorkIsKnownByHand) {
    ASSERT_EQ(Lines(*whole).size(), 9610u);
    // The first closing screen's first fade step, level 0: FadePalette(0, 1, 255) is
    // FillPalette, one index write and 255 triples, every entry but 0 black where its text
    // was drawn in (12, 2, 8).
    const std::string fade = Line(8782);
    EXPECT_NE(fade.find("\"effect\":\"closing-screens\""), fade.npos) << fade;
    EXPECT_NE(fade.find("\"dac_writes\":765,\"dac_reads\":0,\"dac_index_writes\":1,"), fade.npos)
        << fade;
    EXPECT_NE(fade.find("\"palette\":{\"written\":[[1,255]],\"changed\":[[1,255]],"
                        "\"fade_level\":0}"),
              fade.npos)
        << fade;
    // The sphere's first flip away from page 0: FlipPage writes the start address's two bytes
    // as two word OUTs, and the next page is 80 x 200 = 16000 bytes on.
    const std::string flip = Line(6961);
    EXPECT_NE(flip.find("\"crtc_writes\":4,\"start_address_writes\":2,"), flip.npos) << flip;
    EXPECT_NE(flip.find("\"start_address\":16000,\"page_flip\":true"), flip.npos) << flip;
    EXPECT_NE(Line(6960).find("\"page_flip\":false"), std::string::npos);
    // The song's first row starts two notes in one tick. Each start writes the voice's volume
    // to 0 (09h), stops it and starts it (00h twice), and its three addresses (0Ah/0Bh,
    // 02h/03h, 04h/05h); the tick writes the six channels' volumes besides.
    const std::string notes = Line(22);
    EXPECT_NE(notes.find("\"notes\":[{\"channel\":3,\"note\":\"A-2\",\"instrument\":8,"
                         "\"volume\":36,\"command\":\"J37\"},{\"channel\":5,\"note\":\"A-2\","
                         "\"instrument\":7,\"volume\":10,\"command\":\"D10\"}]"),
              notes.npos)
        << notes;
    EXPECT_NE(notes.find("\"register_writes\":{\"00\":4,"), notes.npos) << notes;
    EXPECT_NE(notes.find("\"02\":2,\"03\":2,\"04\":2,\"05\":2,\"09\":8,\"0A\":2,\"0B\":2,"),
              notes.npos)
        << notes;
    EXPECT_NE(notes.find("\"sequencer_ticks\":1"), notes.npos) << notes;
}

TEST_F(TraceTest, FromAnEffectAndForARangeTheLinesAreTheWholeShows) {
    const testing_support::ProgramRun part =
        RunProgram({"--headless", "--keys", "y25", "--seed", "1", "--from", "spinning-object",
                    "--frames", "6950-6970", "--trace", "-"});
    ASSERT_EQ(part.exit_code, 0) << part.err;
    const std::map<uint64_t, std::string> lines = Lines(part.out);
    // The effect begins at frame 6959: from there on.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.begin()->first, 6959u);
    for (const auto& [frame, line] : lines)
        EXPECT_EQ(line, Line(frame)) << frame;
}

TEST_F(TraceTest, TheSameShowGivesTheSameBytesAndTracingChangesNoOtherOutput) {
    const std::string trace = TempPath("trace.jsonl");
    const std::string with_wav = TempPath("with.wav"), without_wav = TempPath("without.wav");
    const testing_support::ProgramRun with =
        RunProgram({"--headless", "--keys", "y25", "--seed", "1", "--hash", "--wav", with_wav,
                    "--trace", trace},
                   {}, std::chrono::seconds(300));
    const testing_support::ProgramRun without =
        RunProgram({"--headless", "--keys", "y25", "--seed", "1", "--hash", "--wav", without_wav},
                   {}, std::chrono::seconds(300));
    ASSERT_EQ(with.exit_code, 0) << with.err;
    ASSERT_EQ(without.exit_code, 0) << without.err;
    EXPECT_TRUE(TakeFile(trace) == *whole);
    EXPECT_TRUE(with.out == without.out) << "the --hash lines differ";
    EXPECT_TRUE(TakeFile(with_wav) == TakeFile(without_wav)) << "the WAV files differ";
}

}  // namespace
