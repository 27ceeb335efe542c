// The console's side of the run: the messages of the host, and the waits for a key that the
// show asks for.
#include "host/app/session.h"
#include "host/console/printable.h"
#include "host/console/standard_streams.h"
#include "pc/vga.h"

namespace host {

// Messages name the user's paths and pass on libraries' words: shown escaped, on one line.
void Message(const std::string& text) {
    WriteStandard(stderr, "intro: " + Printable(text) + "\n");
}

bool Session::OnKeyWait() {
    if (windowed_) {
        // Virtual time stands still while the show waits, so no frame would show the prompt
        // it has just written: show the screen as it is now.
        machine_->vga().Snapshot(snapshot_);
        PostFrame(snapshot_);
    }
    const auto begin = Clock::now();
    const bool key = keys_->WaitForKey();
    pacer_.Discount(Clock::now() - begin);
    return key;
}

}  // namespace host
