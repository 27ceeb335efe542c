// The PC model as the host sees it: one virtual clock, the I/O bus, the interrupt logic and
// the devices on it. The show reaches it only through platform.h.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/frame.h"
#include "pc/platform.h"

namespace pc {

class Pic;
class Pit;
class Vga;
class Gus;
class Bios;
class Keyboard;
class Heap;
class Dos;

// What virtual time each kind of access costs: the speed of the modelled buses.
struct Profile {
    Time port_access = 1000;  // one ISA I/O cycle, about 1 us
    Time video_byte = 30;     // a VL-bus VGA
};

struct MachineConfig {
    Profile profile;
    bool gus_card = true;
    uint16_t gus_port = 0x220;
    // BIOS ticks since midnight at power-on (18.2065 a second).
    uint32_t time_of_day = 0;
    // Virtual time past which a run can only be lost in a loop: reaching it is a MachineFault.
    // A test sets one, so that a show which never ends fails instead of spinning for good.
    Time time_limit = kNever;
};

// Where the machine's output goes; every hook runs on the machine's thread.
struct MachineHooks {
    // One finished frame per refresh, at the end of the active display.
    std::function<void(const Frame&)> frame;
    // Whether anything will look at frame `number`'s picture. When it says no, the frame
    // comes with its number, time and mode only, the rest as it was: the VGA saves itself
    // copying out a picture no one uses. Unset: every picture is wanted.
    std::function<bool(uint64_t number)> picture_wanted;
    // Text written to DOS standard output / standard error (already in the text buffer).
    std::function<void(std::string_view)> console_out;
    std::function<void(std::string_view)> console_err;
    // The show waits for a key and the keyboard buffer is empty. May block until keys are
    // pushed; returns false when no key will ever come, which ends the run (NoKeysLeft).
    std::function<bool()> key_wait;
    // Effect begins (true) or ends (false), with the number of the next frame to come.
    std::function<void(std::string_view name, bool begin, uint64_t frame)> effect;
    // The music player's place in the song, at each of its ticks once a row has been read.
    std::function<void(const SongPosition&)> song_position;
    // Stereo 16-bit samples from the sound card at its output rate (frames of L, R), the
    // first of them sounding at virtual time `time`.
    std::function<void(const int16_t* samples, size_t frames, uint32_t rate_millihertz, Time time)>
        audio;
};

// Thrown out of the show when the host has asked the machine to stop.
struct Stopped {};
// Thrown by DOS function 4Ch: the program has ended with this code.
struct ProgramExit {
    int code;
};
// The show waits for a key and the host says none will come.
struct NoKeysLeft {};
// The model found the show doing what no PC could go on from (halt with interrupts off and
// nothing to wake it, an endless wait); the message says what.
struct MachineFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A device with its own sense of time: the machine calls Advance before anything can look at
// it and whenever NextEvent has come.
class TimedDevice {
  public:
    virtual ~TimedDevice() = default;
    // Brings the device up to `now`, raising whatever interrupts fell due on the way.
    virtual void Advance(Time now) = 0;
    // The next time at which Advance has something to do (kNever if nothing).
    virtual Time NextEvent() const = 0;
};

// Port handlers: plain function pointers with a context, so the bus costs one indirect call.
struct PortHandler {
    void* context = nullptr;
    uint8_t (*read)(void* context, uint16_t port) = nullptr;
    void (*write)(void* context, uint16_t port, uint8_t value) = nullptr;
    // Set by a device that takes 16-bit accesses whole (the GF1's data-low port).
    uint16_t (*read_word)(void* context, uint16_t port) = nullptr;
    void (*write_word)(void* context, uint16_t port, uint16_t value) = nullptr;
    // Set by a device that knows ahead what its reads will give (the VGA's status, a pure
    // function of time): the time until which reads at `port` give the bits under `mask` that
    // a read now gave, with no read after that one changing anything. Not after now when the
    // device cannot tell.
    Time (*steady_until)(void* context, uint16_t port, uint8_t mask) = nullptr;
    // Who decodes the port ("the VGA"), for the host's messages.
    const char* device = nullptr;

