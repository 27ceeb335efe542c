// --png DIR: writes the frames of a range as DIR/frame-NNNNNN.png, numbered from power-on, as
// palette PNGs encoded on worker threads behind a bounded queue. The machine's thread does no
// more than copy a new picture into a pool's frame: the workers draw, compare and encode.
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
#include "host/shared/picture_pool.h"

namespace host {

class PalettePngEncoder;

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
    struct Png;
    // Jobs go to the workers a few new pictures at a time: a worker woken for each frame costs
    // the machine's thread about as much as copying the frame.
    using Batch = std::vector<std::shared_ptr<Job>>;
    static constexpr size_t kBatchPictures = 4;
    void HandOver();
    void Work();
    void Write(Job& job, PalettePngEncoder& encoder);
    std::shared_ptr<const Png> Encode(Job& job, PalettePngEncoder& encoder);
    void Done(uint64_t order);
    void Fail(const std::string& failure);

    std::string dir_;
    FrameRange range_;
    std::unique_ptr<OutputLock> lock_;  // the folder is this run's alone
    const int worker_count_;
    // A batch for each worker keeps them busy; more would only be memory. Every job queued or
    // being encoded holds one of the pool's frames, and the last picture copied one more.
    PicturePool pictures_;
    BoundedQueue<Batch> jobs_;
    Batch batch_;  // the machine's thread's, filling
    size_t batch_pictures_ = 0;
    // The machine's thread's: the last job with a picture of its own, and that picture, which
    // the job after it is compared with.
    std::shared_ptr<Job> last_drawn_;
    std::shared_ptr<const pc::Frame> last_picture_;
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
