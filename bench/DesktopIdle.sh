#!/usr/bin/env bash
# bench/DesktopIdle.sh GAME: what the desktop game costs while level 1 waits for
# a tap, as CPU seconds per wall second of its process (every thread, Mesa's
# rasteriser threads included), in a 540x960 window on a virtual X display
# drawn by Mesa's software renderer. Prints "desktop_idle_cores: X cores".
#   GAME  the release build of the game (build/release/raftline)
# Environment: RAFTLINE_IDLE_SECONDS (5 unless set) is the measured stretch.
set -euo pipefail
game="$1"
seconds="${RAFTLINE_IDLE_SECONDS:-5}"

command -v Xvfb >/dev/null || { echo "DesktopIdle: Xvfb is not installed (scripts/install-deps installs it)" >&2; exit 1; }
[[ -x "$game" ]] || { echo "DesktopIdle: no game at $game" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
stop() {
    # The game first: it must not outlive its display, nor the display its game.
    for pid in $game_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number itself and writes it to the pipe, so two
# runs side by side never fight over one.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 20 display <"$work/display" || [[ -z "$display" ]]; then
    echo "DesktopIdle: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

# Level 1, from a fresh data folder; the trace says when the level's intro is over.
# The trace file exists before the game starts, so the first look for its
# lines never races the shell that opens it.
: >"$work/trace"
DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    "$game" --data-dir "$work/data" --size 540x960 --trace=events >"$work/trace" 2>"$work/game.log" &
game_pid=$!

# The customers have queued (the intro's last event), then a moment for what
# the intro set moving to come to rest.
for ((i = 0; i < 300; ++i)); do
    grep -q '"event":"queue_built"' "$work/trace" && break
    kill -0 "$game_pid" 2>/dev/null || { echo "DesktopIdle: the game ended early:" >&2; cat "$work/game.log" >&2; exit 1; }
    sleep 0.1
done
grep -q '"event":"queue_built"' "$work/trace" || { echo "DesktopIdle: level 1 never finished its intro" >&2; exit 1; }
grep -q '"event":"level_start","level":1,' "$work/trace" || { echo "DesktopIdle: the game did not start on level 1" >&2; exit 1; }
sleep 1

# utime and stime (fields 14 and 15, after the command name in brackets) in
# clock ticks, summed over the process's threads; the wall clock beside them.
cpu_ticks() { sed -E 's/^.*\) //' "/proc/$game_pid/stat" | awk '{ print $12 + $13 }'; }
start_ticks=$(cpu_ticks)
start_wall=$(date +%s.%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_wall=$(date +%s.%N)
kill -0 "$game_pid" 2>/dev/null || { echo "DesktopIdle: the game ended while measured" >&2; exit 1; }

awk -v t0="$start_ticks" -v t1="$end_ticks" -v w0="$start_wall" -v w1="$end_wall" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "desktop_idle_cores: %.2f cores\n", (t1 - t0) / hz / (w1 - w0) }'
