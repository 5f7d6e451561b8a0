// TweenScheduler.cpp: the tween pool, the per-frame advance, and each kind's start, step, end and rewind.
#include "engine/motion/TweenScheduler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Durations and delays that are negative or not a number count as zero.
float sanitizeSeconds(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }

Vec3 lerp3(const Vec3& from, const Vec3& to, float e) { return from + (to - from) * e; }

float outQuad(float t) { return t * (2.0f - t); }

Vec3 readPosition(const Transform& t, Space space) { return space == Space::World ? t.position() : t.localPosition(); }

void writePosition(Transform& t, Space space, const Vec3& p) {
    if (space == Space::World) {
        t.setPosition(p);
    } else {
        t.setLocalPosition(p);
    }
}

Quat readRotation(const Transform& t, Space space) { return space == Space::World ? t.rotation() : t.localRotation(); }

void writeRotation(Transform& t, Space space, const Quat& q) {
    if (space == Space::World) {
        t.setRotation(q);
    } else {
        t.setLocalRotation(q);
    }
}

// The height of the hops at eased jump time u: each hop is the out-quadratic
// rise and its mirror fall, which together make one parabola per hop.
float hopHeight(float u, int jumps) {
    const float phase = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(jumps);
    const float f = phase - std::floor(phase);
    if (f < 0.5f) return outQuad(2.0f * f);
    const float q = 2.0f * f - 1.0f;
    return 1.0f - q * q;
}

// The offset that a punch leg ends at. Leg 0 reaches the full amplitude; the
// strength then falls by |a| / N per leg, odd legs swing to the far side
// (scaled by elasticity), even legs back towards the amplitude, and the last
// leg comes home.
Vec3 punchLegTarget(const Vec3& amplitude, int leg, int legs, float elasticity) {
    if (leg >= legs - 1) return Vec3(0.0f);
    if (leg == 0) return amplitude;
    const float size = glm::length(amplitude);
    if (size <= 0.0f) return Vec3(0.0f);
    const Vec3 direction = amplitude / size;
    const float strength = size - static_cast<float>(leg) * (size / static_cast<float>(legs));
    return (leg % 2 == 1) ? -direction * (strength * elasticity) : direction * strength;
}

// The punch offset at time fraction t in [0, 1): legs last 1, 2, ..., N units.
Vec3 punchOffset(const Vec3& amplitude, int legs, float elasticity, float t) {
    const float units = static_cast<float>(legs * (legs + 1) / 2);
    const float at = t * units;
    int leg = 0;
    float legStart = 0.0f;
    while (leg < legs - 1 && at >= legStart + static_cast<float>(leg + 1)) {
        legStart += static_cast<float>(leg + 1);
        ++leg;
    }
    const float f = std::clamp((at - legStart) / static_cast<float>(leg + 1), 0.0f, 1.0f);
    const Vec3 from = leg == 0 ? Vec3(0.0f) : punchLegTarget(amplitude, leg - 1, legs, elasticity);
    const Vec3 to = punchLegTarget(amplitude, leg, legs, elasticity);
    return lerp3(from, to, outQuad(f));
}

}  // namespace

// --- target index ---

std::size_t TweenScheduler::TargetIndex::home(const void* key) const {
    // Fibonacci hashing spreads the aligned, clustered addresses of components.
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    const std::uint64_t h = static_cast<std::uint64_t>(bits >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (table_.size() - 1);
}

TweenScheduler::TargetIndex::Entry* TweenScheduler::TargetIndex::find(const void* key) {
    return const_cast<Entry*>(static_cast<const TargetIndex*>(this)->find(key));
}

const TweenScheduler::TargetIndex::Entry* TweenScheduler::TargetIndex::find(const void* key) const {
    if (!key || table_.empty()) return nullptr;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        if (table_[i].key == key) return &table_[i];
        if (!table_[i].key) return nullptr;
    }
}

TweenScheduler::TargetIndex::Entry& TweenScheduler::TargetIndex::findOrInsert(const void* key) {
    if (Entry* e = find(key)) return *e;
    if ((used_ + 1) * 2 > table_.size()) grow();
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].key) i = (i + 1) & mask;
    table_[i] = Entry{key, kNone, kNone, 0};
    ++used_;
    return table_[i];
}

