// The machine's thread draws each frame and queues it. Lanes, each with an encoder of its
// own, take runs of frames from the queue, scale and convert them and encode them; one writer
// takes the encoded frames in order, places the sound under the pictures and writes the file.
#include "host/video/video_recorder.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

#include "host/record/output_lock.h"

namespace host {
namespace {

static_assert(SoundTrack::kRate == kSoundRate);

// Sound that comes before the first recorded frame is kept this long, for the part of it
// that may still lie under that frame.
constexpr size_t kEarlySoundSeconds = 2;
// An FFV1 encoder keeps a buffer for the largest packet it could ever make, some 165 bytes a
// pixel as measured (42 MB at 640 x 400, 320 MB at 1600 x 1200): so there are as many as fit
// in this, and never fewer than two, each coding its slices on a few threads. Fewer threads
// on more encoders wait less for the last slice of each picture; one encoder alone at
// 1600 x 1200 took 1.6 times as long as two.
constexpr int64_t kFfv1EncoderMemory = 180'000'000;
constexpr int64_t kFfv1BytesPerPixel = 165;
constexpr int kMinFfv1Encoders = 2;
constexpr int kThreadsPerFfv1Encoder = 3;
// x264's frame threads wait on one another's rows and on the one that feeds them: beyond
// about five, more of them add little, and a lane of its own does better. On two processors
// two lanes of one thread each made the whole show in 63 s where one of two took 70: a lane
// alone waits at the end of each run for its last frames.
constexpr int kThreadsPerX264 = 3;
constexpr int kLeastX264Lanes = 2;
// Each keeps some 200 MB of pictures at 1600 x 1200 (its lookahead and its frame threads'),
// about 104 bytes a pixel: five lanes fill 15 processors, and on a larger machine each takes
// more threads instead, so that the memory stays near the 1.2 GB measured there. A larger
// picture has fewer lanes, to keep within the same.
constexpr int kMaxX264Lanes = 5;
constexpr int64_t kX264Memory = 1'000'000'000;
constexpr int64_t kX264BytesPerPixel = 104;
// Each of its frame threads holds a picture of its own: at 3200 x 2400 one encoder of 15
// threads took 1.5 GB, one of 8 threads 1.0 GB, in the same time.
constexpr int kMostThreadsPerX264 = 8;
// Frames that may wait for the encoders. A show that plays keeps 7 s of it (some 64 KB a frame
// in mode 13h) to ride out a slow stretch; headless, the machine only waits a little sooner
// with a second's worth, and a kill loses no more than that and the container's last second
// (more for H.264, whose lanes each hold a run of two seconds: kept to (lanes + 1) runs).
constexpr size_t kLiveQueueFrames = 512;
constexpr size_t kQueueFrames = 70;
// Pictures converted ahead of a lane's encoder.
constexpr size_t kFeedPictures = 2;
// Encoders beside a show that plays give it the processor first.
constexpr int kLiveNiceness = 10;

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

// The mode-13h refresh, the length given to a last frame that has no other to measure by.
constexpr pc::Time kRefreshNanoseconds = 14'268'123;

}  // namespace

struct VideoRecorder::Job {
    bool sound = false;
    pc::Time time = 0;  // of the frame, or of the first sample
    // A frame: its image (a repeated frame shares the one before's), and once encoded its
    // packets.
    std::shared_ptr<const FrameImage> image;
    bool repeat = false;
    int64_t pts = 0;
    bool done = false;
    std::vector<PacketPtr> packets;
    // Sound, or with `silence` that many samples of it put in at `time`.
    std::vector<int16_t> samples;
    uint32_t rate_millihertz = 0;
    int64_t silence = 0;
};

VideoRecorder::VideoRecorder(const Settings& settings) : settings_(settings) {
    const auto format = VideoFormatOf(settings.path);
    if (!format) {
        failure_.Set("cannot record to " + settings.path + ": the name must end in .mkv or .mp4");
        return;
    }
    format_ = *format;
    codecs_ = &CodecsOf(format_);
    if (settings_.width == 0 || settings_.height == 0) {
        settings_.width = codecs_->width;
        settings_.height = codecs_->height;
    }
    std::string error;
    if (settings_.rate > 0) {
        picture_clock_ = settings_.rate;
        frame_ticks_ = 1;
    }
    const int threads = settings.threads > 0 ? settings.threads : UsableProcessors();
    int lanes = 1;
    if (codecs_->intra_only) {
        const int64_t each = kFfv1BytesPerPixel * settings_.width * settings_.height;
        const auto fit =
            static_cast<int>(std::max<int64_t>(kMinFfv1Encoders, kFfv1EncoderMemory / each));
        lanes = std::clamp(threads / kThreadsPerFfv1Encoder, 1, fit);
    } else {
        const int64_t each = kX264BytesPerPixel * settings_.width * settings_.height;
        const int fit = static_cast<int>(std::clamp<int64_t>(kX264Memory / each, 1, kMaxX264Lanes));
        lanes = std::clamp(std::max(threads / kThreadsPerX264, std::min(threads, kLeastX264Lanes)),
                           1, fit);
        run_frames_ = kKeyFrameInterval;
    }
    encoder_threads_ = (threads + lanes - 1) / lanes;
    if (!codecs_->intra_only) encoder_threads_ = std::min(encoder_threads_, kMostThreadsPerX264);
    // One encoder opened here says at once whether they can be, and sets up the stream.
    auto encoder = OpenEncoder(error);
    if (!encoder) {
        failure_.Set("cannot record to " + settings.path + ": " + error);
        return;
    }
    // Only now is the file locked, made when missing: a codec that is missing leaves it as it
    // was. What it holds stays until the range's first frame (TakeFrame), so that a run which
    // records no frame has cut nothing.
    struct stat before = {};
    created_ = stat(settings.path.c_str(), &before) != 0;
    lock_ = OpenLockedOutput(settings.path, error);
    if (lock_ < 0) {
        failure_.Set(error);
        return;
    }
    setup_ = encoder->Setup();
    file_encoder_ = std::move(encoder);
    // Room for every lane's run and the next.
    const size_t queue = settings.queue_frames > 0 ? settings.queue_frames
                         : settings.live           ? kLiveQueueFrames
                                                   : kQueueFrames;
    max_queued_frames_ = std::max(queue, static_cast<size_t>(lanes + 1) * run_frames_);
    for (int i = 0; i < lanes; ++i)
        lanes_.emplace_back([this] { Encode(); });
    writer_ = std::thread([this] { Write(); });
    ready_ = true;
}

VideoRecorder::~VideoRecorder() {
    Finish();
    if (lock_ >= 0) close(lock_);
}

std::unique_ptr<Encoder> VideoRecorder::OpenEncoder(std::string& error) const {
    return Encoder::Open(format_, Encoder::Kind::Picture, settings_.width, settings_.height,
                         encoder_threads_, error, settings_.rate);
}

void VideoRecorder::Fail(const std::string& failure) {
    failure_.Set(failure, mutex_, {&space_, &work_, &done_});
}

int64_t VideoRecorder::SoundIndex(pc::Time time) const {
    return Rescale(static_cast<int64_t>(time) - static_cast<int64_t>(origin_),
                   pc::kNanosecondsPerSecond, kSoundRate);
}

int64_t VideoRecorder::TicksToSamples(int64_t ticks) const {
    return Rescale(ticks, picture_clock_, kSoundRate);
}

void VideoRecorder::TakeCut(pc::Time at, pc::Time length) {
    cuts_.push_back({at, length});
}

// A virtual time on the file's own clock, which leaves out the cuts before it and puts in the
// holds; what was cut out itself goes to where the cut is.
pc::Time VideoRecorder::InFile(pc::Time time) const {
    pc::Time earlier = 0;
    for (const Cut& cut : cuts_) {
        if (time < cut.at) break;
        earlier += std::min(cut.length, time - cut.at);
    }
    for (const Cut& hold : holds_) {
        if (time >= hold.at) time += hold.length;
    }
    return time - earlier;
}

// The screen of the questions, with the last answer on it, stays on show in the file for the
// hold, and the sound has as much silence: the card is silent there, as the music starts only
// after the mode set.
void VideoRecorder::HoldAnswers(pc::Time at) {
    const pc::Time before = InFile(at);
    holds_.push_back({at, settings_.hold_answers});
    auto job = std::make_unique<Job>();
    job->sound = true;
    job->time = before;
    job->silence = Rescale(static_cast<int64_t>(settings_.hold_answers), pc::kNanosecondsPerSecond,
                           kSoundRate);
    Enqueue(std::move(job));
}

void VideoRecorder::TakeEffectMark(std::string_view name, bool begin, uint64_t frame) {
    if (begin) marks_.push_back({std::string(name), frame});
}

// The chapter that a recorded frame begins: the effect begun last by then. The frames before
// the first effect are the sound-card questions.
void VideoRecorder::StartChapters(uint64_t number, pc::Time time) {
    std::string name;
    while (!marks_.empty() && marks_.front().frame <= number) {
        name = marks_.front().name;
        marks_.pop_front();
    }
    if (name.empty() && chapters_.empty()) name = "questions";
    if (name.empty()) return;
    const auto start = static_cast<int64_t>(time - origin_);
    if (!chapters_.empty() && chapters_.back().start == start) {
        chapters_.back().name = name;
    } else {
        chapters_.push_back({name, start, 0});
    }
}

void VideoRecorder::TakeFrame(const pc::Frame& frame) {
    if (!ready_ || finished_ || ended_ || failure_.Failed()) return;
    if (!settings_.frames.Contains(frame.number)) {
        ended_ = frame.number > settings_.frames.last;
        return;
    }
    const bool text = frame.mode == pc::Frame::Mode::Text;
    if (started_ && last_was_text_ && !text && settings_.hold_answers > 0 && holds_.empty())
        HoldAnswers(frame.time);
    last_was_text_ = text;
    const pc::Time time = InFile(frame.time);
    if (!started_) {
        // Made before the first job is queued, which the writer's thread takes under the
        // queue's lock: the file is there for it.
        std::string error;
        file_ = VideoFile::Create(settings_.path, format_, *file_encoder_, settings_.tags, error);
        file_encoder_.reset();
        if (!file_) {
            Fail(error);
            return;
        }
        if (settings_.sound_gain_db != 0) file_->RaiseSound(settings_.sound_gain_db);
        started_ = true;
        origin_ = time;
        for (auto& sound : early_sound_)
            Enqueue(std::move(sound));
        early_sound_.clear();
    }
    StartChapters(frame.number, time);
    auto image = std::make_shared<FrameImage>();
    DrawFrame(frame, *image);
    if (settings_.rate == 0) {
        QueuePicture(std::move(image),
                     Rescale(static_cast<int64_t>(time - origin_), pc::kNanosecondsPerSecond,
                             picture_clock_),
                     time);
        return;
    }
    // The steps of the file's clock before this frame's time show the frame before it.
    if (shown_) {
        QueueSteps(time);
        shown_length_ = time - shown_since_;
    }
    shown_ = std::move(image);
    shown_since_ = time;
}

// With a rate: every step before `until` shows the frame on show.
void VideoRecorder::QueueSteps(pc::Time until) {
    for (;;) {
        const auto at = origin_ + static_cast<pc::Time>(Rescale(next_step_, settings_.rate,
                                                                pc::kNanosecondsPerSecond));
        if (at >= until) return;
        QueuePicture(shown_, next_step_++, at);
    }
}

void VideoRecorder::QueuePicture(std::shared_ptr<const FrameImage> image, int64_t pts,
                                 pc::Time time) {
    auto job = std::make_unique<Job>();
    job->pts = pts;
    job->time = time;
    if (written_frames_.load(std::memory_order_relaxed) == 0 &&
        queued_time_.load(std::memory_order_relaxed) == 0) {
        written_time_.store(time, std::memory_order_relaxed);
    }
    queued_time_.store(time, std::memory_order_relaxed);
    job->repeat = last_image_ && (image == last_image_ || SameImage(*image, *last_image_));
    if (!job->repeat) last_image_ = std::move(image);
    job->image = last_image_;
    Enqueue(std::move(job));
}

void VideoRecorder::SkipSamples(const AudioBlock& block) {
    if (!started_) TakeSamples(block);
}

void VideoRecorder::TakeSamples(const AudioBlock& block) {
    if (!ready_ || finished_ || ended_ || block.frames == 0) return;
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
            auto room = [this] { return frames_.size() < max_queued_frames_ || failure_.Failed(); };
            if (!room() && settings_.live && !said_slow_ && settings_.say) {
                said_slow_ = true;
                lock.unlock();
                settings_.say(
                    "the recording cannot keep up with the show, which slows down to wait for "
                    "it; no frame is left out");
                lock.lock();
            }
            space_.wait(lock, room);
        }
        if (failure_.Failed()) return;
        if (!job->sound) frames_.push_back(job.get());
        jobs_.push_back(std::move(job));
    }
    work_.notify_all();
    done_.notify_all();
}

