// --hash: one line per frame of the range on standard output, the frame's number, mode and
// digest, so two runs showed the same picture exactly when their lines are the same. The
// digests are made on a worker thread behind a short queue, in frame order.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/record/frame_range.h"
#include "host/record/recorder.h"
#include "host/shared/bounded_queue.h"
#include "host/shared/picture_pool.h"

namespace host {

class HashRecorder : public Recorder {
  public:
    HashRecorder(std::FILE* out, FrameRange range);
    ~HashRecorder() override;

    void TakeFrame(const pc::Frame& frame) override;
    bool WantsPicture(uint64_t number) const override { return range_.Contains(number); }
    void TakeSamples(const AudioBlock&) override {}
    void Finish() override;
    std::string Failure() const override { return {}; }

  private:
    // One frame's line to make: the picture, or none when it is the one before's.
    struct Job {
        uint64_t number = 0;
        pc::Frame::Mode mode = pc::Frame::Mode::Text;
        std::shared_ptr<const pc::Frame> picture;
    };
    void Work();

    std::FILE* out_;
    FrameRange range_;
    // The machine's side: the picture version of the last frame queued. A frame that shows
    // the same picture (a quarter of the show's do) has the same digest.
    bool queued_any_ = false;
    uint64_t version_ = 0;

    // Frames go to the worker sixteen new pictures at a time, which it hashes eight side by
    // side; a worker woken for every frame would hash most of them alone, at a sixth of the
    // speed, and one woken for every eight costs the machine's thread 4 % more than this.
    static constexpr size_t kBatchPictures = 16;
    void HandOver();
    // The pictures waiting for their digest, before the machine waits for the worker: the batch
    // it fills, the one being hashed and one between (about 3.5 MB). The pool is declared before
    // the jobs, so that it goes after every job holding one of its frames.
    static constexpr size_t kBatchesOut = 3;
    PicturePool pictures_{kBatchesOut * kBatchPictures};
    std::vector<Job> batch_;
    size_t batch_pictures_ = 0;
    BoundedQueue<std::vector<Job>> batches_{kBatchesOut};
    std::thread worker_;
};

}  // namespace host