    bool operator==(const PortHandler&) const = default;
};

class Machine;
namespace detail {
// The machine bound to this thread. Constant-initialised, so that every access from another
// file is one thread-local load: platform.h's calls make it on every port and video access.
extern thread_local constinit Machine* bound_machine;
[[noreturn]] void NoMachineBound();
}  // namespace detail

class Machine {
  public:
    explicit Machine(const MachineConfig& config = {}, MachineHooks hooks = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Makes this the machine that platform.h's calls act on, for the calling thread.
    void Bind();
    static Machine& Current() {
        if (!detail::bound_machine) [[unlikely]]
            detail::NoMachineBound();
        return *detail::bound_machine;
    }

    // --- Time ---
    Time Now() const { return now_; }
    // Virtual time as last published, for other threads (watchdog, progress).
    Time PublishedNow() const { return published_now_.load(std::memory_order_relaxed); }
    // Moves time on by `cost`, runs due device events and delivers due interrupts.
    void Spend(Time cost) {
        now_ += cost;
        if (now_ >= next_event_) RunDueEvents();
        if (interrupt_ready_) DeliverInterrupts();
        if (stop_requested_.load(std::memory_order_relaxed)) throw Stopped{};
    }
    // Until this time no device event falls due and no interrupt waits, so accesses that
    // only spend time before it cannot be told apart from one access spending their sum.
    Time QuietUntil() const { return interrupt_ready_ ? now_ : next_event_; }
    // Spend for accesses that end before QuietUntil(), as their caller has made sure.
    void SpendQuietly(Time cost) {
        now_ += cost;
        if (stop_requested_.load(std::memory_order_relaxed)) throw Stopped{};
    }
    // HLT: moves time to the next event until an interrupt has been delivered.
    void Halt();
    // Lets time pass until `until`, interrupts going on.
    void WaitUntil(Time until);
    // Tells the machine that a device's NextEvent may have moved earlier.
    void Reschedule();
    void AddTimedDevice(TimedDevice* device);

    // --- Bus ---
    void MapPorts(uint16_t first, uint16_t count, const PortHandler& handler);
    // The device that decodes `port`, or empty when none does.
    std::string_view PortDevice(uint16_t port) const {
        const PortHandler& h = PortAt(port);
        return h.device ? h.device : "";
    }
    // What answers at `port`: for a test that listens on a device's ports and passes on.
    const PortHandler& PortAt(uint16_t port) const { return handlers_[port_slots_[port]]; }
    // The commonest accesses of all, so written here for the show's calls to take inline.
    uint8_t In(uint16_t port) {
        CountReads(port);
        const PortHandler& h = PortAt(port);
        const uint8_t value = h.read ? h.read(h.context, port) : 0xFF;
        Spend(config_.profile.port_access);
        return value;
    }
    void Out(uint16_t port, uint8_t value) {
        CountWrite(port);
        const PortHandler& h = PortAt(port);
        if (h.write) h.write(h.context, port, value);
        Spend(config_.profile.port_access);
    }
    // The writes at `port` that a caller made on a device itself, as Out would have counted
    // them: for a run of accesses done in one step where nothing could fall due among them.
    void CountWrites(uint16_t port, uint32_t writes) {
        counting_->port_writes[port & (FrameCounters::kPorts - 1)] += writes;
    }
    uint16_t InWord(uint16_t port);
    // Reads `port` until the bits under `mask` equal `want`, and gives that last read. It is
    // that loop of single reads, read for read: each takes its access time, and after each the
    // due events run and interrupts are delivered as after any access. Only reads that can
    // neither see a new value nor end where anything falls due are passed over in one step.
    uint8_t InUntil(uint16_t port, uint8_t mask, uint8_t want);
    void OutWord(uint16_t port, uint16_t value);

    // --- Processor ---
    bool InterruptsEnabled() const { return interrupt_flag_; }
    void SetInterruptFlag(bool enabled);
    InterruptHandler Vector(uint8_t vector) const { return vectors_[vector]; }
    void SetVector(uint8_t vector, InterruptHandler handler) { vectors_[vector] = handler; }
    // Runs a handler as the CPU would for an interrupt: flags saved, IF clear, restored after.
    void CallAsInterrupt(InterruptHandler handler);
    // The interrupt controllers' output changed: look again before the next instruction.
    void InterruptLineChanged();

    // --- Host control (any thread) ---
    void RequestStop() { stop_requested_.store(true, std::memory_order_relaxed); }
    bool StopRequested() const { return stop_requested_.load(std::memory_order_relaxed); }

    // --- Seeing the machine ---
    // This frame's counts so far, which the devices and the show's marks add to.
    FrameCounters& Counting() { return *counting_; }
    // The counts are made where the frame that hands them out keeps them, so that a hand-out
    // copies none: the VGA names the place once, as it is made.
    void CountInto(FrameCounters& counters) { counting_ = &counters; }
    // At a frame's hand-out, before the frame goes out: the devices' last figures added.
    void FinishCounting();
    // After the frame has gone out: the next span begun in the same place.
    void RestartCounting() {
        counting_->Restart(counted_ports_, stray_port_counted_);
        stray_port_counted_ = false;
    }
    // IRQ 0 requests the processor has taken since power-on.
    uint64_t TimerIrqsTaken() const { return timer_irqs_taken_; }

    const MachineConfig& Config() const { return config_; }
    MachineHooks& Hooks() { return hooks_; }

    Pic& pic() { return *pic_; }
    Pit& pit() { return *pit_; }
    Vga& vga() { return *vga_; }
    Gus* gus() { return gus_.get(); }  // null without a card
    Bios& bios() { return *bios_; }
    Keyboard& keyboard() { return *keyboard_; }
    Heap& heap() { return *heap_; }
    Dos& dos() { return *dos_; }

  private:
    void RunDueEvents();
    void DeliverInterrupts();
    void UpdateNextEvent();

    MachineConfig config_;
    MachineHooks hooks_;
    Time now_ = 0;
    Time next_event_ = 0;
    std::atomic<Time> published_now_{0};
    std::atomic<bool> stop_requested_{false};
    bool interrupt_flag_ = true;
    bool interrupt_ready_ = false;
    int delivered_ = 0;  // interrupts delivered so far, for Halt
    uint64_t timer_irqs_taken_ = 0;
    void CountReads(uint16_t port, uint32_t reads = 1) {
        counting_->port_reads[port & (FrameCounters::kPorts - 1)] += reads;
    }
    void CountWrite(uint16_t port) { CountWrites(port, 1); }
    std::vector<TimedDevice*> timed_;
    std::array<InterruptHandler, 256> vectors_{};
    // The bus has 65536 ports and its devices a few dozen handlers between them: each port
    // names its handler by a byte, 64 KB in all where a handler per port would take megabytes,
    // every page of them written at power-on. Entry 0 is no device (see above). The bytes and the
    // handlers lie in the machine itself, a table of fixed size, so an access finds its
    // handler at an offset from the machine with no pointer to follow, and a handler once
    // mapped never moves.
    static constexpr size_t kMaxPortHandlers = 256;
    std::array<PortHandler, kMaxPortHandlers> handlers_{};
    size_t handler_count_ = 1;
    std::array<uint8_t, 65536> port_slots_{};

    std::unique_ptr<Pic> pic_;
    std::unique_ptr<Pit> pit_;
    std::unique_ptr<Vga> vga_;
    std::unique_ptr<Gus> gus_;
    std::unique_ptr<Bios> bios_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Heap> heap_;
    std::unique_ptr<Dos> dos_;
    // Set by the VGA, made before anything counts.
    FrameCounters* counting_ = nullptr;
    // The ports' count entries that a frame can fill, those of the mapped ports (ten bits of
    // each), so that a restart zeroes these alone. A port no device decodes is answered by
    // handler 0, which reads FFh and flags that every entry is to be zeroed at the next
    // restart: the accesses that count, to mapped ports, look for nothing.
    std::vector<uint16_t> counted_ports_;
    std::array<bool, FrameCounters::kPorts> port_counted_{};
    bool stray_port_counted_ = false;
};

}  // namespace pc