VideoRecorder::Job* VideoRecorder::NextFrame(uint64_t index) {
    std::unique_lock lock(mutex_);
    work_.wait(lock, [&] { return index < front_frame_ + frames_.size() || closing_; });
    if (index >= front_frame_ + frames_.size()) return nullptr;
    return frames_[index - front_frame_];
}

// Hands the packets to the frames they belong to, one a frame in order: a frame before a
// packet's own that has none is whole without one. With `all`, the frames still waiting are
// whole too.
void VideoRecorder::Deliver(std::vector<PacketPtr>& packets, std::deque<Job*>& pending, bool all) {
    {
        std::lock_guard lock(mutex_);
        // Each frame makes one packet, in the order the codec decodes them, which with
        // B-frames is not the frames' own: the writer writes them in the order they came.
        for (PacketPtr& packet : packets) {
            if (pending.empty()) break;
            pending.front()->packets.push_back(std::move(packet));
            pending.front()->done = true;
            pending.pop_front();
        }
        if (all) {
            for (Job* job : pending)
                job->done = true;
            pending.clear();
        }
    }
    packets.clear();
    done_.notify_all();
}

// The lane's pictures are coded on a thread of their own, so that this one scales and
// converts the next picture while the codec works on the last: FFV1 codes a picture on its
// slice threads while its caller waits.
void VideoRecorder::Encode() {
    pthread_setname_np(pthread_self(), "video encoder");
    // The coding thread and the codec's own threads, started from this one, inherit its
    // niceness.
    if (settings_.live) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLiveNiceness);
    const bool mkv = codecs_->intra_only;
    BoundedQueue<Feed> feeds(kFeedPictures);
    std::thread coder([&] { Code(feeds); });
    PictureConverter converter(format_, settings_.width, settings_.height);
    std::shared_ptr<const FrameImage> last_image;
    FramePtr last_picture;  // H.264 codes a repeated frame again
    for (;;) {
        uint64_t first = 0;
        {
            std::lock_guard lock(mutex_);
            first = next_run_;
            next_run_ += run_frames_;
        }
        Job* job = nullptr;
        for (uint64_t index = first; index < first + run_frames_; ++index) {
            job = NextFrame(index);
            if (!job) break;
            Feed item;
            item.job = job;
            // A repeated FFV1 frame is the same bytes again, which the writer has.
            if (!failure_.Failed() && !(mkv && job->repeat)) {
                if (job->image == last_image && last_picture) {
                    item.picture.reset(av_frame_clone(last_picture.get()));
                    item.picture->pts = job->pts;
                } else {
                    item.picture = converter.Make(*job->image, job->pts);
                    if (!mkv) {
                        last_image = job->image;
                        last_picture.reset(av_frame_clone(item.picture.get()));
                    }
                }
                job->image.reset();
            }
            feeds.Push(std::move(item));
        }
        Feed end;
        end.run_ends = true;
        end.last = job == nullptr;
        feeds.Push(std::move(end));
        if (!job) break;
    }
    coder.join();
}

