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

// Frame n is one colour, DAC entry 1 set to (n % 64, 0, 0).
std::unique_ptr<pc::Frame> Frame(uint64_t n) {
    auto frame = std::make_unique<pc::Frame>();
    frame->number = n;
    frame->time = n * 14'268'123;
    frame->mode = pc::Frame::Mode::Graphics;
    frame->pixels.fill(1);
    frame->dac[3] = static_cast<uint8_t>(n % 64);
    return frame;
}

TEST(ContactSheet, SpreadsItsFramesEvenlyOverTheWholeRun) {
    for (const uint64_t frames : {5u, 1000u, 9610u}) {
        const std::string path = testing_support::TempPath("sheet.png");
        ContactSheet sheet(path, 10);
        sheet.TakeEffectMark("maze-walk", true, 0);
        for (uint64_t n = 0; n < frames; ++n)
            sheet.TakeFrame(*Frame(n));
        sheet.Finish();
        ASSERT_EQ(sheet.Failure(), "");
        const std::vector<uint64_t> chosen = sheet.Chosen();
        ASSERT_EQ(chosen.size(), std::min<uint64_t>(frames, 10)) << frames;
        EXPECT_EQ(chosen.front(), 0u);
        EXPECT_EQ(chosen.back(), frames - 1);
        // Each within a quarter of the spacing of where an even spread puts it.
        const double spacing =
            static_cast<double>(frames - 1) / static_cast<double>(chosen.size() - 1);
        for (size_t i = 0; i < chosen.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(chosen[i]), static_cast<double>(i) * spacing,
                        spacing / 4 + 1)
                << frames << " frames, tile " << i;
        }
        std::filesystem::remove(path);
    }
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
    // Six tiles: three across, two down, 320 x 240 each and a 20-pixel label, 8 apart.
    EXPECT_EQ(image.width, 3u * 328 + 8);
    EXPECT_EQ(image.height, 2u * 268 + 8);
    // The middle of the fifth tile (frame 40) is its colour: red 40 of 63.
    const size_t x = 8 + 328 + 160, y = 8 + 268 + 120;
    EXPECT_EQ(rgb[(y * image.width + x) * 3], 40 * 255 / 63);
    EXPECT_EQ(rgb[(y * image.width + x) * 3 + 1], 0);
}

}  // namespace
}  // namespace host
