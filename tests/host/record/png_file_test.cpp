// PNG files that fail half-way leave nothing behind.
#include "host/record/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/file_size_limit.h"
#include "support/intro_process.h"

namespace {

TEST(PngFile, AFrameCutShortIsRemoved) {
    const std::string path = testing_support::TempPath("cut-short.png");
    std::vector<uint8_t> rgb(320 * 200 * 3);
    uint32_t noise = 1;  // so that the image does not compress to a few bytes
    for (uint8_t& byte : rgb) {
        noise = noise * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(noise >> 24);
    }
    std::string error;
    bool written = false;
    {
        const testing_support::FileSizeLimit full_disk(4096);
        written = host::WriteRgbPng(path, 320, 200, rgb, error);
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
