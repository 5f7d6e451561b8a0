// RaftNudge.h: a tap that a raft cannot answer shows it: the raft shakes its head and a soft sound plays.
#pragma once

#include "engine/core/Component.h"
#include "engine/motion/TweenScheduler.h"

#include <map>

namespace raftline {

class Raft;

// On the main camera's object, beside Player. A tap on a raft still in the
// cluster that sends nothing, because another raft covers it or because taps
// are not open yet (the rafts are still growing in), would otherwise look like
// a tap the game missed. Such a raft shakes from side to side for a moment and
// the soft "nudge" cue plays; the trace says `tap_refused` with the reason.
// The rules do not change: nothing is sent, and no counter moves. A tap over
// the interface, a paused game, or a lost level (whose taps are off for good)
// nudges nothing.
class RaftNudge final : public engine::Component {
public:
    // The shake: a punch of the raft's local position along x, this far out,
    // this long, with this many swings a second (scene data).
    float shakeDistance = 0.12f;
    float shakeSeconds = 0.35f;
    int shakeVibrato = 20;

protected:
    void update() override;

private:
    void Nudge(Raft& raft, const char* reason);

    // A raft still shaking from an earlier tap shakes on rather than start
    // again from where the shake has taken it.
    std::map<const Raft*, engine::TweenHandle> shaking;
};

}  // namespace raftline
