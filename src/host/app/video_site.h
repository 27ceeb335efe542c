// --for-video-site: what makes a recording as video sites take it best, in one place, for the
// options that it sets and the recorder that it tells.
#pragma once

#include "pc/clock.h"

namespace host {

struct VideoSite {
    // Sites re-time every rate but 24, 25, 30, 50 and 60; 60 keeps the most of the VGA's 70.
    static constexpr int kRate = 60;
    // The three questions at a pace a viewer reads them: each on screen 1.2 s before its
    // answer comes.
    static constexpr int kTypeInterval = 1200;
    // And the screen with the last answer a second longer, in the file only, with a second of
    // silence: the show itself goes straight on to the maze.
    static constexpr pc::Time kAnswerHold = pc::kNanosecondsPerSecond;
    // A 4:3 picture of 2160 lines or more is in a site's 4K class, which it re-encodes at its
    // highest bit rates (and at 1440 lines and more in its better codec); 3200 x 2400 makes
    // each of the show's 320 x 200 pixels exactly 10 x 12.
    static constexpr int kWidth = 3200;
    static constexpr int kHeight = 2400;
    // The whole show measures -18.6 LUFS integrated with a true peak of -6.6 dBFS (ffmpeg's
    // ebur128 over --wav); sites play at about -14, and 4.6 dB more leaves its peak at -2.0.
    static constexpr double kSoundGainDb = 4.6;
};

}  // namespace host
