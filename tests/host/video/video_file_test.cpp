// The H.264 picture is the scaled picture in BT.709 limited range, converted row by row with
// the repeated rows copied: every pixel must still be what the formula gives, for whole
// factors, for blended columns and for blended rows.
#include "host/video/video_file.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>
#include <vector>

#include "host/record/sharp_scaler.h"
#include "support/frame_images.h"

namespace host {
namespace {

// Every source row a colour of its own, and the columns in bands, so that a row or column
// taken from the wrong place shows.
FrameImage Bands(int width, int height) {
    FrameImage image =
        testing_support::ImageOf(width, height, [](int x, int y) { return (y * 7 + x / 3) % 256; });
    for (size_t i = 0; i < image.dac.size(); ++i)
        image.dac[i] = static_cast<uint8_t>((i * 37 + i / 3 * 11) % 64);
    return image;
}

struct Rgb {
    double r, g, b;
};

Rgb Colour(uint32_t c) {
    return {static_cast<double>(c >> 16 & 0xFF), static_cast<double>(c >> 8 & 0xFF),
            static_cast<double>(c & 0xFF)};
}

TEST(PictureConverter, H264PicturesAreTheScaledPixelsInBt709LimitedRange) {
    const struct {
        int source_width, source_height, width, height;
    } cases[] = {
        {320, 200, 1600, 1200},  // 5 x 6: every row repeats
        {640, 400, 1600, 1200},  // text: columns blended, rows whole
        {320, 200, 1280, 960},   // 4 x 4.8: rows blended
    };
    for (const auto& c : cases) {
        const FrameImage image = Bands(c.source_width, c.source_height);
        std::vector<uint32_t> rgb(static_cast<size_t>(c.width * c.height));
        SharpScaler(c.width, c.height).Scale(image, rgb.data(), c.width * 4);
        PictureConverter converter(VideoFormat::Mp4, c.width, c.height);
        const FramePtr yuv = converter.Make(image, 7);
        ASSERT_EQ(yuv->pts, 7);
        auto at = [&](int x, int y) { return Colour(rgb[static_cast<size_t>(y * c.width + x)]); };
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const Rgb p = at(x, y);
                const double luma = 16 + 219 * (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255;
                wrong += std::abs(yuv->data[0][y * yuv->linesize[0] + x] - luma) > 1;
            }
        }
        for (int y = 0; y < c.height; y += 2) {
            for (int x = 0; x < c.width; x += 2) {
                Rgb m{0, 0, 0};
                for (const Rgb p : {at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1)}) {
                    m = {m.r + p.r / 4, m.g + p.g / 4, m.b + p.b / 4};
                }
                const double luma = 0.2126 * m.r + 0.7152 * m.g + 0.0722 * m.b;
                const double cb = 128 + 224 * (m.b - luma) / 1.8556 / 255;
                const double cr = 128 + 224 * (m.r - luma) / 1.5748 / 255;
                wrong += std::abs(yuv->data[1][y / 2 * yuv->linesize[1] + x / 2] - cb) > 1;
                wrong += std::abs(yuv->data[2][y / 2 * yuv->linesize[2] + x / 2] - cr) > 1;
            }
        }
        EXPECT_EQ(wrong, 0) << c.source_width << "x" << c.source_height << " to " << c.width << "x"
                            << c.height;
    }
}

}  // namespace
}  // namespace host
