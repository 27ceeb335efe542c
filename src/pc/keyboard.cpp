// The keyboard buffer, shared between the host's input thread and the machine's.
#include "pc/keyboard.h"

namespace pc {

void Keyboard::Push(uint16_t key) {
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
}

// Takes the lock once per character through Push, so a key pushed by another thread can land in
// the middle of the text.
void Keyboard::Type(const char* text) {
    for (; *text; ++text)
        Push(KeyForAscii(*text));
}

bool Keyboard::Available() const {
    std::lock_guard lock(mutex_);
    return !keys_.empty();
}

// The empty test and the removal share one lock, so no other reader can take the key between them.
uint16_t Keyboard::Pop() {
    std::lock_guard lock(mutex_);
    if (keys_.empty()) return 0;
    const uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
}

void Keyboard::Clear() {
    std::lock_guard lock(mutex_);
    keys_.clear();
}

uint16_t KeyForAscii(char c) {
    // Set 1 scan codes of the US layout, by row of the keyboard.
    static constexpr struct {
        const char* keys;
        uint8_t first_scan;
    } kRows[] = {{"1234567890-=", 0x02},  {"qwertyuiop[]", 0x10}, {"asdfghjkl;'`", 0x1E},
                 {"\\zxcvbnm,./", 0x2B},  {"!@#$%^&*()_+", 0x02}, {"QWERTYUIOP{}", 0x10},
                 {"ASDFGHJKL:\"~", 0x1E}, {"|ZXCVBNM<>?", 0x2B}};
    // Unsigned, so a character above 127 does not sign-extend into the scan code byte.
    const uint8_t ascii = static_cast<uint8_t>(c);
    uint8_t scan = 0;
    // Returns early so that '\n' also carries 0x0D in its low byte.
    if (c == '\r' || c == '\n') return 0x1C0D;
    if (c == ' ') scan = 0x39;
    if (c == 27) scan = 0x01;
    if (c == '\b') scan = 0x0E;
    if (c == '\t') scan = 0x0F;
    for (const auto& row : kRows) {
        // The offset in the row is added to its first code: 'w', at offset 1 from 0x10, gives 0x11
        // and so 0x1177. A character found in no row keeps scan code 0.
        for (const char* k = row.keys; *k && !scan; ++k) {
            if (*k == c) scan = static_cast<uint8_t>(row.first_scan + (k - row.keys));
        }
    }
    return static_cast<uint16_t>(scan << 8 | ascii);
}

}  // namespace pc
