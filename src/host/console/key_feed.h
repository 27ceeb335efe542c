// Where the machine's keys come from once the typed-ahead ones are used up: the window and
// the terminal. Live keys go into the BIOS buffer as they are pressed; in a headless run
// they are held until the show waits for one, so the same input gives the same run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "pc/keyboard.h"

namespace host {

class KeyFeed {
  public:
    // `live`: keys reach the BIOS buffer at once (window mode). Otherwise they wait for the
    // show to ask.
    KeyFeed(pc::Keyboard& keyboard, bool live) : keyboard_(keyboard), live_(live) {}

    // A key from the window or the terminal (any thread).
    void Add(uint16_t key);
    // The terminal's input has ended: no key will come from it any more.
    void EndOfInput();
    // Ends every wait: the run is stopping.
    void Stop();

    // The machine's key_wait hook: blocks until a key is in the BIOS buffer or the run
    // stops (true), or no key can come any more (false).
    bool WaitForKey();
    // True while the show is blocked in WaitForKey: virtual time stands still on purpose.
    bool Waiting() const { return waiting_.load(std::memory_order_relaxed); }

  private:
    pc::Keyboard& keyboard_;
    const bool live_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<uint16_t> held_;
    bool input_ended_ = false;
    bool stopping_ = false;
    std::atomic<bool> waiting_{false};
};

}  // namespace host
