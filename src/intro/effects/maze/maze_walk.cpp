// The maze walk's frame loop and its presenter. The loop renders off-screen as fast as it
// can and advances the script by the ticks that went by unshown, so the walk keeps the pace
// of the retraces whatever the rendering costs; the presenter copies at the retrace only.
#include "intro/effects/maze/maze_walk.h"

#include <algorithm>
#include <utility>

#include "intro/assets/credit_lines.h"
#include "intro/assets/maze_palette.h"
#include "intro/assets/walk_script.h"
#include "intro/display/frame_timer.h"
#include "intro/display/palette.h"
#include "intro/display/text_writer.h"
#include "intro/effects/maze/maze_tables.h"
#include "intro/effects/maze/wall_caster.h"
#include "pc/platform.h"

namespace intro {

// (4.0625, 8.0625), in the maze's left room.
constexpr int32_t StartX = 0x00041000;
constexpr int32_t StartY = 0x00081000;

int32_t ViewX = StartX;
int32_t ViewY = StartY;
uint16_t ViewAngle = 0;
uint16_t WalkStepsTaken = 0;

uint8_t* PresentBuffer = nullptr;
uint8_t FrameReady = 0;
uint16_t TicksSincePresent = 1;
uint16_t ViewFadeLevel = 0;

namespace {

// Record 1783 is the first spare one: the walk is over once it has been read.
constexpr uint16_t LastWalkedRecord = WalkScriptLength - 2;

constexpr uint16_t FullLevel = 32;  // FadePalette's level for the palette itself
constexpr uint16_t FadeInDone = 33;

// The credits band: rows 178..198 below the view, a line drawn at column 30 of row 178.
constexpr uint16_t BandOffset = ViewRows * ViewWidth;  // 56960
constexpr uint32_t BandBytes = 21 * ViewWidth;
constexpr uint16_t CreditOffset = BandOffset + 30;

// The font's body and shades (246..253) lie in the fade's range; 240..245 are unused whites.
constexpr uint8_t CreditFirstEntry = 240;
constexpr uint16_t CreditEntries = 14;

// The credits' stages: an even stage fades its line out once c passes 200 + 100 s, then
// draws the next; an odd one fades that line in once c passes its own mark.
constexpr uint8_t FinalStage = 7;
constexpr uint16_t FirstStageTick = 200;
constexpr uint16_t TicksPerStage = 100;

int ScriptPosition = 0;  // the next record of WalkScript

void FadeCredits(uint8_t level) {
    FadePalette(level, CreditFirstEntry, CreditEntries, MazePalette);
}

}  // namespace

void StartWalk() {
    ViewX = StartX;
    ViewY = StartY;
    ScriptPosition = 0;
    WalkStepsTaken = 0;
}

void WalkRecords(uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        // A last, unshown frame may ask for more records than the table holds; it gets the
        // final spare record, turn only, again.
        const WalkRecord& record = WalkScript[std::min(ScriptPosition, WalkScriptLength - 1)];
        ViewAngle = static_cast<uint16_t>(record.angle + FullTurn);
        ++WalkStepsTaken;
        if (record.move != 0) {
            ViewX += WalkStepX[ViewAngle % FullTurn];
            ViewY += WalkStepY[ViewAngle % FullTurn];
        }
        ++ScriptPosition;
    }
}

void RunCreditsStage(CreditsClock& clock, uint16_t n) {
    // Tested in order, so a stage that ends lets the next one start in the same iteration.
    for (uint8_t stage = 0; stage < FinalStage; ++stage) {
        if (clock.s != stage || clock.c <= FirstStageTick + stage * TicksPerStage) continue;
        const bool fading_out = stage % 2 == 0;
        clock.f = static_cast<uint16_t>(clock.f + n);
        if (clock.f <= FullLevel) {
            FadeCredits(static_cast<uint8_t>(fading_out ? FullLevel - clock.f : clock.f));
            continue;
        }
        // A fade-in ends where its last call left it; a fade-out ends black, and the band
        // gets the next line while its colours are dark.
        if (fading_out) {
            FadeCredits(0);
            pc::FillVideo(BandOffset, 0, BandBytes);
            DrawText(CreditOffset, CreditLines[stage / 2 + 1]);
        }
        clock.f = 0;
        clock.s = static_cast<uint8_t>(stage + 1);
    }
}

void PresentFrame() {
    if (FrameReady != 1) {
        ++TicksSincePresent;
        return;
    }
    FrameReady = 0;
    const uint16_t level = ViewFadeLevel;
    if (level <= FullLevel) {
        // Entry 0 stays black as the set-up left it.
        FadePalette(static_cast<uint8_t>(level), 1, 255, MazePalette);
        if (level == FullLevel) ViewFadeLevel = FadeInDone;
    }
    pc::EnableInterrupts();
    // The walls never reach column 0, which still holds the floor of an older frame.
    for (int row = 0; row < ViewRows; ++row)
        PresentBuffer[row * ViewWidth] = 0;
    pc::WriteVideoBlock(0, PresentBuffer, ViewRows * ViewWidth);
    TicksSincePresent = 0;
}

void RunMazeWalk() {
    StartWalk();
    StartFrameTimer();
    FrameCount = 0;
    FrameCallback = CountFrame;
    AfterFrameCallback = PresentFrame;

    FrameReady = 0;
    uint8_t* const frame_block = static_cast<uint8_t*>(pc::HeapAllocate(FrameBytes));
    PresentBuffer = frame_block;
    TicksSincePresent = 1;
    ViewFadeLevel = 0;

    // The first line's colours are still black: it fades in with the view.
    FadeColor = Rgb{};
    DrawText(CreditOffset, CreditLines[0]);
    MazePalette[GlyphBackground * 3 + 0] = 0;
    MazePalette[GlyphBackground * 3 + 1] = 0;
    MazePalette[GlyphBackground * 3 + 2] = 0;
    CreditsClock credits;

    for (;;) {
        while (TicksSincePresent == 0)
            pc::Halt();
        const uint16_t n = TicksSincePresent;
        credits.c = static_cast<uint16_t>(credits.c + n);
        RunCreditsStage(credits, n);
        if (ViewFadeLevel < FullLevel) {
            ViewFadeLevel = std::min<uint16_t>(static_cast<uint16_t>(ViewFadeLevel + n), FullLevel);
        }
        WalkRecords(n);
        RenderView();
        std::swap(RenderBuffer, PresentBuffer);
        // Hand the frame over just after a tick, so it is shown at the next one at the earliest.
        WaitNextFrame();
        FrameReady = 1;
        if (WalkStepsTaken > LastWalkedRecord) break;
    }

    // The frame handed over last is never shown; the screen keeps the one before it.
    FrameCallback = CountFrame;
    AfterFrameCallback = NoFrameAction;
    // Give back the block taken above, whichever role it has now; the other one stays.
    if (RenderBuffer == frame_block) RenderBuffer = PresentBuffer;
    PresentBuffer = nullptr;
    pc::HeapFree(frame_block);
}

}  // namespace intro
