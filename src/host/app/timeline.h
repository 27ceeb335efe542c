// --timeline: the frames each effect of the show ran over, from the show's own marks.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/effect_names.h"

namespace host {

class Timeline {
  public:
    // The machine's effect hook: `frame` is the number of the next frame to come.
    void Mark(std::string_view name, bool begin, uint64_t frame);

    // One line per effect, in the order they began: name, first frame, last frame ("-" for
    // an effect that was still running when the run ended).
    std::string Lines() const;
    // The effect running now, or empty (for the progress line; any thread).
    std::string Current() const;

  private:
    struct Span {
        std::string name;
        uint64_t first = 0;
        uint64_t end = 0;  // the first frame after it
        bool ended = false;
    };
    mutable std::mutex mutex_;
    std::vector<Span> spans_;
};

}  // namespace host
