// The show played in the page: the machine, paced against the page's clock by the shared pacer,
// its frames, sound and text handed to the page, its waits made into the page's own (page_wait)
// so that the browser runs between them. The page's keys and controls come in from the
// exported calls (exports.cpp).
#pragma once

#include <cstdint>
#include <memory>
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
    void SkipToNextEffect() { pacer_.SkipToNextEffect(); }
    // The page held the show (a pause) this long, or gave it this much more (a step: negative).
    void Discount(double milliseconds);

  private:
    pc::MachineHooks MakeHooks();
    void OnFrame(const pc::Frame& frame);
    void Post(const pc::Frame& frame, double show_at);
    bool OnKeyWait();

    Address address_;
    host::Pacer pacer_;
    std::unique_ptr<pc::Machine> machine_;
    host::FrameImage image_;
    std::vector<uint8_t> rgba_;
    pc::Frame snapshot_;
    // When the last frame handed over is to be shown: a snapshot goes after it.
    double last_show_at_ = 0;
    int unseen_frames_ = 0;
};

}  // namespace web
