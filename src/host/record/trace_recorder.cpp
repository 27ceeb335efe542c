// Written on the machine's thread as each frame is handed out: a line takes a few
// microseconds, against the tens that the machine takes for a frame.
#include "host/record/trace_recorder.h"

#include "host/shared/frame_trace.h"

namespace host {

TraceRecorder::TraceRecorder(const std::string& path, FrameRange range)
    : file_(path), range_(range) {}

void TraceRecorder::TakeFrame(const pc::Frame& frame) {
    if (!range_.Contains(frame.number) || !file_.Writing()) return;
    std::string line = TraceLine(frame);
    line += '\n';
    file_.Write(line);
}

}  // namespace host
