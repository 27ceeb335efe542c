// The machine's thread draws each frame and queues it; workers scale it to the file's size
// and convert it (and, for FFV1, encode it); one writer takes the results in order, encodes
// H.264, places the sound under the pictures and writes the file.
#include "host/video_recorder.h"

#include <sched.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

#include "host/output_lock.h"
#include "host/sharp_scaler.h"

namespace host {
namespace {

// Sound that comes before the first recorded frame is kept this long, for the part of it
// that may still lie under that frame.
constexpr size_t kEarlySoundSeconds = 2;
constexpr int kThreadsPerFfv1Encoder = 4;

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

bool SameImage(const FrameImage& a, const FrameImage& b) {
    return a.width == b.width && a.height == b.height && a.dac == b.dac && a.indices == b.indices;
}

// `count` ticks of a clock of `from` Hz as ticks of one of `to` Hz, to the nearest.
int64_t Rescale(int64_t count, int64_t from, int64_t to) {
    return av_rescale_rnd(count, to, from, AV_ROUND_NEAR_INF);
}

int64_t TicksToSamples(int64_t ticks) {
    return Rescale(ticks, kPictureTicksPerSecond, kSoundRate);
}

}  // namespace

struct VideoRecorder::Job {
    uint64_t sequence = 0;
    bool sound = false;
    pc::Time time = 0;  // of the frame, or of the first sample
    // A frame: its image, unless it repeats the one before.
    FrameImage image;
    bool repeat = false;
    int64_t pts = 0;
    bool done = false;
    FramePtr picture;
    std::vector<PacketPtr> packets;
    // Sound.
    std::vector<int16_t> samples;
    uint32_t rate_millihertz = 0;
};

VideoRecorder::VideoRecorder(const Settings& settings) : settings_(settings) {
    const auto format = VideoFormatOf(settings.path);
    if (!format) {
        failure_ = "cannot record to " + settings.path + ": the name must end in .mkv or .mp4";
        return;
    }
    format_ = *format;
    const int threads = settings.threads > 0 ? settings.threads : UsableProcessors();
    const bool mkv = format_ == VideoFormat::Matroska;
    std::string error;
    lock_ = OpenLockedOutput(settings.path, error);
    if (lock_ < 0) {
        failure_ = error;
        return;
    }
    // An FFV1 encoder holds some 300 MB at 1600 x 1200, so rather than one for every
    // processor each codes its frames in slices on several threads of its own.
    const int per_encoder = std::min(threads, kThreadsPerFfv1Encoder);
    const int workers = mkv ? std::max(1, threads / per_encoder) : threads;
    for (int i = 0; i < (mkv ? workers : 1); ++i) {
        auto encoder = Encoder::Open(format_, Encoder::Kind::Picture, settings.width,
                                     settings.height, mkv ? per_encoder : 0, error);
        if (!encoder) {
            failure_ = "cannot record to " + settings.path + ": " + error;
            return;
        }
        encoders_.push_back(std::move(encoder));
    }
    file_ = VideoFile::Create(settings.path, format_, *encoders_[0], error);
    if (!file_) {
        failure_ = error;
        return;
    }
    max_queued_frames_ = static_cast<size_t>(2 * threads + 8);
    for (int i = 0; i < workers; ++i) {
        workers_.emplace_back([this] { Work(); });
    }
    writer_ = std::thread([this] { Write(); });
}

VideoRecorder::~VideoRecorder() {
    Finish();
    if (lock_ >= 0) close(lock_);
}

std::string VideoRecorder::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void VideoRecorder::SetFailure(const std::string& failure) {
    {
        std::lock_guard lock(mutex_);
        if (failure_.empty()) failure_ = failure;
    }
    space_.notify_all();
}

int64_t VideoRecorder::SoundIndex(pc::Time time) const {
    return Rescale(static_cast<int64_t>(time) - static_cast<int64_t>(origin_),
                   pc::kNanosecondsPerSecond, kSoundRate);
}

void VideoRecorder::TakeCut(pc::Time at, pc::Time length) {
    cuts_.push_back({at, length});
}

// A virtual time on the file's own clock, which leaves out the cuts before it; what was cut
// out itself goes to where the cut is.
pc::Time VideoRecorder::InFile(pc::Time time) const {
    pc::Time earlier = 0;
    for (const Cut& cut : cuts_) {
        if (time < cut.at) break;
        earlier += std::min(cut.length, time - cut.at);
    }
    return time - earlier;
}

void VideoRecorder::TakeFrame(const pc::Frame& frame) {
    if (!file_ || finished_ || ended_) return;
    if (!settings_.frames.Contains(frame.number)) {
        ended_ = frame.number > settings_.frames.last;
        return;
    }
    const pc::Time time = InFile(frame.time);
    if (!started_) {
        started_ = true;
        origin_ = time;
        for (auto& sound : early_sound_)
            Enqueue(std::move(sound));
        early_sound_.clear();
    }
    auto job = std::make_unique<Job>();
    job->time = time;
    job->pts = Rescale(static_cast<int64_t>(time - origin_), pc::kNanosecondsPerSecond,
                       kPictureTicksPerSecond);
    DrawFrame(frame, job->image);
    job->repeat = SameImage(job->image, last_image_);
    if (job->repeat) {
        job->image = FrameImage();
    } else {
        last_image_ = job->image;
    }
    Enqueue(std::move(job));
}

void VideoRecorder::SkipSamples(const AudioBlock& block) {
    if (!started_) TakeSamples(block);
}

void VideoRecorder::TakeSamples(const AudioBlock& block) {
    if (!file_ || finished_ || ended_ || block.frames == 0) return;
    auto job = std::make_unique<Job>();
    job->sound = true;
    job->time = InFile(block.time);
    job->rate_millihertz = block.rate_millihertz;
    job->samples.assign(block.samples, block.samples + 2 * block.frames);
    if (started_) {
        Enqueue(std::move(job));
        return;
    }
    early_sound_.push_back(std::move(job));
    size_t kept = 0;
    for (const auto& sound : early_sound_)
        kept += sound->samples.size() / 2;
    while (kept > kEarlySoundSeconds * block.rate_millihertz / 1000) {
        kept -= early_sound_.front()->samples.size() / 2;
        early_sound_.pop_front();
    }
}

void VideoRecorder::Enqueue(std::unique_ptr<Job> job) {
    {
        std::unique_lock lock(mutex_);
        if (!job->sound) {
            space_.wait(
                lock, [this] { return queued_frames_ < max_queued_frames_ || !failure_.empty(); });
            ++queued_frames_;
        }
        if (!failure_.empty()) return;
        job->sequence = next_sequence_++;
        jobs_.push_back(std::move(job));
    }
    work_.notify_one();
    done_.notify_all();
}

void VideoRecorder::Work() {
    const size_t worker = [this] {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(busy_workers_++);
    }();
    SharpScaler scaler(settings_.width, settings_.height);
    PictureConverter converter(format_, settings_.width, settings_.height);
    Encoder* encoder = format_ == VideoFormat::Matroska ? encoders_[worker].get() : nullptr;
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            auto claimable = [this] {
                next_claim_ = std::max(next_claim_, front_sequence_);
                while (next_claim_ < front_sequence_ + jobs_.size() &&
                       jobs_[next_claim_ - front_sequence_]->sound)
                    ++next_claim_;
                return next_claim_ < front_sequence_ + jobs_.size();
            };
            work_.wait(lock, [&] { return claimable() || closing_; });
            if (!claimable()) return;
            job = jobs_[next_claim_++ - front_sequence_].get();
        }
        if (!job->repeat) {
            scaler.Scale(job->image, converter.Pixels(), converter.Stride());
            job->picture = converter.Take(job->pts);
            if (encoder) {
                if (!encoder->Encode(job->picture.get(), job->packets)) {
                    SetFailure("cannot record to " + settings_.path + ": the FFV1 encoder failed");
                }
                job->picture.reset();
            }
        }
        {
            std::lock_guard lock(mutex_);
            job->done = true;
        }
        done_.notify_all();
    }
}

