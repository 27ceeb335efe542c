// The --hash lines, written to the stream in frame order. A digest is a byte-serial FNV-1a
// over 65,000 bytes, as long as the machine takes for a frame: the worker makes it meanwhile.
#include "host/record/hash_recorder.h"

#include <optional>

#include "host/console/standard_streams.h"
#include "host/shared/frame_hash.h"

namespace host {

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
    jobs_.Push(std::move(job));
}

void HashRecorder::Work() {
    uint64_t digest = 0;
    while (std::optional<Job> job = jobs_.Take()) {
        if (job->picture) digest = FrameDigest(*job->picture);
        WriteStandard(out_, HashLine(job->number, job->mode, digest) + "\n", false);
    }
}

void HashRecorder::Finish() {
    if (!worker_.joinable()) return;
    jobs_.Close();
    worker_.join();
    FlushStandard(out_);
}

}  // namespace host
