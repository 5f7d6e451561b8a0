// TweenScheduler.cpp: making tweens, the per-frame advance, stopping and rewinding, and when callbacks are released.
#include "engine/motion/TweenScheduler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/motion/TweenPool.h"
#include "engine/motion/TweenTargets.h"
#include "engine/motion/TweenTransforms.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace tween;

namespace {

// Durations and delays that are negative or not a number count as zero.
float sanitizeSeconds(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }

}  // namespace

// Callbacks may re-enter the scheduler at any point. Two rules keep that safe:
//   - order_ is compacted (and dead slots go back to the pool) only by the
//     advance, right after a tween's own step, or when no pass over order_ is
//     in progress (passes_ == 0); so a slot never changes hands under a loop,
//     and a handle taken before a callback can be checked after it;
//   - a callable is never destroyed while it runs: a slot is marked kCalling
//     around each of its callbacks, and releasing it meanwhile only marks the
//     release pending, done when the outermost of its callbacks returns.
class TweenScheduler::Impl {
public:
    // Room for the rewinds of a frame, so that they allocate nothing.
    Impl() { rewinding_.reserve(64); }

    TweenPool pool;
    TweenTargets targets;

    TweenHandle create(Kind kind, GameObject* owner, const void* target, Transform* transform, float duration);
    TweenHandle createOnTransform(Kind kind, Transform& transform, float duration, Space space);
    TweenHandle createPunch(Kind kind, Transform& transform, const Vec3& amplitude, float duration, int vibrato,
                            float elasticity);
    bool live(TweenHandle handle) const {
        return handle.generation != 0 && pool.everUsed(handle.index) &&
               pool.detail(handle.index).generation == handle.generation && isLive(pool.slot(handle.index).state);
    }
    Slot* configurable(TweenHandle handle);
    int liveCount() const { return liveCount_; }
    void reserve(std::size_t tweens) {
        pool.reserve(tweens);
        order_.reserve(pool.capacity());
    }

    void advance(float deltaSeconds);
    void stop(TweenHandle handle) {
        if (live(handle)) kill(handle.index, pool.slot(handle.index));
    }
    template <class Predicate>
    void stopWhere(Predicate matches);
    int rewindTarget(const void* target);

private:
    // A pass over order_ that callbacks may interrupt; see the rules above.
    struct Pass {
        explicit Pass(Impl& impl) : impl(impl) { ++impl.passes_; }
        ~Pass() {
            if (--impl.passes_ == 0) impl.compact();
        }
        Impl& impl;
    };

    template <class Sig, class... Args>
    decltype(auto) call(std::uint32_t index, Slot& s, const ErasedCallable& callable, Args&&... args);
    void send(std::uint32_t index, Slot& s, float value);
    void send(std::uint32_t index, Slot& s, const Color& value);

    void step(std::uint32_t index, Slot& s);
    bool start(std::uint32_t index, Slot& s);
    void captureStart(std::uint32_t index, Slot& s);
    void applyProgress(std::uint32_t index, Slot& s, float t);
    void applyEnd(std::uint32_t index, Slot& s);
    void applyStart(std::uint32_t index, Slot& s);
    void complete(std::uint32_t index, Slot& s);
    void kill(std::uint32_t index, Slot& s);
    void release(std::uint32_t index, Slot& s);
    bool recycleIfDead(std::uint32_t index, Slot& s);
    void compact();

    std::vector<std::uint32_t> order_;    // live and not yet recycled slots, in creation order
    std::vector<TweenHandle> rewinding_;  // each rewind's tweens, newest first (nested rewinds stack up)
    double now_ = 0.0;                    // the sum of every advance's time
    int liveCount_ = 0;
    int passes_ = 0;  // passes over order_ in progress: an advance, a stop or a rewind
};

// --- making ---

