// The VGA adapter: 256 KB in four planes, sequencer, graphics controller, CRTC, DAC and the
// retrace timing of mode 13h. Only this file pair knows planes, chain-4 and the DAC.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/frame.h"
#include "pc/machine.h"

namespace pc {

// Mode 13h timing: 25.175 MHz dot clock, 800 dots a line, 449 lines a frame (70.086 Hz).
constexpr uint64_t kDotClockHz = 25'175'000;
constexpr uint64_t kDotsPerLine = 800;
constexpr uint64_t kLinesPerFrame = 449;
constexpr uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
constexpr uint64_t kActiveLines = 400;
constexpr uint64_t kActiveDots = 640;
constexpr uint64_t kRetraceFirstLine = 412;
constexpr uint64_t kRetraceLines = 2;

// Map Mask bits 3-0 as a byte mask over the four planes' bytes of a word.
inline constexpr std::array<uint32_t, 16> kPlaneMasks = [] {
    std::array<uint32_t, 16> masks{};
    for (uint32_t bits = 0; bits < 16; ++bits) {
        for (int p = 0; p < 4; ++p) {
            if (bits & (1u << p)) masks[bits] |= 0xFFu << (8 * p);
        }
    }
    return masks;
}();

class Vga : public TimedDevice {
  public:
    explicit Vga(Machine& machine);

    void Advance(Time now) override;
    Time NextEvent() const override { return next_event_time_; }

    // INT 10h AH=00h.
    void SetMode(uint8_t mode);
    bool TextMode() const { return text_mode_; }

    // CPU access to the A000h window, as the memory mode and Map Mask route it.
    // Here for the show's every pixel to take them inline.
    uint8_t Read8(uint16_t offset) const {
        if (chain4_) return static_cast<uint8_t>(planes_[offset >> 2] >> (8 * (offset & 3)));
        return static_cast<uint8_t>(planes_[Slot(offset)] >> read_shift_);
    }
    void Write8(uint16_t offset, uint8_t value) {
        picture_changed_ = true;
        if (chain4_) {
            const uint32_t lane = 0xFFu << (8 * (offset & 3)) & write_mask_;
            chain4_bytes_[offset & 3] += lane != 0;
            uint32_t& word = planes_[offset >> 2];
            word = (word & ~lane) | (value * 0x01010101u & lane);
            return;
        }
        ++planar_bytes_[map_bits_];
        uint32_t& word = planes_[Slot(offset)];
        word = (word & ~write_mask_) | (value * 0x01010101u & write_mask_);
    }
    void Write32(uint16_t offset, uint32_t value);

    // The sequencer's pair of ports, which Mode X writes for nearly every span: a write to
    // either as the bus hands it on, and whether the bus still hands both to this VGA (a test
    // may listen there), for a caller that does a span's accesses itself.
    static constexpr uint16_t kSequencerIndexPort = 0x3C4;
    static constexpr uint16_t kSequencerDataPort = 0x3C5;
    static constexpr uint8_t kMapMaskIndex = 0x02;
    static constexpr uint8_t kMemoryModeIndex = 0x04;
    static constexpr uint8_t kMemoryModeChain4Bit = 0x08;
    void WriteSequencerPort(uint16_t port, uint8_t value) {
        if (port == kSequencerIndexPort) {
            seq_index_ = value;
        } else {
            WriteSequencer(value);
        }
    }
    bool DecodesSequencer() const {
        return &machine_.PortAt(kSequencerIndexPort) == sequencer_ &&
               &machine_.PortAt(kSequencerDataPort) == sequencer_;
    }
    // REP MOVSB and REP STOSB into the window; offsets wrap at 64 KB.
    void WriteBlock(uint16_t offset, const uint8_t* source, uint32_t count);
    void FillBlock(uint16_t offset, uint8_t value, uint32_t count);
    // Mode X's pieces of a span as the sequencer's writes and the stores would leave them, the
    // index already at the Map Mask: each piece's mask written at 3C5h, then its bytes stored.
    // `bytes` is their stores' sum.
    void FillPieces(uint8_t value, std::span<const MapMaskPiece> pieces, uint32_t bytes);

    // The 80 x 25 text buffer at B800h, written by the BIOS teletype.
    uint16_t& TextCell(int column, int row) {
        picture_changed_ = true;
        return text_[static_cast<size_t>(row * 80 + column)];
    }
    std::array<uint16_t, 80 * 25>& TextBuffer() {
        picture_changed_ = true;
        return text_;
    }
    void SetCursor(int column, int row);
    int CursorColumn() const { return cursor_column_; }
    int CursorRow() const { return cursor_row_; }

    // For tests and the host: state as seen from outside.
    uint8_t PlaneByte(int plane, uint16_t offset) const {
        return static_cast<uint8_t>(planes_[Slot(offset)] >> (8 * plane));
    }
    const std::array<uint8_t, 768>& Dac() const { return dac_; }
    uint8_t Sequencer(uint8_t index) const { return seq_[index & 7]; }
    uint8_t Crtc(uint8_t index) const { return crtc_[index % crtc_.size()]; }
    uint16_t DisplayedStart() const { return displayed_start_; }
    uint64_t FramesHandedOut() const { return frame_number_; }
    // Input Status 1 as a read at `now` would give it.
    uint8_t InputStatus(Time now) const;
    // What the screen shows now, built the way a frame is handed out.
    void Snapshot(Frame& frame) const;

