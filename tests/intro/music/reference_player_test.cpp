// The built-in module, played from power-on by the player on the modelled card, against a
// reference S3M player (libopenmpt): every note must start on the same channel, in the same
// order and row, at the moment the reference starts it, once the differences the player is
// built with are taken out.
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "intro/assets/module.h"
#include "intro/music/gf1.h"
#include "intro/music/gus_player.h"
#include "intro/music/module_loader.h"
#include "intro/music/sequencer.h"
#include "pc/gus.h"
#include "pc/platform.h"
#include "support/machine_test.h"

namespace {

constexpr double Second = 1e9;  // machine time is in nanoseconds

// The whole song, through the close's break back to order 0, and the first bars again.
constexpr double PlayedSeconds = 145;

// The reference's ticks come 50 a second at tempo 125. The player's come at the carries of a
// 16-bit accumulator that adds 1310 at each of timer 1's 2500 interrupts a second: one tick
// every 65536 / 1310 interrupts, 20.0122 ms, so the player falls behind by 0.055 % (66 ms
// by the end of the song).
constexpr double ReferenceTick = 0.020;
constexpr double PlayerTick = 65536.0 / 1310.0 / 2500.0;
// The player reads row 0 at its sixth tick (its Speed), the reference at its first.
constexpr int TicksBeforeRowZero = 6;

// What is left once the tick rate and the start are taken out, all of it late:
// - a tick comes at the first of timer 1's 400 us interrupts at which it is due: 0 to 0.4 ms;
// - the module sets tempo 125 at row 0 of orders 0 and 1, and each time the player empties
//   the accumulator, dropping less than one interrupt's worth: up to 0.4 ms each;
// - within a tick the voices start one after the other, channel 0 first, each after the port
//   accesses of the ones before it: up to 0.35 ms for channel 5.
// The frequency divisor of 39 and the slides on every tick change pitch and volume, not the
// moment a voice starts, which is what is compared here. So 1.6 ms at most; a tick too early
// or too late is 20 ms, a row 120 ms.
constexpr double EarliestMs = -0.1;
constexpr double LatestMs = 1.6;

struct Onset {
    int channel;
    double seconds;  // from the start of the song (reference) or of timer 1 (player)
    int order = -1;  // where the reference started it
    int row = -1;
};

// libopenmpt renders the module; at each row it reaches, every channel with a note that is
// not a tone portamento's target starts one. At 8 kHz a tick is 160 frames, so rendering in
// steps of 16 frames finds each row exactly at the step where it begins.
std::vector<Onset> ReferenceOnsets() {
    openmpt::module module(intro::BuiltInModule, intro::BuiltInModuleSize);
    module.set_repeat_count(-1);
    constexpr int32_t Rate = 8000;
    constexpr size_t Step = 16;
    std::vector<float> buffer(Step);
    std::vector<Onset> onsets;
    int last_order = -1, last_row = -1;
    for (size_t frame = 0; frame < static_cast<size_t>(PlayedSeconds * Rate); frame += Step) {
        const double seconds = static_cast<double>(frame) / Rate;
        if (module.read(Rate, Step, buffer.data()) == 0) break;
        const int order = module.get_current_order();
        const int row = module.get_current_row();
        if (order == last_order && row == last_row) continue;
        last_order = order;
        last_row = row;
        const int pattern = module.get_current_pattern();
        for (int channel = 0; channel < intro::PlayedChannels; ++channel) {
            const int note = module.get_pattern_row_channel_command(pattern, row, channel,
                                                                    openmpt::module::command_note);
            const std::string effect = module.format_pattern_row_channel_command(
                pattern, row, channel, openmpt::module::command_effect);
            const bool plays = note >= 1 && note <= 120;  // libopenmpt's notes; above: cut, off
            if (plays && effect != "G" && effect != "L")
                onsets.push_back({channel, seconds, order, row});
        }
    }
    return onsets;
}

// The player's note starts as the card receives them: a voice set running (voice control
// 00h := 0 or 8) is a note starting, heard on its voice from then on. A listener on the card's
// select and data ports notes them and passes every access on.
class ReferencePlayerTest : public testing_support::MachineTest {
  protected:
    ReferencePlayerTest() : MachineTest(testing_support::CardAt220Config()) {
        intro::ResetGusPlayer();
        intro::ResetSequencer();
        intro::ModuleCopy = nullptr;
        Listen(VoiceSelectPort);
        Listen(RegisterSelectPort);
        Listen(DataHighPort);
        Listen(TimerDataPort);
    }

    // The player on the card from power-on, until `seconds` after timer 1 starts.
    std::vector<Onset> PlayerOnsets(double seconds) {
        intro::GusInit(0x220, 5);
        intro::GusStart();
        machine.WaitUntil(timer_start_ + static_cast<pc::Time>(seconds * Second));
        return onsets_;
    }

