// --png DIR: writes the frames of a range as DIR/frame-NNNNNN.png, numbered from power-on, as
// palette PNGs encoded on worker threads behind a bounded queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/record/frame_range.h"
#include "host/record/output_lock.h"
#include "host/record/recorder.h"
#include "host/record/recorder_failure.h"
#include "host/shared/bounded_queue.h"
#include "host/shared/frame_image.h"

namespace host {

class PngRecorder : public Recorder {
  public:
    // Creates the folder (and its parents) when missing and checks at once that it takes
    // files, so a run does not find out after minutes; Failure() says why not.
    PngRecorder(std::string dir, FrameRange range, int threads = 0);
    ~PngRecorder() override;
    bool WantsPicture(uint64_t number) const override { return range_.Contains(number); }

    void TakeFrame(const pc::Frame& frame) override;
    void TakeSamples(const AudioBlock&) override {}
    // Writes what is still queued. After a frame that could not be written (a full disk), none
    // after it is left: the folder holds the range's first frames, none missing.
    void Finish() override;
    std::string Failure() const override { return failure_.Text(); }
    std::optional<Written> Wrote() const override;

    std::string PathOf(uint64_t frame_number) const;
    // "frame-000123.png": the name of a frame's file in the folder.
    static std::string FileName(uint64_t frame_number);

  private:
    struct Job;
    void Work();
    void Done(uint64_t order);
    void Fail(const std::string& failure);

    std::string dir_;
    FrameRange range_;
    std::unique_ptr<OutputLock> lock_;  // the folder is this run's alone
    FrameImage last_image_;
    std::shared_ptr<Job> last_drawn_;  // the last job with an image of its own
    const int worker_count_;
    // A few frames for each worker keep them busy; more would only be memory.
    BoundedQueue<std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> workers_;
    // The workers write frames side by side, a later one sometimes before an earlier: the first
    // that failed, and those written, so that any after it can be taken off again.
    std::atomic<uint64_t> failed_at_{UINT64_MAX};
    std::mutex written_mutex_;
    std::vector<uint64_t> written_;
    uint64_t bytes_ = 0;  // of the frames written
    // The jobs done, by the order they were queued in: all before done_before_, and those after
    // it done out of turn.
    uint64_t queued_ = 0;  // the machine's thread's
    uint64_t done_before_ = 0;
    std::set<uint64_t> done_after_;
    std::condition_variable done_changed_;
    bool finished_ = false;
    RecorderFailure failure_;
};

}  // namespace host
