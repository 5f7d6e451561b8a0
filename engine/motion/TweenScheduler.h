// TweenScheduler.h: tweens and delayed calls: making them, advancing them each frame, stopping and rewinding them.
#pragma once

#include "engine/core/Math.h"
#include "engine/motion/Ease.h"
#include "engine/motion/SmallFunction.h"
#include "engine/motion/TweenHandle.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class GameObject;
class Scene;
class Transform;

enum class Space : std::uint8_t { World, Local };
enum class Axis : std::uint8_t { X, Y, Z };
// Shortest: each Euler axis turns by its difference wrapped into [-180, 180].
// FullTurns: each axis turns by the raw difference, so 0 to 360 is a whole turn.
enum class RotateMode : std::uint8_t { Shortest, FullTurns };

class TweenScheduler;

// The settings of a tween, given in the expression that makes it:
//   tweens.scale(transform, end, 0.5f).ease(Ease::OutBack).delay(0.1f).onComplete(fn);
// The setters exist only on the temporary (they are &&-qualified, and the type
// can be neither copied nor moved), so a tween cannot be re-set once it runs.
// If one forces it with std::move on a stored setup after the tween has first
// advanced, the setting is refused with an error message.
template <bool Easable>
class TweenSetup {
public:
    TweenSetup(const TweenSetup&) = delete;
    TweenSetup& operator=(const TweenSetup&) = delete;

    // Punches have their own leg curve and take no easing, so they offer no ease().
    TweenSetup&& ease(Ease ease) && requires Easable;
    // Seconds before the tween starts; its start value is read when the delay ends.
    TweenSetup&& delay(float seconds) &&;
    // After each step's value is applied (the last one included, before the completion).
    TweenSetup&& onUpdate(SmallFunction<void()> callback) &&;
    // After the end value is applied; see the ordering rules on TweenScheduler.
    TweenSetup&& onComplete(SmallFunction<void()> callback) &&;

    TweenHandle handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }

private:
    friend class TweenScheduler;
    TweenSetup(TweenScheduler& scheduler, TweenHandle handle) : scheduler_(scheduler), handle_(handle) {}

    TweenScheduler& scheduler_;
    TweenHandle handle_;
};

using TweenBuilder = TweenSetup<true>;
using PunchBuilder = TweenSetup<false>;

// Every tween and delayed call of the world, advanced in step 6 of the frame.
//
// Targets and owners. A tween may be registered on a target key: the Transform
// for the transform kinds, a renderer or material pointer (anything) for colour
// and float tweens; a null key registers nothing. Value tweens and delayed calls
// have no target. Every tween has an owner object and belongs to the owner's
// scene (as it is when that scene unloads): unloading the scene stops it without
// completion; an owner kept across loads keeps its tweens running. Getters,
// setters and the target they write must stay valid while the owner lives.
//
// Timing. A tween's clock starts when it is made: made while the components
// update (step 4), it advances in step 6 of that frame by the frame's full
// time; made inside an advance (from a callback), it first advances in the
// next one. Its start value is read in the advance in which its delay ends.
// Ending is decided on the accumulated time (double precision), so a 0.4 s
// tween on a 1/60 s clock ends in its 24th advance.
//
// Order. An advance takes the tweens in the order they were made. Each one
// applies its value (its end value once it has reached its end) and runs its
// update callback; one that has reached its end then runs its completion,
// during which it still counts as registered on its target. It is unregistered
// when the completion returns, so those that ended earlier are gone already.
//
// Stopping. stop(), stopAll() and stopScene() leave values where they are and
// run no completion. rewindTarget() puts the target back to each tween's start
// values, newest tween first (so the target ends where the earliest started),
// and drops the tweens; one still in its delay has no start value to put back.
// An ended tween releases its callbacks at once, or, when one of its own
// callbacks ended it, as soon as that callback returns.
//
// Callbacks may make, stop and rewind any tween, their own included, but not
// advance the scheduler. Making and running tweens allocates nothing once the
// pool has grown to the game's peak.
class TweenScheduler {
public:
    TweenScheduler();
    TweenScheduler(const TweenScheduler&) = delete;
    TweenScheduler& operator=(const TweenScheduler&) = delete;
    ~TweenScheduler();

