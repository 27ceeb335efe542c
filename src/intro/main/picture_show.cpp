// The picture show. The side picture's palette keeps the logo's colours (entries 1 to 47)
// and the background at 85, so the upload changes nothing on screen; the ramps then turn
// 85..175 from the background green through blue to white, the colours that the object's
// additive lines step through.
#include "intro/main/picture_show.h"

#include "intro/assets/pictures.h"
#include "intro/display/frame_timer.h"
#include "intro/display/palette.h"
#include "intro/display/vga.h"
#include "intro/effects/objects/echo_object.h"
#include "pc/platform.h"

namespace intro {
namespace {

constexpr int NarrowFirst = 20, NarrowLast = 46;  // the rows beside the logo's left end
constexpr uint32_t NarrowWidth = 50;

}  // namespace

void CopySidePicture(const uint8_t* pixels) {
    for (int row = 0; row < SideHeight; ++row) {
        const bool narrow = row >= NarrowFirst && row <= NarrowLast;
        pc::WriteVideoBlock(static_cast<uint16_t>(row * ScreenPitch), pixels + row * SideWidth,
                            narrow ? NarrowWidth : static_cast<uint32_t>(SideWidth));
        WaitFrame();
    }
}

void RunPictureShow() {
    FadePalette(32, 1, 255, SidePalette());
    CopySidePicture(SidePicture);
    PictureRampStart = {0, 19, 13};
    PictureShowRamp(85, 30, 0, 19, 63);
    PictureRampStart = {0, 19, 63};
    PictureShowRamp(115, 60, 63, 63, 63);
    EchoObject();
}

}  // namespace intro
