// Frame images made to order for the scalers' tests: each pixel's palette index from its place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/shared/frame_image.h"

namespace testing_support {

template <typename IndexAt>
host::FrameImage ImageOf(int width, int height, IndexAt index_at) {
    host::FrameImage image;
    image.width = width;
    image.height = height;
    image.indices.resize(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.indices[static_cast<size_t>(y * width + x)] =
                static_cast<uint8_t>(index_at(x, y));
    return image;
}

}  // namespace testing_support
