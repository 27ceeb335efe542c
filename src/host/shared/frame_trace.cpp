// The trace line is written by hand, field by field in the schema's order, so that the same
// frame always gives the same bytes: integers as integers, the few fractions at a fixed number
// of decimals worked out in integers, no map whose order could change.
#include "host/shared/frame_trace.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <numeric>
#include <string_view>
#include <utility>

namespace host {
namespace {

// The PC's I/O map as the show meets it.
constexpr uint16_t kPicMasterCommand = 0x20, kPicMasterData = 0x21;
constexpr uint16_t kPicSlaveCommand = 0xA0, kPicSlaveData = 0xA1;
constexpr uint16_t kPitFirst = 0x40, kPitLast = 0x43;
constexpr uint16_t kKeyboardData = 0x60, kKeyboardStatus = 0x64;
constexpr uint16_t kAttributeAddress = 0x3C0, kAttributeRead = 0x3C1;
constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint16_t kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
constexpr uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;
// The card answers at B+0 to B+Fh and B+100h to B+10Fh.
constexpr uint16_t kCardSpan = 0x10, kCardHighBlock = 0x100;

using PortCounts = std::array<uint32_t, pc::FrameCounters::kPorts>;

// Both ends are counted, hence the + 1: Sum(w, 0x3C4, 0x3C5) adds two entries.
uint32_t Sum(const PortCounts& counts, uint16_t first, uint16_t last) {
    return std::accumulate(counts.begin() + first, counts.begin() + last + 1, 0u);
}

uint32_t Sum(const PortCounts& counts) {
    return std::accumulate(counts.begin(), counts.end(), 0u);
}

// A JSON object or array written member by member, each separated from the one before.
class Json {
  public:
    explicit Json(std::string& out) : out_(out) {}
    // Writes no comma itself: a bracket that is an array element needs Item first, and one that is
    // a key's value needs Key.
    void Open(char bracket) {
        out_ += bracket;
        first_ = true;
    }
    void Close(char bracket) {
        out_ += bracket;
        // The bracket just closed is itself a member of whatever encloses it, so the next member
        // there takes a comma. That is why one flag serves nested brackets without a stack.
        first_ = false;
    }
    // Keys go out unescaped, so they must hold no quote, backslash or control character.
    void Key(std::string_view key) {
        Separate();
        out_ += '"';
        out_ += key;
        out_ += "\":";
        first_ = true;  // the value follows the key with no comma
    }
    void Item() { Separate(); }
    void Number(uint64_t value) {
        Separate();
        out_ += std::to_string(value);
    }
    // value / 10^decimals, with exactly that many decimals.
    void Fixed(uint64_t value, int decimals) {
        // The remainder is padded with zeros to `decimals` digits, so 5 with three decimals gives
        // 0.005; without the padding it would come out as 0.5.
        Separate();
        uint64_t scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        // Room for two 64-bit numbers of up to 20 digits, the point and the terminator. `decimals`
        // must not pass 19, the largest power of ten that `scale` can hold.
        char text[48];
        std::snprintf(text, sizeof text, "%" PRIu64 ".%0*" PRIu64, value / scale, decimals,
                      value % scale);
        out_ += text;
    }
    void Bool(bool value) {
        Separate();
        out_ += value ? "true" : "false";
    }
    void Null() {
        Separate();
        out_ += "null";
    }
    // The show's names are plain ASCII words; anything else is escaped all the same.
    void String(std::string_view text) {
        Separate();
        out_ += '"';
        // Bytes from 80h up are copied unchanged. The cast below matters where char is signed:
        // such a byte would be negative and be taken for a control character.
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out_ += escaped;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }
    void Field(std::string_view key, uint64_t value) {
        Key(key);
        Number(value);
    }
    void Flag(std::string_view key, bool value) {
        Key(key);
        Bool(value);
    }
    // An object whose members `members` writes: an array's element, or after a key the key's
    // value.
    template <typename Members>
    void Object(const Members& members) {
        // After a key Item adds no comma, since Key left first_ set. `members` runs before this
        // returns, so a lambda may capture locals by reference.
        Item();
        Open('{');
        members();
        Close('}');
    }
    template <typename Members>
    void Object(std::string_view key, const Members& members) {
        Key(key);
        Object(members);
    }
    // An object of counts, named and in the order given: {"writes":3,"reads":0}.
    void Counts(std::string_view key,
                std::initializer_list<std::pair<std::string_view, uint64_t>> counts) {
        Object(key, [&] {
            for (const auto& [name, value] : counts)
                Field(name, value);
        });
    }

