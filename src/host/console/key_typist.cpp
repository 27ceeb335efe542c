/*
 * Catches up when called late: one call pushes every key already due, in order.
 */
#include "host/console/key_typist.h"

namespace host {

void KeyTypist::TypeDue(pc::Time now, pc::Keyboard& keyboard) {
    while (Pending() && now >= static_cast<pc::Time>(next_ + 1) * interval_) {
        keyboard.Push(pc::KeyForAscii(keys_[next_]));
        ++next_;
    }
}

}  // namespace host
