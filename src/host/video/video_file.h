// A video file with picture and sound through FFmpeg's libraries, its container and codecs
// chosen by the file name: .mkv keeps every pixel and sample (FFV1, FLAC), .mp4 plays on any
// phone or web page (H.264 in yuv420p, AAC).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/record/sharp_scaler.h"
#include "host/record/sound_gain.h"
#include "host/shared/frame_image.h"
#include "host/video/video_format.h"

struct AVBufferPool;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace host {

// Picture times count in ticks of 1/125875 s: the mode-13h refresh, 25.175 MHz / (800 x 449),
// is exactly 1796 of them, so its frames fall on whole ticks.
constexpr int kPictureTicksPerSecond = 125875;
constexpr int kSoundRate = 48000;
// H.264 starts afresh with a key frame every two seconds of mode 13h.
constexpr int kKeyFrameInterval = 140;

// All that sets the two kinds of file apart, in one place.
struct FormatCodecs {
    const char* container;  // FFmpeg's names
    const char* picture_codec;
    const char* sound_codec;
    int pixel_format;   // the AVPixelFormat the picture encoder takes
    int sample_format;  // the AVSampleFormat the sound encoder takes
    // The picture's size when the user gives none.
    int width;
    int height;
    // Every picture coded on its own: a repeated frame is the same bytes again, and encoders
    // can share the frames one by one. Else they take runs that start with a key frame.
    bool intra_only;
    // Full-range RGB made limited-range BT.709 YCbCr, which the file says.
    bool bt709;
};
const FormatCodecs& CodecsOf(VideoFormat format);

// The shape of a file's pixels that shows its picture at 4:3: 1:1 for a 4:3 size, 5:6 for
// the show's own 640 x 400.
struct PixelAspect {
    int num = 1;
    int den = 1;
};
PixelAspect PixelAspectOf(int width, int height);

// Owned FFmpeg objects.
struct FrameDeleter {
    void operator()(AVFrame* frame) const;
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Frames of one pixel format and size whose buffers go back to the pool when the last
// reference to them goes: a picture is megabytes, which fresh from the system would have to
// be cleared page by page every frame.
class FramePool {
  public:
    FramePool(int format, int width, int height);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    FramePtr Get();

  private:
    int format_, width_, height_;
    int linesizes_[4] = {};
    std::vector<AVBufferPool*> planes_;
};

// Scales frame images to the file's size and turns them into frames in the codec's own pixel
// format; one for each thread that converts.
class PictureConverter {
  public:
    PictureConverter(VideoFormat format, int width, int height);
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // `image` as a new frame for the encoder, stamped with `pts`.
    FramePtr Make(const FrameImage& image, int64_t pts);

  private:
    const FormatCodecs& codecs_;
    FramePool pool_;
    SharpScaler scaler_;
    std::vector<uint32_t> scratch_;  // two rows, for blended ones
};

// One encoder of the format's picture or sound codec.
class Encoder {
  public:
    enum class Kind { Picture, Sound };
    // `threads` is for the codec's own threads (0: as many as it likes). A picture encoder
    // counts its times in picture ticks, or with a `rate` (frames a second) in frames.
    // Empty, with the reason in `error`, when the codec is missing from the libraries or
    // will not open. Encoders opened alike write the same stream set-up (Setup()).
    static std::unique_ptr<Encoder> Open(VideoFormat format, Kind kind, int width, int height,
                                         int threads, std::string& error, int rate = 0);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Encodes `frame` (or, when null, the end of the stream) and appends the packets that
    // are ready. False when the codec fails.
    bool Encode(const AVFrame* frame, std::vector<PacketPtr>& packets);

    AVCodecContext* Context() const { return context_; }
    // The codec's set-up as the container keeps it.
    std::string Setup() const;
    // Samples a sound frame must have (the last may have fewer).
    int FrameSize() const;

  private:
    explicit Encoder(AVCodecContext* context) : context_(context) {}
    AVCodecContext* context_;
};

// The file: its container with one picture and one sound stream, and the sound's encoding
// (blocks of samples cut to the codec's frames).
class VideoFile {
  public:
    // What the file says of itself: names and values, as players and ffprobe show them.
    using Tags = std::vector<std::pair<std::string, std::string>>;
    // Creates `path` and writes the container's header with `tags` and, as "encoder_settings",
    // the codecs' settings. Empty, with the reason in `error`.
    static std::unique_ptr<VideoFile> Create(const std::string& path, VideoFormat format,
                                             const Encoder& picture, const Tags& tags,
                                             std::string& error);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // A packet from an encoder opened as `picture` was, its times in that encoder's.
    bool WritePicture(AVPacket* packet);
    // Stereo 16-bit samples at 48 kHz (L, R interleaved), after all written before.
    bool WriteSound(const int16_t* samples, size_t frames);
    // The sound raised by `decibels`, from here on.
    void RaiseSound(double decibels);
    // A part of the file by name, from `start` to `end` in nanoseconds of the file's time.
    struct Chapter {
        std::string name;
        int64_t start = 0;
        int64_t end = 0;
    };
    // Encodes the sound's last frames and writes the container's index and trailer, with the
    // chapters, in their order. Also on a failed file, which is then closed as far as it got,
    // without them. MP4 written in fragments has its index at the start, before any chapter is
    // known: a whole file is rewritten once, as one with its chapters and its index in front,
    // through a file beside it that replaces it only when complete.
    bool Close(const std::vector<Chapter>& chapters = {});

    // Why the last call failed.
    const std::string& Error() const { return error_; }

    // What a player finds in the file at `path`, read back packet by packet: its pictures and
    // the end of the last one, in nanoseconds from the file's start. For a file that failed,
    // whose last packets may not have reached the disk whole.
    struct Playable {
        uint64_t pictures = 0;
        int64_t end = 0;
    };
    static Playable ReadBack(const std::string& path);

  private:
    VideoFile() = default;
    bool Fail(const std::string& what, int code);
    void AddChapters(AVFormatContext* format, const std::vector<Chapter>& chapters) const;
    bool RewriteWithChapters(const std::vector<Chapter>& chapters);
    bool EncodePending(bool last);
    bool EncodeSound(const AVFrame* frame);

    std::string path_;
    VideoFormat kind_ = VideoFormat::Matroska;
    AVFormatContext* format_ = nullptr;
    std::unique_ptr<Encoder> sound_;
    int picture_clock_ = kPictureTicksPerSecond;  // ticks a second of the pictures' times
    std::vector<int16_t> pending_;                // samples short of a whole sound frame
    SoundGain gain_;
    int64_t samples_sent_ = 0;
    std::vector<PacketPtr> packets_;
    bool open_ = false;
    std::string error_;
};

}  // namespace host
