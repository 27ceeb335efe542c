// --record's recorder, from the video module beside the program or in its installed library
// folder: FFmpeg's libraries load only when it is asked for.
#pragma once

#include <memory>
#include <string>

#include "host/record/recorder.h"
#include "host/video/video_recorder.h"

namespace host {

// The recorder, whose Failure() says whether it could start; null with one sentence in
// `error` when the module or a library it needs cannot be loaded. The module stays loaded
// for the rest of the process, as the recorders it made run its code to the end.
std::unique_ptr<Recorder> LoadVideoRecorder(const VideoRecorder::Settings& settings,
                                            std::string& error);

}  // namespace host
