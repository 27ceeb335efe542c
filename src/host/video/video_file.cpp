// FFmpeg's libraries behind a few calls. FFV1 codes every frame on its own (a key frame each),
// so several encoders can share the pictures; H.264 is one encoder with threads of its own.
#include "host/video/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace host {
namespace {

constexpr AVRational kSoundTimeBase{1, kSoundRate};
// The mode-13h refresh in picture ticks: 800 x 449 dots at 25.175 MHz.
constexpr AVRational kRefreshRate{kPictureTicksPerSecond, 1796};
// H.264: x264's "veryfast" preset (High profile, CABAC) tuned for PSNR, which spends no bits on
// the grain and the psycho-visual changes that the show's hard-edged pictures do not need, at
// CRF 16: the whole show in 162 MB. Its PSNR against the frames is held down most by yuv420p's
// half-resolution colour (a textured frame of the maze walk reaches 38.1 dB at CRF 0),
// so CRF 9 gave back little for its 252 MB: 0.8 to 1.7 dB on three test frames. The faster
// presets made far larger files for the same quality (superfast 364 MB at CRF 12), the slower
// ones and B-frames spent a quarter more processor time, which two processors do not have to
// keep twice real time, for a file 2 % smaller (CRF 15 with two B-frames, 158 MB).
// AAC at a rate that keeps the module's bright samples.
constexpr const char* kPreset = "veryfast";
constexpr const char* kTune = "psnr";
constexpr const char* kQuality = "16";
constexpr int64_t kAacBitRate = 256000;

// FFV1 cuts a picture into rows and columns of slices, with at least as many columns as rows
// and fewer than twice as many. Its slice threads take the slices one by one as they come
// free, so two slices for each thread keep them all busy to the end of the picture, where
// one slice each would leave most waiting for the slowest; each slice more costs a little
// in the file (at 640 x 400, 4 a thread made it 2 % larger).
constexpr int kFfv1SlicesPerThread = 2;

int Ffv1Slices(int threads) {
    const int wanted = std::max(1, threads) * kFfv1SlicesPerThread;
    int best = 0;
    for (int rows = 2; rows < 32; ++rows) {
        for (int columns = rows; columns < 2 * rows; ++columns) {
            const int slices = rows * columns;
            if (slices >= wanted && (best == 0 || slices < best)) best = slices;
        }
    }
    return best;
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The library's own messages would interleave with ours; every failure is reported here.
void QuietLibraries() {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

// The DAC's colours are full-range RGB; players take a high-definition picture without tags
// as BT.709 in limited range (Y 16-235, Cb and Cr 16-240), so that is what it becomes, and
// says. Coefficients in 16.16: Kr 0.2126, Kb 0.0722 scaled by 219/255 for Y and by 224/255
// for the colour differences.
constexpr int32_t kYr = 11966, kYg = 40254, kYb = 4064;
constexpr int32_t kUr = -6596, kUg = -22189, kUb = 28785;
constexpr int32_t kVr = 28785, kVg = -26145, kVb = -2640;

uint8_t Luma(uint32_t c) {
    const int32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return static_cast<uint8_t>((kYr * r + kYg * g + kYb * b + (16 << 16) + 32768) >> 16);
}

void LumaRow(const uint32_t* rgb, int width, uint8_t* luma) {
    for (int x = 0; x < width; ++x)
        luma[x] = Luma(rgb[x]);
}

// Each 2 x 2 block of pixels gives the Cb and Cr of its mean colour.
void ChromaRow(const uint32_t* top, const uint32_t* bottom, int width, uint8_t* cb, uint8_t* cr) {
    for (int x = 0; x < width; x += 2) {
        int32_t r = 0, g = 0, b = 0;
        for (const uint32_t c : {top[x], top[x + 1], bottom[x], bottom[x + 1]}) {
            r += c >> 16 & 0xFF;
            g += c >> 8 & 0xFF;
            b += c & 0xFF;
        }
        // The sums are four pixels': 18 bits down, with 128 as the middle.
        cb[x / 2] =
            static_cast<uint8_t>((kUr * r + kUg * g + kUb * b + (128 << 18) + (1 << 17)) >> 18);
        cr[x / 2] =
            static_cast<uint8_t>((kVr * r + kVg * g + kVb * b + (128 << 18) + (1 << 17)) >> 18);
    }
}

// A scaled-up picture repeats each source row several times over: each distinct row (and
// pair of rows) is converted once and copied where it repeats, which is most of the work
// saved at 1600 x 1200.
void ToYuv420(const SharpScaler& scaler, uint32_t* scratch, AVFrame& yuv) {
    const int width = scaler.Width();
    const uint32_t* last_row = nullptr;
    const uint32_t* last_pair[2] = {nullptr, nullptr};
    auto plane = [&](int p, int y) {
        return yuv.data[p] + static_cast<ptrdiff_t>(y) * yuv.linesize[p];
    };
    for (int y = 0; y < scaler.Height(); y += 2) {
        const uint32_t* rows[2] = {scaler.Row(y, scratch), scaler.Row(y + 1, scratch + width)};
        for (int k = 0; k < 2; ++k) {
            const bool blended = rows[k] == scratch + k * width;
            if (rows[k] == last_row && !blended) {
                std::memcpy(plane(0, y + k), plane(0, y + k - 1), static_cast<size_t>(width));
            } else {
                LumaRow(rows[k], width, plane(0, y + k));
            }
            last_row = blended ? nullptr : rows[k];
        }
        const bool repeat = y > 0 && rows[0] == last_pair[0] && rows[1] == last_pair[1] &&
                            rows[0] != scratch && rows[1] != scratch + width;
        if (repeat) {
            for (int p = 1; p <= 2; ++p)
                std::memcpy(plane(p, y / 2), plane(p, y / 2 - 1), static_cast<size_t>(width / 2));
        } else {
            ChromaRow(rows[0], rows[1], width, plane(1, y / 2), plane(2, y / 2));
        }
        last_pair[0] = rows[0];
        last_pair[1] = rows[1];
    }
}

}  // namespace

const FormatCodecs& CodecsOf(VideoFormat format) {
    static constexpr FormatCodecs kMatroska{
        .container = "matroska",
        .picture_codec = "ffv1",
        .sound_codec = "flac",
        .pixel_format = AV_PIX_FMT_0RGB32,
        .sample_format = AV_SAMPLE_FMT_S16,
        // Each mode-13h pixel 2 x 2, each text pixel 1 x 1: every pixel of the show, once.
        .width = 640,
        .height = 400,
        .intra_only = true,
        .bt709 = false,
    };
    static constexpr FormatCodecs kMp4{
        .container = "mp4",
        .picture_codec = "libx264",
        .sound_codec = "aac",
        .pixel_format = AV_PIX_FMT_YUV420P,
        .sample_format = AV_SAMPLE_FMT_FLTP,
        // Square pixels, for the players and sites that ignore a file's pixel shape; a
        // mode-13h pixel is 5 x 6.
        .width = 1600,
        .height = 1200,
        .intra_only = false,
        .bt709 = true,
    };
    return format == VideoFormat::Matroska ? kMatroska : kMp4;
}

PixelAspect PixelAspectOf(int width, int height) {
    AVRational aspect{};
    av_reduce(&aspect.num, &aspect.den, int64_t{4} * height, int64_t{3} * width, INT32_MAX);
    return {aspect.num, aspect.den};
}

void FrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

void PacketDeleter::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

FramePool::FramePool(int format, int width, int height)
    : format_(format), width_(width), height_(height) {
    const auto pixel_format = static_cast<AVPixelFormat>(format);
    // Rows aligned for the codecs' vector code.
    av_image_fill_linesizes(linesizes_, pixel_format, FFALIGN(width, 64));
    size_t sizes[4] = {};
    ptrdiff_t strides[4] = {};
    for (int i = 0; i < 4; ++i)
        strides[i] = linesizes_[i];
    av_image_fill_plane_sizes(sizes, pixel_format, height, strides);
    for (int i = 0; i < 4 && sizes[i] > 0; ++i) {
        AVBufferPool* plane = av_buffer_pool_init(sizes[i], nullptr);
        if (!plane) throw std::bad_alloc();
        planes_.push_back(plane);
    }
}

FramePool::~FramePool() {
    // Frames still out keep their buffers: the pool itself goes when the last comes back.
    for (AVBufferPool*& plane : planes_)
        av_buffer_pool_uninit(&plane);
}

FramePtr FramePool::Get() {
    FramePtr frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    frame->format = format_;
    frame->width = width_;
    frame->height = height_;
    for (size_t i = 0; i < planes_.size(); ++i) {
        frame->buf[i] = av_buffer_pool_get(planes_[i]);
        if (!frame->buf[i]) throw std::bad_alloc();
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = linesizes_[i];
    }
    return frame;
}

PictureConverter::PictureConverter(VideoFormat format, int width, int height)
    : codecs_(CodecsOf(format)),
      pool_(codecs_.pixel_format, width, height),
      scaler_(width, height),
      scratch_(2 * static_cast<size_t>(width)) {}

PictureConverter::~PictureConverter() = default;

FramePtr PictureConverter::Make(const FrameImage& image, int64_t pts) {
    FramePtr frame = pool_.Get();
    if (codecs_.bt709) {
        scaler_.Prepare(image);
        ToYuv420(scaler_, scratch_.data(), *frame);
    } else {
        // FFV1 takes the pixels as they are.
        scaler_.Scale(image, reinterpret_cast<uint32_t*>(frame->data[0]), frame->linesize[0]);
    }
    frame->pts = pts;
    return frame;
}

std::unique_ptr<Encoder> Encoder::Open(VideoFormat format, Kind kind, int width, int height,
                                       int threads, std::string& error, int rate) {
    QuietLibraries();
    const FormatCodecs& codecs = CodecsOf(format);
    const char* name = kind == Kind::Picture ? codecs.picture_codec : codecs.sound_codec;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        error = std::string("the FFmpeg libraries have no ") + name + " encoder";
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) throw std::bad_alloc();
    std::unique_ptr<Encoder> encoder(new Encoder(context));
    // Both containers keep the codecs' set-up once, in the stream's header.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context->thread_count = threads;
    if (kind == Kind::Picture) {
        context->width = width;
        context->height = height;
        const PixelAspect aspect = PixelAspectOf(width, height);
        context->sample_aspect_ratio = AVRational{aspect.num, aspect.den};
        context->time_base = AVRational{1, rate > 0 ? rate : kPictureTicksPerSecond};
        context->framerate = rate > 0 ? AVRational{rate, 1} : kRefreshRate;
        context->pix_fmt = static_cast<AVPixelFormat>(codecs.pixel_format);
        if (codecs.bt709) {
            // The encoder writes these into the stream, and the container copies them.
            context->color_range = AVCOL_RANGE_MPEG;
            context->colorspace = AVCOL_SPC_BT709;
            context->color_primaries = AVCOL_PRI_BT709;
            context->color_trc = AVCOL_TRC_BT709;
        }
        if (codecs.intra_only) {
            context->gop_size = 1;
            context->level = 3;
            context->slices = Ffv1Slices(threads);
            // Golomb-Rice codes the long runs of a scaled-up picture in little time.
            av_opt_set(context->priv_data, "coder", "rice", 0);
        } else {
            context->gop_size = kKeyFrameInterval;
            context->max_b_frames = 0;
            av_opt_set(context->priv_data, "preset", kPreset, 0);
            av_opt_set(context->priv_data, "tune", kTune, 0);
            av_opt_set(context->priv_data, "crf", kQuality, 0);
        }
    } else {
        context->sample_rate = kSoundRate;
        context->time_base = kSoundTimeBase;
        av_channel_layout_default(&context->ch_layout, 2);
        context->sample_fmt = static_cast<AVSampleFormat>(codecs.sample_format);
        if (format == VideoFormat::Mp4) context->bit_rate = kAacBitRate;
    }
    if (const int code = avcodec_open2(context, codec, nullptr); code < 0) {
        error = std::string("cannot start the ") + name + " encoder: " + ErrorText(code);
        return nullptr;
    }
    return encoder;
}

Encoder::~Encoder() {
    avcodec_free_context(&context_);
}

std::string Encoder::Setup() const {
    if (context_->extradata == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(context_->extradata),
                       static_cast<size_t>(std::max(context_->extradata_size, 0)));
}

int Encoder::FrameSize() const {
    return context_->frame_size > 0 ? context_->frame_size : 4096;
}

bool Encoder::Encode(const AVFrame* frame, std::vector<PacketPtr>& packets) {
    if (avcodec_send_frame(context_, frame) < 0) return false;
    for (;;) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) throw std::bad_alloc();
        const int code = avcodec_receive_packet(context_, packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return false;
        packets.push_back(std::move(packet));
    }
}

