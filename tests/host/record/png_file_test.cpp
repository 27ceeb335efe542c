// PNG files that fail half-way leave nothing behind.
#include "host/record/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/file_size_limit.h"
#include "support/intro_process.h"

namespace {

// A file cut short by a full disk goes, with the reason said; a symbolic link that named it
// stays as the user made it.
TEST(PngFile, AFrameCutShortIsRemovedButNotALinkToIt) {
    const std::string path = testing_support::TempPath("cut-short.png"),
                      link = testing_support::TempPath("cut-short-link.png");
    std::filesystem::create_symlink(path, link);
    std::vector<uint8_t> rgb(320 * 200 * 3);
    uint32_t noise = 1;  // so that the image does not compress to a few bytes
    for (uint8_t& byte : rgb) {
        noise = noise * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(noise >> 24);
    }
    for (const std::string& named : {path, link}) {
        std::string error;
        bool written = false;
        {
            const testing_support::FileSizeLimit full_disk(4096);
            written = host::WriteRgbPng(named, 320, 200, rgb, error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, "cannot write " + named + ": File too large");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::filesystem::remove(link);
}

}  // namespace
