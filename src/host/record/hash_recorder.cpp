// The --hash lines, written to the stream in frame order. A digest is a byte-serial FNV-1a
// over 65,000 bytes, as long as the machine takes for a frame: the worker makes it meanwhile.
#include "host/record/hash_recorder.h"

#include "host/console/standard_streams.h"
#include "host/shared/frame_hash.h"

namespace host {
namespace {

// Frames waiting for their digest before the machine waits for the worker (about 1 MB).
constexpr size_t kQueuedFrames = 16;

}  // namespace

HashRecorder::HashRecorder(std::FILE* out, FrameRange range)
    : out_(out), range_(range), worker_([this] { Work(); }) {}

HashRecorder::~HashRecorder() {
    Finish();
}

void HashRecorder::TakeFrame(const pc::Frame& frame) {
    if (!range_.Contains(frame.number)) return;
    Job job{frame.number, frame.mode, nullptr};
    if (!queued_any_ || frame.picture_version != version_) {
        job.picture = std::make_unique<pc::Frame>(frame);
        version_ = frame.picture_version;
        queued_any_ = true;
    }
    std::unique_lock lock(mutex_);
    space_.wait(lock, [this] { return jobs_.size() < kQueuedFrames; });
    jobs_.push_back(std::move(job));
    work_.notify_one();
}

void HashRecorder::Work() {
    uint64_t digest = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return !jobs_.empty() || finishing_; });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            space_.notify_one();
        }
        if (job.picture) digest = FrameDigest(*job.picture);
        WriteStandard(out_, HashLine(job.number, job.mode, digest) + "\n", false);
    }
}

void HashRecorder::Finish() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    work_.notify_one();
    worker_.join();
    FlushStandard(out_);
}

}  // namespace host