void VideoRecorder::Code(BoundedQueue<Feed>& feeds) {
    const bool mkv = codecs_->intra_only;
    std::unique_ptr<Encoder> encoder;
    std::vector<PacketPtr> packets;
    std::deque<Job*> pending;  // fed to the encoder, their packets yet to come
    const std::string failed = "cannot record to " + settings_.path + ": ";
    for (;;) {
        std::optional<Feed> taken = feeds.Take();
        if (!taken) return;
        Feed& item = *taken;
        if (item.job) {
            if (item.picture && !failure_.Failed()) {
                if (!encoder) {
                    std::string error;
                    encoder = OpenEncoder(error);
                    if (encoder && encoder->Setup() != setup_) {
                        encoder.reset();
                        error = "its encoders do not agree on the stream's set-up";
                    }
                    if (!encoder) Fail(failed + error);
                }
                if (encoder && !encoder->Encode(item.picture.get(), packets)) {
                    Fail(failed + "the picture encoder failed");
                }
            }
            pending.push_back(item.job);
            Deliver(packets, pending, mkv);
        }
        if (item.run_ends) {
            // A run of H.264 ends its stream: the frames still inside the encoder come out.
            if (encoder && !mkv) {
                if (!encoder->Encode(nullptr, packets)) Fail(failed + "the picture encoder failed");
                encoder.reset();
            }
            Deliver(packets, pending, true);
        }
        if (item.last) return;
    }
}

