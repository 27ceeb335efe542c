// The tiles are the frames scaled to 320 x 240 by the sharp scaler (a graphics frame's rows
// 1.2 times, a text frame's pixels averaged two by two to a half) with a label strip below.
#include "host/record/contact_sheet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/record/output_lock.h"
#include "host/record/png_file.h"
#include "host/record/sharp_scaler.h"
#include "host/shared/console_font.h"
#include "host/shared/dac_colour.h"
#include "host/shared/show_digests.h"

namespace host {
namespace {

constexpr int kGap = 8;
constexpr uint8_t kBackground = 0x20;
constexpr uint8_t kLabelBackground = 0x38;
constexpr uint8_t kText = 0xF0;
constexpr uint8_t kDimText = 0xB0;
// Sixteen kept frames for each tile asked for, but no more than some 130 MB of them (a
// frame's image is 64 KB), and never fewer than four for each.
constexpr size_t kPoolPerTile = 16;
constexpr size_t kMostPoolFrames = 2000;
constexpr size_t kLeastPoolPerTile = 4;
// A pixel is lit when its colour is at least this bright (of 255, as luma); a frame shows
// something when one pixel in a thousand is: the closing screens' last words, faded to a
// few steps of the DAC above black, are not.
constexpr int kLitLuma = 48;
constexpr size_t kLitPerMille = 1;

// "1:02.5": minutes and seconds to a tenth.
std::string ShowTime(pc::Time time) {
    const double seconds = static_cast<double>(time) / pc::kNanosecondsPerSecond;
    const int minutes = static_cast<int>(seconds / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - minutes * 60);
    return text;
}

// "1234  1:02.5  maze-walk"
std::string Label(uint64_t number, pc::Time time, const std::string& effect) {
    return std::to_string(number) + "  " + ShowTime(time) + "  " + effect;
}

// `text` in the console font, each of its pixels `scale` x `scale`, clipped to `width`.
void DrawText(const std::string& text, int x, int y, int width, int scale, uint8_t shade,
              int stride, std::vector<uint8_t>& rgb) {
    const int most = width / (kConsoleGlyphWidth * scale);
    for (int i = 0; i < static_cast<int>(text.size()) && i < most; ++i) {
        const uint8_t character = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
        for (int line = 0; line < kConsoleGlyphHeight * scale; ++line) {
            const uint8_t bits = ConsoleFont[character * kConsoleGlyphHeight + line / scale];
            for (int column = 0; column < kConsoleGlyphWidth * scale; ++column) {
                if (!(bits & (0x80 >> (column / scale)))) continue;
                const int px = x + (i * kConsoleGlyphWidth) * scale + column;
                const size_t at = static_cast<size_t>((y + line) * stride + px * 3);
                rgb[at] = rgb[at + 1] = rgb[at + 2] = shade;
            }
        }
    }
}

}  // namespace

bool ContactSheet::ShowsSomething(const FrameImage& image) {
    std::array<bool, 256> lit{};
    for (size_t c = 0; c < lit.size(); ++c) {
        // BT.601's weights, in 1/1000: enough to tell a lit pixel from a dark one.
        const int luma = (299 * DacTo8(image.dac[3 * c]) + 587 * DacTo8(image.dac[3 * c + 1]) +
                          114 * DacTo8(image.dac[3 * c + 2])) /
                         1000;
        lit[c] = luma >= kLitLuma;
    }
    const size_t needed = std::max<size_t>(1, image.indices.size() * kLitPerMille / 1000);
    size_t count = 0;
    for (const uint8_t index : image.indices) {
        if (lit[index] && ++count >= needed) return true;
    }
    return false;
}

ContactSheet::ContactSheet(std::string path, int frames, FrameRange range, std::string title,
                           std::string details)
    : path_(std::move(path)),
      wanted_(std::max(frames, 1)),
      range_(range),
      title_(std::move(title)),
      details_(std::move(details)),
      pool_size_(std::max(kLeastPoolPerTile * static_cast<size_t>(wanted_),
                          std::min(kPoolPerTile * static_cast<size_t>(wanted_), kMostPoolFrames))) {
    lock_ = OpenLockedOutput(path_, failure_);
}

ContactSheet::~ContactSheet() {
    if (lock_ >= 0) close(lock_);
}

void ContactSheet::TakeEffectMark(std::string_view name, bool begin, uint64_t) {
    if (begin) effect_ = name;
}

void ContactSheet::TakeFrame(const pc::Frame& frame) {
    if (finished_ || lock_ < 0 || !range_.Contains(frame.number)) return;
    if (!last_) last_.emplace();
    Tile& tile = *last_;
    tile.number = frame.number;
    tile.time = frame.time;
    tile.effect = effect_;
    DrawFrame(frame, tile.image);
    if (!first_) first_ = tile;
    const bool shows = ShowsSomething(tile.image);
    if (shows) {
        last_shown_ = tile;
        if (!first_shown_) first_shown_ = tile;
    }
    if ((frame.number - first_->number) % step_ != 0) return;
    kept_.push_back(tile);
    if (kept_.size() >= pool_size_) {
        // Every other one goes, and from now on only every step-th frame is kept.
        for (size_t i = 1; i < kept_.size() / 2; ++i)
            kept_[i] = std::move(kept_[2 * i]);
        kept_.resize(kept_.size() / 2);
        step_ *= 2;
    }
}

std::vector<const ContactSheet::Tile*> ContactSheet::Choose() const {
    if (!first_) return {};
    // From the first frame that shows something to the last; a run in which none does, from
    // its first frame to its last.
    const Tile& from = first_shown_ ? *first_shown_ : *first_;
    const Tile& to = first_shown_ ? *last_shown_ : *last_;
    std::vector<const Tile*> pool;
    for (const Tile& tile : kept_) {
        if (tile.number > from.number && tile.number < to.number) pool.push_back(&tile);
    }
    const size_t inner = std::min(pool.size(), static_cast<size_t>(std::max(wanted_ - 2, 0)));
    std::vector<const Tile*> chosen = {&from};
    if (to.number == from.number) return chosen;
    // For each evenly spaced frame number between the two, the kept frame nearest to it, each
    // after the one before.
    const double first = static_cast<double>(from.number),
                 span = static_cast<double>(to.number) - first;
    size_t at = 0;
    for (size_t i = 1; i <= inner && at < pool.size(); ++i) {
        const double target =
            first + span * static_cast<double>(i) / static_cast<double>(inner + 1);
        while (at + 1 < pool.size() &&
               std::abs(static_cast<double>(pool[at + 1]->number) - target) <=
                   std::abs(static_cast<double>(pool[at]->number) - target)) {
            ++at;
        }
        chosen.push_back(pool[at++]);
    }
    if (wanted_ > 1) chosen.push_back(&to);
    return chosen;
}

std::vector<uint64_t> ContactSheet::Chosen() const {
    std::vector<uint64_t> numbers;
    for (const Tile* tile : Choose())
        numbers.push_back(tile->number);
    return numbers;
}

// "seed 1, keys y25, frames 0 to 9,609 (9,610), 0:00.0 to 2:17.1": the run's part and its
// time, after what the caller gave.
std::string ContactSheet::Details() const {
    std::string text = details_;
    if (first_) {
        if (!text.empty()) text += ", ";
        text += "frames " + Grouped(first_->number) + " to " + Grouped(last_->number) + " (" +
                Grouped(last_->number - first_->number + 1) + "), " + ShowTime(first_->time) +
                " to " + ShowTime(last_->time);
    }
    return text;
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
    const int width = columns * cell_width + kGap,
              height = kHeaderHeight + rows * cell_height + kGap;
    const int stride = width * 3;
    std::vector<uint8_t> rgb(static_cast<size_t>(stride) * static_cast<size_t>(height),
                             kBackground);
    DrawText(title_, kGap, kGap, width - 2 * kGap, 2, kText, stride, rgb);
    DrawText(Details(), kGap, kGap + 2 * kConsoleGlyphHeight + 8, width - 2 * kGap, 1, kDimText,
             stride, rgb);

    SharpScaler scaler(kTileWidth, kTileHeight);
    std::vector<uint32_t> picture(static_cast<size_t>(kTileWidth * kTileHeight));
    for (int i = 0; i < count; ++i) {
        const Tile& tile = *tiles[static_cast<size_t>(i)];
        const int x0 = kGap + (i % columns) * cell_width,
                  y0 = kHeaderHeight + (i / columns) * cell_height;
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
        DrawText(Label(tile.number, tile.time, tile.effect), x0 + 4, y0 + kTileHeight + 2,
                 kTileWidth - 8, 1, kText, stride, rgb);
    }
    std::string error;
    if (!WriteRgbPng(path_, width, height, rgb, error)) {
        failure_ = error;
        return;
    }
    tiles_ = tiles.size();
}

std::optional<Recorder::Written> ContactSheet::Wrote() const {
    if (tiles_ == 0) return std::nullopt;
    Written written;
    written.name = path_;
    written.kind = Written::Kind::Sheet;
    written.frames = tiles_;
    struct stat status = {};
    if (stat(path_.c_str(), &status) == 0) written.bytes = static_cast<uint64_t>(status.st_size);
    return written;
}

}  // namespace host
