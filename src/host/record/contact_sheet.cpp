// The tiles are the frames scaled to 320 x 240 by the sharp scaler (a graphics frame's rows
// 1.2 times, a text frame's pixels averaged two by two to a half) with a label strip below.
#include "host/record/contact_sheet.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/record/output_lock.h"
#include "host/record/png_file.h"
#include "host/record/sharp_scaler.h"
#include "host/shared/console_font.h"

namespace host {
namespace {

constexpr int kGap = 8;
constexpr uint8_t kBackground = 0x20;
constexpr uint8_t kLabelBackground = 0x38;

// "1234  1:02.5  maze walk"
std::string Label(uint64_t number, pc::Time time, const std::string& effect) {
    const double seconds = static_cast<double>(time) / pc::kNanosecondsPerSecond;
    const int minutes = static_cast<int>(seconds / 60);
    char text[96];
    std::snprintf(text, sizeof text, "%llu  %d:%04.1f  %s", static_cast<unsigned long long>(number),
                  minutes, seconds - minutes * 60, effect.c_str());
    return text;
}

void DrawLabel(const std::string& text, int x, int y, int width, int stride,
               std::vector<uint8_t>& rgb) {
    const int most = width / kConsoleGlyphWidth;
    for (int i = 0; i < static_cast<int>(text.size()) && i < most; ++i) {
        const uint8_t character = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
        for (int line = 0; line < kConsoleGlyphHeight; ++line) {
            const uint8_t bits = ConsoleFont[character * kConsoleGlyphHeight + line];
            for (int bit = 0; bit < kConsoleGlyphWidth; ++bit) {
                if (!(bits & (0x80 >> bit))) continue;
                const size_t at = static_cast<size_t>((y + line) * stride +
                                                      (x + i * kConsoleGlyphWidth + bit) * 3);
                rgb[at] = rgb[at + 1] = rgb[at + 2] = 0xF0;
            }
        }
    }
}

}  // namespace

ContactSheet::ContactSheet(std::string path, int frames, FrameRange range)
    : path_(std::move(path)), wanted_(std::max(frames, 1)), range_(range) {
    lock_ = OpenLockedOutput(path_, failure_);
}

ContactSheet::~ContactSheet() {
    if (lock_ >= 0) close(lock_);
}

void ContactSheet::TakeEffectMark(std::string_view name, bool begin, uint64_t) {
    if (begin) {
        effect_ = name;
    } else if (effect_ == name) {
        effect_.clear();
    }
}

void ContactSheet::TakeFrame(const pc::Frame& frame) {
    if (finished_ || lock_ < 0 || !range_.Contains(frame.number)) return;
    if (!any_) {
        any_ = true;
        first_ = frame.number;
    }
    last_.number = frame.number;
    last_.time = frame.time;
    last_.effect = effect_;
    DrawFrame(frame, last_.image);
    if ((frame.number - first_) % step_ != 0) return;
    kept_.push_back(last_);
    // Two to four times as many as wanted are kept, spread over the run so far: the nearest
    // to an even spread is then within a quarter of a tile's spacing of it.
    if (kept_.size() >= 4 * static_cast<size_t>(wanted_)) {
        // Every other one goes, and from now on only every step-th frame is kept.
        for (size_t i = 1; i < kept_.size() / 2; ++i)
            kept_[i] = std::move(kept_[2 * i]);
        kept_.resize(kept_.size() / 2);
        step_ *= 2;
    }
}

std::vector<const ContactSheet::Tile*> ContactSheet::Choose() const {
    std::vector<const Tile*> pool;
    for (const Tile& tile : kept_)
        pool.push_back(&tile);
    if (any_ && (pool.empty() || pool.back()->number != last_.number)) pool.push_back(&last_);
    const size_t count = std::min(pool.size(), static_cast<size_t>(wanted_));
    // For each evenly spaced frame number, the kept frame nearest to it.
    std::vector<const Tile*> chosen;
    const double first = static_cast<double>(first_),
                 span = static_cast<double>(last_.number) - first;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const double target =
            count == 1 ? first
                       : first + span * static_cast<double>(i) / static_cast<double>(count - 1);
        while (at + 1 < pool.size() &&
               std::abs(static_cast<double>(pool[at + 1]->number) - target) <=
                   std::abs(static_cast<double>(pool[at]->number) - target)) {
            ++at;
        }
        chosen.push_back(pool[at]);
        if (at + 1 < pool.size()) ++at;
    }
    return chosen;
}

std::vector<uint64_t> ContactSheet::Chosen() const {
    std::vector<uint64_t> numbers;
    for (const Tile* tile : Choose())
        numbers.push_back(tile->number);
    return numbers;
}

void ContactSheet::Finish() {
    if (finished_ || lock_ < 0) return;
    finished_ = true;
    const std::vector<const Tile*> tiles = Choose();
    if (tiles.empty()) {
        failure_ = "cannot write the contact sheet " + path_ + ": no frame was shown";
        return;
    }
    // A grid about one and a half times as wide as it is tall, in tiles.
    const int count = static_cast<int>(tiles.size());
    const int columns = std::clamp(static_cast<int>(std::lround(std::sqrt(count * 1.5))), 1, count);
    const int rows = (count + columns - 1) / columns;
    const int cell_width = kTileWidth + kGap, cell_height = kTileHeight + kLabelHeight + kGap;
    const int width = columns * cell_width + kGap, height = rows * cell_height + kGap;
    const int stride = width * 3;
    std::vector<uint8_t> rgb(static_cast<size_t>(stride) * static_cast<size_t>(height),
                             kBackground);

    SharpScaler scaler(kTileWidth, kTileHeight);
    std::vector<uint32_t> picture(static_cast<size_t>(kTileWidth * kTileHeight));
    for (int i = 0; i < count; ++i) {
        const Tile& tile = *tiles[static_cast<size_t>(i)];
        const int x0 = kGap + (i % columns) * cell_width, y0 = kGap + (i / columns) * cell_height;
        scaler.Scale(tile.image, picture.data(), kTileWidth * 4);
        for (int y = 0; y < kTileHeight; ++y) {
            for (int x = 0; x < kTileWidth; ++x) {
                const uint32_t c = picture[static_cast<size_t>(y * kTileWidth + x)];
                uint8_t* out = &rgb[static_cast<size_t>((y0 + y) * stride + (x0 + x) * 3)];
                out[0] = static_cast<uint8_t>(c >> 16);
                out[1] = static_cast<uint8_t>(c >> 8);
                out[2] = static_cast<uint8_t>(c);
            }
        }
        for (int y = 0; y < kLabelHeight; ++y) {
            uint8_t* row = &rgb[static_cast<size_t>((y0 + kTileHeight + y) * stride + x0 * 3)];
            std::fill(row, row + kTileWidth * 3, kLabelBackground);
        }
        DrawLabel(Label(tile.number, tile.time, tile.effect), x0 + 4, y0 + kTileHeight + 2,
                  kTileWidth - 8, stride, rgb);
    }
    std::string error;
    if (!WriteRgbPng(path_, width, height, rgb, error)) failure_ = error;
}

}  // namespace host