void VideoRecorder::Write() {
    pthread_setname_np(pthread_self(), "video writer");
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] {
                return (!jobs_.empty() && (jobs_.front()->sound || jobs_.front()->done)) ||
                       (closing_ && jobs_.empty());
            });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            if (!job->sound) {
                frames_.pop_front();
                ++front_frame_;
            }
        }
        space_.notify_all();
        if (failure_.Failed()) continue;
        if (job->sound) {
            WriteSound(*job);
        } else {
            WriteFrame(*job);
        }
    }
}

void VideoRecorder::WriteFrame(Job& job) {
    packets_.clear();
    if (codecs_->intra_only && job.repeat) {
        // Every FFV1 frame stands alone, so a repeated one is the same bytes again.
        for (const PacketPtr& packet : last_packets_) {
            packets_.emplace_back(av_packet_clone(packet.get()));
            packets_.back()->pts = packets_.back()->dts = job.pts;
        }
    } else {
        packets_ = std::move(job.packets);
        if (codecs_->intra_only) {
            last_packets_.clear();
            for (const PacketPtr& packet : packets_)
                last_packets_.emplace_back(av_packet_clone(packet.get()));
        }
    }
    if (last_pts_ >= 0) frame_ticks_ = job.pts - last_pts_;
    last_pts_ = job.pts;
    for (PacketPtr& packet : packets_) {
        if (packet->duration == 0) packet->duration = frame_ticks_;
        if (!file_->WritePicture(packet.get())) {
            Fail(file_->Error());
            return;
        }
    }
    written_frames_.fetch_add(1, std::memory_order_relaxed);
    written_time_.store(job.time, std::memory_order_relaxed);
    ReleaseSound(TicksToSamples(job.pts + frame_ticks_), false);
}

