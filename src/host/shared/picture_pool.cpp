// The pool's frames are made once; a copy takes a free one, and its last pointer gives it back.
#include "host/shared/picture_pool.h"

#include <cassert>

namespace host {

// The half that the mode does not use keeps whatever an earlier copy left in `to`, so a reader
// must look at `mode` before it touches pixels or cells.
void CopyPicture(const pc::Frame& from, pc::Frame& to) {
    to.mode = from.mode;
    to.number = from.number;
    to.time = from.time;
    to.picture_version = from.picture_version;
    to.dac = from.dac;
    if (from.mode == pc::Frame::Mode::Graphics) {
        to.pixels = from.pixels;
        return;
    }
    to.cells = from.cells;
    to.cursor_column = from.cursor_column;
    to.cursor_row = from.cursor_row;
}

PicturePool::PicturePool(size_t count) : frames_(count) {
    // Room for every frame is taken here, so the push_back in Give never allocates. frames_ must
    // keep its size from here on, since free_ and the handed-out pointers point into it.
    free_.reserve(count);
    for (pc::Frame& frame : frames_)
        free_.push_back(&frame);
}

PicturePool::~PicturePool() {
    assert(free_.size() == frames_.size());
}

std::shared_ptr<const pc::Frame> PicturePool::Copy(const pc::Frame& frame) {
    pc::Frame* taken;
    {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [this] { return !free_.empty(); });
        taken = free_.back();
        free_.pop_back();
    }
    // Copied outside the lock: the frame is off the free list, so no other call of Copy can take
    // it meanwhile.
    CopyPicture(frame, *taken);
    return std::shared_ptr<const pc::Frame>(taken,
                                            [this, taken](const pc::Frame*) { Give(taken); });
}

void PicturePool::Give(pc::Frame* frame) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(frame);
    }
    returned_.notify_one();
}

}  // namespace host