TweenHandle TweenScheduler::Impl::create(Kind kind, GameObject* owner, const void* target, Transform* transform, float duration) {
    const std::uint32_t index = pool.allocate();
    if (order_.capacity() < pool.capacity()) order_.reserve(pool.capacity());
    Slot& s = pool.slot(index);
    Detail& d = pool.detail(index);
    // The clock of a tween starts now: made outside an advance, the next advance
    // adds its whole time; made inside one (now_ already moved on), it waits.
    d.createdAt = now_;
    d.delay = 0.0f;
    d.duration = sanitizeSeconds(duration);
    d.space = Space::World;
    d.axis = Axis::X;
    d.mode = RotateMode::Shortest;
    d.transform = transform;
    d.target = target;
    d.owner = owner;
    d.values = Values();
    s.beginAt = now_;
    s.endAt = now_ + static_cast<double>(d.duration);
    s.invDuration = d.duration > 0.0f ? 1.0f / d.duration : 0.0f;
    s.from = 0.0f;
    s.to = 0.0f;
    s.kind = kind;
    s.ease = kDefaultEase;
    s.state = State::Waiting;
    s.flags = 0;
    if (target) {
        targets.add(pool, index);
        s.flags |= kRegistered;
    }
    order_.push_back(index);
    ++liveCount_;
    return TweenHandle{index, d.generation};
}

TweenHandle TweenScheduler::Impl::createOnTransform(Kind kind, Transform& transform, float duration, Space space) {
    const TweenHandle h = create(kind, &transform.gameObject(), &transform, &transform, duration);
    pool.detail(h.index).space = space;
    return h;
}

TweenHandle TweenScheduler::Impl::createPunch(Kind kind, Transform& transform, const Vec3& amplitude, float duration, int vibrato,
                                              float elasticity) {
    const float d = sanitizeSeconds(duration);
    const TweenHandle h = createOnTransform(kind, transform, d, Space::World);
    const int legs = std::max(2, static_cast<int>(std::floor(static_cast<float>(vibrato) * d)));
    pool.detail(h.index).values.punch = PunchValues{amplitude, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), legs,
                                                    std::clamp(elasticity, 0.0f, 1.0f)};
    return h;
}

Slot* TweenScheduler::Impl::configurable(TweenHandle handle) {
    if (!live(handle) || (pool.slot(handle.index).flags & kAdvanced)) {
        logError("a tween's settings must be given when it is made, before it first advances; this one is ignored");
        return nullptr;
    }
    return &pool.slot(handle.index);
}

// --- running callbacks ---

template <class Sig, class... Args>
decltype(auto) TweenScheduler::Impl::call(std::uint32_t index, Slot& s, const ErasedCallable& callable, Args&&... args) {
    struct Mark {
        Impl& impl;
        std::uint32_t index = 0;
        Slot& s;
        bool outermost = false;
        ~Mark() {
            if (!outermost) return;
            s.clear(kCalling);
            if (s.flags & kReleasePending) impl.release(index, s);
        }
    };
    const Mark mark{*this, index, s, !(s.flags & kCalling)};
    s.flags |= kCalling;
    return callable.template call<Sig>(std::forward<Args>(args)...);
}

void TweenScheduler::Impl::send(std::uint32_t index, Slot& s, float value) {
    const ErasedCallable& set = pool.setter(index);
    if (set) call<void(float)>(index, s, set, value);
}

void TweenScheduler::Impl::send(std::uint32_t index, Slot& s, const Color& value) {
    const ErasedCallable& set = pool.setter(index);
    if (set) call<void(const Color&)>(index, s, set, value);
}

// --- advancing ---

void TweenScheduler::Impl::advance(float deltaSeconds) {
    if (passes_ > 0) {
        logError("the tween scheduler cannot advance from inside its own advance, stop or rewind");
        return;
    }
    now_ += static_cast<double>(sanitizeSeconds(deltaSeconds));
    // How many tweens ahead to ask the memory for: far enough to cover a miss,
    // near enough to stay in the first-level cache.
    constexpr std::size_t kPrefetchAhead = 8;
    ++passes_;  // not a Pass: the advance recycles as it goes, right after each tween's step
    // Tweens made during the pass land after `count` and wait for the next advance.
    const std::size_t count = order_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = order_[i];
        // Slots reused from the free list break the memory order of the pass;
        // where they do, ask for them early. A run in memory order needs no help.
        if (i + kPrefetchAhead < count && order_[i + kPrefetchAhead] != index + kPrefetchAhead) {
            pool.prefetch(order_[i + kPrefetchAhead]);
        }
        Slot& s = pool.slot(index);
        if (s.state == State::Running && (s.flags & kPlainValue) && now_ < s.endAt) {
            // The common case, kept lean: a running value or float tween between its ends.
            const float t = static_cast<float>(now_ - s.beginAt) * s.invDuration;
            call<void(float)>(index, s, pool.setter(index), s.from + (s.to - s.from) * evaluateEase(s.ease, t));
        } else if (s.state == State::Waiting || s.state == State::Running) {
            step(index, s);
        }
        if (!recycleIfDead(index, s)) order_[kept++] = index;
    }
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept), order_.begin() + static_cast<std::ptrdiff_t>(count));
    --passes_;
}

