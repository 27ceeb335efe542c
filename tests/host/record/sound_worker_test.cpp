// The sound worker: the output behind it gets every call the machine made, in order, with the
// same samples, and its failure and what it wrote come back.
#include "host/record/sound_worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace host {
namespace {

// Writes down every call it gets, one line each; fails from its `fail_at`th block on.
class CallLog : public Recorder {
  public:
    CallLog(std::vector<std::string>& log, size_t fail_at = SIZE_MAX, std::string failure = {})
        : log_(log), fail_at_(fail_at), failure_(std::move(failure)) {}
    void TakeFrame(const pc::Frame&) override { log_.push_back("frame"); }
    void TakeSamples(const AudioBlock& block) override { Note("take", block); }
    void SkipSamples(const AudioBlock& block) override { Note("skip", block); }
    void TakeCut(pc::Time at, pc::Time length) override {
        log_.push_back("cut " + std::to_string(at) + " " + std::to_string(length));
    }
    void Finish() override { log_.push_back("finish"); }
    std::string Failure() const override { return blocks_ >= fail_at_ ? failure_ : ""; }
    std::optional<Written> Wrote() const override { return Written{.name = "log"}; }

  private:
    void Note(const std::string& call, const AudioBlock& block) {
        std::string line = call + " " + std::to_string(block.time) + " " +
                           std::to_string(block.rate_millihertz) + ":";
        for (size_t i = 0; i < 2 * block.frames; ++i)
            line += " " + std::to_string(block.samples[i]);
        log_.push_back(line);
        ++blocks_;
    }
    std::vector<std::string>& log_;
    size_t blocks_ = 0;
    size_t fail_at_;
    std::string failure_;
};

TEST(SoundWorker, TheOutputGetsEveryCallInOrderWithItsSamples) {
    std::vector<std::string> log, expected;
    SoundWorker worker(std::make_unique<CallLog>(log));
    CallLog direct(expected);
    // More blocks than go over at once, a cut and skipped sound among them.
    std::vector<int16_t> samples;
    for (int i = 0; i < 100; ++i) {
        samples = {static_cast<int16_t>(i), static_cast<int16_t>(-i), 7, 8};
        const AudioBlock block{samples.data(), 2, 38587500, static_cast<pc::Time>(1000 * i)};
        for (Recorder* r : std::initializer_list<Recorder*>{&worker, &direct}) {
            if (i == 40) r->TakeCut(40'000, 5'000);
            if (i >= 50 && i < 60) {
                r->SkipSamples(block);
            } else {
                r->TakeSamples(block);
            }
        }
    }
    EXPECT_FALSE(worker.Wrote());  // not before it has finished
    worker.Finish();
    direct.Finish();
    EXPECT_EQ(log, expected);
    ASSERT_TRUE(worker.Wrote());
    EXPECT_EQ(worker.Wrote()->name, "log");
    EXPECT_EQ(worker.Behind(), 0u);
}

TEST(SoundWorker, TheOutputsFailureComesBack) {
    std::vector<std::string> log;
    // One that cannot start says so at once, before any block.
    SoundWorker unopened(std::make_unique<CallLog>(log, 0, "cannot open the WAV file"));
    EXPECT_EQ(unopened.Failure(), "cannot open the WAV file");

    SoundWorker failing(std::make_unique<CallLog>(log, 3, "the disk is full"));
    const int16_t samples[2] = {1, 2};
    for (int i = 0; i < 5; ++i)
        failing.TakeSamples({samples, 1, 38587500, 0});
    failing.Finish();
    EXPECT_EQ(failing.Failure(), "the disk is full");
}

}  // namespace
}  // namespace host
