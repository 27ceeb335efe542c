// The show played in the page: the machine, paced against the page's clock by the shared pacer,
// its frames, sound and text handed to the page, its waits made into the page's own (page_wait)
// so that the browser runs between them. The page's keys and controls come in from the
// exported calls (exports.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/shared/frame_image.h"
#include "host/shared/pacer.h"
#include "pc/frame.h"
#include "pc/machine.h"
#include "web/address.h"

namespace web {

class PageShow {
  public:
    explicit PageShow(const Address& address);

    // Plays from power-on to the show's end; returns on the show's exit (page_ended).
    void Play();

    // --- The page's side, between the waits ---
    void Key(uint16_t bios_key);
    // The picture in `slot` as 8-bit RGBA, opaque, until the next call.
    const uint8_t* Rgba(int slot);
    void SkipToNextEffect() { pacer_.SkipToNextEffect(); }
    // The page held the show (a pause) this long, or gave it this much more (a step: negative).
    void Discount(double milliseconds);
    // The machine runs this many milliseconds further ahead of the clock from now on (up to
    // the most that page_show.cpp allows); returns how far ahead it runs.
    double LengthenLead(double milliseconds);
    // The study view: while on, each frame handed to the page keeps its trace line
    // (host/shared/frame_trace.h) and its DAC, until a few dozen frames later.
    void Study(bool on) { studying_ = on; }
    // What makes this show again: the seed it has, and the keys of the address with those
    // typed since, as ?keys writes them.
    uint32_t Seed() const { return seed_; }
    std::string Keys() const;
    // Before Play: the whole show played through unseen, as the address has it, one character
    // a frame for the study view's strip: '0' plus the effect's index in kEffectNames (7 for
    // none), plus 8 when the retrace was missed and 16 when a page slipped. Empty when the
    // show would wait for a key.
    std::string Survey() const;
    // Frame `number`'s line, or empty when it was not kept.
    const std::string& TraceOf(uint64_t number) const;
    // Its 256 DAC entries, red, green and blue, 6 bits each; null when not kept.
    const uint8_t* DacOf(uint64_t number) const;

  private:
    pc::MachineHooks MakeHooks();
    void OnFrame(const pc::Frame& frame);
    void Post(const pc::Frame& frame, double show_at);
    bool OnKeyWait();

    // The pictures handed to the page and not yet shown: the machine runs at most the longest
    // lead and the sound's latency ahead, some eighty frames, so a slot is written again only
    // after the page has shown its picture or passed over it.
    static constexpr int kSlots = 128;

    Address address_;
    host::Pacer pacer_;
    std::unique_ptr<pc::Machine> machine_;
    std::array<host::FrameImage, kSlots> slots_;
    int next_slot_ = 0;
    // The last picture handed over: a graphics frame with the same picture version shows it
    // again, and the page need neither convert nor draw it.
    int last_slot_ = -1;
    uint64_t last_version_ = 0;
    uint64_t last_picture_ = 0;
    std::vector<uint8_t> rgba_;
    pc::Frame snapshot_;
    // The last frames' lines for the study view, by frame number modulo their count: twice as
    // many as the pictures the page may hold.
    struct Studied {
        uint64_t number = UINT64_MAX;
        std::string line;
        std::array<uint8_t, 768> dac{};
    };
    bool studying_ = false;
    // ?frame=N: up to frame N the machine runs unseen and unheard; N is due at once.
    bool Seeking(uint64_t number) const { return number < address_.frame; }
    bool sought_ = false;
    uint32_t seed_;
    std::string typed_;
    std::array<Studied, 2 * kSlots> studied_;
    // When the last frame handed over is to be shown: a snapshot goes after it.
    double last_show_at_ = 0;
    int unseen_frames_ = 0;
    // Whether the music player has read a row, and the frame by which it should have if the
    // card is where the show's answers put it, looked at once.
    bool music_heard_ = false;
    std::optional<uint64_t> music_check_at_;
    bool music_looked_ = false;
    double lead_;  // milliseconds
    // Frames the card has put out since power-on.
    size_t card_frames_ = 0;
};

}  // namespace web
