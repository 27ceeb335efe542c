// PNG frames: graphics frames as the 320 x 200 the adapter showed, text frames drawn with the
// console font. A frame that shows the same image as the one before is the same bytes again.
#include "host/record/png_recorder.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "host/record/png_file.h"

namespace host {
namespace {

// Beyond this, encoding is not the slow part: the machine makes frames only so fast.
constexpr int kMaxWorkers = 4;

int Workers(int asked) {
    if (asked > 0) return asked;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cores - 1, 1, kMaxWorkers);
}

}  // namespace

struct PngRecorder::Job {
    std::string path;
    FrameImage image;
    std::shared_ptr<Job> same_as;  // a job with the same image, to take the bytes of
    bool encoded = false;
    std::vector<uint8_t> png;
};

PngRecorder::PngRecorder(std::string dir, FrameRange range, int threads)
    : dir_(std::move(dir)), range_(range) {
    std::string error;
    lock_ = OutputLock::TakeFolder(dir_, "PNG frames", error);
    if (!lock_) {
        failure_.Set(error);
        return;
    }
    for (int i = 0; i < Workers(threads); ++i)
        workers_.emplace_back([this] { Work(); });
}

PngRecorder::~PngRecorder() {
    Finish();
}

void PngRecorder::Fail(const std::string& failure) {
    failure_.Set(failure, mutex_, {&space_});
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
    job->path = PathOf(frame.number);
    DrawFrame(frame, job->image);
    if (last_drawn_ && job->image.width == last_image_.width && job->image.dac == last_image_.dac &&
        job->image.indices == last_image_.indices) {
        job->same_as = last_drawn_;
        job->image = FrameImage();
    } else {
        last_image_ = job->image;
        last_drawn_ = job;
    }
    {
        std::unique_lock lock(mutex_);
        // A few frames for each worker keep them busy; more would only be memory.
        space_.wait(lock,
                    [this] { return jobs_.size() < 4 * workers_.size() || failure_.Failed(); });
        if (failure_.Failed()) return;
        jobs_.push_back(std::move(job));
    }
    work_.notify_one();
}

void PngRecorder::Work() {
    PalettePngEncoder encoder;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return !jobs_.empty() || closing_; });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        space_.notify_one();
        const std::vector<uint8_t>* bytes = &job->png;
        if (job->same_as) {
            // Queued before this one, so already taken by a worker: the wait is short.
            std::unique_lock lock(mutex_);
            encoded_.wait(lock, [&] { return job->same_as->encoded; });
            bytes = &job->same_as->png;
        } else {
            encoder.Encode(job->image.width, job->image.height, job->image.indices, job->image.dac,
                           job->png);
            job->image = FrameImage();
            {
                std::lock_guard lock(mutex_);
                job->encoded = true;
            }
            encoded_.notify_all();
        }
        std::string error;
        if (!WriteFileBytes(job->path, *bytes, error)) Fail(error);
    }
}

void PngRecorder::Finish() {
    if (finished_) return;
    finished_ = true;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    last_drawn_.reset();
}

}  // namespace host