void TweenScheduler::Impl::step(std::uint32_t index, Slot& s) {
    s.flags |= kAdvanced;
    if (s.state == State::Waiting && !start(index, s)) return;
    const bool ending = now_ >= s.endAt;
    if (ending) {
        applyEnd(index, s);
    } else {
        applyProgress(index, s, static_cast<float>(now_ - s.beginAt) * s.invDuration);
    }
    if (s.state != State::Running) return;  // a setter ended it
    if (s.flags & kHasUpdate) {
        call<void()>(index, s, pool.callbacks(index).update);
        if (s.state != State::Running) return;
    }
    if (ending) complete(index, s);
}

// Whether the tween runs from this advance on: its delay has ended and reading
// its start value did not end it.
bool TweenScheduler::Impl::start(std::uint32_t index, Slot& s) {
    if (now_ < s.beginAt) return false;
    s.state = State::Running;
    captureStart(index, s);
    if (s.state != State::Running) return false;
    if ((s.kind == Kind::Value || s.kind == Kind::Float) && !(s.flags & kHasUpdate) && pool.setter(index)) {
        s.flags |= kPlainValue;
    }
    return true;
}

void TweenScheduler::Impl::complete(std::uint32_t index, Slot& s) {
    s.state = State::Completing;
    // Moved out, so that the completion may stop, rewind or replace anything,
    // its own tween included, while it runs.
    const ErasedCallable done = std::move(pool.callbacks(index).complete);
    if (done) call<void()>(index, s, done);
    if (s.state == State::Completing) kill(index, s);  // the completion neither rewound nor stopped it
}

// --- each kind's values; the transform kinds are in TweenTransforms ---

void TweenScheduler::Impl::captureStart(std::uint32_t index, Slot& s) {
    if (drivesTransform(s.kind)) {
        captureTransformStart(s.kind, pool.detail(index));
        return;
    }
    // Without a getter the tween starts from its end: it holds the end value.
    const ErasedCallable& get = pool.callbacks(index).get;
    if (!get) return;
    if (s.kind == Kind::Float) s.from = call<float()>(index, s, get);
    if (s.kind == Kind::Color) pool.detail(index).values.color.from = call<Color()>(index, s, get);
}

void TweenScheduler::Impl::applyProgress(std::uint32_t index, Slot& s, float t) {
    if (drivesTransform(s.kind)) return applyTransformProgress(s.kind, s.ease, pool.detail(index), t);
    if (s.kind == Kind::Value || s.kind == Kind::Float) send(index, s, s.from + (s.to - s.from) * evaluateEase(s.ease, t));
    if (s.kind == Kind::Color) {
        const ColorValues& c = pool.detail(index).values.color;
        send(index, s, lerp(c.from, c.to, evaluateEase(s.ease, t)));
    }
}

void TweenScheduler::Impl::applyEnd(std::uint32_t index, Slot& s) {
    if (drivesTransform(s.kind)) return applyTransformEnd(s.kind, pool.detail(index));
    if (s.kind == Kind::Value || s.kind == Kind::Float) send(index, s, s.to);
    if (s.kind == Kind::Color) send(index, s, pool.detail(index).values.color.to);
}

void TweenScheduler::Impl::applyStart(std::uint32_t index, Slot& s) {
    if (drivesTransform(s.kind)) return applyTransformStart(s.kind, pool.detail(index));
    if (s.kind == Kind::Float) send(index, s, s.from);
    if (s.kind == Kind::Color) send(index, s, pool.detail(index).values.color.from);
}

// --- ending ---

void TweenScheduler::Impl::kill(std::uint32_t index, Slot& s) {
    if (!isLive(s.state)) return;
    if (s.flags & kRegistered) {
        s.clear(kRegistered);
        targets.remove(pool, index);
    }
    s.state = State::Dead;
    Detail& d = pool.detail(index);
    if (++d.generation == 0) d.generation = 1;
    --liveCount_;
    release(index, s);
}

void TweenScheduler::Impl::release(std::uint32_t index, Slot& s) {
    if (s.flags & kCalling) {
        s.flags |= kReleasePending;
        return;
    }
    s.clear(kReleasePending | kHasUpdate);
    // Moved out before they die: a captured object's destructor may call back
    // into the scheduler, and must find this slot already empty.
    const ErasedCallable set = std::move(pool.setter(index));
    const Callbacks callbacks = std::move(pool.callbacks(index));
}

