// The walk script, built from how it was steered: turning on the spot three units a step,
// then runs of steps that go straight or turn three units each way.
#include "intro/assets/walk_script.h"

#include <cstddef>

namespace intro {
namespace {

constexpr int FullTurn = 1920;
constexpr int LookRoundRecords = 547;
constexpr int TurnPerRecord = 3;

struct Run {
    int count;
    int change;  // added to the angle at every record of the run
};

// From record 547 on, every record steps forward.
constexpr Run WalkRuns[] = {
    {128, 0}, {45, -3},  {66, 0}, {111, +3}, {48, 0}, {218, +3}, {223, -3},
    {40, 0},  {104, -3}, {47, 0}, {9, -3},   {46, 0}, {151, -3},
};

constexpr int WalkedRecords() {
    int records = LookRoundRecords;
    for (const Run& run : WalkRuns)
        records += run.count;
    return records;
}
static_assert(WalkedRecords() == WalkScriptLength - 2, "the walk leaves two spare records");

constexpr std::array<WalkRecord, WalkScriptLength> BuildWalkScript() {
    std::array<WalkRecord, WalkScriptLength> script{};
    size_t record = 0;
    int angle = 0;
    for (; record < LookRoundRecords; ++record) {
        angle += TurnPerRecord;
        script[record] = {static_cast<int16_t>(angle), 0};
    }
    for (const Run& run : WalkRuns) {
        for (int i = 0; i < run.count; ++i, ++record) {
            angle = (angle + run.change + FullTurn) % FullTurn;
            script[record] = {static_cast<int16_t>(angle), 1};
        }
    }
    // The two spare records stay at angle 0, turn only.
    return script;
}

}  // namespace

const std::array<WalkRecord, WalkScriptLength> WalkScript = BuildWalkScript();

}  // namespace intro