void TweenScheduler::TargetIndex::erase(Entry& entry) {
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    const std::size_t mask = table_.size() - 1;
    std::size_t hole = static_cast<std::size_t>(&entry - table_.data());
    for (std::size_t j = (hole + 1) & mask; table_[j].key; j = (j + 1) & mask) {
        const std::size_t k = home(table_[j].key);
        const bool movable = (hole <= j) ? (k <= hole || k > j) : (k <= hole && k > j);
        if (movable) {
            table_[hole] = table_[j];
            hole = j;
        }
    }
    table_[hole] = Entry{};
    --used_;
}

void TweenScheduler::TargetIndex::grow() {
    std::vector<Entry> old = std::move(table_);
    table_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    used_ = 0;
    const std::size_t mask = table_.size() - 1;
    for (const Entry& e : old) {
        if (!e.key) continue;
        std::size_t i = home(e.key);
        while (table_[i].key) i = (i + 1) & mask;
        table_[i] = e;
        ++used_;
    }
}

// --- pool ---

TweenScheduler::TweenScheduler() {
    scratch_.reserve(64);
}

TweenScheduler::~TweenScheduler() = default;

void TweenScheduler::addPage() {
    pages_.push_back(std::make_unique<Page>());
    // Reserved now so that the bookkeeping never allocates while tweens come and go.
    order_.reserve(capacity());
    freeList_.reserve(capacity());
}

void TweenScheduler::reserve(std::size_t tweens) {
    while (capacity() < tweens) addPage();
}

std::uint32_t TweenScheduler::allocate() {
    if (!freeList_.empty()) {
        const std::uint32_t index = freeList_.back();
        freeList_.pop_back();
        return index;
    }
    if (used_ == capacity()) addPage();
    return used_++;
}

TweenHandle TweenScheduler::create(Kind kind, GameObject* owner, const void* target, Transform* transform,
                                   float duration) {
    const std::uint32_t index = allocate();
    Slot& s = slot(index);
    Detail& d = detail(index);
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
    d.prevOnTarget = kNone;
    d.nextOnTarget = kNone;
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
        TargetIndex::Entry& e = targets_.findOrInsert(target);
        d.prevOnTarget = e.tail;
        if (e.tail != kNone) {
            detail(e.tail).nextOnTarget = index;
        } else {
            e.head = index;
        }
        e.tail = index;
        ++e.count;
        s.flags |= kRegistered;
    }
    order_.push_back(index);
    ++liveCount_;
    return TweenHandle{index, d.generation};
}

TweenHandle TweenScheduler::createOnTransform(Kind kind, Transform& transform, float duration) {
    return create(kind, &transform.gameObject(), &transform, &transform, duration);
}

bool TweenScheduler::live(TweenHandle handle) const {
    if (handle.generation == 0 || handle.index >= used_) return false;
    if (detail(handle.index).generation != handle.generation) return false;
    const State state = slot(handle.index).state;
    return state == State::Waiting || state == State::Running || state == State::Completing;
}

bool TweenScheduler::isActive(TweenHandle handle) const { return live(handle); }

int TweenScheduler::countOnTarget(const void* target) const {
    const TargetIndex::Entry* e = targets_.find(target);
    return e ? static_cast<int>(e->count) : 0;
}

// --- settings ---

TweenScheduler::Slot* TweenScheduler::configurable(TweenHandle handle) {
    if (!live(handle) || (slot(handle.index).flags & kAdvanced)) {
        logError("a tween's settings must be given when it is made, before it first advances; this one is ignored");
        return nullptr;
    }
    return &slot(handle.index);
}

void TweenScheduler::setEase(TweenHandle handle, Ease ease) {
    if (Slot* s = configurable(handle)) s->ease = ease;
}

void TweenScheduler::setDelay(TweenHandle handle, float seconds) {
    Slot* s = configurable(handle);
    if (!s) return;
    Detail& d = detail(handle.index);
    d.delay = sanitizeSeconds(seconds);
    s->beginAt = d.createdAt + static_cast<double>(d.delay);
    s->endAt = s->beginAt + static_cast<double>(d.duration);
}