  private:
    // Keys and plain values pass through here before their text; a value right after its key finds
    // first_ set and gets no comma.
    void Separate() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    std::string& out_;
    bool first_ = true;
};

// The entries whose bit is set, as [first, last] runs: "entries 16-19" is [[16,19]].
void EntryRuns(Json& json, const std::array<uint64_t, 4>& bits) {
    json.Open('[');
    // Four 64-bit words hold 256 entries: e >> 6 picks the word and e & 63 the bit, so entry 70 is
    // bit 6 of word 1.
    const auto set = [&bits](int e) { return (bits[e >> 6] >> (e & 63)) & 1; };
    for (int e = 0; e < 256; ++e) {
        if (!set(e)) continue;
        int last = e;
        while (last + 1 < 256 && set(last + 1))
            ++last;
        json.Item();
        json.Open('[');
        json.Number(uint64_t(e));
        json.Number(uint64_t(last));
        json.Close(']');
        // The loop's own step goes on from last + 1, so a run is written once; entries 16 to 19 do
        // not also give [17,19].
        e = last;
    }
    json.Close(']');
}

// Registers with a count, by their number in two hex digits: {"09":12,"4C":1}.
void RegisterCounts(Json& json, const std::array<uint32_t, 256>& counts) {
    json.Open('{');
    for (int reg = 0; reg < 256; ++reg) {
        // Registers with no count are left out, so a frame that touched none gives {}.
        if (counts[reg] == 0) continue;
        char name[4];
        std::snprintf(name, sizeof name, "%02X", reg);
        json.Field(name, counts[reg]);
    }
    json.Close('}');
}

// Adds three fields to an object that the caller has already opened; it opens and closes nothing.
void Irq(Json& json, const pc::IrqCounts& counts) {
    json.Field("raised", counts.raised);
    json.Field("merged", counts.merged);
    json.Field("delivered", counts.delivered);
}

// "A06": the command's letter and its info byte in hex, as a tracker shows them.
std::string CommandName(uint8_t command, uint8_t info) {
    // Command 0 gives an empty string whatever its info byte holds. 1 to 26 are A to Z, so 1 with
    // info 6 is "A06"; a higher number shows as "?".
    if (command == 0) return "";
    char text[8];
    std::snprintf(text, sizeof text, "%c%02X", command <= 26 ? 'A' + command - 1 : '?', info);
    return text;
}

// Voice control 00h: bits 0 (stopped) and 1 (stop) both clear while it runs; bit 3 loops.
constexpr uint8_t kVoiceStopped = 0x01, kVoiceStop = 0x02, kVoiceLoop = 0x08;

// Follows a key, so the array opens without Item. A frame without a card gives [], otherwise there
// is one object for each of the kTracedVoices voices.
void Voices(Json& json, const pc::FrameCounters& c) {
    json.Open('[');
    if (c.card) {
        for (int v = 0; v < kTracedVoices; ++v) {
            const TracedVoice voice = TracedVoiceOf(c, v);
            json.Object([&] {
                json.Field("voice", uint64_t(v));
                json.Flag("running", voice.running);
                json.Key("note");
                // A channel that has not started a note gives null, so that it is not mistaken for
                // note byte 0, which NoteName turns into "C-0".
                if (voice.noted) {
                    json.String(NoteName(voice.note));
                } else {
                    json.Null();
                }
                json.Key("frequency");
                json.Fixed(voice.millihertz, 3);
                json.Field("volume", voice.volume);
                json.Field("position", voice.position);
                json.Flag("looping", voice.looping);
            });
        }
    }
    json.Close(']');
}

}  // namespace

// PortTrafficOf calls this to work out other_writes. A new write group must be added here too, or
// its writes would be counted twice, once in the group and once in other_writes.
uint32_t PortTraffic::Writes() const {
    return dac_writes + dac_index_writes + sequencer_writes + graphics_writes + crtc_writes +
           attribute_writes + pit_writes + pic_writes + keyboard_writes + card_writes +
           other_writes;
}

PortTraffic PortTrafficOf(const pc::FrameCounters& c) {
    const PortCounts& r = c.port_reads;
    const PortCounts& w = c.port_writes;
    PortTraffic t;
    t.dac_writes = w[kDacData];
    t.dac_reads = r[kDacData];
    // Writes to either index port count together; reads of them have no group and end up in
    // other_reads.
    t.dac_index_writes = w[kDacReadIndex] + w[kDacWriteIndex];
    t.sequencer_writes = Sum(w, kSequencerIndex, kSequencerData);
    t.sequencer_reads = Sum(r, kSequencerIndex, kSequencerData);
    t.graphics_writes = Sum(w, kGraphicsIndex, kGraphicsData);
    t.graphics_reads = Sum(r, kGraphicsIndex, kGraphicsData);
    t.crtc_writes = Sum(w, kCrtcIndex, kCrtcData);
    t.crtc_reads = Sum(r, kCrtcIndex, kCrtcData);
    t.attribute_writes = Sum(w, kAttributeAddress, kAttributeRead);
    t.attribute_reads = Sum(r, kAttributeAddress, kAttributeRead);
    t.status_reads = r[kInputStatus1];
    t.pit_writes = Sum(w, kPitFirst, kPitLast);
    t.pit_reads = Sum(r, kPitFirst, kPitLast);
    t.pic_writes =
        w[kPicMasterCommand] + w[kPicMasterData] + w[kPicSlaveCommand] + w[kPicSlaveData];
    t.pic_reads = r[kPicMasterCommand] + r[kPicMasterData] + r[kPicSlaveCommand] + r[kPicSlaveData];
    t.keyboard_writes = w[kKeyboardData] + w[kKeyboardStatus];
    t.keyboard_reads = r[kKeyboardData] + r[kKeyboardStatus];
    // Without a card, card_writes and card_reads stay zero and any traffic on these ports is left
    // to the remaining groups.
    if (c.card) {
        // card_port is taken modulo the size of the count arrays to give an index. For a card at
        // 220h the blocks are 220h-22Fh and 320h-32Fh.
        const auto low = static_cast<uint16_t>(c.card_port % pc::FrameCounters::kPorts);
        const auto high = static_cast<uint16_t>((low + kCardHighBlock) % pc::FrameCounters::kPorts);
        t.card_writes = Sum(w, low, low + kCardSpan - 1) + Sum(w, high, high + kCardSpan - 1);
        t.card_reads = Sum(r, low, low + kCardSpan - 1) + Sum(r, high, high + kCardSpan - 1);
    }
    const uint32_t grouped_reads = t.dac_reads + t.sequencer_reads + t.graphics_reads +
                                   t.crtc_reads + t.attribute_reads + t.status_reads + t.pit_reads +
                                   t.pic_reads + t.keyboard_reads + t.card_reads;
    // What no group claimed. Writes includes other_writes itself, still zero here, so that is
    // taken off again. The remainder is right only while no port belongs to two groups.
    t.other_writes = Sum(w) - (t.Writes() - t.other_writes);
    t.other_reads = Sum(r) - grouped_reads;
    return t;
}

// Voice and channel share the index: channel v's last note is reported with voice v's state. `v`
// is not checked here, so it must lie within those arrays.
TracedVoice TracedVoiceOf(const pc::FrameCounters& c, int v) {
    const pc::GusVoiceState& voice = c.voices[static_cast<size_t>(v)];
    TracedVoice traced;
    // Either bit alone is enough to count as not running: control 08h is running and looping, 02h
    // is already not running.
    traced.running = (voice.control & (kVoiceStopped | kVoiceStop)) == 0;
    traced.noted = c.channel_started[static_cast<size_t>(v)];
    traced.note = c.channel_notes[static_cast<size_t>(v)].note;
    // f = (reg >> 1) x R / 512, R the output rate.
    traced.millihertz = static_cast<uint64_t>(voice.frequency >> 1) * c.rate_millihertz / 512;
    // Bits 15-4: exponent and mantissa of the 12-bit log value.
    traced.volume = static_cast<uint16_t>(voice.volume >> 4);
    // 20.9 addresses.
    traced.position = voice.position >> 9;
    traced.looping = (voice.control & kVoiceLoop) != 0;
    return traced;
}

std::string NoteName(uint8_t note) {
    static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                               "F#", "G-", "G#", "A-", "A#", "B-"};
    if (note == 254) return "^^";
    // The low four bits are the semitone and the high four the octave: 26h is 6 and 2, "F#2". Low
    // halves 12 to 15 name no semitone.
    const int semitone = note & 15;
    if (semitone >= 12 || note == 255) return "??";
    return kNames[semitone] + std::to_string(note >> 4);
}

