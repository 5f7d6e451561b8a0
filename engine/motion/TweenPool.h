// TweenPool.h: how the tween scheduler stores its tweens: fixed pages of slots, recycled through a free list.
// Only the scheduler's own sources include it; everyone else sees TweenScheduler.h.
#pragma once

#include "engine/core/Math.h"
#include "engine/motion/Ease.h"
#include "engine/motion/SmallFunction.h"
#include "engine/motion/TweenScheduler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::tween {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Ordered so that the kinds driving a transform come last (see drivesTransform).
enum class Kind : std::uint8_t {
    Call,
    Value,
    Float,
    Color,
    Move,
    MoveAxis,
    Jump,
    Rotate,
    Scale,
    PunchScale,
    PunchPosition,
    PunchRotation
};
inline bool drivesTransform(Kind kind) { return kind >= Kind::Move; }

// Waiting for its delay, Running, inside its Completion; Dead until the slot is
// recycled, Free on the free list.
enum class State : std::uint8_t { Free, Waiting, Running, Completing, Dead };
inline bool isLive(State state) { return state == State::Waiting || state == State::Running || state == State::Completing; }

enum Flag : std::uint8_t {
    kAdvanced = 1u << 0,
    kRegistered = 1u << 1,
    kHasUpdate = 1u << 2,
    kReleasePending = 1u << 3,
    kPlainValue = 1u << 4,  // running value or float tween with a setter and no update callback
    kCalling = 1u << 5,     // one of its callbacks is running now
};

struct ColorValues {
    engine::Color from;
    engine::Color to;
};
struct VectorValues {  // move, scale, jump
    Vec3 from;
    Vec3 to;
    float height = 0.0f;
    int jumps = 0;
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
    int legs = 0;
    float elasticity = 0.0f;
};
union Values {
    Values() : color{} {}
    ColorValues color;
    VectorValues vector;
    RotateValues rotate;
    PunchValues punch;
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

    void clear(std::uint8_t flag) { flags &= static_cast<std::uint8_t>(~flag); }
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

// Slots by index, in pages that never move, so a reference to a slot stays
// good while tweens are made around it.
class TweenPool {
public:
    static constexpr std::uint32_t kPageBits = 9;
    static constexpr std::uint32_t kPageSize = 1u << kPageBits;

    // A fresh slot: from the free list, else the next never used one.
    std::uint32_t allocate() {
        if (freeList_.empty()) {
            if (used_ == capacity()) addPage();
            return used_++;
        }
        const std::uint32_t index = freeList_.back();
        freeList_.pop_back();
        return index;
    }
    void recycle(std::uint32_t index) { freeList_.push_back(index); }
    void reserve(std::size_t slots);
    std::size_t capacity() const { return pages_.size() * kPageSize; }
    bool everUsed(std::uint32_t index) const { return index < used_; }

    Slot& slot(std::uint32_t i) { return page(i).slots[i & kMask]; }
    const Slot& slot(std::uint32_t i) const { return page(i).slots[i & kMask]; }
    Detail& detail(std::uint32_t i) { return page(i).details[i & kMask]; }
    const Detail& detail(std::uint32_t i) const { return page(i).details[i & kMask]; }
    Callbacks& callbacks(std::uint32_t i) { return page(i).callbacks[i & kMask]; }
    // void(float) or void(const Color&)
    ErasedCallable& setter(std::uint32_t i) { return page(i).setters[i & kMask]; }

    // Asks the memory early for what an advance reads of this tween.
    void prefetch(std::uint32_t i) const {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&page(i).slots[i & kMask]);
        __builtin_prefetch(&page(i).setters[i & kMask]);
#else
        (void)i;
#endif
    }

private:
    static constexpr std::uint32_t kMask = kPageSize - 1;

    void addPage();

    // Setters are kept apart, one cache line each: a running value tween calls
    // its setter every frame and needs nothing else from here.
    struct Page {
        Slot slots[kPageSize];
        alignas(64) ErasedCallable setters[kPageSize];
        Detail details[kPageSize];
        Callbacks callbacks[kPageSize];
    };

    Page& page(std::uint32_t i) { return *pages_[i >> kPageBits]; }
    const Page& page(std::uint32_t i) const { return *pages_[i >> kPageBits]; }

    std::vector<std::unique_ptr<Page>> pages_;
    std::uint32_t used_ = 0;  // slots ever handed out (the rest of the pages are untouched)
    std::vector<std::uint32_t> freeList_;
};

}  // namespace engine::tween
