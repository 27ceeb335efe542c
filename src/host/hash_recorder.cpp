// The --hash lines, written to the stream in frame order as the frames come.
#include "host/hash_recorder.h"

#include "host/frame_hash.h"

namespace host {

void HashRecorder::TakeFrame(const pc::Frame& frame) {
    if (!range_.Contains(frame.number)) return;
    const std::string line = HashLine(frame) + "\n";
    std::fputs(line.c_str(), out_);
}

void HashRecorder::Finish() {
    std::fflush(out_);
}

}  // namespace host
