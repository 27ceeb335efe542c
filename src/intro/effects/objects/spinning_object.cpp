// The spinning object. The loop draws into the page after the last one drawn while FlipPage
// shows finished pages one per frame, so up to three pages wait ready and a slow frame costs
// no stutter. No sorting: one sum of corner depths splits the faces into a far pass and a near
// pass drawn over it.
#include "intro/effects/objects/spinning_object.h"

#include <array>

#include "intro/assets/sphere_mesh.h"
#include "intro/display/frame_timer.h"
#include "intro/display/vga.h"
#include "intro/effects/objects/mesh_transform.h"
#include "intro/effects/objects/mode_x.h"
#include "intro/main/random.h"
#include "pc/platform.h"

namespace intro {

uint8_t PagesPending = 0;
int16_t ObjectFrames = 0;
int16_t ExplodeAmount = 0;

namespace {

constexpr int32_t ViewDistance = 2816;
constexpr int16_t ScreenCentreX = 160;
constexpr int16_t ScreenCentreY = 100;
constexpr uint8_t MaxPagesAhead = 3;  // the fourth page is the one on screen
constexpr int16_t HoldFrames = 300;   // intact at the start, and the first burst held open
constexpr int16_t FullBurst = 110;
constexpr uint8_t Bursts = 6;
constexpr uint8_t NearShades = 65;  // entries 65..128, the blue set
constexpr uint8_t FarShades = 1;    // entries 1..64, the purple set

std::array<Vertex3, SphereVertexCount> Transformed;

// One face's transformed corners and how far it is moved out.
struct FaceScratch {
    std::array<Vertex3, 3> corners;
    int32_t dx, dy, dz;
};
FaceScratch FaceRecord;

uint16_t NextPage(uint16_t page) {
    page = static_cast<uint16_t>(page + ModeXPageBytes);
    return page == ModeXPlaneBytes ? 0 : page;
}

int32_t DepthSum(uint16_t face) {
    const SphereFace& f = SphereFaces[face];
    return Transformed[f[0]].z + Transformed[f[1]].z + Transformed[f[2]].z;
}

void SendRgb(uint8_t red, uint8_t green, uint8_t blue) {
    pc::OutPort(DacData, red);
    pc::OutPort(DacData, green);
    pc::OutPort(DacData, blue);
}

// All four planes of the page to the background colour, with the Map Mask at 0Fh. A REP STOSB
// takes interrupts between its bytes; the clear goes out a row at a time for the same reason,
// so that the frame interrupt, due shortly before the retrace, is not held past it and the
// page just handed to FlipPage is never cleared while it is still on screen.
void ClearPage(uint16_t page) {
    for (uint16_t row = 0; row < ModeXPageBytes; row = static_cast<uint16_t>(row + ModeXRowBytes))
        pc::FillVideo(static_cast<uint16_t>(page + row), 0, ModeXRowBytes);
}

}  // namespace

void SetupObjectPalette() {
    pc::OutPort(DacWriteIndex, 0);
    SendRgb(SphereBackground.red, SphereBackground.green, SphereBackground.blue);
    // Each component is drawn in turn, so the order of the calls is the stream's order.
    for (int i = 0; i < 64; ++i) {
        const auto red = static_cast<uint8_t>(Random(10) + 10);
        const auto green = static_cast<uint8_t>(Random(5));
        const auto blue = static_cast<uint8_t>(Random(10) + 10);
        SendRgb(red, green, blue);
    }
    for (int i = 0; i < 64; ++i) {
        const auto red = static_cast<uint8_t>(Random(10) + 5);
        const auto green = static_cast<uint8_t>(Random(5));
        const auto blue = static_cast<uint8_t>(Random(20) + 30);
        SendRgb(red, green, blue);
    }
}

void FlipPage() {
    ++ObjectFrames;
    if (PagesPending >= 1) {
        --PagesPending;
        SetDisplayStart();
        DisplayPage = NextPage(DisplayPage);
    } else {
        pc::MarkPageSlip();
    }
}

void ProjectFace(uint16_t face) {
    const SphereFace& f = SphereFaces[face];
    for (size_t i = 0; i < 3; ++i)
        FaceRecord.corners[i] = Transformed[f[i]];
    const auto& c = FaceRecord.corners;
    // Out along the line from the centre through the centroid: the centroid ends at
    // (1 + 3m / 256) times its distance.
    const int32_t m = ExplodeAmount;
    FaceRecord.dx = (c[0].x + c[1].x + c[2].x) * m / 256;
    FaceRecord.dy = (c[0].y + c[1].y + c[2].y) * m / 256;
    FaceRecord.dz = (c[0].z + c[1].z + c[2].z) * m / 256 + ViewDistance;
    std::array<int16_t, 6> screen{};
    for (size_t i = 0; i < 3; ++i) {
        const int32_t depth = c[i].z + FaceRecord.dz;
        screen[2 * i] =
            static_cast<int16_t>((c[i].x + FaceRecord.dx) * 256 / depth + ScreenCentreX);
        screen[2 * i + 1] =
            static_cast<int16_t>((c[i].y + FaceRecord.dy) * 256 / depth + ScreenCentreY);
    }
    FillTriangle(screen[0], screen[1], screen[2], screen[3], screen[4], screen[5]);
}

void DrawSphere() {
    TransformVertices(SphereTransform, SphereVertices.data(), Transformed.data(), SphereVertexCount,
                      0, 0, 0);

    OutIndexed(SequencerIndex, SeqMapMask, AllPlanes);
    DrawPage = NextPage(DrawPage);
    ClearPage(DrawPage);

    // The plane z = -10m/3 splits the faces; it moves toward the viewer as the sphere opens,
    // so more of the far half shows in the purple shades.
    const auto split = static_cast<int32_t>(static_cast<int16_t>(-10 * ExplodeAmount));
    if (ExplodeAmount > 0) {
        for (uint16_t f = 0; f < SphereFaceCount; ++f) {
            if (DepthSum(f) > split) {
                FillColour = static_cast<uint8_t>((f & 63) + FarShades);
                ProjectFace(f);
            }
        }
    }
    for (uint16_t f = 0; f < SphereFaceCount; ++f) {
        if (DepthSum(f) <= split) {
            FillColour = static_cast<uint8_t>((f & 63) + NearShades);
            ProjectFace(f);
        }
    }
}

void SpinningObject() {
    EnterModeX();
    SetupObjectPalette();

    SphereTransform.AngleX = 0;
    SphereTransform.AngleY = 128;
    SphereTransform.AngleZ = 0;
    ExplodeAmount = 0;
    int16_t direction = -1;
    int16_t a = 0;  // frames since the last turn of the burst schedule
    bool held = false;
    uint8_t bursts = 0;
    // Page 0, blank since EnterModeX, is the first finished page: the first flip shows it. Were
    // it not counted, the loop would run one page further ahead than the ring allows and draw
    // each frame into the page just handed to the display.
    PagesPending = 1;
    DisplayPage = 0;
    DrawPage = 0;
    ObjectFrames = 1;
    FrameCallback = FlipPage;

    for (;;) {
        while (PagesPending >= MaxPagesAhead)
            pc::Halt();

        // Frames passed since the last turn, at least one: a turn that finds none runs ahead
        // by a frame, and the count below 0 makes the next turns pay it back.
        int16_t e = ObjectFrames;
        if (e > 0) {
            ObjectFrames = static_cast<int16_t>(ObjectFrames - e);
        } else {
            e = 1;
            --ObjectFrames;
        }

        if (a > HoldFrames) {
            if (ExplodeAmount < e) direction = 1;
            if (ExplodeAmount > FullBurst) {
                direction = -1;
                ++bursts;
                if (!held) {
                    a = 0;
                    held = true;
                }
            }
            ExplodeAmount = static_cast<int16_t>(ExplodeAmount + direction * e);
        }
        a = static_cast<int16_t>(a + e);
        const auto turn = static_cast<uint16_t>(2 * e);
        SphereTransform.AngleX = static_cast<uint16_t>(SphereTransform.AngleX + turn);
        SphereTransform.AngleY = static_cast<uint16_t>(SphereTransform.AngleY + turn);
        SphereTransform.AngleZ = static_cast<uint16_t>(SphereTransform.AngleZ + turn);

        DrawSphere();
        ++PagesPending;
        if (bursts >= Bursts) break;
    }

    FrameCallback = NoFrameAction;
    RemoveFrameTimer();
}

}  // namespace intro