bool TweenScheduler::Impl::recycleIfDead(std::uint32_t index, Slot& s) {
    if (s.state != State::Dead) return false;
    s.state = State::Free;
    pool.recycle(index);
    return true;
}

void TweenScheduler::Impl::compact() {
    std::size_t kept = 0;
    for (const std::uint32_t index : order_) {
        if (!recycleIfDead(index, pool.slot(index))) order_[kept++] = index;
    }
    order_.resize(kept);
}

// --- stopping and rewinding ---

template <class Predicate>
void TweenScheduler::Impl::stopWhere(Predicate matches) {
    // By index over the count at the call: releasing a callback may run a
    // captured object's destructor, which may make tweens (and grow order_).
    const Pass pass(*this);
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) {
        const std::uint32_t index = order_[i];
        Slot& s = pool.slot(index);
        if (isLive(s.state) && matches(pool.detail(index))) kill(index, s);
    }
}

int TweenScheduler::Impl::rewindTarget(const void* target) {
    const std::uint32_t newest = targets.newest(target);
    if (newest == kNone) return 0;
    // A snapshot: the setters that a rewind calls may make, stop or rewind tweens.
    const std::size_t base = rewinding_.size();
    for (std::uint32_t i = newest; i != kNone; i = pool.detail(i).prevOnTarget) {
        rewinding_.push_back(TweenHandle{i, pool.detail(i).generation});
    }
    const std::size_t end = rewinding_.size();
    int dropped = 0;
    const Pass pass(*this);
    for (std::size_t k = base; k < end; ++k) {
        const TweenHandle h = rewinding_[k];
        if (!live(h)) continue;
        Slot& s = pool.slot(h.index);
        // A tween still waiting for its delay has read no start value.
        if (s.state != State::Waiting) applyStart(h.index, s);
        if (live(h)) {
            kill(h.index, s);
            ++dropped;
        }
    }
    rewinding_.resize(base);
    return dropped;
}

// --- the interface ---

TweenScheduler::TweenScheduler() : impl_(std::make_unique<Impl>()) {}

TweenScheduler::~TweenScheduler() = default;

void TweenScheduler::setEase(TweenHandle handle, Ease ease) {
    if (Slot* s = impl_->configurable(handle)) s->ease = ease;
}

void TweenScheduler::setDelay(TweenHandle handle, float seconds) {
    Slot* s = impl_->configurable(handle);
    if (!s) return;
    Detail& d = impl_->pool.detail(handle.index);
    d.delay = sanitizeSeconds(seconds);
    s->beginAt = d.createdAt + static_cast<double>(d.delay);
    s->endAt = s->beginAt + static_cast<double>(d.duration);
}

void TweenScheduler::setOnUpdate(TweenHandle handle, SmallFunction<void()> callback) {
    Slot* s = impl_->configurable(handle);
    if (!s) return;
    ErasedCallable& update = impl_->pool.callbacks(handle.index).update;
    update = std::move(callback).release();
    if (update) {
        s->flags |= kHasUpdate;
    } else {
        s->clear(kHasUpdate);
    }
}

void TweenScheduler::setOnComplete(TweenHandle handle, SmallFunction<void()> callback) {
    if (impl_->configurable(handle)) impl_->pool.callbacks(handle.index).complete = std::move(callback).release();
}

