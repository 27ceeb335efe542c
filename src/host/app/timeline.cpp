// Collects the show's effect marks into spans of frames.
#include "host/app/timeline.h"

#include <cstdio>

namespace host {

void Timeline::Mark(std::string_view name, bool begin, uint64_t frame) {
    std::lock_guard lock(mutex_);
    if (begin) {
        // The second frame only holds the place of the end until the span is closed; appending
        // keeps the spans in the order they began.
        spans_.push_back({std::string(name), frame, frame, false});
        return;
    }
    // Newest first: if a name has begun twice, the later span is closed. An end with no open span
    // of that name changes nothing.
    for (auto span = spans_.rbegin(); span != spans_.rend(); ++span) {
        if (span->name == name && !span->ended) {
            span->end = frame;
            span->ended = true;
            return;
        }
    }
}

std::string Timeline::Lines() const {
    std::lock_guard lock(mutex_);
    std::string lines;
    for (const Span& span : spans_) {
        char line[160];
        if (!span.ended) {
            std::snprintf(line, sizeof line, "%-16s %7llu       -\n", span.name.c_str(),
                          static_cast<unsigned long long>(span.first));
        } else {
            // An effect that began and ended within one frame still showed on that frame.
            const uint64_t last = span.end > span.first ? span.end - 1 : span.first;
            // Marks at frames 100 and 250 print 100 and 249.
            std::snprintf(line, sizeof line, "%-16s %7llu %7llu\n", span.name.c_str(),
                          static_cast<unsigned long long>(span.first),
                          static_cast<unsigned long long>(last));
        }
        lines += line;
    }
    return lines;
}

std::string Timeline::Current() const {
    std::lock_guard lock(mutex_);
    // When effects overlap, the one begun last is named; once it ends, an earlier one still open
    // is named again.
    for (auto span = spans_.rbegin(); span != spans_.rend(); ++span) {
        if (!span->ended) return span->name;
    }
    return {};
}

}  // namespace host
