// The contact sheet spreads the frames it shows evenly from the first to the last, however
// long the run turns out to be, and lays them out as labelled 4:3 tiles.
#include "host/record/contact_sheet.h"

#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "support/intro_process.h"

namespace host {
namespace {

// Frame n is one colour, DAC entry 1 set to (n % 64, 63, 0); or black but for a few pixels
// of a dim grey, as a screen faded nearly out.
std::unique_ptr<pc::Frame> Frame(uint64_t n, bool dark = false) {
    auto frame = std::make_unique<pc::Frame>();
    frame->number = n;
    frame->time = n * 14'268'123;
    frame->mode = pc::Frame::Mode::Graphics;
    frame->pixels.fill(dark ? 0 : 1);
    frame->dac[3] = static_cast<uint8_t>(n % 64);
    frame->dac[4] = 63;
    if (dark) {
        std::fill(frame->pixels.begin(), frame->pixels.begin() + 2000, uint8_t{2});
        frame->dac[6] = frame->dac[7] = frame->dac[8] = 8;
    }
    return frame;
}

TEST(ContactSheet, SpreadsItsFramesEvenlyOverTheWholeRun) {
    for (const uint64_t frames : {5u, 1000u, 9610u}) {
        const std::string path = testing_support::TempPath("sheet.png");
        ContactSheet sheet(path, 48);
        sheet.TakeEffectMark("maze-walk", true, 0);
        for (uint64_t n = 0; n < frames; ++n)
            sheet.TakeFrame(*Frame(n));
        sheet.Finish();
        ASSERT_EQ(sheet.Failure(), "");
        const std::vector<uint64_t> chosen = sheet.Chosen();
        ASSERT_EQ(chosen.size(), std::min<uint64_t>(frames, 48)) << frames;
        EXPECT_EQ(chosen.front(), 0u);
        EXPECT_EQ(chosen.back(), frames - 1);
        // Each within a sixteenth of the spacing of where an even spread puts it.
        const double spacing =
            static_cast<double>(frames - 1) / static_cast<double>(chosen.size() - 1);
        for (size_t i = 0; i < chosen.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(chosen[i]), static_cast<double>(i) * spacing,
                        spacing / 16 + 1)
                << frames << " frames, tile " << i;
        }
        std::filesystem::remove(path);
    }
}

// The first and last tiles are the first and last frames that show something: not the black
// before the first picture nor the last words faded nearly out.
TEST(ContactSheet, BeginsAndEndsWithFramesThatShowSomething) {
    const std::string path = testing_support::TempPath("ends.png");
    ContactSheet sheet(path, 5);
    for (uint64_t n = 0; n < 1000; ++n)
        sheet.TakeFrame(*Frame(n, n < 10 || n >= 990));
    sheet.Finish();
    ASSERT_EQ(sheet.Failure(), "");
    const std::vector<uint64_t> chosen = sheet.Chosen();
    ASSERT_EQ(chosen.size(), 5u);
    EXPECT_EQ(chosen.front(), 10u);
    EXPECT_EQ(chosen.back(), 989u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(static_cast<double>(chosen[i]), 10 + 979.0 * static_cast<double>(i) / 4, 16);
    std::filesystem::remove(path);

    // A run in which nothing shows is shown from its first frame to its last all the same.
    ContactSheet dark(path, 3);
    for (uint64_t n = 0; n < 100; ++n)
        dark.TakeFrame(*Frame(n, true));
    dark.Finish();
    ASSERT_EQ(dark.Failure(), "");
    const std::vector<uint64_t> all = dark.Chosen();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front(), 0u);
    EXPECT_EQ(all.back(), 99u);
    std::filesystem::remove(path);
}

// --frames: a sheet of just that part, spread over it.
TEST(ContactSheet, ARangeIsSpreadOverOnItsOwn) {
    const std::string path = testing_support::TempPath("range.png");
    ContactSheet sheet(path, 5, {100, 199});
    EXPECT_FALSE(sheet.WantsPicture(99));
    EXPECT_TRUE(sheet.WantsPicture(100));
    for (uint64_t n = 0; n < 1000; ++n)
        sheet.TakeFrame(*Frame(n));
    sheet.Finish();
    ASSERT_EQ(sheet.Failure(), "");
    const std::vector<uint64_t> chosen = sheet.Chosen();
    ASSERT_EQ(chosen.size(), 5u);
    EXPECT_EQ(chosen.front(), 100u);
    EXPECT_EQ(chosen.back(), 199u);
    for (size_t i = 0; i < chosen.size(); ++i)
        EXPECT_NEAR(static_cast<double>(chosen[i]), 100 + 99.0 * static_cast<double>(i) / 4, 7.0);
    std::filesystem::remove(path);
}

TEST(ContactSheet, TilesAreTheFramesAtFourByThreeWithALabelBelow) {
    const std::string path = testing_support::TempPath("sheet.png");
    ContactSheet sheet(path, 6);
    for (uint64_t n = 0; n < 6; ++n)
        sheet.TakeFrame(*Frame(n * 10));
    sheet.Finish();
    ASSERT_EQ(sheet.Failure(), "");
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    std::filesystem::remove(path);
    // Six tiles below the header: three across, two down, 320 x 240 each and a 20-pixel
    // label, 8 apart.
    EXPECT_EQ(image.width, 3u * 328 + 8);
    EXPECT_EQ(image.height, 72u + 2 * 268 + 8);
    // The middle of the fifth tile (frame 40) is its colour: red 40 of 63, green full.
    const size_t x = 8 + 328 + 160, y = 72 + 268 + 120;
    EXPECT_EQ(rgb[(y * image.width + x) * 3], 40 * 255 / 63);
    EXPECT_EQ(rgb[(y * image.width + x) * 3 + 1], 255);
    // The header's title is drawn in light pixels on the dark ground, in its first line.
    size_t lit = 0;
    for (size_t row = 8; row < 40; ++row)
        for (size_t column = 8; column < 200; ++column)
            lit += rgb[(row * image.width + column) * 3] > 0x80;
    EXPECT_GT(lit, 100u);
}

}  // namespace
}  // namespace host
