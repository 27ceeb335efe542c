// Writes docs/how-the-show-drives-the-pc.md: plays the whole show with the card (--keys y25,
// --seed 1) on the PC model, headless, and sums each effect's frames from the counts the
// machine hands out with them, the same counts --trace writes. The words around the figures
// are written here once; the figures are whatever the show does.
//
// usage: intro_show_figures FILE
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "host/shared/effect_names.h"
#include "host/shared/frame_trace.h"
#include "intro/main/entry.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

// Plays the show once and turns what it counted into a Markdown page. While the intro runs, the
// frame hook adds each frame to the entry its effect has in a map, as running totals and as
// samples for medians. When the run is over, main reads that map twice, for a table with a row per
// effect and for a section of prose per effect. The page is built as one string, and the output
// file is opened only once that string is complete.
struct EffectFigures {
    uint64_t frames = 0;
    // Divided by frames in PerSecond to give the table's pictures a second.
    uint64_t pictures = 0;  // frames whose picture is another than the frame before's
    // One sample per frame in each, kept whole because a median can't be had from a running sum.
    std::vector<uint32_t> port_writes, dac_writes, video_bytes, map_mask_writes, status_reads;
    uint64_t timer_irqs = 0, card_irqs = 0, missed = 0, flips = 0, slips = 0, notes = 0;
};

