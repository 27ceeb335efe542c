// The page's side of each call, as JavaScript that hands over to web/show.js. page_wait
// unwinds the show's stack (ASYNCIFY) and rewinds it when the page calls back.
#include "web/page_calls.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, page_frame, (int slot, int width, int height, double number, double picture,
                         double show_at), {
    Module.page.frame(slot, width, height, number, picture, show_at);
});

EM_JS(void, page_sound, (const int16_t* samples, size_t frames, uint32_t rate_millihertz,
                         double card_frame), {
    Module.page.sound(HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2),
                      rate_millihertz >>> 0, card_frame);
});

EM_JS(void, page_console, (const char* text, size_t length), {
    Module.page.console(UTF8ToString(text, length));
});

EM_JS(void, page_effect, (const char* name), {
    Module.page.effect(UTF8ToString(name));
});

EM_JS(void, page_wait, (int why, double milliseconds), {
    return Asyncify.handleSleep(function(wakeUp) { Module.page.wait(why, milliseconds, wakeUp); });
});

EM_JS(void, page_no_music, (int port, int irq), {
    Module.page.noMusic(port, irq);
});

EM_JS(void, page_ended, (int code, const char* fault), {
    Module.page.ended(code, UTF8ToString(fault));
});
// clang-format on
