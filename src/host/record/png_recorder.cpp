// PNG frames: graphics frames as the 320 x 200 the adapter showed, text frames drawn with the
// console font. A frame that shows the same image as the one before is the same bytes again.
#include "host/record/png_recorder.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

#include "host/record/png_file.h"

namespace host {
namespace {

// A frame takes an encoder about 0.3 ms and the machine makes one in about 0.04 ms, so some
// eight encoders keep up with it; beyond this many, encoding is not the slow part. Below it,
// one a processor: the machine's thread is the smaller part of the work, and waits for them.
constexpr int kMaxWorkers = 16;

int Workers(int asked) {
    if (asked > 0) return asked;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cores, 1, kMaxWorkers);
}

}  // namespace

struct PngRecorder::Job {
    uint64_t order = 0;  // queued after `order` others
    uint64_t number = 0;
    std::string path;
    FrameImage image;
    std::shared_ptr<Job> same_as;  // a job with the same image, to take the bytes of
    std::vector<uint8_t> png;
    std::atomic<bool> encoded{false};  // png holds the bytes
};

PngRecorder::PngRecorder(std::string dir, FrameRange range, int threads)
    : dir_(std::move(dir)),
      range_(range),
      worker_count_(Workers(threads)),
      jobs_(4 * static_cast<size_t>(worker_count_)) {
    std::string error;
    lock_ = OutputLock::TakeFolder(dir_, "PNG frames", error);
    if (!lock_) {
        failure_.Set(error);
        return;
    }
    for (int i = 0; i < worker_count_; ++i)
        workers_.emplace_back([this] { Work(); });
}

PngRecorder::~PngRecorder() {
    Finish();
}

void PngRecorder::Fail(const std::string& failure) {
    failure_.Set(failure);
    // The machine queues no more frames; the workers still write those queued.
    jobs_.Close();
}

std::string PngRecorder::PathOf(uint64_t frame_number) const {
    return dir_ + "/" + FileName(frame_number);
}

std::string PngRecorder::FileName(uint64_t frame_number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png",
                  static_cast<unsigned long long>(frame_number));
    return name;
}

void PngRecorder::TakeFrame(const pc::Frame& frame) {
    if (workers_.empty() || finished_ || !range_.Contains(frame.number)) return;
    auto job = std::make_shared<Job>();
    job->order = queued_++;
    job->number = frame.number;
    job->path = PathOf(frame.number);
    DrawFrame(frame, job->image);
    if (last_drawn_ && SamePicture(job->image, last_image_)) {
        job->same_as = last_drawn_;
        job->image = FrameImage();
    } else {
        last_image_ = job->image;
        last_drawn_ = job;
    }
    jobs_.Push(std::move(job));
}

void PngRecorder::Work() {
    PalettePngEncoder encoder;
    while (std::optional<std::shared_ptr<Job>> taken = jobs_.Take()) {
        Job* job = taken->get();
        // Past a frame that failed, nothing more: and so no wait on a job skipped for it.
        if (job->number > failed_at_.load()) {
            Done(job->order);
            continue;
        }
        const std::vector<uint8_t>* bytes = &job->png;
        if (job->same_as) {
            // Queued before this one, so already taken by a worker: the wait is short.
            job->same_as->encoded.wait(false);
            bytes = &job->same_as->png;
        } else {
            encoder.Encode(job->image.width, job->image.height, job->image.indices, job->image.dac,
                           job->png);
            job->image = FrameImage();
            job->encoded = true;
            job->encoded.notify_all();
        }
        std::string error;
        if (WriteFileBytes(job->path, *bytes, error)) {
            std::lock_guard lock(written_mutex_);
            written_.push_back(job->number);
            bytes_ += bytes->size();
        } else {
            uint64_t first = failed_at_.load();
            while (job->number < first && !failed_at_.compare_exchange_weak(first, job->number)) {
            }
            // The failure the user is told names the first frame missing from those kept: a
            // frame before this one, still being written beside it, may fail too. Those are
            // waited for, and the first of them to fail says so first.
            {
                std::unique_lock lock(written_mutex_);
                done_changed_.wait(lock, [&] { return done_before_ >= job->order; });
            }
            Fail(error);
        }
        Done(job->order);
    }
}

void PngRecorder::Done(uint64_t order) {
    {
        std::lock_guard lock(written_mutex_);
        done_after_.insert(order);
        while (!done_after_.empty() && *done_after_.begin() == done_before_) {
            done_after_.erase(done_after_.begin());
            ++done_before_;
        }
    }
    done_changed_.notify_all();
}

void PngRecorder::Finish() {
    if (finished_) return;
    finished_ = true;
    jobs_.Close();
    for (std::thread& worker : workers_)
        worker.join();
    last_drawn_.reset();
    std::erase_if(written_, [this](uint64_t number) {
        if (number <= failed_at_.load()) return false;
        std::remove(PathOf(number).c_str());
        return true;
    });
}

std::optional<Recorder::Written> PngRecorder::Wrote() const {
    if (!finished_ || written_.empty()) return std::nullopt;
    Written written;
    written.name = dir_ + (dir_.ends_with('/') ? "" : "/");
    written.kind = Written::Kind::Frames;
    written.frames = written_.size();
    // The frames taken off again after a failure are not counted out of it: a little more.
    written.bytes = written.frames == 0 ? 0 : bytes_;
    return written;
}

}  // namespace host