void VideoRecorder::Write() {
    for (;;) {
        std::unique_ptr<Job> job;
        bool failed = false;
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] {
                return (!jobs_.empty() && (jobs_.front()->sound || jobs_.front()->done)) ||
                       (closing_ && jobs_.empty());
            });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++front_sequence_;
            if (!job->sound) --queued_frames_;
            failed = !failure_.empty();
        }
        space_.notify_all();
        if (failed) continue;
        if (job->sound) {
            WriteSound(*job);
        } else {
            WriteFrame(*job);
        }
    }
}

void VideoRecorder::WriteFrame(Job& job) {
    packets_.clear();
    if (format_ == VideoFormat::Matroska) {
        // Every FFV1 frame stands alone, so a repeated one is the same bytes again.
        if (job.repeat) {
            for (const PacketPtr& packet : last_packets_) {
                packets_.emplace_back(av_packet_clone(packet.get()));
                packets_.back()->pts = packets_.back()->dts = job.pts;
            }
        } else {
            packets_ = std::move(job.packets);
            last_packets_.clear();
            for (const PacketPtr& packet : packets_)
                last_packets_.emplace_back(av_packet_clone(packet.get()));
        }
    } else {
        FramePtr picture(job.repeat ? av_frame_clone(last_picture_.get()) : job.picture.release());
        picture->pts = job.pts;
        last_picture_.reset(av_frame_clone(picture.get()));
        if (!encoders_[0]->Encode(picture.get(), packets_)) {
            SetFailure("cannot record to " + settings_.path + ": the H.264 encoder failed");
            return;
        }
    }
    if (last_pts_ >= 0) frame_ticks_ = job.pts - last_pts_;
    last_pts_ = job.pts;
    for (PacketPtr& packet : packets_) {
        if (packet->duration == 0) packet->duration = frame_ticks_;
        if (!file_->WritePicture(packet.get())) {
            SetFailure(file_->Error());
            return;
        }
    }
    ReleaseSound(TicksToSamples(job.pts + frame_ticks_), false);
}