    // --- transform tweens (target key: the transform; owner: its object) ---
    // Position, world or local, all axes.
    TweenBuilder move(Transform& transform, const Vec3& end, float duration, Space space = Space::World);
    // One axis of the position; the other axes keep whatever they have at each
    // step, so tweens on different axes of one transform combine.
    TweenBuilder moveAxis(Transform& transform, Axis axis, float end, float duration, Space space = Space::World);
    // Horizontal axes move from start to end; the height makes `jumps` hops of
    // `height` (n < 1 counts as 1), each rising out-quadratically and falling
    // back with the mirror curve, on top of an out-quadratic move from the start
    // height to the end height. The easing warps the time of the whole jump.
    TweenBuilder jump(Transform& transform, const Vec3& end, float height, int jumps, float duration, Space space = Space::World);
    // Euler angles interpolated axis by axis from the read-back angles at start,
    // each step applied as a rotation.
    TweenBuilder rotate(Transform& transform, const Vec3& endEuler, float duration, RotateMode mode = RotateMode::Shortest,
                        Space space = Space::World);
    // Local scale.
    TweenBuilder scale(Transform& transform, const Vec3& end, float duration);
    // Punches of local scale, local position and local Euler angles: a chain of
    // N = max(2, floor(vibrato * duration)) out-quadratic legs with lengths in
    // proportion to 1, 2, ..., N: out to start + amplitude, then swinging with
    // falling strength (the far side scaled by elasticity, clamped to 0..1), the
    // last leg returning exactly to the start.
    PunchBuilder punchScale(Transform& transform, const Vec3& amplitude, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    PunchBuilder punchPosition(Transform& transform, const Vec3& amplitude, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    PunchBuilder punchRotation(Transform& transform, const Vec3& amplitudeEuler, float duration, int vibrato = 10,
                               float elasticity = 1.0f);

    // --- values reached through callbacks ---
    // A colour (a material's main colour, a sprite's colour): `get` is asked
    // once, when the tween starts; `set` receives every step.
    TweenBuilder colorTo(const void* target, GameObject& owner, SmallFunction<Color()> get, SmallFunction<void(const Color&)> set,
                         const Color& end, float duration);
    // A float such as an image's alpha, the same way.
    TweenBuilder floatTo(const void* target, GameObject& owner, SmallFunction<float()> get, SmallFunction<void(float)> set,
                         float end, float duration);
    // A float from `from` to `to`, handed to `onValue` at every step; no target.
    TweenBuilder value(GameObject& owner, float from, float to, float duration, SmallFunction<void(float)> onValue);
    // Runs `call` once `seconds` have passed on the world clock; no target.
    TweenHandle delayedCall(GameObject& owner, float seconds, SmallFunction<void()> call);

    // --- control ---
    // Stops one tween or delayed call where it is, without completion. Safe on a
    // handle whose tween has ended.
    void stop(TweenHandle handle);
    // Every tween and delayed call, without completions.
    void stopAll();
    // Rewinds and drops every tween registered on the target (see above). Returns
    // how many were dropped. Never touches delayed calls.
    int rewindTarget(const void* target);
    // Drops every tween and delayed call whose owner is in the scene, without completion.
    void stopScene(const Scene& scene);

    // Waiting for its delay, running, or inside its completion.
    bool isActive(TweenHandle handle) const;
    bool isRegistered(const void* target) const { return countOnTarget(target) > 0; }
    int countOnTarget(const void* target) const;
    int activeCount() const;

    // Advances every tween by the frame's time (World calls it, step 6).
    void advance(float deltaSeconds);

    // Grows the pool so that this many tweens can exist without allocating.
    void reserve(std::size_t tweens);
    std::size_t capacity() const;

private:
    template <bool>
    friend class TweenSetup;
    class Impl;

    void setEase(TweenHandle handle, Ease ease);
    void setDelay(TweenHandle handle, float seconds);
    void setOnUpdate(TweenHandle handle, SmallFunction<void()> callback);
    void setOnComplete(TweenHandle handle, SmallFunction<void()> callback);

    std::unique_ptr<Impl> impl_;
};

template <bool Easable>
    TweenSetup<Easable>&& TweenSetup<Easable>::ease(Ease ease) && requires Easable {
    scheduler_.setEase(handle_, ease);
    return std::move(*this);
}

template <bool Easable>
TweenSetup<Easable>&& TweenSetup<Easable>::delay(float seconds) && {
    scheduler_.setDelay(handle_, seconds);
    return std::move(*this);
}

template <bool Easable>
TweenSetup<Easable>&& TweenSetup<Easable>::onUpdate(SmallFunction<void()> callback) && {
    scheduler_.setOnUpdate(handle_, std::move(callback));
    return std::move(*this);
}

template <bool Easable>
TweenSetup<Easable>&& TweenSetup<Easable>::onComplete(SmallFunction<void()> callback) && {
    scheduler_.setOnComplete(handle_, std::move(callback));
    return std::move(*this);
}

}  // namespace engine
