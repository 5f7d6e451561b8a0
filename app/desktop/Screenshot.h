// Screenshot.h: renders the game offscreen at one moment of game time and saves the frame as a PNG.
#pragma once

#include "app/common/Options.h"

namespace engine {
class Platform;
}

namespace raftline::desktop {

// Runs the game on SDL's offscreen video driver at GameApp::kFixedStep steps until
// options.screenshotAt seconds of game time, draws that frame at
// options.width x options.height and writes options.screenshot. Returns the
// process exit code (0, or 1 with one line on standard error).
int runScreenshot(const Options& options, engine::Platform& platform);

}  // namespace raftline::desktop
