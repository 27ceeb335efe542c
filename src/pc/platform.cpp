// The show's view of the PC, forwarded to the machine bound to this thread. Video calls are
// charged per byte after the access, like a CPU stalled on the adapter's bus.
#include "pc/platform.h"

#include <algorithm>
#include <string>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

// Carries each port, video, BIOS, DOS, heap and instrumentation call to the current machine, which
// M() looks up afresh, so no state is kept here between calls. Single video accesses touch the VGA
// and then charge time through ChargeVideo, while block calls run through ForEachSlice, which
// charges slice by slice. FillVideoPieces takes its whole cost in one step when nothing can fall
// due meanwhile, and otherwise replays the port writes and stores singly. The Mark calls spend no
// time: they fill the counters that the VGA hands out with each frame, and some also call a host
// hook.
Machine& M() {
    return Machine::Current();
}

void ChargeVideo(uint32_t bytes) {
    Machine& m = M();
    m.Spend(m.Config().profile.video_byte * bytes);
}

// A string instruction (REP STOSB, REP MOVSB) can be interrupted between any two of its
// bytes, so a long block is done in slices with time spent, and interrupts delivered, after
// each: a 16,000-byte fill must not hold the frame interrupt back past a retrace.
constexpr uint32_t kSliceBytes = 64;

// Slices that end before anything can happen in the machine run as one: the bytes land in
// the same order, and the slice whose time reaches the next event still ends where it did.
template <typename Slice>
void ForEachSlice(uint16_t offset, uint32_t count, Slice slice) {
    // A count of 0 never enters the loop, so it touches no memory and costs no time.
    Machine& m = M();
    const Time slice_cost = m.Config().profile.video_byte * kSliceBytes;
    for (uint32_t done = 0; done < count;) {
        const Time quiet = m.QuietUntil();
        uint64_t slices = 1;
        // Counts the slices that end strictly before the next event, plus the one that reaches it.
        // With a slice cost of 64 and an event 200 away, 199 / 64 = 3, so 4 slices run as one and
        // end at 256; with the event at 192 it is 2 + 1 = 3, ending right on it. A cost of 0 would
        // divide by zero, so `count` stands in, which is enough slices for the whole block.
        if (quiet > m.Now()) slices += slice_cost ? (quiet - m.Now() - 1) / slice_cost : count;
        // Multiplied in 64 bits, since a long quiet stretch can give a product past 32 bits before
        // it is cut to the bytes that remain.
        const auto n =
            static_cast<uint32_t>(std::min<uint64_t>(slices * kSliceBytes, count - done));
        slice(m.vga(), static_cast<uint16_t>(offset + done), done, n);
        done += n;
        m.Spend(m.Config().profile.video_byte * n);
    }
}

}  // namespace

uint8_t InPort(uint16_t port) {
    return M().In(port);
}
uint16_t InPortWord(uint16_t port) {
    return M().InWord(port);
}
uint8_t InPortUntil(uint16_t port, uint8_t mask, uint8_t want) {
    return M().InUntil(port, mask, want);
}
void OutPort(uint16_t port, uint8_t value) {
    M().Out(port, value);
}
void OutPortWord(uint16_t port, uint16_t value) {
    M().OutWord(port, value);
}

void DisableInterrupts() {
    M().SetInterruptFlag(false);
}
void EnableInterrupts() {
    M().SetInterruptFlag(true);
}
bool InterruptsEnabled() {
    return M().InterruptsEnabled();
}
void Halt() {
    M().Halt();
}

InterruptHandler GetInterruptVector(uint8_t vector) {
    return M().Vector(vector);
}
void SetInterruptVector(uint8_t vector, InterruptHandler handler) {
    M().SetVector(vector, handler);
}
void CallAsInterrupt(InterruptHandler handler) {
    M().CallAsInterrupt(handler);
}

uint8_t ReadVideo8(uint16_t offset) {
    const uint8_t value = M().vga().Read8(offset);
    ChargeVideo(1);
    return value;
}

uint16_t ReadVideo16(uint16_t offset) {
    Vga& vga = M().vga();
    // Both bytes are read before any time is spent, so no interrupt handler runs between them. At
    // offset FFFFh the high byte comes from offset 0.
    const uint16_t value = static_cast<uint16_t>(vga.Read8(offset) |
                                                 vga.Read8(static_cast<uint16_t>(offset + 1)) << 8);
    ChargeVideo(2);
    return value;
}

