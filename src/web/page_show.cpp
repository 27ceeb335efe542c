// The show in the page. The machine runs a little ahead of the clock, so that the sound it
// makes is queued in the audio worklet before it is due; each frame goes to the page with the
// moment it is due, and the page shows it then, with its sound.
#include "web/page_show.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
#include <string>

#include "host/shared/dac_colour.h"
#include "host/shared/effect_names.h"
#include "host/shared/frame_trace.h"
#include "host/shared/time_of_day.h"
#include "intro/main/entry.h"
#include "intro/main/gus_settings.h"
#include "intro/main/show.h"
#include "pc/keyboard.h"
#include "pc/vga.h"
#include "web/page_calls.h"

namespace web {
namespace {

// How far the machine runs ahead of the clock at first and at the most: the sound queued for
// the worklet. The page runs the machine once a display frame (16.7 ms at 60 Hz), or as
// the sound asks while no frames are displayed; a page busy drawing or collecting its garbage
// for longer than the rest of the lead leaves a gap in the sound, so the page lengthens the
// lead when it finds itself late. Keys reach the machine this much ahead of what is seen.
constexpr double kFirstLead = 150;
constexpr double kMostLead = 1000;
// The player reads its first row a third of a second into the first effect when the card is
// where the show's answers put it; a second in without one, it is not there.
constexpr uint64_t kFramesToFirstRow = 70;
// Running unseen (a skip, ?from), the machine looks up to the page this often, so that the
// page stays live while the show races to its effect.
constexpr int kUnseenFramesPerLook = 70;

double Milliseconds(host::Pacer::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The image as the canvas takes it: 8-bit RGBA, opaque.
void ToRgba(const host::FrameImage& image, std::vector<uint8_t>& rgba) {
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = uint32_t{host::DacTo8(image.dac[i * 3])} |
                     uint32_t{host::DacTo8(image.dac[i * 3 + 1])} << 8 |
                     uint32_t{host::DacTo8(image.dac[i * 3 + 2])} << 16 | 0xFF000000u;
    }
    rgba.resize(image.indices.size() * 4);
    auto* out = reinterpret_cast<uint32_t*>(rgba.data());
    for (const uint8_t index : image.indices)
        *out++ = colours[index];
}

}  // namespace

PageShow::PageShow(const Address& address)
    : address_(address),
      pacer_(true, address.from),
      seed_(address.seed ? *address.seed : host::RealTimeOfDay()),
      lead_(kFirstLead) {}

pc::MachineHooks PageShow::MakeHooks() {
    pc::MachineHooks hooks;
    hooks.frame = [this](const pc::Frame& frame) { OnFrame(frame); };
    hooks.picture_wanted = [this](uint64_t number) { return pacer_.IsOpen() && !Seeking(number); };
    hooks.console_out = [](std::string_view text) { page_console(text.data(), text.size()); };
    hooks.console_err = hooks.console_out;
    hooks.key_wait = [this] { return OnKeyWait(); };
    hooks.effect = [this](std::string_view name, bool begin, uint64_t frame) {
        pacer_.Mark(name, begin, machine_->Now());
        if (begin && !music_looked_ && !music_check_at_)
            music_check_at_ = frame + kFramesToFirstRow;
        if (begin) page_effect(std::string(name).c_str());
    };
    hooks.song_position = [this](const pc::SongPosition&) { music_heard_ = true; };
    hooks.audio = [this](const int16_t* samples, size_t frames, uint32_t rate_millihertz,
                         pc::Time time) {
        if (!sought_ && address_.frame > 0) return;
        pacer_.Split({samples, frames, rate_millihertz, time, machine_->gus(), card_frames_},
                     [](const host::AudioBlock& part, bool heard) {
                         if (heard) {
                             page_sound(part.samples, part.frames, part.rate_millihertz,
                                        static_cast<double>(part.card_frame));
                         }
                     });
        card_frames_ += frames;
    };
    return hooks;
}

void PageShow::Play() {
    pc::MachineConfig config;
    config.time_of_day = seed_;
    machine_ = std::make_unique<pc::Machine>(config, MakeHooks());
    machine_->keyboard().Type(address_.keys.c_str());
    machine_->Bind();
    try {
        page_ended(intro::RunIntro(), "");
    } catch (const pc::ProgramExit& exit) {
        page_ended(exit.code, "");
    } catch (const std::exception& fault) {
        page_ended(-1, fault.what());
    }
}

void PageShow::Post(const pc::Frame& frame, double show_at) {
    last_show_at_ = show_at;
    const bool same = last_slot_ >= 0 && frame.mode == pc::Frame::Mode::Graphics &&
                      frame.picture_version == last_version_;
    if (!same) {
        last_slot_ = next_slot_;
        next_slot_ = (next_slot_ + 1) % kSlots;
        host::DrawFrame(frame, slots_[static_cast<size_t>(last_slot_)]);
        // A text frame's cursor blinks by the frame number, which the version does not follow.
        last_version_ =
            frame.mode == pc::Frame::Mode::Graphics ? frame.picture_version : ~uint64_t{0};
        last_picture_ = frame.number;
    }
    const host::FrameImage& image = slots_[static_cast<size_t>(last_slot_)];
    page_frame(last_slot_, image.width, image.height, static_cast<double>(frame.number),
               static_cast<double>(last_picture_), show_at);
}

const uint8_t* PageShow::Rgba(int slot) {
    ToRgba(slots_[static_cast<size_t>(slot % kSlots)], rgba_);
    return rgba_.data();
}

void PageShow::OnFrame(const pc::Frame& frame) {
    if (music_check_at_ && frame.number >= *music_check_at_) {
        music_check_at_.reset();
        music_looked_ = true;
        if (!music_heard_ && intro::GusPresent) page_no_music(intro::GusPort, intro::GusIrq);
    }
    if (!pacer_.FrameGoesOut(frame.time) || Seeking(frame.number)) {
        if (++unseen_frames_ % kUnseenFramesPerLook == 0)
            page_wait(static_cast<int>(Wait::Busy), 0);
        return;
    }
    if (!sought_ && address_.frame > 0) {
        // The frame sought is due now: the clock starts again from it.
        sought_ = true;
        if (const auto until = pacer_.UntilDue(frame.time)) pacer_.Discount(-*until);
    }
    if (studying_) {
        Studied& kept = studied_[frame.number % studied_.size()];
        kept.number = frame.number;
        kept.line = host::TraceLine(frame);
        kept.dac = frame.dac;
    }
    bool posted = false;
    for (;;) {
        const std::optional<host::Pacer::Clock::duration> until = pacer_.UntilDue(frame.time);
        if (!until) {
            page_wait(static_cast<int>(Wait::Frame), 0);
            continue;
        }
        if (!posted) {
            Post(frame, emscripten_get_now() + Milliseconds(*until));
            posted = true;
        }
        const double ahead = Milliseconds(*until);
        if (ahead <= lead_) return;
        page_wait(static_cast<int>(Wait::Frame), ahead - lead_);
    }
}

std::string PageShow::Keys() const {
    // As ?keys (and --keys) writes them: Enter as \r, a backslash as two.
    std::string keys;
    for (const char c : address_.keys + typed_) {
        if (c == '\r') {
            keys += "\\r";
        } else if (c == '\\') {
            keys += "\\\\";
        } else {
            keys += c;
        }
    }
    return keys;
}

std::string PageShow::Survey() const {
    std::string marks;
    pc::MachineConfig config;
    config.time_of_day = seed_;
    pc::MachineHooks hooks;
    hooks.frame = [&marks](const pc::Frame& frame) {
        const pc::FrameCounters& c = frame.counters;
        const std::string_view name(c.effect.data());
        int effect = 7;
        for (int e = 0; e < static_cast<int>(std::size(host::kEffectNames)); ++e) {
            if (host::kEffectNames[e] == name) effect = e;
        }
        marks += static_cast<char>(
            '0' + (effect | (c.retrace_missed ? 8 : 0) | (c.page_slips > 0 ? 16 : 0)));
    };
    hooks.picture_wanted = [](uint64_t) { return false; };
    hooks.console_out = [](std::string_view) {};
    hooks.console_err = [](std::string_view) {};
    hooks.key_wait = [] { return false; };
    pc::Machine machine(config, std::move(hooks));
    machine.keyboard().Type(address_.keys.c_str());
    machine.Bind();
    try {
        intro::RunIntro();
    } catch (const pc::ProgramExit&) {
    } catch (const std::exception&) {
        marks.clear();  // it waited for a key that no one typed: no whole show to survey
    }
    // The show's modules keep their state from one run to the next: the show to be played
    // starts from power-on, as the survey did.
    intro::ResetModules();
    return marks;
}

const std::string& PageShow::TraceOf(uint64_t number) const {
    static const std::string none;
    const Studied& kept = studied_[number % studied_.size()];
    return kept.number == number ? kept.line : none;
}

const uint8_t* PageShow::DacOf(uint64_t number) const {
    const Studied& kept = studied_[number % studied_.size()];
    return kept.number == number ? kept.dac.data() : nullptr;
}

bool PageShow::OnKeyWait() {
    // Virtual time stands still while the show waits, so no frame would show the prompt it has
    // just written: the screen as it is now goes after the frames the page still holds.
    machine_->vga().Snapshot(snapshot_);
    Post(snapshot_, std::max(last_show_at_, emscripten_get_now()));
    const double begin = emscripten_get_now();
    while (!machine_->keyboard().Available())
        page_wait(static_cast<int>(Wait::Key), 0);
    Discount(emscripten_get_now() - begin);
    return true;
}

void PageShow::Key(uint16_t bios_key) {
    if (!machine_) return;
    machine_->keyboard().Push(bios_key);
    if (const char c = static_cast<char>(bios_key & 0xFF); c != 0) typed_ += c;
}

double PageShow::LengthenLead(double milliseconds) {
    lead_ = std::clamp(lead_ + milliseconds, kFirstLead, kMostLead);
    return lead_;
}

void PageShow::Discount(double milliseconds) {
    pacer_.Discount(std::chrono::duration_cast<host::Pacer::Clock::duration>(
        std::chrono::duration<double, std::milli>(milliseconds)));
}

}  // namespace web
