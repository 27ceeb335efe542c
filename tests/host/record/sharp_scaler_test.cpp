// The scaler keeps every colour where the factor is whole, blends only the one output pixel
// on a seam where it is not, and averages what a smaller picture squeezes together.
#include "host/record/sharp_scaler.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/frame_images.h"

namespace host {
namespace {

// Columns alternate black (index 0) and white (index 1); the DAC's 63 is 255.
FrameImage Stripes(int width, int height) {
    FrameImage image = testing_support::ImageOf(width, height, [](int x, int) { return x % 2; });
    image.dac[3] = image.dac[4] = image.dac[5] = 63;
    return image;
}

std::vector<uint32_t> Scale(const FrameImage& image, int width, int height) {
    SharpScaler scaler(width, height);
    std::vector<uint32_t> out(static_cast<size_t>(width * height));
    scaler.Scale(image, out.data(), width * 4);
    return out;
}

TEST(SharpScaler, AModeThirteenPixelIsFiveBySixExactly) {
    FrameImage image = Stripes(320, 200);
    image.indices[199 * 320 + 319] = 2;  // the last pixel a colour of its own
    image.dac[6] = 21;
    const std::vector<uint32_t> out = Scale(image, 1600, 1200);
    for (int y = 0; y < 1200; ++y) {
        for (int x = 0; x < 1600; ++x) {
            const uint32_t expected = x >= 1595 && y >= 1194 ? 0x550000u
                                      : (x / 5) % 2          ? 0xFFFFFFu
                                                             : 0u;
            ASSERT_EQ(out[static_cast<size_t>(y * 1600 + x)], expected) << x << "," << y;
        }
    }
}

TEST(SharpScaler, TextIsBlendedOnlyOnTheSeamsOfItsHalfPixels) {
    // 640 to 1600 is 2.5 output pixels a source pixel: of every five, the middle one is
    // half one column and half the next; 400 to 1200 is a whole 3.
    const std::vector<uint32_t> out = Scale(Stripes(640, 400), 1600, 1200);
    const uint32_t expected[5] = {0, 0, 0x808080, 0xFFFFFF, 0xFFFFFF};
    for (int y : {0, 1, 1199})
        for (int x = 0; x < 1600; ++x)
            ASSERT_EQ(out[static_cast<size_t>(y * 1600 + x)], expected[x % 5]) << x;
}

TEST(SharpScaler, ASmallerPictureIsTheMeanOfWhatItCovers) {
    // Two columns into one: grey everywhere.
    const std::vector<uint32_t> out = Scale(Stripes(640, 400), 320, 240);
    for (const uint32_t pixel : out)
        ASSERT_EQ(pixel, 0x808080u);
}

}  // namespace
}  // namespace host