namespace {

// The codecs' settings in a line, for the file's tags.
std::string EncoderSettings(VideoFormat format, const AVCodecContext& picture) {
    const std::string size = std::to_string(picture.width) + " x " + std::to_string(picture.height);
    if (format == VideoFormat::Matroska) {
        return "FFV1 version 3, Golomb-Rice, " + std::to_string(picture.slices) + " slices, RGB, " +
               size + ", every frame a key frame; FLAC, 16-bit stereo, " +
               std::to_string(kSoundRate) + " Hz";
    }
    return std::string("H.264 (x264, preset ") + kPreset + ", tune " + kTune + ", CRF " + kQuality +
           ", no B-frames, a key frame every " + std::to_string(kKeyFrameInterval) +
           " frames), yuv420p BT.709 limited range, " + size + "; AAC, " +
           std::to_string(kAacBitRate / 1000) + " kbit/s, " + std::to_string(kSoundRate) + " Hz";
}

}  // namespace

std::unique_ptr<VideoFile> VideoFile::Create(const std::string& path, VideoFormat format,
                                             const Encoder& picture, const Tags& tags,
                                             std::string& error) {
    QuietLibraries();
    std::unique_ptr<VideoFile> file(new VideoFile);
    file->path_ = path;
    file->kind_ = format;
    const FormatCodecs& codecs = CodecsOf(format);
    auto fail = [&](const std::string& what, int code) {
        error = "cannot write " + path + ": " + what + (code < 0 ? ": " + ErrorText(code) : "");
        return nullptr;
    };
    if (avformat_alloc_output_context2(&file->format_, nullptr, codecs.container, path.c_str()) <
        0) {
        return fail("no such container in the FFmpeg libraries", 0);
    }
    file->sound_ = Encoder::Open(format, Encoder::Kind::Sound, 0, 0, 1, error);
    if (!file->sound_) return nullptr;
    for (const Encoder* encoder : {&picture, static_cast<const Encoder*>(file->sound_.get())}) {
        AVStream* stream = avformat_new_stream(file->format_, nullptr);
        if (!stream) throw std::bad_alloc();
        avcodec_parameters_from_context(stream->codecpar, encoder->Context());
        stream->time_base = encoder->Context()->time_base;
        if (encoder == &picture) {
            stream->sample_aspect_ratio = encoder->Context()->sample_aspect_ratio;
            stream->avg_frame_rate = encoder->Context()->framerate;
            file->picture_clock_ = encoder->Context()->time_base.den;
        } else {
            // The encoder's priming is left out of the file (EncodeSound), so there is none
            // for a player to skip.
            stream->codecpar->initial_padding = 0;
        }
    }
    for (const auto& [name, value] : tags)
        av_dict_set(&file->format_->metadata, name.c_str(), value.c_str(), 0);
    av_dict_set(&file->format_->metadata, "encoder_settings",
                EncoderSettings(format, *picture.Context()).c_str(), 0);
    if (const int code = avio_open(&file->format_->pb, path.c_str(), AVIO_FLAG_WRITE); code < 0)
        return fail("cannot create it", code);
    // Each packet reaches the disk at once, and the containers are laid out so that a file
    // cut off at any point (a kill, a full disk) plays up to there: Matroska's clusters stand
    // alone, MP4 is written as self-contained fragments of at most a second.
    file->format_->flush_packets = 1;
    AVDictionary* options = nullptr;
    if (format == VideoFormat::Matroska) {
        av_dict_set(&options, "cluster_time_limit", "1000", 0);
    } else {
        // use_metadata_tags: MP4 keeps tags of any name, not only iTunes' own.
        av_dict_set(&options, "movflags",
                    "frag_keyframe+delay_moov+default_base_moof+use_metadata_tags", 0);
        av_dict_set(&options, "frag_duration", "1000000", 0);
    }
    const int code = avformat_write_header(file->format_, &options);
    av_dict_free(&options);
    if (code < 0) return fail("cannot start the container", code);
    file->open_ = true;
    return file;
}