void VideoRecorder::WriteSound(Job& job) {
    if (job.silence > 0) {
        sound_.InsertSilence(SoundIndex(job.time), job.silence);
        return;
    }
    sound_.Add(job.samples.data(), job.samples.size() / 2, job.rate_millihertz,
               SoundIndex(job.time));
}

void VideoRecorder::ReleaseSound(int64_t until, bool pad) {
    if (!sound_.Release(until, pad)) Fail(file_->Error());
}

void VideoRecorder::Finish() {
    if (finished_ || !ready_) return;
    // The last frame stays on show for as long as the one before it did.
    if (shown_ && !failure_.Failed())
        QueueSteps(shown_since_ + (shown_length_ > 0 ? shown_length_ : kRefreshNanoseconds));
    finished_ = true;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_all();
    done_.notify_all();
    for (std::thread& lane : lanes_)
        lane.join();
    done_.notify_all();
    writer_.join();
    if (!failure_.Failed()) {
        sound_.Finish();
        if (started_) ReleaseSound(TicksToSamples(last_pts_ + frame_ticks_), true);
    }
    const int64_t end =
        Rescale(last_pts_ + frame_ticks_, picture_clock_, pc::kNanosecondsPerSecond);
    std::erase_if(chapters_,
                  [end](const VideoFile::Chapter& chapter) { return chapter.start >= end; });
    for (size_t i = 0; i < chapters_.size(); ++i)
        chapters_[i].end = i + 1 < chapters_.size() ? chapters_[i + 1].start : end;
    if (file_) {
        if (!file_->Close(started_ && !failure_.Failed() ? chapters_
                                                         : std::vector<VideoFile::Chapter>{}))
            Fail(file_->Error());
    } else if (created_) {
        // No frame came: a file made for it, still empty, goes again; one that was there
        // before is left as it was.
        struct stat held = {}, named = {};
        if (fstat(lock_, &held) == 0 && held.st_size == 0 &&
            stat(settings_.path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            unlink(settings_.path.c_str());
    }
}

pc::Time VideoRecorder::Behind() const {
    const pc::Time queued = queued_time_.load(std::memory_order_relaxed);
    const pc::Time written = written_time_.load(std::memory_order_relaxed);
    return queued > written ? queued - written : 0;
}

std::optional<Recorder::Written> VideoRecorder::Wrote() const {
    const uint64_t frames = written_frames_.load(std::memory_order_relaxed);
    if (!file_ || !finished_ || frames == 0) return std::nullopt;
    Written written;
    written.name = settings_.path;
    written.kind = Written::Kind::Video;
    written.frames = frames;
    written.span = static_cast<pc::Time>(
        Rescale(last_pts_ + frame_ticks_, picture_clock_, pc::kNanosecondsPerSecond));
    struct stat status = {};
    if (stat(settings_.path.c_str(), &status) == 0)
        written.bytes = static_cast<uint64_t>(status.st_size);
    written.plays = true;
    // A file that failed was closed as far as it got: what of it plays is what reached the
    // disk whole, which a player finds by reading it.
    if (failure_.Failed()) {
        const VideoFile::Playable playable = VideoFile::ReadBack(settings_.path);
        written.frames = playable.pictures;
        written.span = static_cast<pc::Time>(playable.end);
        written.plays = playable.pictures > 0;
    }
    return written;
}

}  // namespace host