void VideoRecorder::WriteSound(Job& job) {
    if (job.rate_millihertz != sound_rate_) {
        // The card's rate has changed: the resampler ends its run at the old one, and the
        // new run starts at its first sample's own time.
        converted_.clear();
        resampler_.Finish(converted_);
        EmitSound(converted_);
        sound_rate_ = job.rate_millihertz;
        run_start_ = SoundIndex(job.time);
        run_made_ = 0;
    }
    converted_.clear();
    resampler_.Push(job.samples.data(), job.samples.size() / 2, job.rate_millihertz, converted_);
    EmitSound(converted_);
}

// Puts the resampler's output where its run says it belongs: what would overlap the sound
// already placed is dropped, and a gap before it is silence.
void VideoRecorder::EmitSound(const std::vector<int16_t>& samples) {
    const int64_t count = static_cast<int64_t>(samples.size() / 2);
    const int64_t at = run_start_ + run_made_;
    run_made_ += count;
    const int64_t end = sound_written_ + static_cast<int64_t>(held_.size() / 2);
    const int64_t skip = std::clamp<int64_t>(end - at, 0, count);
    if (at > end) held_.resize(held_.size() + 2 * static_cast<size_t>(at - end), 0);
    held_.insert(held_.end(), samples.begin() + 2 * skip, samples.end());
}

// Writes the placed sound up to sample `until`, the end of the last picture written, and
// with `pad` fills what is missing with silence.
void VideoRecorder::ReleaseSound(int64_t until, bool pad) {
    const int64_t wanted = until - sound_written_;
    if (wanted <= 0) return;
    const int64_t ready = std::min<int64_t>(wanted, static_cast<int64_t>(held_.size() / 2));
    if (pad) held_.resize(2 * static_cast<size_t>(wanted), 0);
    const int64_t count = pad ? wanted : ready;
    if (count == 0) return;
    if (!file_->WriteSound(held_.data(), static_cast<size_t>(count))) {
        SetFailure(file_->Error());
        return;
    }
    held_.erase(held_.begin(), held_.begin() + 2 * count);
    sound_written_ += count;
}

void VideoRecorder::Finish() {
    if (finished_ || !file_) return;
    finished_ = true;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_all();
    done_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    done_.notify_all();
    writer_.join();
    if (Failure().empty()) {
        if (format_ == VideoFormat::Mp4) {
            packets_.clear();
            if (!encoders_[0]->Encode(nullptr, packets_)) {
                SetFailure("cannot record to " + settings_.path + ": the H.264 encoder failed");
            }
            for (PacketPtr& packet : packets_) {
                if (packet->duration == 0) packet->duration = frame_ticks_;
                if (!file_->WritePicture(packet.get())) SetFailure(file_->Error());
            }
        }
        converted_.clear();
        resampler_.Finish(converted_);
        EmitSound(converted_);
        if (started_) ReleaseSound(TicksToSamples(last_pts_ + frame_ticks_), true);
    }
    if (!file_->Close()) SetFailure(file_->Error());
}

}  // namespace host
