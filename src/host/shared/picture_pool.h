// Pictures handed from the machine's thread to workers without memory taken for each: a fixed
// set of frames that the machine copies pictures into and the workers give back when done.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "pc/frame.h"

namespace host {

// Copies what the picture of `from` is made of (mode, number, time, version, DAC, and the
// pixels or the text cells and cursor): the rest a picture's reader never looks at.
void CopyPicture(const pc::Frame& from, pc::Frame& to);

class PicturePool {
  public:
    explicit PicturePool(size_t count);
    ~PicturePool();
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;

    // A copy of `frame`'s picture in one of the pool's frames, which goes back to the pool
    // when the last copy of the pointer goes. Waits while every frame is out, so the pool's
    // size bounds the memory whatever the workers' speed. Every pointer must be gone before
    // the pool is.
    std::shared_ptr<const pc::Frame> Copy(const pc::Frame& frame);

  private:
    void Give(pc::Frame* frame);

    std::vector<pc::Frame> frames_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<pc::Frame*> free_;
};

}  // namespace host
