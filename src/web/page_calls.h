// What the show's side asks of the page (web/show.js, reached as Module.page): the picture,
// the sound, the console's text, and the waits in which the browser runs its own events.
#pragma once

#include <cstddef>
#include <cstdint>

namespace web {

// Why the show hands the page its thread, and so when the page gives it back.
enum class Wait : int {
    Frame = 0,  // the machine is ahead of the clock: at the display's next frame
    Key = 1,    // the show waits for a key: when one comes
    Busy = 2,   // the machine runs unseen (a skip, ?from): as soon as the page has looked round
};

}  // namespace web

extern "C" {
// Frame `number`, to be shown at `show_at` (milliseconds on the page's clock, performance.now()):
// its picture, `width` x `height`, waits in slot `slot` for web_rgba, and is the picture of
// frame `picture` (an earlier one when nothing on the screen has changed since).
void page_frame(int slot, int width, int height, double number, double picture, double show_at);
// Stereo 16-bit frames that are heard, at the card's output rate; `card_frame` is where the
// first of them is in everything the card has put out since power-on (heard or not), so that
// a test can find them in the show's digests.
void page_sound(const int16_t* samples, size_t frames, uint32_t rate_millihertz, double card_frame);
// The text the show writes to DOS standard output or standard error.
void page_console(const char* text, size_t length);
// An effect of the show begins.
void page_effect(const char* name);
// Returns when the page gives the thread back (see Wait); `milliseconds` for Frame: how far
// the next frame is still ahead.
void page_wait(int why, double milliseconds);
// The show's answers put a card at `port` on `irq`, and a second into the show the player has
// not read a row: no card is there, and the show plays in silence.
void page_no_music(int port, int irq);
// The show has ended: its exit code, or a fault's message.
void page_ended(int code, const char* fault);
}
