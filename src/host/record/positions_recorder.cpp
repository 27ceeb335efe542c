// The CSV's lines go out through a LineFile, which finds a write that fails.
#include "host/record/positions_recorder.h"

#include <cstdio>

namespace host {

PositionsRecorder::PositionsRecorder(const std::string& path) : file_(path) {}

void PositionsRecorder::TakeEffectMark(std::string_view name, bool begin, uint64_t) {
    if (begin)
        effect_ = name;
    else if (effect_ == name)
        effect_.clear();
}

void PositionsRecorder::TakeSongPosition(const pc::SongPosition& position) {
    position_ = position;
}

void PositionsRecorder::TakeFrame(const pc::Frame& frame) {
    if (!file_.Writing()) return;
    // With the first frame's row, so that a run which has none leaves the file as it was.
    if (!header_written_) {
        file_.Write("frame,time,effect,order,pattern,row,tick\n");
        header_written_ = true;
    }
    const double seconds = static_cast<double>(frame.time) / pc::kNanosecondsPerSecond;
    char line[128];
    const int place =
        std::snprintf(line, sizeof line, "%llu,%.6f,%s,",
                      static_cast<unsigned long long>(frame.number), seconds, effect_.c_str());
    if (position_) {
        std::snprintf(line + place, sizeof line - place, "%u,%u,%u,%u\n", position_->order,
                      position_->pattern, position_->row, position_->tick);
    } else {
        std::snprintf(line + place, sizeof line - place, ",,,\n");
    }
    file_.Write(line);
}

void PositionsRecorder::Finish() {
    file_.Finish();
}

}  // namespace host