uint32_t ReadVideo32(uint16_t offset) {
    Vga& vga = M().vga();
    uint32_t value = 0;
    for (uint16_t i = 0; i < 4; ++i) {
        // The cast comes before the shift because a byte promotes to a signed int, which a shift
        // by 24 could overflow. Bytes 78h, 56h, 34h, 12h give 12345678h.
        value |= static_cast<uint32_t>(vga.Read8(static_cast<uint16_t>(offset + i))) << (8 * i);
    }
    ChargeVideo(4);
    return value;
}

void WriteVideo8(uint16_t offset, uint8_t value) {
    M().vga().Write8(offset, value);
    ChargeVideo(1);
}

void WriteVideo16(uint16_t offset, uint16_t value) {
    Vga& vga = M().vga();
    vga.Write8(offset, static_cast<uint8_t>(value));
    vga.Write8(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    ChargeVideo(2);
}

void WriteVideo32(uint16_t offset, uint32_t value) {
    // Handed over whole, so that in chain-4 mode an aligned offset takes one word store instead of
    // four byte writes.
    M().vga().Write32(offset, value);
    ChargeVideo(4);
}

void FillVideo(uint16_t offset, uint8_t value, uint32_t count) {
    ForEachSlice(offset, count, [value](Vga& vga, uint16_t at, uint32_t, uint32_t n) {
        vga.FillBlock(at, value, n);
    });
}

void WriteVideoBlock(uint16_t offset, const uint8_t* source, uint32_t count) {
    // Handlers may run between slices, so `source` must stay valid until the call returns, and a
    // change they make to it shows in the slices still to come.
    ForEachSlice(offset, count, [source](Vga& vga, uint16_t at, uint32_t done, uint32_t n) {
        vga.WriteBlock(at, source + done, n);
    });
}

void ReadVideoBlock(uint16_t offset, uint8_t* destination, uint32_t count) {
    ForEachSlice(offset, count, [destination](Vga& vga, uint16_t at, uint32_t done, uint32_t n) {
        // `at` is 16 bits wide and wraps to 0 inside a slice, while `done + i` runs straight on
        // through the destination.
        for (uint32_t i = 0; i < n; ++i)
            destination[done + i] = vga.Read8(at++);
    });
}

void FillVideoPieces(uint8_t value, std::span<const MapMaskPiece> pieces) {
    Machine& m = M();
    Vga& vga = m.vga();
    const Profile& profile = m.Config().profile;
    uint32_t bytes = 0;
    for (const MapMaskPiece& piece : pieces)
        bytes += piece.bytes + 2u * piece.words;
    // One access selects the index and one more sets each mask. Pieces of 3 bytes with 10 words
    // and of 1 byte alone make 3 port accesses and 23 + 1 = 24 video bytes.
    const Time cost = profile.port_access * (1 + pieces.size()) + profile.video_byte * bytes;
    // The comparison is strict: an event due exactly when the last access ends must be delivered,
    // so it takes the long way.
    if (m.Now() + cost < m.QuietUntil() && vga.DecodesSequencer()) {
        // No event falls due and no interrupt waits before the last access ends, and none of
        // these accesses can raise one: done one by one they would leave just this behind.
        vga.WriteSequencerPort(Vga::kSequencerIndexPort, Vga::kMapMaskIndex);
        vga.FillPieces(value, pieces, bytes);
        // These writes did not pass through Out, so they are counted by hand; the VGA works out
        // the frame's Map Mask writes from the data port's count.
        m.CountWrites(Vga::kSequencerIndexPort, 1);
        m.CountWrites(Vga::kSequencerDataPort, static_cast<uint32_t>(pieces.size()));
        m.SpendQuietly(cost);
        return;
    }
    m.Out(Vga::kSequencerIndexPort, Vga::kMapMaskIndex);
    for (const MapMaskPiece& piece : pieces) {
        m.Out(Vga::kSequencerDataPort, piece.map_mask);
        // Carried on from the bytes to the words: offset 100h with 3 bytes starts the words at
        // 103h.
        auto at = piece.offset;
        for (uint32_t i = 0; i < piece.bytes; ++i, ++at)
            WriteVideo8(at, value);
        for (uint32_t i = 0; i < piece.words; ++i, at = static_cast<uint16_t>(at + 2))
            WriteVideo16(at, static_cast<uint16_t>(value << 8 | value));
    }
}

void BiosSetVideoMode(uint8_t mode) {
    M().bios().SetVideoMode(mode);
}
uint16_t BiosReadKey() {
    return M().bios().ReadKey();
}
bool BiosKeyAvailable() {
    return M().bios().KeyAvailable();
}
uint32_t BiosTimeOfDay() {
    return M().bios().TickCount();
}
void BiosWait(uint32_t microseconds) {
    M().bios().Wait(microseconds);
}

void DosWriteDollarString(const char* text) {
    std::string_view view(text);
    // Without a '$', find gives npos and the whole text is written; "Hi$there" writes "Hi". The
    // text needs its terminating zero even so, because the view measures its length first.
    M().dos().Write(StandardOutput, view.substr(0, view.find('$')));
}
void DosWrite(uint16_t handle, std::string_view text) {
    M().dos().Write(handle, text);
}
uint8_t DosReadKeyNoEcho() {
    return M().dos().ReadKeyNoEcho();
}
bool DosKeyAvailable() {
    return M().dos().KeyAvailable();
}
void DosSetCtrlBreakCheck(bool on) {
    M().dos().SetCtrlBreakCheck(on);
}
InterruptHandler DosGetVector(uint8_t vector) {
    return M().Vector(vector);
}
void DosSetVector(uint8_t vector, InterruptHandler handler) {
    M().SetVector(vector, handler);
}
uint8_t* DosAllocate(uint16_t paragraphs) {
    return M().dos().Allocate(paragraphs);
}
void DosFree(uint8_t* block) {
    M().dos().Free(block);
}
void DosExit(uint8_t code) {
    // Leaves by exception, so destructors run on the way out; a noexcept function in between would
    // end the whole process.
    throw ProgramExit{code};
}

void SetHeapErrorHandler(HeapErrorHandler handler) {
    // Kept in the machine's heap, not in a global; with nullptr, a failed request goes straight to
    // the MachineFault.
    M().heap().error_handler = handler;
}

void* HeapAllocate(uint32_t bytes) {
    Heap& heap = M().heap();
    if (void* block = heap.TryAllocate(bytes)) return block;
    // The handler is expected to leave by an exception, as DosExit does. If it returns, the throw
    // below still keeps nullptr from reaching the caller.
    if (heap.error_handler) heap.error_handler(bytes);
    throw MachineFault("heap overflow: " + std::to_string(bytes) + " bytes asked, " +
                       std::to_string(heap.Left()) + " free");
}

void HeapFree(void* block) {
    M().heap().Free(block);
}

void MarkEffectBegin(std::string_view name) {
    Machine& m = M();
    // The name cut to fit, always with its terminating zero.
    auto& effect = m.Counting().effect;
    // Cleared first because copy writes no terminating zero, and a shorter name would leave the
    // tail of the last one.
    effect = {};
    name.copy(effect.data(), std::min(name.size(), effect.size() - 1));
    // The hook gets the full name, not the cut one.
    if (m.Hooks().effect) m.Hooks().effect(name, true, m.vga().FramesHandedOut());
}

void MarkEffectEnd(std::string_view name) {
    Machine& m = M();
    // Cleared whatever `name` says, so ending an inner effect does not bring back the outer one's
    // name.
    m.Counting().effect = {};
    if (m.Hooks().effect) m.Hooks().effect(name, false, m.vga().FramesHandedOut());
}

void MarkSongPosition(uint16_t order, uint8_t pattern, uint8_t row, uint16_t tick) {
    Machine& m = M();
    FrameCounters& counts = m.Counting();
    counts.song_playing = true;
    counts.song = {order, pattern, row, tick};
    // Two ticks within one frame add 2 here, while `song` keeps only the later position.
    ++counts.sequencer_ticks;
    if (m.Hooks().song_position) m.Hooks().song_position({order, pattern, row, tick});
}

void MarkNoteStart(uint8_t channel, uint8_t note, uint8_t instrument, uint8_t volume,
                   uint8_t command, uint8_t info) {
    FrameCounters& counts = M().Counting();
    const NoteStart start{channel, note, instrument, volume, command, info};
    // Once the list is full, further notes are only counted, but the channel table below still
    // takes them, so it holds the latest note of each channel.
    if (counts.notes_started < FrameCounters::kMostNotes) {
        counts.notes[counts.notes_started++] = start;
    } else {
        ++counts.notes_untold;
    }
    if (channel < FrameCounters::kMostChannels) {
        counts.channel_notes[channel] = start;
        counts.channel_started[channel] = true;
    }
}

void MarkFadeLevel(uint8_t level) {
    FrameCounters& counts = M().Counting();
    // Tells a fade at level 0 from no fade at all.
    counts.faded = true;
    counts.fade_level = level;
}

void MarkPageSlip() {
    ++M().Counting().page_slips;
}

}  // namespace pc
