// --record FILE: picture and sound in one video file, every frame the VGA hands out at its
// own virtual time, the sound sample-aligned with it. Encoding runs on worker threads behind
// a bounded queue: the machine waits only when they fall that far behind, and no frame is
// ever dropped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/frame_image.h"
#include "host/options.h"
#include "host/recorder.h"
#include "host/resampler.h"
#include "host/video_file.h"

namespace host {

class VideoRecorder : public Recorder {
  public:
    struct Settings {
        std::string path;  // .mkv or .mp4
        int width = 1600;  // 4:3; a mode-13h pixel is 5 x 6 at the default
        int height = 1200;
        FrameRange frames;
        int threads = 0;  // workers; 0: one for each processor this process may use
    };
    // Creates the file and starts the workers; Failure() says why not.
    explicit VideoRecorder(const Settings& settings);
    ~VideoRecorder() override;

    void TakeFrame(const pc::Frame& frame) override;
    bool WantsPicture(uint64_t number) const override { return settings_.frames.Contains(number); }
    void TakeSamples(const AudioBlock& block) override;
    // Before the first frame, as sound that may lie under it; later, nothing.
    void SkipSamples(const AudioBlock& block) override;
    void TakeCut(pc::Time at, pc::Time length) override;
    void Finish() override;
    std::string Failure() const override;

  private:
    struct Job;
    void Enqueue(std::unique_ptr<Job> job);
    void Work();
    void Write();
    void WriteFrame(Job& job);
    void WriteSound(Job& job);
    void EmitSound(const std::vector<int16_t>& samples);
    void ReleaseSound(int64_t until, bool pad);
    int64_t SoundIndex(pc::Time time) const;
    pc::Time InFile(pc::Time time) const;
    void SetFailure(const std::string& failure);

    Settings settings_;
    VideoFormat format_ = VideoFormat::Matroska;
    std::unique_ptr<VideoFile> file_;
    // FFV1: one encoder for each worker; H.264: one, fed in order by the writer.
    std::vector<std::unique_ptr<Encoder>> encoders_;
    std::vector<std::thread> workers_;
    std::thread writer_;
    bool finished_ = false;
    int lock_ = -1;  // the file's descriptor, holding this run's lock on it

    // The machine's side.
    bool started_ = false;  // a frame of the range has come
    bool ended_ = false;    // a frame after the range has come
    pc::Time origin_ = 0;   // the first recorded frame's time: 0 in the file
    struct Cut {
        pc::Time at, length;
    };
    std::vector<Cut> cuts_;  // spans of the show left out, in order
    FrameImage last_image_;
    std::deque<std::unique_ptr<Job>> early_sound_;  // sound before the first frame
    uint64_t next_sequence_ = 0;

    // Shared by all, under mutex_: the jobs in order, from the oldest not yet written.
    mutable std::mutex mutex_;
    std::condition_variable space_, work_, done_;
    std::deque<std::unique_ptr<Job>> jobs_;
    uint64_t front_sequence_ = 0;  // of jobs_.front()
    uint64_t next_claim_ = 0;      // the next job a worker may take
    size_t queued_frames_ = 0;
    size_t max_queued_frames_ = 0;
    int busy_workers_ = 0;
    bool closing_ = false;
    std::string failure_;

    // The writer's side.
    int64_t last_pts_ = -1;
    int64_t frame_ticks_ = 1796;  // the length of the last frame, in picture ticks
    std::vector<PacketPtr> last_packets_;
    FramePtr last_picture_;
    std::vector<PacketPtr> packets_;
    Resampler resampler_{kSoundRate};
    uint32_t sound_rate_ = 0;    // of the resampler's present run, millihertz
    int64_t run_start_ = 0;      // where that run's first output sample belongs in the file
    int64_t run_made_ = 0;       // samples it has made
    int64_t sound_written_ = 0;  // samples in the file
    std::vector<int16_t> held_;  // the samples that come next, not yet under any picture
    std::vector<int16_t> converted_;
};

}  // namespace host
