// F12's files: numbered so none is written over, into a folder made when missing.
#include "host/window/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/intro_process.h"
#include "support/png_pixels.h"

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(Screenshot, NumberedFilesInAFolderMadeWhenMissing) {
    const fs::path dir = testing_support::TempPath("shots");
    FrameImage image;
    EXPECT_EQ(SaveScreenshot(image, dir / "a"), "no frame to save yet");
    image.number = 371;
    image.width = 320;
    image.height = 200;
    image.indices.assign(320 * 200, 7);

    const fs::path shots = dir / "a" / "b";
    EXPECT_EQ(SaveScreenshot(image, shots),
              "screenshot of frame 371, its own 320 x 200 pixels, saved to " +
                  (shots / "intro-0001.png").string());
    EXPECT_EQ(SaveScreenshot(image, shots),
              "screenshot of frame 371, its own 320 x 200 pixels, saved to " +
                  (shots / "intro-0002.png").string());
    EXPECT_GT(fs::file_size(shots / "intro-0002.png"), 0u);

    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(SaveScreenshot(image, dir / "file"),
              "cannot save a screenshot: " + (dir / "file").string() + " is not a folder");
    EXPECT_NE(SaveScreenshot(image, dir / "file" / "under").find("cannot make"), std::string::npos);
    fs::remove_all(dir);
}

// F12 saves the picture as the window shows it: 4:3 at the window's picture size, a mode-13h
// pixel as a whole block where the factor is whole; a minimised window's is too small to say.
TEST(Screenshot, ThePictureAsShownAtTheWindowsSize) {
    const fs::path dir = testing_support::TempPath("shown");
    FrameImage image;
    image.number = 5;
    image.width = 320;
    image.height = 200;
    image.indices.assign(320 * 200, 0);
    image.indices[0] = 1;  // the top left pixel
    image.dac[3] = 63;     // entry 1: full red

    EXPECT_EQ(SaveScreenshot(image, dir.string(), Size{960, 720}),
              "screenshot of frame 5, as shown at 960 x 720, saved to " +
                  (dir / "intro-0001.png").string());
    const testing_support::PngPixels shown =
        testing_support::ReadPngRgb((dir / "intro-0001.png").string());
    ASSERT_EQ(shown.width, 960);
    ASSERT_EQ(shown.height, 720);
    // 3 x 3.6 pixels of the file to one of the frame: the first 3 x 3 are its red, whole.
    const auto red = [&](int x, int y) {
        const uint8_t* p = &shown.rgb[static_cast<size_t>(y * shown.width + x) * 3];
        return p[0] == 255 && p[1] == 0 && p[2] == 0;
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(red(x, y)) << x << "," << y;
    EXPECT_FALSE(red(3, 0));

    EXPECT_EQ(SaveScreenshot(image, dir.string(), Size{0, 0}),
              "screenshot of frame 5, as shown at 1600 x 1200, saved to " +
                  (dir / "intro-0002.png").string());
    fs::remove_all(dir);
}

// The folder is made and tried before the show, as --png's is, not at the first F12: a file in
// its place or a folder that cannot be made ends the run before a window opens (the display
// named need not even exist).
TEST(Screenshot, TheFolderIsMadeOrRefusedBeforeTheRunStarts) {
    const fs::path missing = testing_support::TempPath("new-shots");
    const struct {
        std::string folder;
        std::string message;
    } cases[] = {
        {"/dev/null", "intro: cannot write screenshots to /dev/null: it is not a folder"},
        {"/dev/null/shots", "intro: cannot write screenshots to /dev/null/shots: Not a directory"},
        // Made; the run then fails for the display, not for the folder, with SDL's reason.
        {missing.string(), "intro: cannot reach the display :9999 ("},
    };
    for (const auto& c : cases) {
        const testing_support::ProgramRun run = testing_support::RunProgram(
            {"--keys", "n", "--screenshot-dir", c.folder}, [] { setenv("DISPLAY", ":9999", 1); });
        EXPECT_EQ(run.exit_code, 1) << c.folder;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Refused before anything else starts, the display not tried.
        if (c.folder != missing) {
            EXPECT_EQ(run.err, c.message + "\n");
        }
    }
    EXPECT_TRUE(fs::is_directory(missing));
    fs::remove_all(missing);
}

}  // namespace
}  // namespace host
