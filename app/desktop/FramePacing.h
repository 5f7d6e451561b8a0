// FramePacing.h: how many frames a second the desktop draws.
#pragma once

namespace raftline::desktop {

// The game's own target (0: none set), held to what the display can show: its
// refresh rate, or 60 Hz when it does not say, and never above 300. A puzzle
// that waits for a tap gains nothing from frames the screen never shows, and a
// laptop or phone should not heat up over them.
int framesPerSecond(int gameTarget, int displayRefreshHz);

}  // namespace raftline::desktop
