// The main sequence. Effects hand their state on to the next (mode, screen, DAC, FadeColor,
// FrameCallback), so the order here is part of what each effect expects to find.
#include "intro/main/show.h"

#include <string_view>

#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "intro/effects/maze/maze_tables.h"
#include "intro/effects/maze/maze_walk.h"
#include "intro/main/gus_settings.h"
#include "pc/platform.h"

namespace intro {
namespace {

// Tells the host where an effect begins and ends, for the timeline; the show is unchanged.
template <typename Effect>
void RunEffect(std::string_view name, Effect effect) {
    pc::MarkEffectBegin(name);
    effect();
    pc::MarkEffectEnd(name);
}

}  // namespace

void InitialiseModules() {}

void RunMainSequence() {
    InitialiseModules();

    pc::DosSetCtrlBreakCheck(false);
    GusPresent = false;
    AskGusSettings();

    InstallFrameTimer();
    WaitFrame();  // the first call returns at once
    StartFrameTimer();
    FrameCallback = CountFrame;

    PrecomputeMazeTables();  // sets mode 13h

    RunEffect("maze walk", RunMazeWalk);

    // The last effect removes the frame timer itself; removing it once more is harmless.
    RemoveFrameTimer();

    pc::BiosSetVideoMode(TextMode);
}

}  // namespace intro
