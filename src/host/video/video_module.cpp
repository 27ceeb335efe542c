// The video module's entry: the one symbol it exports.
#include "host/video/video_module.h"

extern "C" __attribute__((visibility("default"))) host::Recorder* IntroMakeVideoRecorder(
    const host::VideoRecorder::Settings& settings) {
    return new host::VideoRecorder(settings);
}
