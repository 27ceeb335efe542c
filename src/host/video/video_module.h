// The video recorder is built as a module of its own, beside the program, so that FFmpeg's
// libraries (a hundred shared objects and their symbol look-ups) load only for --record. The
// module exports this one function; the program opens it with dlopen (video_loader.cpp).
#pragma once

#include "host/record/recorder.h"
#include "host/video/video_recorder.h"

// A new recorder, owned by the caller; its Failure() says whether it could start. The program
// and the module are built together, from the same headers.
extern "C" host::Recorder* IntroMakeVideoRecorder(const host::VideoRecorder::Settings& settings);

namespace host {

constexpr const char* kVideoFactoryName = "IntroMakeVideoRecorder";
using VideoFactory = decltype(&IntroMakeVideoRecorder);

}  // namespace host
