// What the page calls (web/*.js): one show at a time, its keys and controls, the scaling
// plan for the canvas, and ?verify.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>

#include "host/shared/effect_names.h"
#include "host/shared/scaling.h"
#include "host/shared/show_digests.h"
#include "pc/keyboard.h"
#include "web/address.h"
#include "web/page_show.h"

namespace {

std::unique_ptr<web::PageShow> show;
std::string last_text;  // what a call returns as text: the page copies it out at once
bool studying = false;  // web_study's, for every show from then on

}  // namespace

extern "C" {

// Reads the address's search part (without its '?', still encoded); returns the line that says
// what is wrong with it, or "". When it is "" and the address is not ?verify, web_play plays.
EMSCRIPTEN_KEEPALIVE const char* web_configure(const char* query) {
    const web::Address address = web::ParseAddress(query);
    last_text = address.error;
    if (address.error.empty() && !address.verify) {
        show = std::make_unique<web::PageShow>(address);
        show->Study(studying || address.study);
    }
    return last_text.c_str();
}

// The show's effects in their order, their names joined by commas, for the page's chooser.
EMSCRIPTEN_KEEPALIVE const char* web_effects() {
    last_text.clear();
    for (const std::string_view name : host::kEffectNames)
        last_text.append(last_text.empty() ? "" : ",").append(name);
    return last_text.c_str();
}

// Plays the show configured; returns at its end (the page calls it asynchronously).
EMSCRIPTEN_KEEPALIVE void web_play() {
    if (show) show->Play();
}

// The study view on or off; and a frame's trace line (JSON, "" when not kept) and its DAC (768
// bytes, or 0), while it is on.
EMSCRIPTEN_KEEPALIVE void web_study(int on) {
    studying = on != 0;
    if (show) show->Study(studying);
}

EMSCRIPTEN_KEEPALIVE const char* web_trace(double number) {
    return show ? show->TraceOf(static_cast<uint64_t>(number)).c_str() : "";
}

// The study view's strip: PageShow::Survey, before web_play.
EMSCRIPTEN_KEEPALIVE const char* web_survey() {
    last_text = show ? show->Survey() : "";
    return last_text.c_str();
}

// The seed and the keys that make the show playing now again, for an address that replays it.
EMSCRIPTEN_KEEPALIVE double web_seed() {
    return show ? show->Seed() : 0;
}

EMSCRIPTEN_KEEPALIVE const char* web_keys() {
    last_text = show ? show->Keys() : "";
    return last_text.c_str();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* web_dac(double number) {
    return show ? show->DacOf(static_cast<uint64_t>(number)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void web_key(int bios_key) {
    if (show) show->Key(static_cast<uint16_t>(bios_key));
}

// The picture in a slot that page_frame named, as RGBA for the canvas.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_rgba(int slot) {
    return show ? show->Rgba(slot) : nullptr;
}

// A character key, as a plain US keyboard sends it.
EMSCRIPTEN_KEEPALIVE void web_type(int ascii) {
    if (show) show->Key(pc::KeyForAscii(static_cast<char>(ascii)));
}

EMSCRIPTEN_KEEPALIVE void web_skip() {
    if (show) show->SkipToNextEffect();
}

EMSCRIPTEN_KEEPALIVE void web_discount(double milliseconds) {
    if (show) show->Discount(milliseconds);
}

// The machine `milliseconds` further ahead of the clock, the sound the page keeps queued that
// much longer; returns how far ahead it runs (0 without a show).
EMSCRIPTEN_KEEPALIVE double web_lengthen_lead(double milliseconds) {
    return show ? show->LengthenLead(milliseconds) : 0;
}

// The window's scaling plan for a frame of `width` x `height` in a canvas of `canvas_width` x
// `canvas_height`: into `plan`, the prescaled width and height, the target's x, y, width and
// height, and 1 when the last step is linear.
EMSCRIPTEN_KEEPALIVE void web_plan(int width, int height, int canvas_width, int canvas_height,
                                   int* plan) {
    const host::ScalingPlan p =
        host::PlanScaling(host::Scaling::Sharp, {width, height}, {canvas_width, canvas_height});
    const int values[] = {p.prescaled.width, p.prescaled.height, p.target.x,      p.target.y,
                          p.target.width,    p.target.height,    p.linear ? 1 : 0};
    for (const int value : values)
        *plan++ = value;
}

// ?verify, a show at a time so that the page can play both at once, one in a worker: a show
// against its digests' text gives its verdict's text, and the two verdicts in the shows' order
// give the line intro --verify prints.
EMSCRIPTEN_KEEPALIVE const char* web_verify_show(const char* keys, const char* digests) {
    last_text = host::FormatShowVerdict(host::VerifyShow({keys, digests}));
    return last_text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_verify_line(const char* first, const char* second) {
    const std::optional<host::ShowVerdict> verdicts[] = {host::ParseShowVerdict(first),
                                                         host::ParseShowVerdict(second)};
    if (!verdicts[0] || !verdicts[1]) {
        last_text = "a show's verdict did not come back whole";
    } else {
        const host::ShowVerdict both[] = {*verdicts[0], *verdicts[1]};
        last_text = host::CombineVerdicts(both).line;
    }
    return last_text.c_str();
}

}  // extern "C"
