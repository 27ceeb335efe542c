// The run's last words on what it wrote: each output by the name the user gave it and what it
// holds, whether the show ran to its end, was stopped or failed, so that nobody has to guess
// whether a file is whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/record/recorder.h"

namespace host {

enum class RunEnd { Finished, Stopped, Failed };

// Finished: a line for each output ("wrote show.mp4: 9,610 frames, 2:17 of show, 252 MB in
// 14.9 s"). Stopped at frame `frame`: one line ("stopped at frame 4,991: show.mp4 holds 1:11 of
// the show and plays"). Failed, after the failure's own sentence: what is left on disk. Empty
// when there is nothing to tell.
std::vector<std::string> LastLines(RunEnd end, uint64_t frame,
                                   const std::vector<Recorder::Written>& outputs,
                                   double wall_seconds);

}  // namespace host
