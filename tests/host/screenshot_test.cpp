// F12's files: numbered so none is written over, into a folder made when missing.
#include "host/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/intro_process.h"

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
              "screenshot of frame 371 saved to " + (shots / "intro-0001.png").string());
    EXPECT_EQ(SaveScreenshot(image, shots),
              "screenshot of frame 371 saved to " + (shots / "intro-0002.png").string());
    EXPECT_GT(fs::file_size(shots / "intro-0002.png"), 0u);

    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(SaveScreenshot(image, dir / "file"),
              "cannot save a screenshot: " + (dir / "file").string() + " is not a folder");
    EXPECT_NE(SaveScreenshot(image, dir / "file" / "under").find("cannot make"), std::string::npos);
    fs::remove_all(dir);
}

// A file where the folder should be is found before the show, not at the first F12: no window
// opens (the display named need not even exist).
TEST(Screenshot, AFileInTheFolderPlaceEndsTheRunBeforeItStarts) {
    const testing_support::ProgramRun run = testing_support::RunProgram(
        {"--keys", "n", "--screenshot-dir", "/dev/null"}, [] { setenv("DISPLAY", ":9999", 1); });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "intro: cannot save screenshots to /dev/null: it is not a folder\n");
}

}  // namespace
}  // namespace host
