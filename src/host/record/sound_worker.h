// An output of sound alone (--wav) fed on a thread of its own: the machine hands each block
// over as a copy and runs on, while the worker resamples and writes it. The output sees the
// same calls in the same order as it would on the machine's thread, so its bytes are the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/record/recorder.h"
#include "host/shared/bounded_queue.h"

namespace host {

class SoundWorker : public Recorder {
  public:
    // `output` looks at no picture and at no voice of the card (AudioBlock::card is not
    // passed on).
    explicit SoundWorker(std::unique_ptr<Recorder> output);
    ~SoundWorker() override;

    void TakeFrame(const pc::Frame&) override {}
    bool WantsPicture(uint64_t) const override { return false; }
    void TakeSamples(const AudioBlock& block) override { Queue(Call::Take, block); }
    void SkipSamples(const AudioBlock& block) override { Queue(Call::Skip, block); }
    void TakeCut(pc::Time at, pc::Time length) override;
    // Waits for the worker to write all that was handed over, then finishes the output.
    void Finish() override;
    // The output's failure as soon as the worker has seen it.
    std::string Failure() const override;
    pc::Time Behind() const override;
    // Once finished, what the output wrote.
    std::optional<Written> Wrote() const override;

  private:
    enum class Call : uint8_t { Take, Skip, Cut };
    struct Item {
        Call call = Call::Take;
        std::vector<int16_t> samples;
        uint32_t rate_millihertz = 0;
        pc::Time time = 0;    // of the block's first frame, or the cut's start
        pc::Time length = 0;  // of the cut
    };
    void Queue(Call call, const AudioBlock& block);
    void Hand(Item item);
    void HandOver();
    void Work();
    void NoteFailure();

    // Blocks go over in batches of this many, about 0.1 s of the card's sound: waking the
    // worker for every block would cost more than the work it takes off the machine.
    static constexpr size_t kBatch = 16;

    std::unique_ptr<Recorder> output_;
    bool finished_ = false;
    mutable std::mutex failure_mutex_;
    std::string failure_;
    // Virtual time of the last block handed over, and of the last one written.
    std::atomic<pc::Time> handed_{0};
    std::atomic<pc::Time> written_{0};
    std::vector<Item> batch_;
    // About 1.7 s of the card's sound waits here before the machine waits for the worker.
    BoundedQueue<std::vector<Item>> batches_{16};
    std::thread worker_;
};

}  // namespace host
