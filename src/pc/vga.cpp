// VGA registers, memory routing and mode 13h timing. A frame is handed out at the end of the
// active display: the effects draw ahead of the beam, so that is what the screen showed.
#include "pc/vga.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "pc/pit.h"

namespace pc {
namespace {

// A plane word's byte p is plane p's, and blocks are copied between words and bytes whole.
static_assert(std::endian::native == std::endian::little);

constexpr TickClock kDotClock(kDotClockHz);

constexpr uint16_t kAttributeAddress = 0x3C0;
constexpr uint16_t kMiscOutputRead = 0x3CC;
constexpr uint16_t kSequencerIndex = Vga::kSequencerIndexPort;
constexpr uint16_t kSequencerData = Vga::kSequencerDataPort;
constexpr uint16_t kPelMask = 0x3C6;
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;

constexpr uint8_t kSeqMapMask = Vga::kMapMaskIndex;
constexpr uint8_t kSeqMemoryMode = Vga::kMemoryModeIndex;
constexpr uint8_t kMemoryModeChain4 = Vga::kMemoryModeChain4Bit;
constexpr uint8_t kGcReadMapSelect = 0x04;
constexpr uint8_t kCrtcMaxScanLine = 0x09;
constexpr uint8_t kCrtcOffset = 0x13;
constexpr uint8_t kCrtcStartHigh = 0x0C;
constexpr uint8_t kCrtcStartLow = 0x0D;
constexpr uint8_t kCrtcUnderline = 0x14;
constexpr uint8_t kCrtcModeControl = 0x17;
constexpr uint8_t kUnderlineDoubleword = 0x40;

constexpr uint8_t kStatusDisplayDisabled = 0x01;
constexpr uint8_t kStatusVerticalRetrace = 0x08;

constexpr uint16_t kBlankTextCell = 0x0720;  // space, light grey on black

constexpr uint64_t kHandoutDot = kActiveLines * kDotsPerLine;
constexpr uint64_t kRetraceDot = kRetraceFirstLine * kDotsPerLine;
constexpr uint64_t kRetraceDots = kRetraceLines * kDotsPerLine;

uint64_t DotAt(Time t) {
    return kDotClock.TicksAt(t);
}

// The 16 CGA colours at the head of the BIOS's 256-colour table.
constexpr uint8_t kCgaColours[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
constexpr uint8_t kGreyRamp[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                   0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
// Nine blocks of 24 hues: three brightnesses, each at three saturations. Each row gives the
// five component levels, lowest first, from which a block walks round the colour wheel.
constexpr uint8_t kHueLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

}  // namespace

Vga::Vga(Machine& machine) : machine_(machine), planes_(65536, 0) {
    machine.CountInto(frame_.counters);
    PortHandler handler;
    handler.context = this;
    handler.device = "the VGA";
    handler.read = [](void* c, uint16_t port) { return static_cast<Vga*>(c)->ReadPort(port); };
    handler.write = [](void* c, uint16_t port, uint8_t value) {
        static_cast<Vga*>(c)->WritePort(port, value);
    };
    machine.MapPorts(kAttributeAddress, 0x10, handler);  // 3C0h..3CFh
    // Mode X drawing writes the Map Mask, index and data, for nearly every span: the
    // sequencer's pair has a write handler of its own, without the switch over every port.
    PortHandler sequencer = handler;
    sequencer.write = &SequencerPortWrite;
    machine.MapPorts(kSequencerIndex, 2, sequencer);
    sequencer_ = &machine.PortAt(kSequencerIndex);
    machine.MapPorts(kCrtcIndex, 2, handler);
    handler.steady_until = [](void* c, uint16_t, uint8_t mask) {
        return static_cast<Vga*>(c)->StatusSteadyUntil(mask);
    };
    machine.MapPorts(kInputStatus1, 1, handler);
    text_.fill(kBlankTextCell);
    LoadDefaultDac();
    seq_[kSeqMapMask] = 0x0F;
    seq_[kSeqMemoryMode] = 0x06;
    Routed();
    crtc_[kCrtcOffset] = 0x28;
    next_event_dot_ = kHandoutDot;
    next_event_time_ = kDotClock.TimeOfTick(next_event_dot_);
}

void Vga::LoadDefaultDac() {
    for (int i = 0; i < 16; ++i) {
        std::copy(kCgaColours[i], kCgaColours[i] + 3, dac_.begin() + i * 3);
        std::fill(dac_.begin() + (16 + i) * 3, dac_.begin() + (17 + i) * 3, kGreyRamp[i]);
    }
    for (int block = 0; block < 9; ++block) {
        const uint8_t* a = kHueLevels[block];
        for (int hue = 0; hue < 24; ++hue) {
            // Round the wheel from blue: red rises, blue falls, green rises, red falls, ...
            const int step = hue % 4, side = hue / 4;
            const uint8_t up = a[step], down = a[4 - step], lo = a[0], hi = a[4];
            const uint8_t rgb[6][3] = {{up, lo, hi},   {hi, lo, down}, {hi, up, lo},
                                       {down, hi, lo}, {lo, hi, up},   {lo, down, hi}};
            const size_t entry = static_cast<size_t>(32 + block * 24 + hue);
            std::copy(rgb[side], rgb[side] + 3, dac_.begin() + static_cast<long>(entry * 3));
        }
    }
    std::fill(dac_.begin() + 248 * 3, dac_.end(), 0);
}

void Vga::SetMode(uint8_t mode) {
    picture_changed_ = true;
    std::fill(planes_.begin(), planes_.end(), 0);
    LoadDefaultDac();
    dac_write_component_ = 0;
    seq_[kSeqMapMask] = 0x0F;
    gc_.fill(0);
    crtc_[kCrtcStartHigh] = 0;
    crtc_[kCrtcStartLow] = 0;
    crtc_[kCrtcOffset] = 0x28;
    if (mode == 0x13) {
        text_mode_ = false;
        seq_[kSeqMemoryMode] = 0x0E;
        crtc_[kCrtcMaxScanLine] = 0x41;
        crtc_[kCrtcUnderline] = 0x40;
        crtc_[kCrtcModeControl] = 0xA3;
    } else {
        text_mode_ = true;
        seq_[kSeqMemoryMode] = 0x02;
        crtc_[kCrtcMaxScanLine] = 0x4F;
        crtc_[kCrtcUnderline] = 0x1F;
        crtc_[kCrtcModeControl] = 0xA3;
        text_.fill(kBlankTextCell);
        SetCursor(0, 0);
    }
    Routed();
}

void Vga::SetCursor(int column, int row) {
    picture_changed_ = true;
    cursor_column_ = column;
    cursor_row_ = row;
}

void Vga::Routed() {
    chain4_ = seq_[kSeqMemoryMode] & kMemoryModeChain4;
    map_bits_ = seq_[kSeqMapMask] & 0x0F;
    write_mask_ = kPlaneMasks[map_bits_];
    read_shift_ = 8 * (gc_[kGcReadMapSelect] & 3);
}

void Vga::Write32(uint16_t offset, uint32_t value) {
    picture_changed_ = true;
    if (chain4_ && (offset & 3) == 0) {
        // One doubleword store fills the same offset of all four planes.
        uint32_t& word = planes_[offset >> 2];
        word = (word & ~write_mask_) | (value & write_mask_);
        CountEveryPlane(1);
        return;
    }
    for (uint16_t i = 0; i < 4; ++i) {
        Write8(static_cast<uint16_t>(offset + i), static_cast<uint8_t>(value >> (8 * i)));
    }
}

void Vga::WriteBlock(uint16_t offset, const uint8_t* source, uint32_t count) {
    picture_changed_ = true;
    uint16_t at = offset;
    uint32_t i = 0;
    if (chain4_) {
        // Four consecutive chain-4 bytes share one plane offset: store them as one word.
        for (; i < count && (at & 3); ++i)
            Write8(at++, source[i]);
        while (i + 4 <= count) {
            // Up to the end of the window, where the offsets wrap to 0.
            const uint32_t first = at >> 2;
            const uint32_t words = std::min((count - i) / 4, (1u << 14) - first);
            uint32_t* word = planes_.data() + first;
            if (write_mask_ == 0xFFFFFFFF) {
                std::memcpy(word, source + i, 4 * words);
            } else {
                for (uint32_t w = 0; w < words; ++w) {
                    uint32_t quad;
                    std::memcpy(&quad, source + i + 4 * w, 4);
                    word[w] = (word[w] & ~write_mask_) | (quad & write_mask_);
                }
            }
            CountEveryPlane(words);
            i += 4 * words;
            at = static_cast<uint16_t>(at + 4 * words);
        }
    }
    for (; i < count; ++i)
        Write8(at++, source[i]);
}

void Vga::FillBlock(uint16_t offset, uint8_t value, uint32_t count) {
    picture_changed_ = true;
    const uint32_t fill = value * 0x01010101u & write_mask_;
    const uint32_t keep = ~write_mask_;
    // `words` words from index `first` of one quarter of the memory, wrapping inside it: in
    // runs up to the wrap, each a plain loop over adjacent words that the compiler vectorises.
    const auto fill_words = [this, fill, keep](uint32_t quarter, uint32_t first, uint32_t words) {
        uint32_t* const base = planes_.data() + (quarter << 14);
        for (first &= 0x3FFF; words > 0; first = 0) {
            const uint32_t n = std::min(words, 0x4000 - first);
            uint32_t* const run = base + first;
            for (uint32_t k = 0; k < n; ++k)
                run[k] = (run[k] & keep) | fill;
            words -= n;
        }
    };
    if (!chain4_) {
        CountEveryPlane(count);
        // Each offset is a word of its own and all get the same bytes: the offsets of one
        // residue mod 4 are one run of words, in any order.
        for (uint32_t r = 0; r < 4 && r < count; ++r) {
            const auto first = static_cast<uint16_t>(offset + r);
            fill_words(first & 3u, first >> 2, (count - r + 3) / 4);
        }
        return;
    }
    uint16_t at = offset;
    uint32_t left = count;
    for (; left > 0 && (at & 3); --left)
        Write8(at++, value);
    // Four bytes from an aligned offset are one word, and the words follow one another.
    fill_words(0, at >> 2, left / 4);
    CountEveryPlane(left / 4);
    at = static_cast<uint16_t>(at + (left & ~3u));
    for (left &= 3; left > 0; --left)
        Write8(at++, value);
}

void Vga::FillPieces(uint8_t value, std::span<const MapMaskPiece> pieces, uint32_t bytes) {
    if (pieces.empty()) return;
    if (bytes > 0) picture_changed_ = true;
    if (chain4_) {
        for (const MapMaskPiece& piece : pieces) {
            WriteSequencer(piece.map_mask);
            const uint32_t stores = piece.bytes + 2u * piece.words;
            if (stores > 0) FillBlock(piece.offset, value, stores);
        }
        return;
    }
    // Each piece's mask straight from the piece, not through the registers it sets, so that
    // no store waits on the one before; the registers take the last mask at the end.
    uint32_t* const planes = planes_.data();
    const uint32_t spread = value * 0x01010101u;
    for (const MapMaskPiece& piece : pieces) {
        const uint8_t bits = piece.map_mask & 0x0F;
        const uint32_t mask = kPlaneMasks[bits];
        const uint32_t fill = spread & mask;
        const uint32_t stores = piece.bytes + 2u * piece.words;
        planar_bytes_[bits] += stores;
        auto at = piece.offset;
        for (uint32_t i = 0; i < stores; ++i, ++at) {
            uint32_t& word = planes[Slot(at)];
            word = (word & ~mask) | fill;
        }
    }
    WriteSequencer(pieces.back().map_mask);
}

Vga::StatusSpan Vga::StatusAtDot(uint64_t dot) {
    const uint64_t line = dot / kDotsPerLine;
    const uint64_t x = dot % kDotsPerLine;
    const uint64_t line_start = line * kDotsPerLine;
    if (line < kActiveLines) {
        // Display enabled for the first 640 dots of the line, blank for the rest.
        if (x < kActiveDots) return {0, line_start + kActiveDots};
        return {kStatusDisplayDisabled, line_start + kDotsPerLine};
    }
    if (line < kRetraceFirstLine) return {kStatusDisplayDisabled, kRetraceDot};
    if (line < kRetraceFirstLine + kRetraceLines) {
        return {kStatusDisplayDisabled | kStatusVerticalRetrace, kRetraceDot + kRetraceDots};
    }
    return {kStatusDisplayDisabled, kDotsPerFrame};
}

uint8_t Vga::InputStatus(Time now) const {
    return StatusAtDot(DotAt(now) % kDotsPerFrame).status;
}

uint8_t Vga::ReadStatus() {
    // The show polls the status about once a microsecond, and it changes only twice a line:
    // the last answer holds until the dot at which it next changes.
    const Time now = machine_.Now();
    if (now < status_since_ || now >= status_until_) {
        const uint64_t dot = DotAt(now);
        const uint64_t frame_start = dot - dot % kDotsPerFrame;
        const StatusSpan span = StatusAtDot(dot - frame_start);
        status_ = span.status;
        status_since_ = now;
        status_until_ = kDotClock.TimeOfTick(frame_start + span.until_dot);
    }
    return status_;
}

Time Vga::StatusSteadyUntil(uint8_t mask) const {
    // Called after a read at this same time, so the last answer's stretch is the current one.
    // The status is a function of time alone, and a read's one side effect, clearing the
    // attribute flip-flop, is done by the first read of a run.
    if (mask & kStatusDisplayDisabled) return status_until_;
    if (!(mask & kStatusVerticalRetrace)) return kNever;  // no other bit is ever set
    // Bit 3 alone changes only where a retrace begins and where it ends.
    const uint64_t dot = DotAt(machine_.Now());
    const uint64_t in_frame = dot % kDotsPerFrame;
    uint64_t edge = kRetraceDot;
    if (in_frame >= kRetraceDot + kRetraceDots) {
        edge = kDotsPerFrame + kRetraceDot;
    } else if (in_frame >= kRetraceDot) {
        edge = kRetraceDot + kRetraceDots;
    }
    return kDotClock.TimeOfTick(dot - in_frame + edge);
}

uint8_t Vga::ReadPort(uint16_t port) {
    switch (port) {
        case kInputStatus1:
            attribute_flip_flop_ = false;
            return ReadStatus();
        case kSequencerIndex:
            return seq_index_;
        case kSequencerData:
            return seq_[seq_index_ & 7];
        case kGraphicsIndex:
            return gc_index_;
        case kGraphicsData:
            return gc_index_ < gc_.size() ? gc_[gc_index_] : 0xFF;
        case kCrtcIndex:
            return crtc_index_;
        case kCrtcData:
            return crtc_index_ < crtc_.size() ? crtc_[crtc_index_] : 0xFF;
        case kPelMask:
            return 0xFF;
        case kMiscOutputRead:
            return 0x63;
        case kDacWriteIndex:
            return dac_write_index_;
        case kDacData: {
            const uint8_t value =
                dac_[dac_read_index_ * 3u + static_cast<unsigned>(dac_read_component_)];
            if (++dac_read_component_ == 3) {
                dac_read_component_ = 0;
                ++dac_read_index_;
            }
            return value;
        }
        default:
            return 0xFF;
    }
}

void Vga::WritePort(uint16_t port, uint8_t value) {
    switch (port) {
        case kGraphicsIndex:
            gc_index_ = value;
            break;
        case kGraphicsData:
            if (gc_index_ < gc_.size()) gc_[gc_index_] = value;
            Routed();
            break;
        case kCrtcIndex:
            crtc_index_ = value;
            break;
        case kCrtcData:
            picture_changed_ = true;
            if (crtc_index_ == kCrtcStartHigh || crtc_index_ == kCrtcStartLow)
                ++machine_.Counting().start_address_writes;
            if (crtc_index_ < crtc_.size()) crtc_[crtc_index_] = value;
            break;
        case kDacReadIndex:
            dac_read_index_ = value;
            dac_read_component_ = 0;
            break;
        case kDacWriteIndex:
            dac_write_index_ = value;
            dac_write_component_ = 0;
            break;
        case kDacData: {
            // A partial triple leaves the entry as it was until its blue arrives.
            dac_pending_[static_cast<size_t>(dac_write_component_)] = value & 0x3F;
            if (++dac_write_component_ == 3) {
                picture_changed_ = true;
                const auto entry = dac_.begin() + dac_write_index_ * 3;
                FrameCounters& counts = machine_.Counting();
                const uint64_t bit = uint64_t{1} << (dac_write_index_ & 63);
                counts.dac_written[dac_write_index_ >> 6] |= bit;
                if (!std::equal(dac_pending_.begin(), dac_pending_.end(), entry))
                    counts.dac_changed[dac_write_index_ >> 6] |= bit;
                std::copy(dac_pending_.begin(), dac_pending_.end(), entry);
                dac_write_component_ = 0;
                ++dac_write_index_;
            }
            break;
        }
        default:
            break;  // attribute controller, misc output: nothing the show depends on
    }
}

void Vga::ScheduleNext() {
    const uint64_t in_frame = next_event_dot_ % kDotsPerFrame;
    next_event_dot_ += in_frame == kHandoutDot ? kRetraceDot - kHandoutDot
                                               : kDotsPerFrame - kRetraceDot + kHandoutDot;
    next_event_time_ = kDotClock.TimeOfTick(next_event_dot_);
}

void Vga::Advance(Time now) {
    while (next_event_time_ <= now) {
        if (next_event_dot_ % kDotsPerFrame == kRetraceDot) {
            const auto start =
                static_cast<uint16_t>(crtc_[kCrtcStartHigh] << 8 | crtc_[kCrtcStartLow]);
            FrameCounters& counts = machine_.Counting();
            if (start != displayed_start_) {
                picture_changed_ = true;
                counts.page_flipped = true;
            }
            displayed_start_ = start;
            counts.start_address = start;
            // A frame timer interrupts shortly before each retrace: one that runs at least once
            // a frame and has not been taken since the retrace before has missed this one.
            const bool frame_timer =
                uint64_t{machine_.pit().Reload()} * kDotClockHz <= kDotsPerFrame * kPitHz;
            const uint64_t taken = machine_.TimerIrqsTaken();
            if (frame_timer && taken == timer_irqs_at_retrace_) counts.retrace_missed = true;
            timer_irqs_at_retrace_ = taken;
        } else {
            const MachineHooks& hooks = machine_.Hooks();
            if (!hooks.picture_wanted || hooks.picture_wanted(frame_number_)) {
                Snapshot(frame_);
                picture_version_ = frame_.picture_version;
                picture_changed_ = false;
            } else {
                frame_.mode = text_mode_ ? Frame::Mode::Text : Frame::Mode::Graphics;
            }
            frame_.number = frame_number_++;
            frame_.time = next_event_time_;
            HandOutCounters();
            if (machine_.Hooks().frame) machine_.Hooks().frame(frame_);
            machine_.RestartCounting();
        }
        ScheduleNext();
    }
}

void Vga::HandOutCounters() {
    FrameCounters& counts = machine_.Counting();
    for (int p = 0; p < 4; ++p) {
        uint32_t bytes = chain4_bytes_[p];
        for (uint32_t mask = 0; mask < 16; ++mask) {
            if (mask & (1u << p)) bytes += planar_bytes_[mask];
        }
        counts.plane_bytes[p] = bytes;
    }
    chain4_bytes_ = {};
    planar_bytes_ = {};
    counts.map_mask_writes = counts.port_writes[kSequencerData] - other_sequencer_writes_;
    other_sequencer_writes_ = 0;
    machine_.FinishCounting();
}

void Vga::Snapshot(Frame& frame) const {
    frame.picture_version = picture_version_ + (picture_changed_ ? 1 : 0);
    frame.dac = dac_;
    if (text_mode_) {
        frame.mode = Frame::Mode::Text;
        std::copy(text_.begin(), text_.end(), frame.cells.begin());
        frame.cursor_column = cursor_column_;
        frame.cursor_row = cursor_row_;
        return;
    }
    frame.mode = Frame::Mode::Graphics;
    // The CRTC scans plane offset start + row * (2 * Offset) + x / 4, in doubleword mode
    // shifted left by two, and takes pixel x from plane x mod 4.
    const bool doubleword = crtc_[kCrtcUnderline] & kUnderlineDoubleword;
    const uint32_t row_bytes = 2u * crtc_[kCrtcOffset];
    for (int y = 0; y < kScreenHeight; ++y) {
        uint8_t* out = frame.pixels.data() + y * kScreenWidth;
        const uint32_t row = displayed_start_ + static_cast<uint32_t>(y) * row_bytes;
        if (doubleword && (row & 0x3FFF) + kScreenWidth / 4 <= (1u << 14)) {
            // Doubleword offsets are every fourth one, whose words lie side by side: a row is
            // one run of them, its pixels already in screen order.
            std::memcpy(out, planes_.data() + (row & 0x3FFF), kScreenWidth);
            continue;
        }
        for (int x = 0; x < kScreenWidth; x += 4) {
            const uint32_t address = row + static_cast<uint32_t>(x / 4);
            const uint32_t word =
                planes_[Slot(static_cast<uint16_t>(doubleword ? address << 2 : address))];
            out[x] = static_cast<uint8_t>(word);
            out[x + 1] = static_cast<uint8_t>(word >> 8);
            out[x + 2] = static_cast<uint8_t>(word >> 16);
            out[x + 3] = static_cast<uint8_t>(word >> 24);
        }
    }
}

}  // namespace pc