void TweenScheduler::setOnUpdate(TweenHandle handle, SmallFunction<void()> callback) {
    Slot* s = configurable(handle);
    if (!s) return;
    callbacks(handle.index).update = std::move(callback).release();
    if (callbacks(handle.index).update) {
        s->flags |= kHasUpdate;
    } else {
        s->flags &= static_cast<std::uint8_t>(~kHasUpdate);
    }
}

void TweenScheduler::setOnComplete(TweenHandle handle, SmallFunction<void()> callback) {
    if (configurable(handle)) callbacks(handle.index).complete = std::move(callback).release();
}

// --- makers ---

TweenBuilder TweenScheduler::move(Transform& transform, const Vec3& end, float duration, Space space) {
    const TweenHandle h = createOnTransform(Kind::Move, transform, duration);
    Detail& d = detail(h.index);
    d.space = space;
    d.values.vector = VectorValues{Vec3(0.0f), end, 0.0f, 0};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::moveAxis(Transform& transform, Axis axis, float end, float duration, Space space) {
    const TweenHandle h = createOnTransform(Kind::MoveAxis, transform, duration);
    Detail& d = detail(h.index);
    d.space = space;
    d.axis = axis;
    d.values.vector = VectorValues{Vec3(0.0f), Vec3(end), 0.0f, 0};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::jump(Transform& transform, const Vec3& end, float height, int jumps, float duration,
                                  Space space) {
    const TweenHandle h = createOnTransform(Kind::Jump, transform, duration);
    Detail& d = detail(h.index);
    d.space = space;
    d.values.vector = VectorValues{Vec3(0.0f), end, height, std::max(1, jumps)};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::rotate(Transform& transform, const Vec3& endEuler, float duration, RotateMode mode,
                                    Space space) {
    const TweenHandle h = createOnTransform(Kind::Rotate, transform, duration);
    Detail& d = detail(h.index);
    d.space = space;
    d.mode = mode;
    d.values.rotate = RotateValues{Vec3(0.0f), endEuler, Quat(1.0f, 0.0f, 0.0f, 0.0f)};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::scale(Transform& transform, const Vec3& end, float duration) {
    const TweenHandle h = createOnTransform(Kind::Scale, transform, duration);
    detail(h.index).values.vector = VectorValues{Vec3(0.0f), end, 0.0f, 0};
    return TweenBuilder(*this, h);
}

PunchBuilder TweenScheduler::punchScale(Transform& transform, const Vec3& amplitude, float duration, int vibrato,
                                        float elasticity) {
    const float d = sanitizeSeconds(duration);
    const TweenHandle h = createOnTransform(Kind::PunchScale, transform, d);
    const int legs = std::max(2, static_cast<int>(std::floor(static_cast<float>(vibrato) * d)));
    detail(h.index).values.punch =
        PunchValues{amplitude, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), legs, std::clamp(elasticity, 0.0f, 1.0f)};
    return PunchBuilder(*this, h);
}

PunchBuilder TweenScheduler::punchPosition(Transform& transform, const Vec3& amplitude, float duration, int vibrato,
                                           float elasticity) {
    PunchBuilder b = punchScale(transform, amplitude, duration, vibrato, elasticity);
    slot(b.handle().index).kind = Kind::PunchPosition;
    return PunchBuilder(*this, b.handle());
}

PunchBuilder TweenScheduler::punchRotation(Transform& transform, const Vec3& amplitudeEuler, float duration,
                                           int vibrato, float elasticity) {
    PunchBuilder b = punchScale(transform, amplitudeEuler, duration, vibrato, elasticity);
    slot(b.handle().index).kind = Kind::PunchRotation;
    return PunchBuilder(*this, b.handle());
}

TweenBuilder TweenScheduler::colorTo(const void* target, GameObject& owner, SmallFunction<Color()> get,
                                     SmallFunction<void(const Color&)> set, const Color& end, float duration) {
    const TweenHandle h = create(Kind::Color, &owner, target, nullptr, duration);
    detail(h.index).values.color = ColorValues{end, end};
    callbacks(h.index).get = std::move(get).release();
    setter(h.index) = std::move(set).release();
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::floatTo(const void* target, GameObject& owner, SmallFunction<float()> get,
                                     SmallFunction<void(float)> set, float end, float duration) {
    const TweenHandle h = create(Kind::Float, &owner, target, nullptr, duration);
    slot(h.index).from = end;
    slot(h.index).to = end;
    callbacks(h.index).get = std::move(get).release();
    setter(h.index) = std::move(set).release();
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::value(GameObject& owner, float from, float to, float duration,
                                   SmallFunction<void(float)> onValue) {
    const TweenHandle h = create(Kind::Value, &owner, nullptr, nullptr, duration);
    slot(h.index).from = from;
    slot(h.index).to = to;
    setter(h.index) = std::move(onValue).release();
    return TweenBuilder(*this, h);
}

TweenHandle TweenScheduler::delayedCall(GameObject& owner, float seconds, SmallFunction<void()> call) {
    const TweenHandle h = create(Kind::Call, &owner, nullptr, nullptr, seconds);
    callbacks(h.index).complete = std::move(call).release();
    return h;
}

// --- running callbacks ---

bool TweenScheduler::calling(std::uint32_t index) const {
    if (index == plainCalling_) return true;
    if (callDepth_ > kMaxCallDepth) return true;  // not all recorded: assume the worst
    for (int i = 0; i < callDepth_; ++i) {
        if (calling_[i] == index) return true;
    }
    return false;
}

template <class Sig, class... Args>
decltype(auto) TweenScheduler::invoke(std::uint32_t index, Slot& s, ErasedCallable& callable, Args&&... args) {
    // The callable runs in place; if it stops its own tween, releasing it waits
    // until it has returned (see release()).
    struct Guard {
        TweenScheduler& scheduler;
        std::uint32_t index;
        Slot& s;
        ~Guard() {
            scheduler.popCall();
            if ((s.flags & kReleasePending) && !scheduler.calling(index)) scheduler.release(index, s);
        }
    };
    pushCall(index);
    Guard guard{*this, index, s};
    return callable.template call<Sig>(std::forward<Args>(args)...);
}

void TweenScheduler::send(std::uint32_t index, Slot& s, float value) {
    ErasedCallable& set = setter(index);
    if (set) invoke<void(float)>(index, s, set, value);
}

void TweenScheduler::send(std::uint32_t index, Slot& s, const Color& value) {
    ErasedCallable& set = setter(index);
    if (set) invoke<void(const Color&)>(index, s, set, value);
}

// --- advancing ---

void TweenScheduler::prefetch(std::uint32_t index) const {
#if defined(__GNUC__) || defined(__clang__)
    const Page& page = *pages_[index >> kPageBits];
    __builtin_prefetch(&page.slots[index & (kPageSize - 1)]);
    __builtin_prefetch(&page.setters[index & (kPageSize - 1)]);
#else
    (void)index;
#endif
}

void TweenScheduler::advance(float deltaSeconds) {
    if (advancing_) {
        logError("the tween scheduler cannot advance from inside its own advance");
        return;
    }
    now_ += static_cast<double>(sanitizeSeconds(deltaSeconds));
    const double now = now_;
    advancing_ = true;
    // Tweens made during the pass land after `count` and wait for the next advance.
    const std::size_t count = order_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = order_[i];
        // Slots reused from the free list break the memory order of the pass;
        // where they do, ask for them early. A run in memory order needs no help.
        if (i + kPrefetchAhead < count) {
            const std::uint32_t ahead = order_[i + kPrefetchAhead];
            if (ahead != index + kPrefetchAhead) prefetch(ahead);
        }
        Page& page = *pages_[index >> kPageBits];
        const std::uint32_t k = index & (kPageSize - 1);
        Slot& s = page.slots[k];
        if (s.state == State::Running && (s.flags & kPlainValue) && now < s.endAt) {
            // The common case, kept lean: a running value or float tween between its ends.
            const float t = static_cast<float>(now - s.beginAt) * s.invDuration;
            const float value = s.from + (s.to - s.from) * evaluateEase(s.ease, t);
            plainCalling_ = index;
            page.setters[k].call<void(float)>(value);
            plainCalling_ = kNone;
            if ((s.flags & kReleasePending) && !calling(index)) release(index, s);
        } else if (s.state == State::Waiting || s.state == State::Running) {
            step(index, s);
        }
        if (s.state == State::Dead) {
            sweep(index, s);
        } else {
            order_[kept++] = index;
        }
    }
    if (kept != count) {
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept),
                     order_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    advancing_ = false;
}

void TweenScheduler::step(std::uint32_t index, Slot& s) {
    s.flags |= kAdvanced;
    if (s.state == State::Waiting) {
        if (now_ < s.beginAt) return;
        s.state = State::Running;
        captureStart(index, s);
        if (s.state != State::Running) return;  // a getter stopped it
        if ((s.kind == Kind::Value || s.kind == Kind::Float) && !(s.flags & kHasUpdate) && setter(index)) {
            s.flags |= kPlainValue;
        }
    }
    const bool ending = now_ >= s.endAt;
    if (ending) {
        applyEnd(index, s);
    } else {
        applyProgress(index, s, static_cast<float>(now_ - s.beginAt) * s.invDuration);
    }
    if (s.state != State::Running) return;  // a setter stopped it
    if (s.flags & kHasUpdate) {
        invoke<void()>(index, s, callbacks(index).update);
        if (s.state != State::Running) return;
    }
    if (ending) complete(index, s);
}

void TweenScheduler::complete(std::uint32_t index, Slot& s) {
    s.state = State::Completing;
    // Moved out, so that the completion may stop, rewind or replace anything,
    // its own tween included, while it runs.
    ErasedCallable done = std::move(callbacks(index).complete);
    if (done) {
        pushCall(index);
        done.call<void()>();
        popCall();
    }
    // Still Completing: the completion neither rewound nor stopped it.
    if (s.state == State::Completing) {
        kill(index, s);
    } else if ((s.flags & kReleasePending) && !calling(index)) {
        release(index, s);
    }
}

void TweenScheduler::captureStart(std::uint32_t index, Slot& s) {
    Detail& d = detail(index);
    Transform* t = d.transform;
    switch (s.kind) {
        case Kind::Call:
        case Kind::Value: break;
        // Without a getter the tween starts from its end: it holds the end value.
        case Kind::Float:
            if (callbacks(index).get) s.from = invoke<float()>(index, s, callbacks(index).get);
            break;
        case Kind::Color:
            if (callbacks(index).get) d.values.color.from = invoke<Color()>(index, s, callbacks(index).get);
            break;
        case Kind::Move:
        case Kind::MoveAxis:
        case Kind::Jump: d.values.vector.from = readPosition(*t, d.space); break;
        case Kind::Scale: d.values.vector.from = t->localScale(); break;
        case Kind::Rotate: {
            RotateValues& r = d.values.rotate;
            r.startRotation = readRotation(*t, d.space);
            r.from = eulerFromQuat(r.startRotation);
            const Vec3 end = r.endOrDelta;
            for (int i = 0; i < 3; ++i) {
                r.endOrDelta[i] = d.mode == RotateMode::FullTurns ? end[i] - r.from[i]
                                                                  : wrapDegrees180(wrapDegrees360(end[i]) - r.from[i]);
            }
            break;
        }
        case Kind::PunchScale: d.values.punch.from = t->localScale(); break;
        case Kind::PunchPosition: d.values.punch.from = t->localPosition(); break;
        case Kind::PunchRotation:
            d.values.punch.startRotation = t->localRotation();
            d.values.punch.from = eulerFromQuat(d.values.punch.startRotation);
            break;
    }
}

void TweenScheduler::applyProgress(std::uint32_t index, Slot& s, float t) {
    Detail& d = detail(index);
    Transform* tr = d.transform;
    switch (s.kind) {
        case Kind::Call: break;
        case Kind::Value:
        case Kind::Float: send(index, s, s.from + (s.to - s.from) * evaluateEase(s.ease, t)); break;
        case Kind::Color: send(index, s, lerp(d.values.color.from, d.values.color.to, evaluateEase(s.ease, t))); break;
        case Kind::Move: {
            const VectorValues& v = d.values.vector;
            writePosition(*tr, d.space, lerp3(v.from, v.to, evaluateEase(s.ease, t)));
            break;
        }
        case Kind::MoveAxis: {
            const VectorValues& v = d.values.vector;
            const int a = static_cast<int>(d.axis);
            Vec3 p = readPosition(*tr, d.space);
            p[a] = v.from[a] + (v.to[a] - v.from[a]) * evaluateEase(s.ease, t);
            writePosition(*tr, d.space, p);
            break;
        }
        case Kind::Jump: {
            const VectorValues& v = d.values.vector;
            const float u = evaluateEase(s.ease, t);
            Vec3 p = lerp3(v.from, v.to, u);
            p.y = v.from.y + (v.to.y - v.from.y) * evaluateEase(Ease::OutQuad, u) + v.height * hopHeight(u, v.jumps);
            writePosition(*tr, d.space, p);
            break;
        }
        case Kind::Rotate: {
            const RotateValues& r = d.values.rotate;
            writeRotation(*tr, d.space, quatFromEuler(r.from + r.endOrDelta * evaluateEase(s.ease, t)));
            break;
        }
        case Kind::Scale: {
            const VectorValues& v = d.values.vector;
            tr->setLocalScale(lerp3(v.from, v.to, evaluateEase(s.ease, t)));
            break;
        }
        case Kind::PunchScale:
        case Kind::PunchPosition:
        case Kind::PunchRotation: {
            const PunchValues& p = d.values.punch;
            const Vec3 value = p.from + punchOffset(p.amplitude, p.legs, p.elasticity, t);
            if (s.kind == Kind::PunchScale) {
                tr->setLocalScale(value);
            } else if (s.kind == Kind::PunchPosition) {
                tr->setLocalPosition(value);
            } else {
                tr->setLocalRotation(quatFromEuler(value));
            }
            break;
        }
    }
}

void TweenScheduler::applyEnd(std::uint32_t index, Slot& s) {
    Detail& d = detail(index);
    Transform* tr = d.transform;
    switch (s.kind) {
        case Kind::Call: break;
        case Kind::Value:
        case Kind::Float: send(index, s, s.to); break;
        case Kind::Color: send(index, s, d.values.color.to); break;
        case Kind::Move:
        case Kind::Jump: writePosition(*tr, d.space, d.values.vector.to); break;
        case Kind::MoveAxis: {
            const int a = static_cast<int>(d.axis);
            Vec3 p = readPosition(*tr, d.space);
            p[a] = d.values.vector.to[a];
            writePosition(*tr, d.space, p);
            break;
        }
        case Kind::Rotate:
            writeRotation(*tr, d.space, quatFromEuler(d.values.rotate.from + d.values.rotate.endOrDelta));
            break;
        case Kind::Scale: tr->setLocalScale(d.values.vector.to); break;
        case Kind::PunchScale:
        case Kind::PunchPosition:
        case Kind::PunchRotation: applyStart(index, s); break;
    }
}

void TweenScheduler::applyStart(std::uint32_t index, Slot& s) {
    Detail& d = detail(index);
    Transform* tr = d.transform;
    switch (s.kind) {
        case Kind::Call:
        case Kind::Value: break;
        case Kind::Float: send(index, s, s.from); break;
        case Kind::Color: send(index, s, d.values.color.from); break;
        case Kind::Move:
        case Kind::Jump: writePosition(*tr, d.space, d.values.vector.from); break;
        case Kind::MoveAxis: {
            const int a = static_cast<int>(d.axis);
            Vec3 p = readPosition(*tr, d.space);
            p[a] = d.values.vector.from[a];
            writePosition(*tr, d.space, p);
            break;
        }
        case Kind::Rotate: writeRotation(*tr, d.space, d.values.rotate.startRotation); break;
        case Kind::Scale: tr->setLocalScale(d.values.vector.from); break;
        case Kind::PunchScale: tr->setLocalScale(d.values.punch.from); break;
        case Kind::PunchPosition: tr->setLocalPosition(d.values.punch.from); break;
        case Kind::PunchRotation: tr->setLocalRotation(d.values.punch.startRotation); break;
    }
}

// --- ending ---

void TweenScheduler::unregister(Detail& d) {
    TargetIndex::Entry* e = targets_.find(d.target);
    if (!e) return;
    if (d.prevOnTarget != kNone) {
        detail(d.prevOnTarget).nextOnTarget = d.nextOnTarget;
    } else {
        e->head = d.nextOnTarget;
    }
    if (d.nextOnTarget != kNone) {
        detail(d.nextOnTarget).prevOnTarget = d.prevOnTarget;
    } else {
        e->tail = d.prevOnTarget;
    }
    d.prevOnTarget = kNone;
    d.nextOnTarget = kNone;
    if (--e->count == 0) targets_.erase(*e);
}

void TweenScheduler::release(std::uint32_t index, Slot& s) {
    if (calling(index)) {
        s.flags |= kReleasePending;
        return;
    }
    s.flags &= static_cast<std::uint8_t>(~(kReleasePending | kHasUpdate));
    // Moved out before they die: a captured object's destructor may call back
    // into the scheduler, and must find this slot already empty.
    Callbacks& c = callbacks(index);
    ErasedCallable set = std::move(setter(index));
    ErasedCallable update = std::move(c.update);
    ErasedCallable complete = std::move(c.complete);
    ErasedCallable get = std::move(c.get);
}

void TweenScheduler::kill(std::uint32_t index, Slot& s) {
    if (s.state == State::Free || s.state == State::Dead) return;
    Detail& d = detail(index);
    if (s.flags & kRegistered) {
        s.flags &= static_cast<std::uint8_t>(~kRegistered);
        unregister(d);
    }
    s.state = State::Dead;
    if (++d.generation == 0) d.generation = 1;
    --liveCount_;
    release(index, s);
}

void TweenScheduler::stop(TweenHandle handle) {
    if (live(handle)) kill(handle.index, slot(handle.index));
}

void TweenScheduler::stopAll() {
    // By index over the count at the call: releasing a callback may run a
    // captured object's destructor, which may make tweens (and grow order_).
    ++busy_;
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) kill(order_[i], slot(order_[i]));
    --busy_;
    compactIfIdle();
}

void TweenScheduler::stopScene(const Scene& scene) {
    ++busy_;
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) {
        const std::uint32_t index = order_[i];
        Slot& s = slot(index);
        if (s.state == State::Free || s.state == State::Dead) continue;
        const GameObject* owner = detail(index).owner;
        if (owner && &owner->scene() == &scene) kill(index, s);
    }
    --busy_;
    compactIfIdle();
}

int TweenScheduler::rewindTarget(const void* target) {
    const TargetIndex::Entry* e = targets_.find(target);
    if (!e) return 0;
    // A snapshot, newest first: the setters that a rewind calls may make, stop
    // or rewind tweens. A nested rewind stacks its own snapshot above this one.
    const std::size_t base = scratch_.size();
    for (std::uint32_t i = e->tail; i != kNone; i = detail(i).prevOnTarget) {
        scratch_.push_back(TweenHandle{i, detail(i).generation});
    }
    const std::size_t end = scratch_.size();
    int dropped = 0;
    ++busy_;
    for (std::size_t k = base; k < end; ++k) {
        const TweenHandle h = scratch_[k];
        if (!live(h)) continue;
        Slot& s = slot(h.index);
        // A tween still waiting for its delay has read no start value.
        if (s.state == State::Running || s.state == State::Completing) applyStart(h.index, s);
        if (live(h)) {
            kill(h.index, s);
            ++dropped;
        }
    }
    --busy_;
    scratch_.resize(base);
    return dropped;
}

void TweenScheduler::compactIfIdle() {
    // Slots may return to the free list only when no pass, loop or callback holds them.
    if (advancing_ || busy_ > 0 || callDepth_ > 0) return;
    std::size_t kept = 0;
    for (std::uint32_t index : order_) {
        Slot& s = slot(index);
        if (s.state == State::Dead) {
            sweep(index, s);
        } else {
            order_[kept++] = index;
        }
    }
    order_.resize(kept);
}

void TweenScheduler::sweep(std::uint32_t index, Slot& s) {
    // A release deferred past the end of every callback happens here at the latest.
    if (s.flags & kReleasePending) {
        s.flags &= static_cast<std::uint8_t>(~kReleasePending);
        release(index, s);
    }
    s.state = State::Free;
    freeList_.push_back(index);
}

}  // namespace engine
