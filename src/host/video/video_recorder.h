// The video room (src/host/video): --record and all that needs FFmpeg's libraries. Built as
// a module of its own (intro-video.so) that the program loads only for --record: the
// recorder, the file it writes, the formats' settings and the loader the program calls.
//
// --record FILE: picture and sound in one video file, every frame the VGA hands out at its
// own virtual time, the sound sample-aligned with it. Encoding runs on threads of its own
// behind a bounded queue: the machine waits only when they fall that far behind, and no frame
// is ever dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/record/frame_range.h"
#include "host/record/recorder.h"
#include "host/record/recorder_failure.h"
#include "host/shared/bounded_queue.h"
#include "host/shared/frame_image.h"
#include "host/video/sound_track.h"
#include "host/video/video_file.h"

namespace host {

class VideoRecorder : public Recorder {
  public:
    struct Settings {
        std::string path;  // .mkv or .mp4
        // 4:3 on square pixels, or the show's own 640 x 400; 0: the format's own size
        // (FormatCodecs).
        int width = 0;
        int height = 0;
        FrameRange frames;
        // Frames a second, each the frame a display of that rate would show at its time;
        // 0: every frame of the show once, at its own time.
        int rate = 0;
        VideoFile::Tags tags;  // what the file says of itself (VideoFile::Create)
        // In the file only: the last text screen before the first graphics frame (the
        // questions with their last answer) held this much longer, with as much silence, the
        // rest of the file that much later; 0: none.
        pc::Time hold_answers = 0;
        // The sound raised by this many decibels (SoundGain); 0: the card's own level.
        double sound_gain_db = 0;
        int threads = 0;          // for encoding; 0: one for each processor this process may use
        size_t queue_frames = 0;  // that may wait for the encoders; 0: seconds of the show
        // The show plays in real time beside the recording: the encoders give way to it, and
        // `say` is told once when they cannot keep up, so that the show has to wait for them.
        bool live = false;
        std::function<void(const std::string&)> say;
    };
    // Opens an encoder, which says whether they can be, locks the file (made when missing) and
    // starts the encoders; Failure() says why not. The file is written over from the range's
    // first frame on: a recorder finished before has left it as it was, or removed it again
    // when it made it.
    explicit VideoRecorder(const Settings& settings);
    ~VideoRecorder() override;

    void TakeFrame(const pc::Frame& frame) override;
    bool WantsPicture(uint64_t number) const override { return settings_.frames.Contains(number); }
    void TakeSamples(const AudioBlock& block) override;
    // Before the first frame, as sound that may lie under it; later, nothing.
    void SkipSamples(const AudioBlock& block) override;
    void TakeCut(pc::Time at, pc::Time length) override;
    // Each effect is a chapter of the file, from its first frame on.
    void TakeEffectMark(std::string_view name, bool begin, uint64_t frame) override;
    void Finish() override;
    std::string Failure() const override { return failure_.Text(); }
    pc::Time Behind() const override;
    std::optional<Written> Wrote() const override;

  private:
    struct Job;
    // What a lane's converting thread hands its coding thread: a frame, with its picture
    // unless it needs none, and whether a run ends after it, or the lane's work.
    struct Feed {
        Job* job = nullptr;
        FramePtr picture;
        bool run_ends = false;
        bool last = false;
    };
    void QueuePicture(std::shared_ptr<const FrameImage> image, int64_t pts, pc::Time time);
    void QueueSteps(pc::Time until);
    void StartChapters(uint64_t number, pc::Time time);
    void HoldAnswers(pc::Time at);
    void Enqueue(std::unique_ptr<Job> job);
    void Encode();
    void Code(BoundedQueue<Feed>& feeds);
    Job* NextFrame(uint64_t index);
    void Deliver(std::vector<PacketPtr>& packets, std::deque<Job*>& pending, bool all);
    void Write();
    void WriteFrame(Job& job);
    void WriteSound(Job& job);
    void ReleaseSound(int64_t until, bool pad);
    int64_t SoundIndex(pc::Time time) const;
    int64_t TicksToSamples(int64_t ticks) const;
    pc::Time InFile(pc::Time time) const;
    std::unique_ptr<Encoder> OpenEncoder(std::string& error) const;
    void Fail(const std::string& failure);

    Settings settings_;
    VideoFormat format_ = VideoFormat::Matroska;
    const FormatCodecs* codecs_ = nullptr;
    std::unique_ptr<VideoFile> file_;        // made at the range's first frame
    std::unique_ptr<Encoder> file_encoder_;  // the one opened first, until the file is made
    bool ready_ = false;                     // the encoders started
    bool created_ = false;                   // the file was made by this run
    std::string setup_;  // the picture codec's set-up in the file, which every encoder has
    int encoder_threads_ = 0;
    // Each lane has an encoder of its own and takes runs of this many frames: FFV1 codes every
    // frame alone; H.264 codes runs that start with a key frame, each on a fresh encoder.
    uint64_t run_frames_ = 1;
    std::vector<std::thread> lanes_;
    std::thread writer_;
    bool finished_ = false;
    int lock_ = -1;  // the file's descriptor, holding this run's lock on it
    RecorderFailure failure_;

    // The machine's side.
    bool started_ = false;  // a frame of the range has come
    bool ended_ = false;    // a frame after the range has come
    bool said_slow_ = false;
    pc::Time origin_ = 0;  // the first recorded frame's time: 0 in the file
    struct Cut {
        pc::Time at, length;
    };
    std::vector<Cut> cuts_;   // spans of the show left out, in order
    std::vector<Cut> holds_;  // and the spans put in, at virtual times of the show
    bool last_was_text_ = false;
    std::shared_ptr<const FrameImage> last_image_;
    // With a rate: the frame on show, since when, and the next step of the file's clock.
    std::shared_ptr<const FrameImage> shown_;
    pc::Time shown_since_ = 0;
    pc::Time shown_length_ = 0;  // of the frame before it, as the length of the last
    int64_t next_step_ = 0;
    std::deque<std::unique_ptr<Job>> early_sound_;  // sound before the first frame
    // Effects begun, by the number of their first frame, not yet reached by a recorded frame;
    // and the file's chapters, their ends yet to be set.
    struct Mark {
        std::string name;
        uint64_t frame;
    };
    std::deque<Mark> marks_;
    std::vector<VideoFile::Chapter> chapters_;

    // Shared by all, under mutex_: the jobs in order, from the oldest not yet written, and
    // the frames among them by their index.
    mutable std::mutex mutex_;
    std::condition_variable space_, work_, done_;
    std::deque<std::unique_ptr<Job>> jobs_;
    std::deque<Job*> frames_;
    uint64_t front_frame_ = 0;  // index of frames_.front()
    uint64_t next_run_ = 0;     // the first frame of the next run a lane may take
    size_t max_queued_frames_ = 0;
    bool closing_ = false;

    // The writer's side.
    int picture_clock_ = kPictureTicksPerSecond;  // ticks a second of the pictures' times
    int64_t last_pts_ = -1;
    int64_t frame_ticks_ = 1796;  // the length of the last frame, in picture ticks
    // For the progress line: the virtual time of the last frame queued and of the last one
    // in the file; and the frames in the file.
    std::atomic<pc::Time> queued_time_{0};
    std::atomic<pc::Time> written_time_{0};
    std::atomic<uint64_t> written_frames_{0};
    std::vector<PacketPtr> last_packets_;
    std::vector<PacketPtr> packets_;
    SoundTrack sound_{[this](const int16_t* samples, size_t frames) {
        return file_->WriteSound(samples, frames);
    }};
};

}  // namespace host
