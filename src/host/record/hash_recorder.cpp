// The --hash lines, written to the stream in frame order. A digest is a byte-serial FNV-1a
// over 65,000 bytes: the worker makes them meanwhile, those of the frames waiting side by side.
#include "host/record/hash_recorder.h"

#include <optional>
#include <vector>

#include "host/console/standard_streams.h"
#include "host/shared/frame_hash.h"

namespace host {

// The thread starts here and uses the pool and queue at once, which works because worker_ is the
// last member declared.
HashRecorder::HashRecorder(std::FILE* out, FrameRange range)
    : out_(out), range_(range), worker_([this] { Work(); }) {}

HashRecorder::~HashRecorder() {
    Finish();
}

void HashRecorder::TakeFrame(const pc::Frame& frame) {
    if (!range_.Contains(frame.number)) return;
    Job job{frame.number, frame.mode, nullptr};
    // version_ starts at 0, so without queued_any_ a first frame of version 0 would be queued with
    // no picture.
    if (!queued_any_ || frame.picture_version != version_) {
        job.picture = pictures_.Copy(frame);
        version_ = frame.picture_version;
        queued_any_ = true;
        ++batch_pictures_;
    }
    batch_.push_back(std::move(job));
    if (batch_pictures_ == kBatchPictures) HandOver();
}

void HashRecorder::HandOver() {
    // Tests the jobs, not the picture count: a last batch of repeats alone still has lines to
    // print.
    if (batch_.empty()) return;
    batches_.Push(std::move(batch_));
    batch_.clear();
    batch_pictures_ = 0;
}

void HashRecorder::Work() {
    // Kept across batches, since a batch may open with repeats of the previous one's last picture.
    uint64_t digest = 0;
    for (;;) {
        const std::optional<std::vector<Job>> batch = batches_.Take();
        if (!batch) return;
        const std::vector<Job>& jobs = *batch;
        std::vector<const pc::Frame*> pictures;
        for (const Job& job : jobs) {
            if (job.picture) pictures.push_back(job.picture.get());
        }
        std::vector<uint64_t> digests(pictures.size());
        FrameDigests(pictures, digests);
        std::string lines;
        size_t next = 0;
        for (const Job& job : jobs) {
            // Jobs A, repeat, B print digests 0, 0, 1.
            if (job.picture) digest = digests[next++];
            lines += HashLine(job.number, job.mode, digest) + "\n";
        }
        WriteStandard(out_, lines, false);
    }
}

void HashRecorder::Finish() {
    // A second call, such as the destructor's, finds the thread joined and does nothing.
    if (!worker_.joinable()) return;
    // The part-filled batch must go in before the queue closes.
    HandOver();
    batches_.Close();
    worker_.join();
    FlushStandard(out_);
}

}  // namespace host
