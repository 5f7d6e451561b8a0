// TweenScheduler.h: tweens and delayed calls: making them, advancing them each frame, stopping and rewinding them.
#pragma once

#include "engine/core/Math.h"
#include "engine/motion/Ease.h"
#include "engine/motion/SmallFunction.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

enum class Space : std::uint8_t { World, Local };
enum class Axis : std::uint8_t { X, Y, Z };
// Shortest: each Euler axis turns by its difference wrapped into [-180, 180].
// FullTurns: each axis turns by the raw difference, so 0 to 360 is a whole turn.
enum class RotateMode : std::uint8_t { Shortest, FullTurns };

// Names one tween or delayed call. A slot is reused only under a new
// generation, so a handle kept after its tween ended names nothing, and
// stopping it is harmless.
struct TweenHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // never used by a live tween: a default handle names nothing

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};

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
// Timing. A tween's clock starts at its first advance; the time past its delay
// counts towards the tween, and its start value is read in the advance in which
// the delay ends (a tween without delay: its first advance). A tween made while
// the components update (step 4 of the frame) is advanced in step 6 of that
// same frame, by that frame's full time. A tween made while the scheduler
// advances (from a completion or update callback) first advances in the next
// update. Ending is decided on the accumulated time (kept in double precision),
// so a 0.4 s tween on a 1/60 s clock ends in its 24th advance.
//
// Order within one advance:
//   - tweens advance in the order they were made;
//   - a tween that reaches its end applies its end value, runs its update
//     callback, then its completion; during the completion it still counts as
//     registered on its target (a rewind of that target from inside the
//     completion rewinds it too) and it is unregistered when the completion
//     returns, unless the completion rewound or stopped it;
//   - tweens that ended earlier in the same advance are already unregistered.
//
// Stopping. stop(), stopAll() and stopScene() leave values where they are and
// run no completion. rewindTarget() puts the target back to each tween's start
// values, newest tween first (so the target ends where the earliest of them
// started), and drops the tweens without completion; a tween whose delay has
// not ended has read no start value and is simply dropped. A finished, stopped
// or rewound tween releases its callbacks at once (after the callback that
// stopped it returns, when it stopped itself).
//
// Cost. Slots live in fixed pages that are never moved and are recycled, and
// callbacks are stored inline (SmallFunction), so once the pool has grown to
// the game's peak, making and running tweens allocates nothing.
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
    TweenBuilder jump(Transform& transform, const Vec3& end, float height, int jumps, float duration,
                      Space space = Space::World);
    // Euler angles interpolated axis by axis from the read-back angles at start,
    // each step applied as a rotation.
    TweenBuilder rotate(Transform& transform, const Vec3& endEuler, float duration,
                        RotateMode mode = RotateMode::Shortest, Space space = Space::World);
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
    TweenBuilder colorTo(const void* target, GameObject& owner, SmallFunction<Color()> get,
                         SmallFunction<void(const Color&)> set, const Color& end, float duration);
    // A float such as an image's alpha, the same way.
    TweenBuilder floatTo(const void* target, GameObject& owner, SmallFunction<float()> get,
                         SmallFunction<void(float)> set, float end, float duration);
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
    int activeCount() const { return liveCount_; }

    // Advances every tween by the frame's time (World calls it, step 6).
    void advance(float deltaSeconds);

    // Grows the pool so that this many tweens can exist without allocating.
    void reserve(std::size_t tweens);
    std::size_t capacity() const { return pages_.size() * kPageSize; }