// Takes its own copy because nth_element reorders the values, and main asks for the median of the
// same vector again in the prose. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 gives index 2, so 3. The empty case returns first, as there would be no element to read.
uint32_t Median(std::vector<uint32_t> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Groups the digits in threes with commas.
std::string Number(uint64_t n) {
    std::string digits = std::to_string(n);
    // Goes from right to left, so a comma put in doesn't shift the places still to come: 1234567
    // gets one at 4, then one at 1, and becomes 1,234,567. Stopping above 0 keeps 123 from
    // becoming ,123.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// Takes the frame count as the elapsed time, at about 70.09 frames a second: 35 pictures in 70
// frames give 35.0. No frames gives 0.0 instead of a division by zero.
std::string PerSecond(uint64_t count, uint64_t frames) {
    char text[32];
    // The VGA's 25.175 MHz / (800 x 449) frames a second.
    const double rate = 25175000.0 / 359200.0;
    std::snprintf(text, sizeof text, "%.1f",
                  frames ? static_cast<double>(count) * rate / static_cast<double>(frames) : 0.0);
    return text;
}

// What each effect's figures mean, in the show's order.
const std::map<std::string, std::string> kMeaning = {
    {"maze-walk",
     "The view is drawn in system memory, which costs the modelled processor nothing, and "
     "copied to the screen by `PresentFrame` in the frame interrupt, 178 rows of 320 bytes. "
     "The loop hands a finished view over only just after a timer tick, so it is shown at the "
     "tick after: a new view every second frame, and video bytes in only half the frames (the "
     "median is 0). The credits below the view fade in and out on frames of their own, which "
     "brings the pictures a second a little above 35. The palette is uploaded once, faded in "
     "over the first 32 ticks, and never touched again."},
    {"logo-reveal",
     "A band of ten blocks slides over the logo: a step of it lowers the block at its "
     "leading edge and raises the one that falls off its trailing edge, so a frame rewrites "
     "just those pixels, in mode 13h's chained memory, where four bytes in a row go to the "
     "four planes in turn."},
    {"picture-show",
     "The picture is drawn in row by row while the wire object morphs over it: a couple of "
     "thousand bytes a frame, again only what changes."},
    {"rotozoom",
     "Every frame rewrites the whole screen, 320 x 199 bytes. At 30 ns a byte that is under 2 "
     "ms of the 14.3 ms frame, and the effect then waits for the retrace by reading Input "
     "Status 1 (3DAh) once a microsecond: the thousands of status reads are that wait."},
    {"landscape",
     "The landscape has no wait at all: it draws its rows from far to near, each nearer row "
     "covering the farther ones, so it writes several times the bytes the screen holds, and "
     "the time those writes take, 30 ns a byte, is what paces it. Its frame interrupts still "
     "come, between two of its writes, because every video access is a point where the "
     "machine delivers them."},
    {"spinning-object",
     "The sphere draws in Mode X, unchained: each span of a triangle's row sets the Map Mask "
     "(3C5h, index 02h) for its left edge, for the whole groups of four pixels between and "
     "for its right edge, so the port writes run to ten thousand and more a frame. It draws into "
     "one of four pages while `FlipPage`, the frame "
     "callback, shows the next finished one by writing the CRTC start address (0Ch, 0Dh): a "
     "page flip nearly every frame. Where the loop has no finished page ready at a retrace, "
     "the flipper leaves the page as it is and the screen shows it again: a page slip."},
    {"closing-screens",
     "The sphere removed the frame timer, so IRQ 0 is back at the BIOS's 18.2 a second, and "
     "the text screens pace themselves by timed waits and by polling the retrace bit: each "
     "fade step, once a retrace, is one index write and 765 DAC writes, and in between the "
     "screens stand still for seconds with nothing written at all."},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: intro_show_figures FILE\n");
        return 2;
    }
    std::map<std::string, EffectFigures> figures;
    // All ones, so that the first frame counts as a new picture unless its version is that very
    // number. It is one variable for the whole show, so an effect's first frame is compared with
    // the last frame of the effect before.
    uint64_t last_version = ~uint64_t{0};
    pc::MachineConfig config;
    config.time_of_day = 1;  // --seed 1
    pc::MachineHooks hooks;
    // Holds figures and last_version by reference; both are declared before the machine and so
    // outlive it.
    hooks.frame = [&](const pc::Frame& frame) {
        const pc::FrameCounters& c = frame.counters;
        // The first frame of an effect creates its entry, with all totals at zero. The key is read
        // as a C string, up to the first zero byte.
        EffectFigures& f = figures[c.effect.data()];
        const host::PortTraffic t = host::PortTrafficOf(c);
        ++f.frames;
        if (frame.picture_version != last_version) ++f.pictures;
        last_version = frame.picture_version;
        f.port_writes.push_back(t.Writes());
        f.dac_writes.push_back(t.dac_writes);
        f.video_bytes.push_back(std::accumulate(c.plane_bytes.begin(), c.plane_bytes.end(), 0u));
        f.map_mask_writes.push_back(c.map_mask_writes);
        f.status_reads.push_back(t.status_reads);
        f.timer_irqs += c.irqs[0].delivered;
        // A negative number has to be skipped before the cast, which would turn -1 into a huge
        // index.
        if (c.card_irq >= 0) f.card_irqs += c.irqs[static_cast<size_t>(c.card_irq)].delivered;
        f.missed += c.retrace_missed;
        f.flips += c.page_flipped;
        f.slips += c.page_slips;
        f.notes += c.notes_started;
    };
    hooks.key_wait = [] { return false; };
    pc::Machine machine(config, hooks);
    // Typed ahead, since nothing in this tool sends keys once the intro is running.
    machine.keyboard().Type("y25");
    // RunIntro is given no machine, so the binding comes before it.
    machine.Bind();
    // ProgramExit counts as a normal end of the show: the page is written after it just as after a
    // plain return. Other exceptions are not caught here.
    try {
        intro::RunIntro();
    } catch (const pc::ProgramExit&) {
    }

    std::string page =
        "# How the show drives the PC\n\n"
        "<!-- Made by tools/show_figures from a whole show on the PC model (--keys y25, --seed 1); "
        "the test show_figures fails when this page is not what the build makes. -->\n\n"
        "What each effect asks of the hardware, frame by frame, as the model counted it: the "
        "same counts that `intro --trace` writes for every frame (the README's table says what "
        "each is). A frame is 14.3 ms, from one hand-out of the VGA to the next. The medians "
        "are of the effect's frames; the interrupts, missed retraces, flips and slips are the "
        "effect's totals.\n\n"
        "| effect | frames | pictures a second | port writes | DAC writes | video bytes | "
        "Map Mask writes | status reads | IRQ 0 | card IRQs | notes | missed retraces | page "
        "flips | page slips |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // Goes by the list of names and not by the map, which would sort the effects alphabetically.
    // An effect that had no frames still gets its row, of zeros.
    for (const std::string_view name : host::kEffectNames) {
        const EffectFigures& f = figures[std::string(name)];
        // The cells must keep the order of the 14 headings above.
        page += "| " + std::string(name) + " | " + Number(f.frames) + " | " +
                PerSecond(f.pictures, f.frames) + " | " + Number(Median(f.port_writes)) + " | " +
                Number(Median(f.dac_writes)) + " | " + Number(Median(f.video_bytes)) + " | " +
                Number(Median(f.map_mask_writes)) + " | " + Number(Median(f.status_reads)) + " | " +
                Number(f.timer_irqs) + " | " + Number(f.card_irqs) + " | " + Number(f.notes) +
                " | " + Number(f.missed) + " | " + Number(f.flips) + " | " + Number(f.slips) +
                " |\n";
    }
    const EffectFigures& before = figures[""];
    page += "\nBefore the first effect (" + Number(before.frames) +
            " frames: the questions, the frame timer's measuring of the display, the maze's "
            "tables) " +
            Number(before.missed) +
            " retraces went by without their timer interrupt, while the timer was being set "
            "up.\n\nThe card's timer interrupts 2,500 times a second; each interrupt "
            "acknowledges it with two writes of register 45h, and every few of them the music "
            "player runs a tick: the GF1's share of every frame's port writes, some two hundred "
            "in each of them.\n";
    for (const std::string_view name : host::kEffectNames) {
        const EffectFigures& f = figures[std::string(name)];
        // at() throws for a name without a text in kMeaning, so a new effect needs one there too;
        // the throw comes before the output file is opened, which leaves an existing page as it
        // was.
        page += "\n## " + std::string(name) + "\n\n" + kMeaning.at(std::string(name)) + " (" +
                Number(Median(f.port_writes)) + " port writes and " +
                Number(Median(f.video_bytes)) + " video bytes in its median frame; " +
                Number(f.missed) + " missed retraces, " + Number(f.slips) + " page slips.)\n";
    }
    // Binary, so that line ends stay a bare \n on every platform.
    std::ofstream out(argv[1], std::ios::binary);
    out << page;
    // A file that could not be opened leaves the stream failed, which gives 1; wrong usage gives
    // 2.
    return out.good() ? 0 : 1;
}