TweenBuilder TweenScheduler::move(Transform& transform, const Vec3& end, float duration, Space space) {
    const TweenHandle h = impl_->createOnTransform(Kind::Move, transform, duration, space);
    impl_->pool.detail(h.index).values.vector = VectorValues{Vec3(0.0f), end, 0.0f, 0};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::moveAxis(Transform& transform, Axis axis, float end, float duration, Space space) {
    const TweenHandle h = impl_->createOnTransform(Kind::MoveAxis, transform, duration, space);
    Detail& d = impl_->pool.detail(h.index);
    d.axis = axis;
    d.values.vector = VectorValues{Vec3(0.0f), Vec3(end), 0.0f, 0};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::jump(Transform& transform, const Vec3& end, float height, int jumps, float duration, Space space) {
    const TweenHandle h = impl_->createOnTransform(Kind::Jump, transform, duration, space);
    impl_->pool.detail(h.index).values.vector = VectorValues{Vec3(0.0f), end, height, std::max(1, jumps)};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::rotate(Transform& transform, const Vec3& endEuler, float duration, RotateMode mode, Space space) {
    const TweenHandle h = impl_->createOnTransform(Kind::Rotate, transform, duration, space);
    Detail& d = impl_->pool.detail(h.index);
    d.mode = mode;
    d.values.rotate = RotateValues{Vec3(0.0f), endEuler, Quat(1.0f, 0.0f, 0.0f, 0.0f)};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::scale(Transform& transform, const Vec3& end, float duration) {
    const TweenHandle h = impl_->createOnTransform(Kind::Scale, transform, duration, Space::World);
    impl_->pool.detail(h.index).values.vector = VectorValues{Vec3(0.0f), end, 0.0f, 0};
    return TweenBuilder(*this, h);
}

PunchBuilder TweenScheduler::punchScale(Transform& transform, const Vec3& amplitude, float duration, int vibrato,
                                        float elasticity) {
    return PunchBuilder(*this, impl_->createPunch(Kind::PunchScale, transform, amplitude, duration, vibrato, elasticity));
}

PunchBuilder TweenScheduler::punchPosition(Transform& transform, const Vec3& amplitude, float duration, int vibrato,
                                           float elasticity) {
    return PunchBuilder(*this, impl_->createPunch(Kind::PunchPosition, transform, amplitude, duration, vibrato, elasticity));
}

PunchBuilder TweenScheduler::punchRotation(Transform& transform, const Vec3& amplitudeEuler, float duration, int vibrato,
                                           float elasticity) {
    return PunchBuilder(*this, impl_->createPunch(Kind::PunchRotation, transform, amplitudeEuler, duration, vibrato, elasticity));
}

TweenBuilder TweenScheduler::colorTo(const void* target, GameObject& owner, SmallFunction<Color()> get,
                                     SmallFunction<void(const Color&)> set, const Color& end, float duration) {
    const TweenHandle h = impl_->create(Kind::Color, &owner, target, nullptr, duration);
    impl_->pool.detail(h.index).values.color = ColorValues{end, end};
    impl_->pool.callbacks(h.index).get = std::move(get).release();
    impl_->pool.setter(h.index) = std::move(set).release();
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::floatTo(const void* target, GameObject& owner, SmallFunction<float()> get,
                                     SmallFunction<void(float)> set, float end, float duration) {
    const TweenHandle h = impl_->create(Kind::Float, &owner, target, nullptr, duration);
    Slot& s = impl_->pool.slot(h.index);
    s.from = end;
    s.to = end;
    impl_->pool.callbacks(h.index).get = std::move(get).release();
    impl_->pool.setter(h.index) = std::move(set).release();
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::value(GameObject& owner, float from, float to, float duration, SmallFunction<void(float)> onValue) {
    const TweenHandle h = impl_->create(Kind::Value, &owner, nullptr, nullptr, duration);
    Slot& s = impl_->pool.slot(h.index);
    s.from = from;
    s.to = to;
    impl_->pool.setter(h.index) = std::move(onValue).release();
    return TweenBuilder(*this, h);
}

TweenHandle TweenScheduler::delayedCall(GameObject& owner, float seconds, SmallFunction<void()> call) {
    const TweenHandle h = impl_->create(Kind::Call, &owner, nullptr, nullptr, seconds);
    impl_->pool.callbacks(h.index).complete = std::move(call).release();
    return h;
}

void TweenScheduler::stop(TweenHandle handle) { impl_->stop(handle); }

void TweenScheduler::stopAll() {
    impl_->stopWhere([](const Detail&) { return true; });
}

void TweenScheduler::stopScene(const Scene& scene) {
    impl_->stopWhere([&scene](const Detail& d) { return d.owner && &d.owner->scene() == &scene; });
}

int TweenScheduler::rewindTarget(const void* target) { return impl_->rewindTarget(target); }

bool TweenScheduler::isActive(TweenHandle handle) const { return impl_->live(handle); }

int TweenScheduler::countOnTarget(const void* target) const { return impl_->targets.count(target); }

int TweenScheduler::activeCount() const { return impl_->liveCount(); }

void TweenScheduler::advance(float deltaSeconds) { impl_->advance(deltaSeconds); }

void TweenScheduler::reserve(std::size_t tweens) { impl_->reserve(tweens); }

std::size_t TweenScheduler::capacity() const { return impl_->pool.capacity(); }

}  // namespace engine