  private:
    static constexpr uint16_t TimerDataPort = 0x229;
    static constexpr uint16_t VoiceSelectPort = 0x322;
    static constexpr uint16_t RegisterSelectPort = 0x323;
    static constexpr uint16_t DataHighPort = 0x325;
    static constexpr uint8_t StartTimer1 = 1;

    struct Listener {
        ReferencePlayerTest* test;
        pc::PortHandler card;
    };

    void Listen(uint16_t port) {
        Listener& listener = listeners_.emplace_back(Listener{this, machine.PortAt(port)});
        pc::PortHandler handler = listener.card;
        handler.context = &listener;
        handler.read = [](void* c, uint16_t p) {
            const Listener& l = *static_cast<Listener*>(c);
            return l.card.read(l.card.context, p);
        };
        handler.write = [](void* c, uint16_t p, uint8_t value) {
            const Listener& l = *static_cast<Listener*>(c);
            l.test->Heard(p, value);
            l.card.write(l.card.context, p, value);
        };
        machine.MapPorts(port, 1, handler);
    }

    void Heard(uint16_t port, uint8_t value) {
        if (port == VoiceSelectPort) voice_ = value;
        if (port == RegisterSelectPort) register_ = value;
        if (port == TimerDataPort && value == StartTimer1) timer_start_ = machine.Now();
        const bool runs = value == intro::Gf1VoiceRunOnce || value == intro::Gf1VoiceRunLooped;
        if (port == DataHighPort && register_ == intro::Gf1VoiceControl && runs &&
            voice_ < intro::PlayedChannels)
            onsets_.push_back({voice_, static_cast<double>(machine.Now() - timer_start_) / Second});
    }

    std::deque<Listener> listeners_;  // the handlers point into it
    uint8_t voice_ = 0;
    uint8_t register_ = 0;
    pc::Time timer_start_ = 0;
    std::vector<Onset> onsets_;
};

// Where the player should start a note that the reference starts at `seconds`.
double ExpectedPlayerSeconds(double reference_seconds) {
    const double ticks = reference_seconds / ReferenceTick + TicksBeforeRowZero;
    return ticks * PlayerTick;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

TEST_F(ReferencePlayerTest, EveryNoteStartsWhereTheReferenceStartsIt) {
    const std::vector<Onset> reference = ReferenceOnsets();
    // The reference's last onsets, shifted to the player's time, must lie inside its run.
    std::vector<Onset> player = PlayerOnsets(ExpectedPlayerSeconds(PlayedSeconds) + 1);
    ASSERT_GT(reference.size(), 1500u);

    std::vector<bool> matched(player.size(), false);
    std::vector<double> residuals, lags;  // ms, from 40 s on
    int misplaced = 0;
    for (const Onset& r : reference) {
        const double expected = ExpectedPlayerSeconds(r.seconds);
        size_t best = player.size();
        for (size_t i = 0; i < player.size(); ++i) {
            if (matched[i] || player[i].channel != r.channel) continue;
            if (best == player.size() ||
                std::abs(player[i].seconds - expected) < std::abs(player[best].seconds - expected))
                best = i;
        }
        const double residual_ms =
            best == player.size() ? 1e9 : (player[best].seconds - expected) * 1000;
        if (residual_ms < EarliestMs || residual_ms > LatestMs) {
            if (++misplaced <= 10)
                ADD_FAILURE() << "order " << r.order << " row " << r.row << " channel " << r.channel
                              << ": the reference starts a note at " << r.seconds
                              << " s; the player's nearest is " << residual_ms
                              << " ms from where it belongs";
            continue;
        }
        matched[best] = true;
        if (r.seconds >= 40) {
            residuals.push_back(residual_ms);
            lags.push_back((player[best].seconds - r.seconds) * 1000);
        }
    }
    EXPECT_EQ(misplaced, 0);
    // Nothing started that the reference does not start.
    const double end = ExpectedPlayerSeconds(reference.back().seconds) + LatestMs / 1000;
    for (size_t i = 0; i < player.size(); ++i)
        if (!matched[i] && player[i].seconds <= end)
            ADD_FAILURE() << "channel " << player[i].channel << " starts a note at "
                          << player[i].seconds << " s that the reference does not";

    ASSERT_FALSE(residuals.empty());
    std::printf(
        "onsets from 40 s: %zu; left after tick rate and start: median %.2f ms, 90%% "
        "%.2f ms; lag behind the reference: median %.1f ms, 90%% %.1f ms\n",
        residuals.size(), Percentile(residuals, 0.5), Percentile(residuals, 0.9),
        Percentile(lags, 0.5), Percentile(lags, 0.9));
}

}  // namespace
