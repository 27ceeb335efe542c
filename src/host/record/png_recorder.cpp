// PNG frames: graphics frames as the 320 x 200 the adapter showed, text frames drawn with the
// console font. A frame that shows the same picture as the one before is the same bytes again,
// and one that shows its indices in other colours has the same compressed indices.
#include "host/record/png_recorder.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

#include "host/record/png_file.h"
#include "host/shared/frame_image.h"

namespace host {
namespace {

// A new picture takes an encoder about 0.17 ms and the machine makes a frame in about 0.04 ms,
// so some five encoders keep up with it where the show is busiest; beyond this many, encoding
// is not the slow part. Below it, one a processor: the machine's thread is the smaller part of
// the work, and waits for them.
constexpr int kMaxWorkers = 16;

int Workers(int asked) {
    if (asked > 0) return asked;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cores, 1, kMaxWorkers);
}

}  // namespace

// A frame's file, and the compressed indices in it, which a frame of the same indices in other
// colours shares.
struct PngRecorder::Png {
    std::shared_ptr<const std::vector<uint8_t>> stream;
    std::vector<uint8_t> bytes;
};

struct PngRecorder::Job {
    uint64_t order = 0;  // queued after `order` others
    uint64_t number = 0;
    // Its picture, none when the machine found it the same as the last one drawn's.
    std::shared_ptr<const pc::Frame> picture;
    // The last job drawn before it, and that one's picture to compare with (none for the
    // first): a frame shows the picture before in other colours (a fade) or the same picture
    // again, whose stream or whole file it takes.
    std::shared_ptr<Job> before;
    std::shared_ptr<const pc::Frame> picture_before;
    // The file's bytes once made; none for a frame skipped after a failure.
    std::shared_ptr<const Png> png;
    std::atomic<bool> encoded{false};  // png is set
};

PngRecorder::PngRecorder(std::string dir, FrameRange range, int threads)
    : dir_(std::move(dir)),
      range_(range),
      worker_count_(Workers(threads)),
      pictures_(kBatchPictures * (static_cast<size_t>(worker_count_) + 2) + 2),
      jobs_(static_cast<size_t>(worker_count_)) {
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
    job->before = last_drawn_;
    // The same picture version is the same picture, but for a text frame's blinking cursor,
    // which the frame's number turns on and off.
    const bool same = last_picture_ && frame.mode == last_picture_->mode &&
                      frame.picture_version == last_picture_->picture_version &&
                      (frame.mode == pc::Frame::Mode::Graphics ||
                       CursorBlinkOn(frame.number) == CursorBlinkOn(last_picture_->number));
    if (!same) {
        job->picture = pictures_.Copy(frame);
        job->picture_before = std::move(last_picture_);
        last_picture_ = job->picture;
        last_drawn_ = job;
        ++batch_pictures_;
    }
    batch_.push_back(std::move(job));
    if (batch_pictures_ == kBatchPictures) HandOver();
}

void PngRecorder::HandOver() {
    if (batch_.empty()) return;
    jobs_.Push(std::move(batch_));
    batch_.clear();
    batch_pictures_ = 0;
}

std::shared_ptr<const PngRecorder::Png> PngRecorder::Encode(Job& job, PalettePngEncoder& encoder) {
    const pc::Frame& frame = *job.picture;
    const pc::Frame* before = job.picture_before.get();
    // A fade changes the colours of a picture and not its indices, which keep their stream.
    if (before && frame.mode == pc::Frame::Mode::Graphics && before->mode == frame.mode &&
        frame.pixels == before->pixels) {
        job.before->encoded.wait(false);
        const std::shared_ptr<const Png> earlier = job.before->png;
        if (!earlier || frame.dac == before->dac) return earlier;
        auto png = std::make_shared<Png>();
        png->stream = earlier->stream;
        PalettePngEncoder::Assemble(pc::kScreenWidth, pc::kScreenHeight, frame.dac, *png->stream,
                                    png->bytes);
        return png;
    }
    auto png = std::make_shared<Png>();
    auto stream = std::make_shared<std::vector<uint8_t>>();
    if (frame.mode == pc::Frame::Mode::Graphics) {
        encoder.Deflate(pc::kScreenWidth, pc::kScreenHeight, frame.pixels, *stream);
        PalettePngEncoder::Assemble(pc::kScreenWidth, pc::kScreenHeight, frame.dac, *stream,
                                    png->bytes);
    } else {
        FrameImage image;
        DrawFrame(frame, image);
        encoder.Deflate(image.width, image.height, image.indices, *stream);
        PalettePngEncoder::Assemble(image.width, image.height, image.dac, *stream, png->bytes);
    }
    png->stream = std::move(stream);
    return png;
}

void PngRecorder::Work() {
    PalettePngEncoder encoder;
    while (std::optional<Batch> batch = jobs_.Take()) {
        for (const std::shared_ptr<Job>& job : *batch)
            Write(*job, encoder);
    }
}

void PngRecorder::Write(Job& job, PalettePngEncoder& encoder) {
    // Past a frame that failed, nothing more; a job that waits for this one's bytes finds
    // none, and is skipped too.
    if (job.number <= failed_at_.load()) {
        if (job.picture) {
            job.png = Encode(job, encoder);
        } else {
            // Queued after the job it shows again, so that one is taken: the wait is short.
            job.before->encoded.wait(false);
            job.png = job.before->png;
        }
    }
    job.picture.reset();
    job.picture_before.reset();
    job.before.reset();
    job.encoded = true;
    job.encoded.notify_all();
    if (!job.png) {
        Done(job.order);
        return;
    }
    std::string error;
    if (WriteFileBytes(PathOf(job.number), job.png->bytes, error)) {
        std::lock_guard lock(written_mutex_);
        written_.push_back(job.number);
        bytes_ += job.png->bytes.size();
    } else {
        uint64_t first = failed_at_.load();
        while (job.number < first && !failed_at_.compare_exchange_weak(first, job.number)) {
        }
        // The failure the user is told names the first frame missing from those kept: a
        // frame before this one, still being written beside it, may fail too. Those are
        // waited for, and the first of them to fail says so first.
        {
            std::unique_lock lock(written_mutex_);
            done_changed_.wait(lock, [&] { return done_before_ >= job.order; });
        }
        Fail(error);
    }
    Done(job.order);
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
    HandOver();
    jobs_.Close();
    for (std::thread& worker : workers_)
        worker.join();
    last_drawn_.reset();
    last_picture_.reset();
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