VideoFile::~VideoFile() {
    if (open_) Close();
    if (format_) {
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
}

bool VideoFile::Fail(const std::string& what, int code) {
    if (error_.empty()) {
        error_ = "cannot write " + path_ + ": " + what + (code < 0 ? ": " + ErrorText(code) : "");
    }
    return false;
}

bool VideoFile::WritePicture(AVPacket* packet) {
    if (!error_.empty()) return false;
    packet->stream_index = 0;
    av_packet_rescale_ts(packet, AVRational{1, picture_clock_}, format_->streams[0]->time_base);
    if (const int code = av_interleaved_write_frame(format_, packet); code < 0)
        return Fail("the disk took no more", code);
    return true;
}

bool VideoFile::EncodeSound(const AVFrame* frame) {
    packets_.clear();
    if (!sound_->Encode(frame, packets_)) return Fail("the sound encoder failed", 0);
    for (PacketPtr& packet : packets_) {
        // AAC's first packet holds only the encoder's priming, before time 0: in the file it
        // would start the file 21 ms before its first frame, and a player that seeks by time
        // from the file's start would land a frame early. Without it the sound still starts
        // at 0, its first 21 ms rising from silence as that packet's half is missing.
        if (packet->pts + packet->duration <= 0) continue;
        packet->stream_index = 1;
        av_packet_rescale_ts(packet.get(), kSoundTimeBase, format_->streams[1]->time_base);
        if (const int code = av_interleaved_write_frame(format_, packet.get()); code < 0)
            return Fail("the disk took no more", code);
    }
    return true;
}

bool VideoFile::WriteSound(const int16_t* samples, size_t frames) {
    if (!error_.empty()) return false;
    pending_.insert(pending_.end(), samples, samples + 2 * frames);
    return EncodePending(false);
}

void VideoFile::RaiseSound(double decibels) {
    gain_ = SoundGain(decibels);
}

bool VideoFile::EncodePending(bool last) {
    const size_t size = static_cast<size_t>(sound_->FrameSize());
    size_t used = 0;
    while (pending_.size() - used >= 2 * size || (last && used < pending_.size())) {
        const size_t count = std::min(size, (pending_.size() - used) / 2);
        FramePtr frame(av_frame_alloc());
        if (!frame) throw std::bad_alloc();
        frame->nb_samples = static_cast<int>(count);
        frame->format = sound_->Context()->sample_fmt;
        frame->sample_rate = kSoundRate;
        av_channel_layout_copy(&frame->ch_layout, &sound_->Context()->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
        int16_t* in = &pending_[used];
        gain_.Apply(in, 2 * count);
        if (frame->format == AV_SAMPLE_FMT_S16) {
            std::copy(in, in + 2 * count, reinterpret_cast<int16_t*>(frame->data[0]));
        } else {
            float* left = reinterpret_cast<float*>(frame->data[0]);
            float* right = reinterpret_cast<float*>(frame->data[1]);
            for (size_t i = 0; i < count; ++i) {
                left[i] = in[2 * i] / 32768.0f;
                right[i] = in[2 * i + 1] / 32768.0f;
            }
        }
        frame->pts = samples_sent_;
        samples_sent_ += static_cast<int64_t>(count);
        used += 2 * count;
        if (!EncodeSound(frame.get())) return false;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(used));
    return true;
}

VideoFile::Playable VideoFile::ReadBack(const std::string& path) {
    QuietLibraries();
    Playable playable;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return playable;
    const int picture = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    PacketPtr packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    while (picture >= 0 && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == picture && packet->pts != AV_NOPTS_VALUE) {
            ++playable.pictures;
            playable.end = std::max(playable.end, av_rescale_q(packet->pts + packet->duration,
                                                               format->streams[picture]->time_base,
                                                               {1, 1'000'000'000}));
        }
        av_packet_unref(packet.get());
    }
    avformat_close_input(&format);
    return playable;
}

void VideoFile::AddChapters(AVFormatContext* format, const std::vector<Chapter>& chapters) const {
    for (size_t i = 0; i < chapters.size(); ++i) {
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!chapter) throw std::bad_alloc();
        chapter->id = static_cast<int64_t>(i) + 1;
        chapter->time_base = AVRational{1, 1'000'000'000};
        chapter->start = chapters[i].start;
        chapter->end = chapters[i].end;
        av_dict_set(&chapter->metadata, "title", chapters[i].name.c_str(), 0);
        // The container frees its chapters with itself.
        auto** grown = static_cast<AVChapter**>(
            av_realloc_array(format->chapters, format->nb_chapters + 1, sizeof *format->chapters));
        if (!grown) {
            av_dict_free(&chapter->metadata);
            av_free(chapter);
            throw std::bad_alloc();
        }
        format->chapters = grown;
        format->chapters[format->nb_chapters++] = chapter;
    }
}

bool VideoFile::Close(const std::vector<Chapter>& chapters) {
    if (!open_) return error_.empty();
    open_ = false;
    if (error_.empty()) {
        // What is short of a whole frame goes as the shorter last one.
        if (EncodePending(true)) EncodeSound(nullptr);
    }
    // Matroska writes chapters given after its header with its index at the end.
    if (error_.empty() && kind_ == VideoFormat::Matroska) AddChapters(format_, chapters);
    if (const int code = av_write_trailer(format_); code < 0) Fail("cannot finish it", code);
    if (const int code = avio_closep(&format_->pb); code < 0) Fail("cannot close it", code);
    if (error_.empty() && kind_ == VideoFormat::Mp4 && !chapters.empty())
        return RewriteWithChapters(chapters);
    return error_.empty();
}

// The fragments' packets copied as they are into a file of one piece, its index moved to the
// front (as sites and browsers like it, to play before the whole has come), its chapters in
// both the QuickTime and the Nero form that players read.
bool VideoFile::RewriteWithChapters(const std::vector<Chapter>& chapters) {
    // A device or a pipe named for the file cannot be read back: it keeps what it took. A
    // link named for it stays a link, to the file made anew where it points.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) return true;
    const std::filesystem::path target = std::filesystem::canonical(path_, ec);
    if (ec) return true;
    const std::string part = target.string() + ".part";
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    auto fail = [&](const std::string& what, int code) {
        if (in) avformat_close_input(&in);
        if (out) {
            if (out->pb) avio_closep(&out->pb);
            avformat_free_context(out);
        }
        std::remove(part.c_str());
        return Fail(what, code);
    };
    if (const int code = avformat_open_input(&in, target.c_str(), nullptr, nullptr); code < 0)
        return fail("cannot read it back to add its chapters", code);
    if (const int code = avformat_find_stream_info(in, nullptr); code < 0)
        return fail("cannot read it back to add its chapters", code);
    if (avformat_alloc_output_context2(&out, nullptr, "mp4", part.c_str()) < 0)
        return fail("no such container in the FFmpeg libraries", 0);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out, nullptr);
        if (!stream) throw std::bad_alloc();
        avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar);
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
        stream->sample_aspect_ratio = in->streams[i]->sample_aspect_ratio;
        stream->avg_frame_rate = in->streams[i]->avg_frame_rate;
        stream->disposition = in->streams[i]->disposition;
    }
    av_dict_copy(&out->metadata, format_->metadata, 0);
    AddChapters(out, chapters);
    if (const int code = avio_open(&out->pb, part.c_str(), AVIO_FLAG_WRITE); code < 0)
        return fail("cannot create " + part, code);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "faststart+use_metadata_tags", 0);
    const int started = avformat_write_header(out, &options);
    av_dict_free(&options);
    if (started < 0) return fail("cannot start its chaptered copy", started);
    PacketPtr packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    for (;;) {
        const int code = av_read_frame(in, packet.get());
        if (code == AVERROR_EOF) break;
        if (code < 0) return fail("cannot read it back to add its chapters", code);
        const AVRational from = in->streams[packet->stream_index]->time_base;
        av_packet_rescale_ts(packet.get(), from, out->streams[packet->stream_index]->time_base);
        packet->pos = -1;
        if (const int written = av_interleaved_write_frame(out, packet.get()); written < 0)
            return fail("the disk took no more of its chaptered copy", written);
    }
    if (const int code = av_write_trailer(out); code < 0)
        return fail("cannot finish its chaptered copy", code);
    if (const int code = avio_closep(&out->pb); code < 0)
        return fail("cannot close its chaptered copy", code);
    avformat_free_context(out);
    out = nullptr;
    avformat_close_input(&in);
    // With the file's own permissions, as the user may have set them on the file it replaced.
    std::filesystem::permissions(part, std::filesystem::status(target, ec).permissions(), ec);
    if (std::rename(part.c_str(), target.c_str()) != 0) {
        std::remove(part.c_str());
        return Fail("cannot put its chaptered copy in its place", 0);
    }
    return true;
}

}  // namespace host
