// The machine: clock, bus and the cooperative delivery of interrupts. Intro code runs between
// two calls into the model without interruption; a due interrupt is delivered at the next one.
#include "pc/machine.h"

#include <algorithm>
#include <string>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/gus.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/vga.h"

namespace pc {

// Moves virtual time on as accesses and waits spend it, and runs whatever falls due on the way.
// When now_ reaches next_event_, RunDueEvents advances the due devices; a request they raise only
// sets interrupt_ready_, and the call that moved the time then delivers it through
// DeliverInterrupts. Port accesses find their handler through port_slots_ and pay their cost after
// the handler has answered. Bind must come first on a thread whose code reaches the machine
// through Current.
thread_local constinit Machine* detail::bound_machine = nullptr;

void detail::NoMachineBound() {
    throw MachineFault("no machine is bound to this thread");
}

namespace {

// A wait longer than this with nothing delivered means the show can never go on.
constexpr Time kHaltLimit = 60 * kNanosecondsPerSecond;

}  // namespace

Machine::Machine(const MachineConfig& config, MachineHooks hooks)
    : config_(config), hooks_(std::move(hooks)) {
    // Every byte of port_slots_ starts at 0, so a port that nobody maps lands on this entry.
    handlers_[0].context = this;
    handlers_[0].read = [](void* machine, uint16_t) -> uint8_t {
        static_cast<Machine*>(machine)->stray_port_counted_ = true;
        return 0xFF;  // nothing drives the data lines, which float high
    };
    handlers_[0].write = [](void* machine, uint16_t, uint8_t) {
        static_cast<Machine*>(machine)->stray_port_counted_ = true;
    };
    pic_ = std::make_unique<Pic>(*this);
    Pic::MapPorts(*this, *pic_);
    pit_ = std::make_unique<Pit>(*this);
    // counting_ is null until the VGA names the place, so nothing made above this line may count
    // an access or raise an interrupt.
    vga_ = std::make_unique<Vga>(*this);
    keyboard_ = std::make_unique<Keyboard>();
    heap_ = std::make_unique<Heap>();
    bios_ = std::make_unique<Bios>(*this);
    dos_ = std::make_unique<Dos>(*this);
    AddTimedDevice(pit_.get());
    AddTimedDevice(vga_.get());
    if (config_.gus_card) {
        gus_ = std::make_unique<Gus>(*this, config_.gus_port);
        AddTimedDevice(gus_.get());
    }
    UpdateNextEvent();
}

Machine::~Machine() {
    // The pointer belongs to the destroying thread, and a different machine bound there since
    // keeps its place.
    if (detail::bound_machine == this) detail::bound_machine = nullptr;
}

void Machine::Bind() {
    detail::bound_machine = this;
}

// The list holds bare pointers and never drops one, so a device must stay alive as long as the
// machine runs.
void Machine::AddTimedDevice(TimedDevice* device) {
    timed_.push_back(device);
    UpdateNextEvent();
}

void Machine::UpdateNextEvent() {
    Time next = kNever;
    for (const TimedDevice* device : timed_)
        next = std::min(next, device->NextEvent());
    next_event_ = next;
}

void Machine::Reschedule() {
    UpdateNextEvent();
}

void Machine::RunDueEvents() {
    // Looked at only when an event falls due, which virtual time that runs on always meets.
    if (now_ > config_.time_limit) {
        throw MachineFault("virtual time passed its bound of " +
                           std::to_string(config_.time_limit / kNanosecondsPerSecond) +
                           " s: the show runs on without end");
    }
    for (TimedDevice* device : timed_) {
        // Advance may call Reschedule, as the timer's does, and so change next_event_ in mid-loop;
        // each device is therefore asked for its own time.
        if (device->NextEvent() <= now_) device->Advance(now_);
    }
    UpdateNextEvent();
    published_now_.store(now_, std::memory_order_relaxed);
}

void Machine::InterruptLineChanged() {
    // Nothing is delivered here, since the caller may be a device halfway through its own work.
    // The flag only asks for a look: the PIC also sets it on a mask write or EOI that may leave
    // nothing pending.
    interrupt_ready_ = true;
}

void Machine::SetInterruptFlag(bool enabled) {
    interrupt_flag_ = enabled;
    if (enabled) {
        interrupt_ready_ = true;
        DeliverInterrupts();
    }
}

void Machine::DeliverInterrupts() {
    // The controllers are asked afresh after each handler. With IRQ 0 and IRQ 5 both raised, 0
    // goes first; 5 follows in this loop if the handler sent its EOI, and otherwise waits until
    // one clears level 0.
    for (;;) {
        if (!interrupt_flag_) {
            // Looked at again when the flag comes back on.
            interrupt_ready_ = false;
            return;
        }
        const int irq = pic_->PendingIrq();
        if (irq < 0) {
            interrupt_ready_ = false;
            return;
        }
        // This clears the request before the handler runs; left standing, it would be found again
        // on the next round.
        const uint8_t vector = pic_->Acknowledge(irq);
        ++delivered_;
        ++counting_->irqs[irq].delivered;
        if (irq == 0) ++timer_irqs_taken_;
        CallAsInterrupt(vectors_[vector]);
    }
}

void Machine::CallAsInterrupt(InterruptHandler handler) {
    const bool saved = interrupt_flag_;
    interrupt_flag_ = false;
    if (handler) handler();
    // IRET: the flags come back, and with them whatever is pending.
    interrupt_flag_ = saved;
    // A look made while the flag was off has cleared interrupt_ready_, so a request raised during
    // the handler would go unnoticed without this.
    interrupt_ready_ = true;
}

void Machine::Halt() {
    if (stop_requested_.load(std::memory_order_relaxed)) throw Stopped{};
    if (!interrupt_flag_) throw MachineFault("HLT with interrupts disabled: the machine hangs");
    // Taken before the first delivery, so that an interrupt already waiting ends the halt without
    // time moving.
    const int before = delivered_;
    if (interrupt_ready_) DeliverInterrupts();
    const Time start = now_;
    while (delivered_ == before) {
        // Events alone do not end the halt: a timer whose IRQ is masked keeps falling due, and
        // only the limit stops that wait.
        if (next_event_ == kNever || now_ - start > kHaltLimit) {
            throw MachineFault("HLT and no interrupt comes: the machine hangs");
        }
        now_ = std::max(now_, next_event_);
        RunDueEvents();
        if (interrupt_ready_) DeliverInterrupts();
        if (stop_requested_.load(std::memory_order_relaxed)) throw Stopped{};
    }
}

void Machine::WaitUntil(Time until) {
    while (now_ < until) {
        // Steps to the nearer of the next event and the goal: from 100 with an event at 250 and a
        // goal of 400, it stops at 250 first. Handlers spend time too, so the wait can end past
        // the goal.
        now_ = std::min(std::max(now_, next_event_), until);
        if (now_ >= next_event_) RunDueEvents();
        if (interrupt_ready_) DeliverInterrupts();
        if (stop_requested_.load(std::memory_order_relaxed)) throw Stopped{};
    }
}

void Machine::MapPorts(uint16_t first, uint16_t count, const PortHandler& handler) {
    const auto mapped = handlers_.begin() + static_cast<std::ptrdiff_t>(handler_count_);
    // Equal handlers share one entry, so the PIC's four ports take a single slot. When none
    // matches, find returns the first free entry, which is filled below.
    auto found = std::find(handlers_.begin(), mapped, handler);
    if (found == mapped) {
        if (handler_count_ == kMaxPortHandlers) {
            throw std::logic_error("more port handlers than the bus keeps");
        }
        *found = handler;
        ++handler_count_;
    }
    const auto slot = static_cast<uint8_t>(found - handlers_.begin());
    // Counted in 32 bits so that a range at the top of the bus ends there instead of wrapping
    // round to port 0.
    for (uint32_t port = first; port < static_cast<uint32_t>(first) + count && port < 65536;
         ++port) {
        port_slots_[port] = slot;
        const auto entry = static_cast<uint16_t>(port & (FrameCounters::kPorts - 1));
        // Ports alike in their low ten bits, such as 20h and 420h, share an entry, which is listed
        // once.
        if (!port_counted_[entry]) counted_ports_.push_back(entry);
        port_counted_[entry] = true;
    }
}

uint16_t Machine::InWord(uint16_t port) {
    const PortHandler& h = PortAt(port);
    uint16_t value;
    CountReads(port);
    if (h.read_word) {
        value = h.read_word(h.context, port);
    } else {
        const uint16_t next = static_cast<uint16_t>(port + 1);
        CountReads(next);
        const PortHandler& h2 = PortAt(next);
        // The low byte is read first, as a read may change what the device gives next. Both halves
        // together cost one access.
        const uint8_t low = h.read ? h.read(h.context, port) : 0xFF;
        const uint8_t high = h2.read ? h2.read(h2.context, next) : 0xFF;
        value = static_cast<uint16_t>(low | high << 8);
    }
    Spend(config_.profile.port_access);
    return value;
}

uint8_t Machine::InUntil(uint16_t port, uint8_t mask, uint8_t want) {
    const Time cost = config_.profile.port_access;
    for (;;) {
        CountReads(port);
        const PortHandler& h = PortAt(port);
        const uint8_t value = h.read ? h.read(h.context, port) : 0xFF;
        if ((value & mask) != want && h.steady_until && cost > 0) {
            // Read j from now starts at now + j * cost and spends up to now + (j + 1) * cost.
            // Those that start before the answer can change and end before the machine's next
            // event or interrupt give this same value and run nothing: they pass at once.
            const Time steady = h.steady_until(h.context, port, mask);
            const Time quiet = QuietUntil();
            // With cost 1000, now 0, steady 2500 and quiet 5000, reads starting at 0, 1000 and
            // 2000 see the same value, so same is 3. Those ending at 1000 to 4000 come before the
            // event, so uneventful is 4. Three pass at once and the port is read again at 3000.
            const Time same = steady > now_ ? (steady - now_ - 1) / cost + 1 : 0;
            const Time uneventful = quiet > now_ + cost ? (quiet - now_ - cost - 1) / cost + 1 : 0;
            const Time reads = std::min(same, uneventful);
            if (reads > 0) {
                now_ += reads * cost;
                CountReads(port, static_cast<uint32_t>(reads));
                // This path goes round Spend, which otherwise looks for a stop request.
                if (stop_requested_.load(std::memory_order_relaxed)) throw Stopped{};
                continue;
            }
        }
        // Due events and handlers run here, after the value was sampled, so the device may have
        // moved on by the time it is returned.
        Spend(cost);
        if ((value & mask) == want) return value;
    }
}

void Machine::OutWord(uint16_t port, uint16_t value) {
    const PortHandler& h = PortAt(port);
    CountWrite(port);
    if (h.write_word) {
        h.write_word(h.context, port, value);
    } else {
        const uint16_t next = static_cast<uint16_t>(port + 1);
        CountWrite(next);
        const PortHandler& h2 = PortAt(next);
        // Low byte first suits index and data pairs: 0F02h to 3C4h selects register 2, then writes
        // 0Fh to it through 3C5h.
        if (h.write) h.write(h.context, port, static_cast<uint8_t>(value));
        if (h2.write) h2.write(h2.context, next, static_cast<uint8_t>(value >> 8));
    }
    Spend(config_.profile.port_access);
}

void Machine::FinishCounting() {
    if (gus_) gus_->Count(*counting_);
}

}  // namespace pc
