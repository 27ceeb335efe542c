// The BIOS keyboard buffer: keys that the host has typed, waiting for the show to read them.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

namespace pc {

class Keyboard {
  public:
    // A key as the BIOS stores it: scan code in the high byte, ASCII in the low (0 for keys
    // that have none, such as the arrows). Safe from any thread.
    void Push(uint16_t key);
    // ASCII text, each character a key press; '\r' is Enter.
    void Type(const char* text);
    bool Available() const;
    // The next key, or 0 when the buffer is empty.
    uint16_t Pop();
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::deque<uint16_t> keys_;
};

// The scan code that a plain US keyboard sends for an ASCII character.
uint16_t KeyForAscii(char c);

}  // namespace pc