std::string TraceLine(const pc::Frame& frame) {
    const pc::FrameCounters& c = frame.counters;
    const PortTraffic t = PortTrafficOf(c);
    std::string out;
    out.reserve(2048);
    Json json(out);
    // The calls below set the field order of the line; moving one changes the bytes of every
    // trace.
    json.Object([&] {
        json.Field("frame", frame.number);
        // Seconds to the microsecond, as --positions gives them.
        json.Key("time");
        // Virtual time is in nanoseconds; adding 500 rounds to the nearest microsecond. 14285714
        // becomes 14286, written as 0.014286.
        json.Fixed((frame.time + 500) / 1000, 6);
        json.Key("kind");
        json.String(frame.mode == pc::Frame::Mode::Graphics ? "graphics" : "text");
        json.Key("effect");
        // Reads up to the first zero byte, so the effect name must be terminated.
        json.String(std::string_view(c.effect.data()));
        if (c.song_playing) {
            json.Counts("song", {{"order", c.song.order},
                                 {"pattern", c.song.pattern},
                                 {"row", c.song.row},
                                 {"tick", c.song.tick}});
        } else {
            // The key stays and its value becomes null, so a line has the same top-level fields
            // whether or not music plays.
            json.Key("song");
            json.Null();
        }

        // map_mask_writes and start_address_writes come straight from the frame's counters;
        // PortTraffic does not hold them and its totals leave them out.
        json.Counts("vga", {{"dac_writes", t.dac_writes},
                            {"dac_reads", t.dac_reads},
                            {"dac_index_writes", t.dac_index_writes},
                            {"sequencer_writes", t.sequencer_writes},
                            {"map_mask_writes", c.map_mask_writes},
                            {"sequencer_reads", t.sequencer_reads},
                            {"graphics_writes", t.graphics_writes},
                            {"graphics_reads", t.graphics_reads},
                            {"crtc_writes", t.crtc_writes},
                            {"start_address_writes", c.start_address_writes},
                            {"crtc_reads", t.crtc_reads},
                            {"attribute_writes", t.attribute_writes},
                            {"attribute_reads", t.attribute_reads},
                            {"status_reads", t.status_reads}});
        json.Counts("pit", {{"writes", t.pit_writes}, {"reads", t.pit_reads}});
        json.Counts("pic", {{"writes", t.pic_writes}, {"reads", t.pic_reads}});
        json.Counts("keyboard", {{"writes", t.keyboard_writes}, {"reads", t.keyboard_reads}});
        json.Object("gf1", [&] {
            json.Field("port_writes", t.card_writes);
            json.Field("port_reads", t.card_reads);
            json.Key("register_writes");
            RegisterCounts(json, c.gf1_writes);
            json.Key("register_reads");
            RegisterCounts(json, c.gf1_reads);
        });
        json.Counts("other_ports", {{"writes", t.other_writes}, {"reads", t.other_reads}});

        json.Object("video", [&] {
            json.Key("plane_bytes");
            json.Open('[');
            for (const uint32_t bytes : c.plane_bytes)
                json.Number(uint64_t{bytes});
            json.Close(']');
            json.Field("start_address", uint64_t{c.start_address});
            json.Flag("page_flip", c.page_flipped);
        });

        json.Object("palette", [&] {
            json.Key("written");
            EntryRuns(json, c.dac_written);
            json.Key("changed");
            EntryRuns(json, c.dac_changed);
            json.Key("fade_level");
            // null tells a frame without a fade from one whose level is 0.
            if (c.faded) {
                json.Number(uint64_t{c.fade_level});
            } else {
                json.Null();
            }
        });

        json.Object("interrupts", [&] {
            json.Object("timer", [&] { Irq(json, c.irqs[0]); });
            json.Object("card", [&] {
                json.Key("irq");
                // card_irq indexes c.irqs, so a negative one must not reach it. The other branch
                // writes the same field names from an empty IrqCounts, so the object keeps its
                // shape.
                if (c.card && c.card_irq >= 0) {
                    json.Number(uint64_t(c.card_irq));
                    Irq(json, c.irqs[static_cast<size_t>(c.card_irq)]);
                } else {
                    json.Null();
                    Irq(json, {});
                }
                json.Field("lost", c.card_irq_lost);
            });
            json.Flag("retrace_missed", c.retrace_missed);
            json.Field("card_timer_ticks", c.card_timer_ticks[0] + c.card_timer_ticks[1]);
            json.Field("sequencer_ticks", c.sequencer_ticks);
            json.Field("page_slips", c.page_slips);
        });

        json.Key("notes");
        json.Open('[');
        // notes_started is how many entries of c.notes are written; with none the array is [].
        for (int n = 0; n < c.notes_started; ++n) {
            const pc::NoteStart& note = c.notes[n];
            json.Object([&] {
                json.Field("channel", uint64_t{note.channel});
                json.Key("note");
                json.String(NoteName(note.note));
                json.Field("instrument", uint64_t{note.instrument});
                json.Field("volume", uint64_t{note.volume});
                json.Key("command");
                json.String(CommandName(note.command, note.info));
            });
        }
        json.Close(']');
        json.Field("notes_untold", c.notes_untold);
        json.Key("voices");
        Voices(json, c);
    });
    return out;
}

}  // namespace host
