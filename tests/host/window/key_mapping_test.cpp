// The host's keys never reach the modelled PC, and the PC still gets every other key.
#include "host/window/key_mapping.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace host {
namespace {

// Two tables of key and modifier pairs go through the mapping's two lookups: each row of the first
// must give a host command, each row of the second no command but a BIOS key. Enter stands in
// both, with Alt in one and without it in the other.
TEST(KeyMapping, HostKeysBecomeCommands) {
    const struct {
        SDL_Keycode key;
        uint16_t modifiers;
        HostCommand command;
        const char* help;  // how --help names it
    } cases[] = {
        {SDLK_F10, KMOD_NONE, HostCommand::Quit, "F10"},
        {SDLK_q, KMOD_LCTRL, HostCommand::Quit, "Ctrl+Q"},
        {SDLK_q, KMOD_RCTRL | KMOD_NUM, HostCommand::Quit,
         "Ctrl+Q"},  // Num Lock held changes nothing
        {SDLK_c, KMOD_LCTRL, HostCommand::Interrupt, "Ctrl+C"},
        {SDLK_PAUSE, KMOD_NONE, HostCommand::Pause, "Pause"},
        {SDLK_F9, KMOD_NONE, HostCommand::Pause, "F9"},
        {SDLK_F6, KMOD_NONE, HostCommand::Step, "F6"},
        {SDLK_F5, KMOD_NONE, HostCommand::Skip, "F5"},
        {SDLK_F7, KMOD_NONE, HostCommand::VolumeDown, "F7"},
        {SDLK_F8, KMOD_NONE, HostCommand::VolumeUp, "F8"},
        {SDLK_F4, KMOD_NONE, HostCommand::Mute, "F4"},
        {SDLK_F3, KMOD_NONE, HostCommand::StudyOverlay, "F3"},
        {SDLK_F11, KMOD_NONE, HostCommand::Fullscreen, "F11"},
        {SDLK_RETURN, KMOD_RALT, HostCommand::Fullscreen, "Alt+Enter"},
        {SDLK_F12, KMOD_NONE, HostCommand::Screenshot, "F12"},
        {SDLK_F12, KMOD_LSHIFT, HostCommand::RawScreenshot, "Shift+F12"},
    };
    for (const auto& c : cases) {
        const auto command = HostCommandFor(c.key, c.modifiers);
        // Stops the test at the first unmapped key, since the next line dereferences the optional.
        ASSERT_TRUE(command.has_value()) << SDL_GetKeyName(c.key);
        EXPECT_EQ(*command, c.command) << SDL_GetKeyName(c.key);
        // A substring search: "F12" is also found within "Shift+F12", so this shows that the name
        // occurs, not which command it stands beside.
        EXPECT_NE(HostKeysHelp().find(c.help), std::string::npos)
            << c.help << " is not in the help";
    }
}

TEST(KeyMapping, OtherKeysGoToThePc) {
    const struct {
        SDL_Keycode key;
        uint16_t modifiers;
        // Scan code in the high byte, character in the low: 0x1C0D is scan code 1Ch with carriage
        // return 0Dh, and F1's low byte is 0.
        uint16_t bios_key;
    } cases[] = {
        {SDLK_RETURN, KMOD_NONE, 0x1C0D},  // Enter without Alt answers a question
        {SDLK_ESCAPE, KMOD_NONE, 0x011B},
        {SDLK_F1, KMOD_NONE, 0x3B00},
        {SDLK_F2, KMOD_NONE, 0x3C00},
        {SDLK_a, KMOD_LCTRL, 0x1E01},  // Ctrl+A, the control code 01h
        {SDLK_z, KMOD_LCTRL, 0x2C1A},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(HostCommandFor(c.key, c.modifiers).has_value()) << SDL_GetKeyName(c.key);
        // An empty optional equals no plain value, so an unmapped key fails here without being
        // dereferenced.
        EXPECT_EQ(BiosKeyFor(c.key, c.modifiers), c.bios_key) << SDL_GetKeyName(c.key);
    }
    // Printable keys come as text, not here.
    EXPECT_FALSE(BiosKeyFor(SDLK_y, KMOD_NONE).has_value());
    // With both lookups empty, a missing BIOS key alone does not mean the host took the key.
    EXPECT_FALSE(HostCommandFor(SDLK_y, KMOD_NONE).has_value());
}

}  // namespace
}  // namespace host
