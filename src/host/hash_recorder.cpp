// The --hash lines, written to the stream in frame order as the frames come.
#include "host/hash_recorder.h"

#include "host/frame_hash.h"
#include "host/standard_streams.h"

namespace host {

void HashRecorder::TakeFrame(const pc::Frame& frame) {
    if (!range_.Contains(frame.number)) return;
    if (!hashed_ || frame.picture_version != version_) {
        digest_ = FrameDigest(frame);
        version_ = frame.picture_version;
        hashed_ = true;
    }
    WriteStandard(out_, HashLine(frame, digest_) + "\n", false);
}

void HashRecorder::Finish() {
    FlushStandard(out_);
}

}  // namespace host