private:
    template <bool>
    friend class TweenSetup;

    enum class Kind : std::uint8_t {
        Call, Value, Float, Color, Move, MoveAxis, Jump, Rotate, Scale, PunchScale, PunchPosition, PunchRotation
    };
    enum class State : std::uint8_t { Free, Waiting, Running, Completing, Dead };

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kPageBits = 9;
    static constexpr std::uint32_t kPageSize = 1u << kPageBits;
    // How many tweens ahead the advance asks the memory for: far enough to
    // cover a miss, near enough to stay in the first-level cache.
    static constexpr std::size_t kPrefetchAhead = 8;

    struct ColorValues {
        engine::Color from;
        engine::Color to;
    };
    struct VectorValues {  // move, scale, jump
        Vec3 from;
        Vec3 to;
        float height;
        int jumps;
    };
    struct RotateValues {
        Vec3 from;
        Vec3 endOrDelta;  // the end angles until the start, then the turn per axis
        Quat startRotation;
    };
    struct PunchValues {
        Vec3 amplitude;
        Vec3 from;  // local scale, local position, or local Euler angles
        Quat startRotation;
        int legs;
        float elasticity;
    };
    union Values {
        Values() : color{} {}
        ColorValues color;
        VectorValues vector;
        RotateValues rotate;
        PunchValues punch;
    };

    enum Flag : std::uint8_t {
        kAdvanced = 1u << 0,
        kRegistered = 1u << 1,
        kHasUpdate = 1u << 2,
        kReleasePending = 1u << 3,
        kPlainValue = 1u << 4,  // running value or float tween with a setter and no update callback
    };

    // What every advance reads, and nothing else: 32 bytes, two tweens to a
    // cache line, written only when the tween changes state. A running value
    // tween touches this and its setter's line, no more.
    struct Slot {
        double beginAt = 0.0;      // scheduler time at which the delay ends (the start value is read then)
        double endAt = 0.0;        // beginAt + duration
        float invDuration = 0.0f;  // 0 for an instant tween
        float from = 0.0f;         // value and float tweens
        float to = 0.0f;
        Kind kind = Kind::Call;
        Ease ease = kDefaultEase;
        State state = State::Free;
        std::uint8_t flags = 0;
    };
    static_assert(sizeof(Slot) == 32, "two slots to a cache line");

    // Read when a tween starts, ends or is rewound, by transform tweens at each
    // step, and by handle and target lookups.
    struct Detail {
        double createdAt = 0.0;
        float delay = 0.0f;
        float duration = 0.0f;
        std::uint32_t generation = 1;
        Space space = Space::World;
        Axis axis = Axis::X;
        RotateMode mode = RotateMode::Shortest;
        Transform* transform = nullptr;
        const void* target = nullptr;
        GameObject* owner = nullptr;
        std::uint32_t prevOnTarget = kNone;
        std::uint32_t nextOnTarget = kNone;
        Values values;
    };

    struct Callbacks {
        ErasedCallable update;    // void()
        ErasedCallable complete;  // void()
        ErasedCallable get;       // float() or Color()
    };

    // Setters (void(float) or void(const Color&)) are kept apart, one cache line
    // each: a running value tween calls its setter every frame and needs nothing
    // else from here.
    struct Page {
        Slot slots[kPageSize];
        alignas(64) ErasedCallable setters[kPageSize];
        Detail details[kPageSize];
        Callbacks callbacks[kPageSize];
    };

    // Target key -> the tweens registered on it, oldest to newest, linked
    // through the slots. Open addressing, so steady use allocates nothing.
    class TargetIndex {
    public:
        struct Entry {
            const void* key = nullptr;
            std::uint32_t head = kNone;
            std::uint32_t tail = kNone;
            std::uint32_t count = 0;
        };
        Entry* find(const void* key);
        const Entry* find(const void* key) const;
        Entry& findOrInsert(const void* key);
        void erase(Entry& entry);

    private:
        std::size_t home(const void* key) const;
        void grow();
        std::vector<Entry> table_;
        std::size_t used_ = 0;
    };

    Slot& slot(std::uint32_t index) { return pages_[index >> kPageBits]->slots[index & (kPageSize - 1)]; }
    const Slot& slot(std::uint32_t index) const {
        return pages_[index >> kPageBits]->slots[index & (kPageSize - 1)];
    }
    Detail& detail(std::uint32_t index) { return pages_[index >> kPageBits]->details[index & (kPageSize - 1)]; }
    const Detail& detail(std::uint32_t index) const {
        return pages_[index >> kPageBits]->details[index & (kPageSize - 1)];
    }
    Callbacks& callbacks(std::uint32_t index) {
        return pages_[index >> kPageBits]->callbacks[index & (kPageSize - 1)];
    }
    ErasedCallable& setter(std::uint32_t index) {
        return pages_[index >> kPageBits]->setters[index & (kPageSize - 1)];
    }

    TweenHandle create(Kind kind, GameObject* owner, const void* target, Transform* transform, float duration);
    TweenHandle createOnTransform(Kind kind, Transform& transform, float duration);
    std::uint32_t allocate();
    void addPage();
    bool live(TweenHandle handle) const;
    Slot* configurable(TweenHandle handle);
    void setEase(TweenHandle handle, Ease ease);
    void setDelay(TweenHandle handle, float seconds);
    void setOnUpdate(TweenHandle handle, SmallFunction<void()> callback);
    void setOnComplete(TweenHandle handle, SmallFunction<void()> callback);

    void prefetch(std::uint32_t index) const;
    void step(std::uint32_t index, Slot& s);
    void captureStart(std::uint32_t index, Slot& s);
    void applyProgress(std::uint32_t index, Slot& s, float t);
    void applyEnd(std::uint32_t index, Slot& s);
    void applyStart(std::uint32_t index, Slot& s);
    void complete(std::uint32_t index, Slot& s);
    void kill(std::uint32_t index, Slot& s);
    void release(std::uint32_t index, Slot& s);
    bool calling(std::uint32_t index) const;
    void pushCall(std::uint32_t index) {
        if (callDepth_ < kMaxCallDepth) calling_[callDepth_] = index;
        ++callDepth_;
    }
    void popCall() { --callDepth_; }
    void sweep(std::uint32_t index, Slot& s);
    void unregister(Detail& d);
    void send(std::uint32_t index, Slot& s, float value);
    void send(std::uint32_t index, Slot& s, const Color& value);
    void compactIfIdle();

    template <class Sig, class... Args>
    decltype(auto) invoke(std::uint32_t index, Slot& s, ErasedCallable& callable, Args&&... args);

    std::vector<std::unique_ptr<Page>> pages_;
    std::uint32_t used_ = 0;               // slots ever handed out (the rest of the pages are untouched)
    std::vector<std::uint32_t> order_;     // live and not yet swept slots, in creation order
    std::vector<std::uint32_t> freeList_;
    std::vector<TweenHandle> scratch_;     // rewinds collect their tweens here (nested rewinds stack up)
    // Slots whose callbacks are running now, innermost last: a fixed array, as
    // it is pushed and popped around every callback of every frame. Deeper
    // nesting than this (callbacks rewinding tweens whose setters rewind...)
    // stays correct, only more cautious: releases wait until the sweep.
    static constexpr int kMaxCallDepth = 32;
    std::uint32_t calling_[kMaxCallDepth] = {};
    int callDepth_ = 0;
    std::uint32_t plainCalling_ = kNone;  // the advance's lean path marks its one call here instead
    TargetIndex targets_;
    double now_ = 0.0;                     // the sum of every advance's time
    int liveCount_ = 0;
    int busy_ = 0;                         // loops over order_ in progress outside an advance
    bool advancing_ = false;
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