  private:
    // Input Status 1 at a dot of the frame, and the dot of the frame at which it next changes.
    struct StatusSpan {
        uint8_t status;
        uint64_t until_dot;
    };
    static StatusSpan StatusAtDot(uint64_t dot);
    uint8_t ReadStatus();
    // Until when reads of Input Status 1 keep the bits under `mask` of the one just made.
    Time StatusSteadyUntil(uint8_t mask) const;
    uint8_t ReadPort(uint16_t port);
    static void SequencerPortWrite(void* vga, uint16_t port, uint8_t value) {
        static_cast<Vga*>(vga)->WriteSequencerPort(port, value);
    }
    // The sequencer's handler as the bus keeps it, which stays in its place once mapped.
    const PortHandler* sequencer_ = nullptr;
    void WritePort(uint16_t port, uint8_t value);
    void ScheduleNext();
    void LoadDefaultDac();

    Machine& machine_;
    // Plane p's byte at offset o is byte p of planes_[Slot(o)]: the four planes side by side,
    // so a chain-4 doubleword and the four pixels of a Mode X byte each sit in one word. The
    // words go in the order of the offset rotated right by two bits: chain-4 uses only every
    // fourth offset, and so its words, a mode 13h screen, lie one after another.
    static constexpr uint32_t Slot(uint16_t offset) {
        return static_cast<uint32_t>(offset >> 2) | (offset & 3u) << 14;
    }
    std::vector<uint32_t> planes_;
    std::array<uint16_t, 80 * 25> text_{};
    bool text_mode_ = true;
    int cursor_column_ = 0;
    int cursor_row_ = 0;

    uint8_t seq_index_ = 0;
    std::array<uint8_t, 8> seq_{};
    uint8_t gc_index_ = 0;
    std::array<uint8_t, 9> gc_{};
    uint8_t crtc_index_ = 0;
    std::array<uint8_t, 0x19> crtc_{};
    bool attribute_flip_flop_ = false;
    // The routing of CPU accesses as the sequencer and graphics controller set it: chain-4
    // from Memory Mode, the Map Mask as a byte mask over the four planes, the shift that picks
    // the Read Map Select's plane. Worked out whole by Routed() at set-up and at each graphics
    // controller write; WriteSequencer updates just what its register changes.
    void Routed();
    void WriteSequencer(uint8_t value) {
        const uint8_t index = seq_index_ & 7;
        seq_[index] = value;
        // The routing follows from the value in hand: reading back the register just written,
        // at an index only now known, stalls the processor on every span Mode X draws.
        if (index == kMapMaskIndex) {
            map_bits_ = value & 0x0F;
            write_mask_ = kPlaneMasks[map_bits_];
            return;
        }
        ++other_sequencer_writes_;
        if (index == kMemoryModeIndex) chain4_ = value & kMemoryModeChain4Bit;
    }
    bool chain4_ = false;
    uint32_t write_mask_ = 0xFFFFFFFF;
    uint8_t map_bits_ = 0x0F;  // the Map Mask's bits 3-0, as write_mask_ spreads them
    int read_shift_ = 0;

    // The CPU's stores into the planes this frame, counted where they cost least: a chain-4
    // byte by its plane, a planar byte (one to each plane the Map Mask enables) by the mask.
    std::array<uint32_t, 4> chain4_bytes_{};
    std::array<uint32_t, 16> planar_bytes_{};
    // Counts `bytes` stores to each plane the Map Mask enables.
    void CountEveryPlane(uint32_t bytes) { planar_bytes_[map_bits_] += bytes; }
    // Sequencer data writes at any index but the Map Mask's: the rest of 3C5h's are the mask.
    uint32_t other_sequencer_writes_ = 0;
    void HandOutCounters();
    uint64_t timer_irqs_at_retrace_ = 0;

    std::array<uint8_t, 768> dac_{};
    uint8_t dac_write_index_ = 0;
    uint8_t dac_read_index_ = 0;
    int dac_write_component_ = 0;
    int dac_read_component_ = 0;
    std::array<uint8_t, 3> dac_pending_{};

    uint16_t displayed_start_ = 0;  // taken from the CRTC at the last retrace start
    uint64_t frame_number_ = 0;     // frames handed out so far
    uint64_t next_event_dot_ = 0;
    Time next_event_time_ = 0;
    // The last status read and the stretch of time over which it holds.
    uint8_t status_ = 0;
    Time status_since_ = 0;
    Time status_until_ = 0;
    // Something the picture is made of was written since the last frame's picture was taken.
    bool picture_changed_ = true;
    uint64_t picture_version_ = 0;
    Frame frame_;
};

}  // namespace pc
