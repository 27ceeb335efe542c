// What a key pressed in the window means: a command for the host (quit, pause, volume ...)
// that the modelled PC never sees, or a BIOS key for the PC's keyboard buffer.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string>

namespace host {

enum class HostCommand {
    Quit,       // ends the run as closing the window does (exit 0, files finished)
    Interrupt,  // ends it as Ctrl-C in the terminal does (130)
    Pause,      // pauses or resumes virtual time, picture and sound together
    Step,       // while paused, one frame on
    Skip,       // on to the next effect
    VolumeDown,
    VolumeUp,
    Mute,           // mutes or unmutes
    Fullscreen,     // toggles
    Screenshot,     // the picture as the window shows it, 4:3
    RawScreenshot,  // the frame's own pixels, 320 x 200 or 640 x 400
    StudyOverlay,   // shows or hides what the machine is doing, over the picture
};

// `modifiers` are SDL's KMOD_ bits.
std::optional<HostCommand> HostCommandFor(SDL_Keycode key, uint16_t modifiers);

// The BIOS key (scan code << 8 | ASCII) for a key that types no text (Enter, the arrows,
// F1, F2, Ctrl+letter); printable characters come as text and go through pc::KeyForAscii.
std::optional<uint16_t> BiosKeyFor(SDL_Keycode key, uint16_t modifiers);

// The host keys, a line each, for --help.
std::string HostKeysHelp();

}  // namespace host
