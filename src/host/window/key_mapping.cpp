// The host's keys are the ones players and emulators use for the same things: F-keys and
// Ctrl combinations that the show itself never asks for.
#include "host/window/key_mapping.h"

#include "pc/keyboard.h"

namespace host {
namespace {

struct HostKey {
    SDL_Keycode key;
    uint16_t modifiers;  // all of these held (any side); 0: none needed
    HostCommand command;
};

constexpr HostKey kHostKeys[] = {
    {SDLK_F10, 0, HostCommand::Quit},
    {SDLK_q, KMOD_CTRL, HostCommand::Quit},
    {SDLK_c, KMOD_CTRL, HostCommand::Interrupt},
    {SDLK_PAUSE, 0, HostCommand::Pause},
    {SDLK_F9, 0, HostCommand::Pause},
    {SDLK_F6, 0, HostCommand::Step},
    {SDLK_F5, 0, HostCommand::Skip},
    {SDLK_F7, 0, HostCommand::VolumeDown},
    {SDLK_F8, 0, HostCommand::VolumeUp},
    {SDLK_F4, 0, HostCommand::Mute},
    {SDLK_VOLUMEDOWN, 0, HostCommand::VolumeDown},
    {SDLK_VOLUMEUP, 0, HostCommand::VolumeUp},
    {SDLK_MUTE, 0, HostCommand::Mute},
    {SDLK_AUDIOMUTE, 0, HostCommand::Mute},
    {SDLK_F3, 0, HostCommand::StudyOverlay},
    {SDLK_F11, 0, HostCommand::Fullscreen},
    {SDLK_RETURN, KMOD_ALT, HostCommand::Fullscreen},
    // Before plain F12, which matches whatever else is held.
    {SDLK_F12, KMOD_SHIFT, HostCommand::RawScreenshot},
    {SDLK_F12, 0, HostCommand::Screenshot},
};

// Each modifier group counts when either of its keys is held.
bool Holds(uint16_t modifiers, uint16_t wanted) {
    for (const uint16_t group : {KMOD_CTRL, KMOD_ALT, KMOD_SHIFT}) {
        if ((wanted & group) && !(modifiers & group)) return false;
    }
    return true;
}

}  // namespace

std::optional<HostCommand> HostCommandFor(SDL_Keycode key, uint16_t modifiers) {
    for (const HostKey& entry : kHostKeys) {
        if (entry.key == key && Holds(modifiers, entry.modifiers)) return entry.command;
    }
    return std::nullopt;
}

std::optional<uint16_t> BiosKeyFor(SDL_Keycode key, uint16_t modifiers) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 0x1C0D;
        case SDLK_ESCAPE:
            return 0x011B;
        case SDLK_BACKSPACE:
            return 0x0E08;
        case SDLK_TAB:
            return 0x0F09;
        case SDLK_UP:
            return 0x4800;
        case SDLK_DOWN:
            return 0x5000;
        case SDLK_LEFT:
            return 0x4B00;
        case SDLK_RIGHT:
            return 0x4D00;
        case SDLK_HOME:
            return 0x4700;
        case SDLK_END:
            return 0x4F00;
        case SDLK_PAGEUP:
            return 0x4900;
        case SDLK_PAGEDOWN:
            return 0x5100;
        case SDLK_INSERT:
            return 0x5200;
        case SDLK_DELETE:
            return 0x5300;
        default:
            break;
    }
    // F1-F10: scan codes 3Bh-44h, no ASCII (those the host keeps never get here).
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        return static_cast<uint16_t>((0x3B + (key - SDLK_F1)) << 8);
    }
    // Ctrl+letter types the control codes 01h-1Ah, for which SDL sends no text.
    if ((modifiers & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z) {
        const uint16_t scan = pc::KeyForAscii(static_cast<char>(key)) & 0xFF00;
        return static_cast<uint16_t>(scan | (key - SDLK_a + 1));
    }
    return std::nullopt;
}

std::string HostKeysHelp() {
    return R"(Keys in the window (the host's own; every other key goes to the modelled PC):
  F10, Ctrl+Q       quit (Ctrl+C quits as in the terminal, with exit code 130)
  F9, Pause         pause or resume
  F6                while paused, one frame on
  F5                skip to the next effect
  F7, F8, F4        volume down, up, mute
  F3                the study overlay over the picture, or not: the frame, its time and
                    effect, the music's order, pattern, row and tick, the six voices
  F11, Alt+Enter    fullscreen
  F12               screenshot of the picture as shown, 4:3 at the window's size, as a PNG
                    (in the current folder, or --screenshot-dir)
  Shift+F12         screenshot of the frame's own pixels (320 x 200, or 640 x 400 for text)
)";
}

}  // namespace host
