// FramePacing.cpp: the frame-rate rule.
#include "app/desktop/FramePacing.h"

#include <algorithm>

namespace raftline::desktop {

namespace {
// Reduces the game's target and the display's refresh rate to one frame rate between 1 and 300.
constexpr int kUnknownRefreshHz = 60;
constexpr int kMostFramesPerSecond = 300;
}  // namespace

int framesPerSecond(int gameTarget, int displayRefreshHz) {
    const int display = displayRefreshHz > 0 ? displayRefreshHz : kUnknownRefreshHz;
    const int wanted = gameTarget > 0 ? std::min(gameTarget, display) : display;
    // The cap holds without a target too: 0 on a 360 Hz display gives 300.
    return std::clamp(wanted, 1, kMostFramesPerSecond);
}

}  // namespace raftline::desktop
