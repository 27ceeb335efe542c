// --keys with --type-interval: the keys typed one at a time as the show's time goes on, as a
// person answers its questions, rather than all before the start. Every key's moment is a
// virtual time, so the same keys and interval give the same run.
#pragma once

#include <cstddef>
#include <string>

#include "pc/clock.h"
#include "pc/keyboard.h"

namespace host {

class KeyTypist {
  public:
    // Key n (from 0) is typed at (n + 1) x `interval` after power-on.
    KeyTypist(std::string keys, pc::Time interval) : keys_(std::move(keys)), interval_(interval) {}

    // Types into `keyboard` every key whose moment has come by `now`.
    void TypeDue(pc::Time now, pc::Keyboard& keyboard);
    // Keys still to be typed: a show that waits for one only has to let its time go on.
    bool Pending() const { return next_ < keys_.size(); }

  private:
    std::string keys_;
    pc::Time interval_;
    size_t next_ = 0;
};

}  // namespace host
