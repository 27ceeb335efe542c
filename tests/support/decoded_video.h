// A video file read back through FFmpeg's demuxers and decoders, the way a player reads it:
// its streams, every picture's time and (as 0RGB32) pixels, and every sound sample.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct DecodedVideo {
    bool opened = false;
    int streams = 0;
    std::string picture_codec, sound_codec;
    int width = 0, height = 0;
    AVRational aspect{0, 1};  // sample aspect ratio
    AVRational picture_time_base{0, 1};
    int sound_rate = 0;
    std::vector<int64_t> pts;                   // picture times in picture_time_base
    std::vector<bool> key;                      // whether each picture is a key frame
    std::vector<std::vector<uint32_t>> pixels;  // kept when asked for
    std::vector<int16_t> left;                  // the sound's left channel
    int64_t sound_start =
        0;  // the first sample's time in samples: below 0 for an encoder's priming
    // The file's own start, as a player that seeks by time counts from it, in seconds.
    double start = 0;
    // The container's tags, as ffprobe shows them; names in lower case, as Matroska keeps
    // them in upper.
    std::map<std::string, std::string> tags;
    // The file's chapters in their order: title, and start and end in seconds.
    struct Chapter {
        std::string title;
        double start = 0, end = 0;
    };
    std::vector<Chapter> chapters;

    // From the first picture's start to the last one's end, the last as long as the one
    // before it.
    double PictureSeconds() const {
        // One picture has no gap to take its length from, so fewer than two give 0. With times 0,
        // 1, 2 and a time base of 1/70 the last gap is 1, and the result is (2 - 0 + 1) / 70 s.
        if (pts.size() < 2) return 0;
        const int64_t last = pts.back() - pts[pts.size() - 2];
        return static_cast<double>(pts.back() - pts.front() + last) * av_q2d(picture_time_base);
    }
    // The sample at which the sound ends, counted from the first picture's time.
    int64_t SoundEnd() const { return static_cast<int64_t>(left.size()) + sound_start; }
};

inline DecodedVideo DecodeVideo(const std::string& path, bool keep_pixels) {
    DecodedVideo video;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return video;
    avformat_find_stream_info(format, nullptr);
    video.opened = true;
    if (format->start_time != AV_NOPTS_VALUE)
        video.start = static_cast<double>(format->start_time) / AV_TIME_BASE;
    video.streams = static_cast<int>(format->nb_streams);
    for (const AVDictionaryEntry* tag = nullptr;
         (tag = av_dict_get(format->metadata, "", tag, AV_DICT_IGNORE_SUFFIX));) {
        std::string name = tag->key;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        video.tags[name] = tag->value;
    }
    for (unsigned i = 0; i < format->nb_chapters; ++i) {
        const AVChapter* chapter = format->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        video.chapters.push_back({title ? title->value : "",
                                  static_cast<double>(chapter->start) * av_q2d(chapter->time_base),
                                  static_cast<double>(chapter->end) * av_q2d(chapter->time_base)});
    }
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        // MP4 keeps its chapters' titles in a text track of their own, which is no picture
        // nor sound.
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) {
            --video.streams;
            continue;
        }
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], par);
        decoders[i]->pkt_timebase = format->streams[i]->time_base;
        avcodec_open2(decoders[i], codec, nullptr);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            video.picture_codec = codec->name;
            video.width = par->width;
            video.height = par->height;
            video.aspect = format->streams[i]->sample_aspect_ratio;
            video.picture_time_base = format->streams[i]->time_base;
        } else {
            video.sound_codec = codec->name;
            video.sound_rate = par->sample_rate;
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* rgb = nullptr;
    auto drain = [&](AVCodecContext* decoder) {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                video.pts.push_back(frame->best_effort_timestamp);
                video.key.push_back(frame->key_frame != 0);
                if (keep_pixels) {
                    std::vector<uint32_t> out(static_cast<size_t>(frame->width * frame->height));
                    rgb = sws_getCachedContext(rgb, frame->width, frame->height,
                                               static_cast<AVPixelFormat>(frame->format),
                                               frame->width, frame->height, AV_PIX_FMT_0RGB32,
                                               SWS_POINT, nullptr, nullptr, nullptr);
                    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
                    const int strides[1] = {frame->width * 4};
                    sws_scale(rgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    video.pixels.push_back(std::move(out));
                }
            } else {
                if (video.left.empty()) {
                    video.sound_start =
                        av_rescale_q(frame->best_effort_timestamp, decoder->pkt_timebase,
                                     AVRational{1, frame->sample_rate});
                }
                for (int s = 0; s < frame->nb_samples; ++s) {
                    if (frame->format == AV_SAMPLE_FMT_S16) {
                        video.left.push_back(
                            reinterpret_cast<const int16_t*>(frame->data[0])[2 * s]);
                    } else if (frame->format == AV_SAMPLE_FMT_FLTP) {
                        const float v = reinterpret_cast<const float*>(frame->data[0])[s];
                        video.left.push_back(static_cast<int16_t>(v * 32767.0f));
                    }
                }
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        AVCodecContext* decoder = decoders[static_cast<size_t>(packet->stream_index)];
        if (decoder && avcodec_send_packet(decoder, packet) >= 0) drain(decoder);
        av_packet_unref(packet);
    }
    for (AVCodecContext* decoder : decoders) {
        if (!decoder) continue;
        avcodec_send_packet(decoder, nullptr);
        drain(decoder);
        avcodec_free_context(&decoder);
    }
    sws_freeContext(rgb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return video;
}

}  // namespace testing_support
