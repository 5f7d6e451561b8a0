// TweenTransforms.h: what the transform kinds of tween (move, jump, rotate, scale, punch) read and write.
#pragma once

#include "engine/motion/TweenPool.h"

namespace engine::tween {

// Each takes a tween whose kind drives a transform (drivesTransform).
// Reads the start values from the target, when the delay has ended.
void captureTransformStart(Kind kind, Detail& d);
// Writes the value at time fraction t in [0, 1).
void applyTransformProgress(Kind kind, Ease ease, const Detail& d, float t);
void applyTransformEnd(Kind kind, const Detail& d);
// Puts the target back where the tween started (a rewind).
void applyTransformStart(Kind kind, const Detail& d);

}  // namespace engine::tween
