// Rules.cpp: the colour match, eligibility, the loss test, the level tiers and the stage choice.
#include "Scripts/Core/Rules.h"

#include "Scripts/ColorChanger.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace raftline::rules {

namespace {
// Each answer is worked out from the values passed in, and nothing is kept between calls; only
// chooseStage has an outside effect, advancing the generator it is given. The rules build on each
// other: paletteClass goes through colorsMatch, isLost asks eligibleDock first, and docksInPlay
// counts what dockTrimFor cuts. A change to an inner rule therefore reaches the outer one too.
constexpr float kRandomStageBelow = 0.74f;
constexpr int kFirstDrawnStage = 6;  // stages before it belong to the first levels only
}  // namespace

bool colorDifferenceWithinBuffer(const engine::Color& a, const engine::Color& b, float buffer) {
    // The channels share one buffer: three differences of 0.004 add up to 0.012, so at a buffer of
    // 0.01 the colours do not match.
    const float difference = (std::fabs(a.r - b.r) + std::fabs(a.g - b.g)) + std::fabs(a.b - b.b);
    return difference < buffer;
}

bool colorsMatch(const engine::Color& a, const engine::Color& b) { return colorDifferenceWithinBuffer(a, b, kColorBuffer); }

// Palette colours 4 and 7 match each other: one class, named by the first.
constexpr int kFirstCyan = 4;
constexpr int kSecondCyan = 7;

int paletteClass(const engine::Color& color) {
    const auto& palette = ColorChanger::Palette();
    for (int i = 0; i < ColorChanger::kPaletteSize; ++i) {
        // A colour may lie within the buffer of 7 but just outside that of 4. The scan then stops
        // at 7, and the mapping keeps it in the shared class.
        if (colorsMatch(palette[static_cast<std::size_t>(i)], color)) return i == kSecondCyan ? kFirstCyan : i;
    }
    return -1;
}

std::int32_t eligibleDock(std::span<const DockView> docks) {
    for (std::size_t i = 0; i < docks.size(); ++i) {
        const DockView& dock = docks[i];
        if (dock.holdsRaft && dock.raftHasSpace && dock.headBoards) return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool isLost(std::span<const DockView> docks, const LossView& loss) {
    if (loss.boardingRunExists || eligibleDock(docks) >= 0) return false;
    if (!loss.queueKnown || loss.animationsInFlight != 0) return false;
    // A raft still in the air or already full has no space, so the loss waits for it to land or
    // sail.
    return std::all_of(docks.begin(), docks.end(), [](const DockView& d) { return d.holdsRaft && d.raftHasSpace; });
}

std::int32_t groupSizeFor(std::int32_t level) {
    if (level <= 10) return 3;
    if (level <= 18) return 4;
    return 5;
}

DockTrim dockTrimFor(std::int32_t level) {
    DockTrim trim;
    if (level <= 10) {
        trim.dropFirst = true;
        trim.dropLast = true;
    } else if (level <= 18) {
        trim.dropLast = true;
        trim.hideFirstMarker = true;
    } else {
        trim.hideFirstMarker = true;
        trim.hideLastMarker = true;
    }
    return trim;
}

int docksInPlay(std::int32_t level, int sceneDocks) {
    const DockTrim trim = dockTrimFor(level);
    int docks = sceneDocks;
    // With five docks, level 10 leaves 3, level 11 leaves 4 and level 19 all 5.
    if (trim.dropFirst && docks > 0) --docks;
    if (trim.dropLast && docks > 0) --docks;
    return docks;
}

bool isHandBuiltLevel(std::int32_t level) { return level <= 5 || level == 10 || level == 19; }

int tutorialIndex(std::int32_t level) {
    switch (level) {
        case 1: return 0;
        case 5: return 1;
        case 10: return 2;
        case 19: return 3;
        default: return -1;
    }
}

std::int32_t maxInitialiseFor(std::int32_t level) {
    if (level <= 24) return 5;
    if (level <= 34) return 9;
    return 25;
}

StageChoice chooseStage(std::int32_t level, int stageCount, engine::Random& random) {
    StageChoice choice;
    if (isHandBuiltLevel(level)) {
        choice.stageIndex = level - 1;
    } else if (random.value() < kRandomStageBelow) {
        choice.random = true;
        choice.maxInitialise = maxInitialiseFor(level);
    } else {
        // The upper bound is exclusive: level 12 with 30 stages draws from 6 to 10. At level 6 the
        // bound is 5, so the range is empty and gives 6.
        choice.stageIndex = random.range(kFirstDrawnStage, std::min(level - 1, stageCount));
    }
    return choice;
}

}  // namespace raftline::rules
