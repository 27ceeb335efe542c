// The main sequence. Effects hand their state on to the next (mode, screen, DAC, FadeColor,
// FrameCallback), so the order here is part of what each effect expects to find.
#include "intro/main/show.h"

#include <string_view>

#include "intro/display/frame_timer.h"
#include "intro/display/palette.h"
#include "intro/display/text_writer.h"
#include "intro/display/vga.h"
#include "intro/effects/landscape/landscape.h"
#include "intro/effects/maze/maze_tables.h"
#include "intro/effects/maze/maze_walk.h"
#include "intro/effects/objects/mesh_transform.h"
#include "intro/effects/objects/mode_x.h"
#include "intro/effects/objects/spinning_object.h"
#include "intro/main/closing_screens.h"
#include "intro/main/gus_settings.h"
#include "intro/main/logo_reveal.h"
#include "intro/main/picture_show.h"
#include "intro/main/random.h"
#include "intro/main/rotozoom.h"
#include "intro/music/gus_player.h"
#include "intro/music/module_loader.h"
#include "intro/music/sequencer.h"
#include "pc/platform.h"

namespace intro {
namespace {

// Tells the host where an effect begins and ends, for the timeline; the show is unchanged. The
// names are the host's too, in every output and on its command line, so they take no space.
template <typename Effect>
void RunEffect(std::string_view name, Effect effect) {
    pc::MarkEffectBegin(name);
    effect();
    pc::MarkEffectEnd(name);
}

}  // namespace

void InitModules() {
    InitMeshTransform(SphereTransform);
    InitMeshTransform(WireTransform);
    InitModeX();
    InitTextWriter();
}

void ResetModules() {
    ResetFrameTimer();
    ResetGusPlayer();
    ResetSequencer();
    ModuleCopy = nullptr;
    GusPresent = false;
    GusPort = 0;
    GusIrq = 0;
    RandomSeed = 0;
    FadeColor = PictureRampStart = LandscapeRampStart = Rgb{};
    DrawPage = DisplayPage = 0;
    FillColour = 0;
}

void RunMainSequence() {
    InitModules();

    pc::DosSetCtrlBreakCheck(false);
    GusPresent = false;
    AskGusSettings();

    InstallFrameTimer();
    WaitFrame();  // the first call returns at once
    StartFrameTimer();
    FrameCallback = CountFrame;

    PrecomputeMazeTables();  // sets mode 13h

    if (GusPresent) {
        GusInit(GusPort, GusIrq);
        GusStart();
    }

    RunEffect("maze-walk", RunMazeWalk);
    RunEffect("logo-reveal", RunLogoReveal);
    RunEffect("picture-show", RunPictureShow);
    RunEffect("rotozoom", RunRotozoom);
    RunEffect("landscape", LandscapeEffect);
    RunEffect("spinning-object", SpinningObject);
    RunEffect("closing-screens", RunClosingScreens);

    pc::BiosSetVideoMode(TextMode);
    if (GusPresent) GusStop();
}

}  // namespace intro
