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

TweenScheduler::TweenScheduler() { scratch_.reserve(64); }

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
    s.elapsed = 0.0;
    s.delay = 0.0f;
    s.duration = sanitizeSeconds(duration);
    s.kind = kind;
    s.ease = kDefaultEase;
    s.state = State::Waiting;
    s.flags = 0;
    s.callDepth = 0;
    s.space = Space::World;
    s.axis = Axis::X;
    s.mode = RotateMode::Shortest;
    s.transform = transform;
    s.values = Values();
    s.target = target;
    s.owner = owner;
    s.prevOnTarget = kNone;
    s.nextOnTarget = kNone;
    if (target) {
        TargetIndex::Entry& e = targets_.findOrInsert(target);
        s.prevOnTarget = e.tail;
        if (e.tail != kNone) {
            slot(e.tail).nextOnTarget = index;
        } else {
            e.head = index;
        }
        e.tail = index;
        ++e.count;
        s.flags |= kRegistered;
    }
    order_.push_back(index);
    ++liveCount_;
    return TweenHandle{index, s.generation};
}

TweenHandle TweenScheduler::createOnTransform(Kind kind, Transform& transform, float duration) {
    return create(kind, &transform.gameObject(), &transform, &transform, duration);
}

TweenScheduler::Slot* TweenScheduler::live(TweenHandle handle) {
    return const_cast<Slot*>(static_cast<const TweenScheduler*>(this)->live(handle));
}

const TweenScheduler::Slot* TweenScheduler::live(TweenHandle handle) const {
    if (handle.generation == 0 || handle.index >= used_) return nullptr;
    const Slot& s = slot(handle.index);
    if (s.generation != handle.generation) return nullptr;
    if (s.state != State::Waiting && s.state != State::Running && s.state != State::Completing) return nullptr;
    return &s;
}

bool TweenScheduler::isActive(TweenHandle handle) const { return live(handle) != nullptr; }

int TweenScheduler::countOnTarget(const void* target) const {
    const TargetIndex::Entry* e = targets_.find(target);
    return e ? static_cast<int>(e->count) : 0;
}

// --- settings ---

TweenScheduler::Slot* TweenScheduler::configurable(TweenHandle handle) {
    Slot* s = live(handle);
    if (!s || (s->flags & kAdvanced)) {
        logError("a tween's settings must be given when it is made, before it first advances; this one is ignored");
        return nullptr;
    }
    return s;
}

void TweenScheduler::setEase(TweenHandle handle, Ease ease) {
    if (Slot* s = configurable(handle)) s->ease = ease;
}

void TweenScheduler::setDelay(TweenHandle handle, float seconds) {
    if (Slot* s = configurable(handle)) s->delay = sanitizeSeconds(seconds);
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
    Slot& s = slot(h.index);
    s.space = space;
    s.values.vector = VectorValues{Vec3(0.0f), end, 0.0f, 0};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::moveAxis(Transform& transform, Axis axis, float end, float duration, Space space) {
    const TweenHandle h = createOnTransform(Kind::MoveAxis, transform, duration);
    Slot& s = slot(h.index);
    s.space = space;
    s.axis = axis;
    s.values.vector = VectorValues{Vec3(0.0f), Vec3(end), 0.0f, 0};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::jump(Transform& transform, const Vec3& end, float height, int jumps, float duration,
                                  Space space) {
    const TweenHandle h = createOnTransform(Kind::Jump, transform, duration);
    Slot& s = slot(h.index);
    s.space = space;
    s.values.vector = VectorValues{Vec3(0.0f), end, height, std::max(1, jumps)};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::rotate(Transform& transform, const Vec3& endEuler, float duration, RotateMode mode,
                                    Space space) {
    const TweenHandle h = createOnTransform(Kind::Rotate, transform, duration);
    Slot& s = slot(h.index);
    s.space = space;
    s.mode = mode;
    s.values.rotate = RotateValues{Vec3(0.0f), endEuler, Quat(1.0f, 0.0f, 0.0f, 0.0f)};
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::scale(Transform& transform, const Vec3& end, float duration) {
    const TweenHandle h = createOnTransform(Kind::Scale, transform, duration);
    slot(h.index).values.vector = VectorValues{Vec3(0.0f), end, 0.0f, 0};
    return TweenBuilder(*this, h);
}

PunchBuilder TweenScheduler::punchScale(Transform& transform, const Vec3& amplitude, float duration, int vibrato,
                                        float elasticity) {
    const float d = sanitizeSeconds(duration);
    const TweenHandle h = createOnTransform(Kind::PunchScale, transform, d);
    const int legs = std::max(2, static_cast<int>(std::floor(static_cast<float>(vibrato) * d)));
    slot(h.index).values.punch =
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
    slot(h.index).values.color = ColorValues{end, end};
    callbacks(h.index).get = std::move(get).release();
    callbacks(h.index).set = std::move(set).release();
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::floatTo(const void* target, GameObject& owner, SmallFunction<float()> get,
                                     SmallFunction<void(float)> set, float end, float duration) {
    const TweenHandle h = create(Kind::Float, &owner, target, nullptr, duration);
    slot(h.index).values.scalar = ScalarValues{end, end};
    callbacks(h.index).get = std::move(get).release();
    callbacks(h.index).set = std::move(set).release();
    return TweenBuilder(*this, h);
}

TweenBuilder TweenScheduler::value(GameObject& owner, float from, float to, float duration,
                                   SmallFunction<void(float)> onValue) {
    const TweenHandle h = create(Kind::Value, &owner, nullptr, nullptr, duration);
    slot(h.index).values.scalar = ScalarValues{from, to};
    callbacks(h.index).set = std::move(onValue).release();
    return TweenBuilder(*this, h);
}

TweenHandle TweenScheduler::delayedCall(GameObject& owner, float seconds, SmallFunction<void()> call) {
    const TweenHandle h = create(Kind::Call, &owner, nullptr, nullptr, seconds);
    callbacks(h.index).complete = std::move(call).release();
    return h;
}

// --- running callbacks ---

template <class Sig, class... Args>
decltype(auto) TweenScheduler::invoke(std::uint32_t index, Slot& s, ErasedCallable Callbacks::*which,
                                      Args&&... args) {
    // The callable runs in place; if it stops its own tween, releasing it waits
    // until it has returned.
    struct Guard {
        TweenScheduler& scheduler;
        std::uint32_t index;
        Slot& s;
        ~Guard() {
            --s.callDepth;
            --scheduler.callbacksRunning_;
            if (s.callDepth == 0 && (s.flags & kReleasePending)) scheduler.release(index, s);
        }
    };
    ++s.callDepth;
    ++callbacksRunning_;
    Guard guard{*this, index, s};
    return (callbacks(index).*which).template call<Sig>(std::forward<Args>(args)...);
}

void TweenScheduler::send(std::uint32_t index, Slot& s, float value) {
    if (callbacks(index).set) invoke<void(float)>(index, s, &Callbacks::set, value);
}

void TweenScheduler::send(std::uint32_t index, Slot& s, const Color& value) {
    if (callbacks(index).set) invoke<void(const Color&)>(index, s, &Callbacks::set, value);
}

// --- advancing ---

void TweenScheduler::advance(float deltaSeconds) {
    if (advancing_) {
        logError("the tween scheduler cannot advance from inside its own advance");
        return;
    }
    const float dt = sanitizeSeconds(deltaSeconds);
    advancing_ = true;
    // Tweens made during the pass land after `count` and wait for the next advance.
    const std::size_t count = order_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = order_[i];
        Slot& s = slot(index);
        if (s.state == State::Waiting || s.state == State::Running) step(index, s, dt);
        if (s.state == State::Dead) {
            s.state = State::Free;
            freeList_.push_back(index);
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

void TweenScheduler::step(std::uint32_t index, Slot& s, float dt) {
    s.flags |= kAdvanced;
    s.elapsed += dt;
    if (s.state == State::Waiting) {
        if (s.elapsed < s.delay) return;
        s.state = State::Running;
        captureStart(index, s);
        if (s.state != State::Running) return;  // a getter stopped it
    }
    const double local = s.elapsed - static_cast<double>(s.delay);
    const bool ending = local >= static_cast<double>(s.duration);
    if (ending) {
        applyEnd(index, s);
    } else {
        applyProgress(index, s, static_cast<float>(local / static_cast<double>(s.duration)));
    }
    if (s.state != State::Running) return;  // a setter stopped it
    if (s.flags & kHasUpdate) {
        invoke<void()>(index, s, &Callbacks::update);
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
        ++callbacksRunning_;
        done.call<void()>();
        --callbacksRunning_;
    }
    // Still Completing: the completion neither rewound nor stopped it.
    if (s.state == State::Completing) kill(index, s);
}

void TweenScheduler::captureStart(std::uint32_t index, Slot& s) {
    Transform* t = s.transform;
    switch (s.kind) {
        case Kind::Call:
        case Kind::Value: break;
        // Without a getter the tween starts from its end: it holds the end value.
        case Kind::Float:
            if (callbacks(index).get) s.values.scalar.from = invoke<float()>(index, s, &Callbacks::get);
            break;
        case Kind::Color:
            if (callbacks(index).get) s.values.color.from = invoke<Color()>(index, s, &Callbacks::get);
            break;
        case Kind::Move:
        case Kind::MoveAxis:
        case Kind::Jump: s.values.vector.from = readPosition(*t, s.space); break;
        case Kind::Scale: s.values.vector.from = t->localScale(); break;
        case Kind::Rotate: {
            RotateValues& r = s.values.rotate;
            r.startRotation = readRotation(*t, s.space);
            r.from = eulerFromQuat(r.startRotation);
            const Vec3 end = r.endOrDelta;
            for (int i = 0; i < 3; ++i) {
                r.endOrDelta[i] = s.mode == RotateMode::FullTurns ? end[i] - r.from[i]
                                                                  : wrapDegrees180(wrapDegrees360(end[i]) - r.from[i]);
            }
            break;
        }
        case Kind::PunchScale: s.values.punch.from = t->localScale(); break;
        case Kind::PunchPosition: s.values.punch.from = t->localPosition(); break;
        case Kind::PunchRotation:
            s.values.punch.startRotation = t->localRotation();
            s.values.punch.from = eulerFromQuat(s.values.punch.startRotation);
            break;
    }
}

void TweenScheduler::applyProgress(std::uint32_t index, Slot& s, float t) {
    Transform* tr = s.transform;
    switch (s.kind) {
        case Kind::Call: break;
        case Kind::Value:
        case Kind::Float: {
            const ScalarValues& v = s.values.scalar;
            send(index, s, v.from + (v.to - v.from) * evaluateEase(s.ease, t));
            break;
        }
        case Kind::Color: {
            const Color c = lerp(s.values.color.from, s.values.color.to, evaluateEase(s.ease, t));
            send(index, s, c);
            break;
        }
        case Kind::Move: {
            const VectorValues& v = s.values.vector;
            writePosition(*tr, s.space, lerp3(v.from, v.to, evaluateEase(s.ease, t)));
            break;
        }
        case Kind::MoveAxis: {
            const VectorValues& v = s.values.vector;
            const int a = static_cast<int>(s.axis);
            Vec3 p = readPosition(*tr, s.space);
            p[a] = v.from[a] + (v.to[a] - v.from[a]) * evaluateEase(s.ease, t);
            writePosition(*tr, s.space, p);
            break;
        }
        case Kind::Jump: {
            const VectorValues& v = s.values.vector;
            const float u = evaluateEase(s.ease, t);
            Vec3 p = lerp3(v.from, v.to, u);
            p.y = v.from.y + (v.to.y - v.from.y) * evaluateEase(Ease::OutQuad, u) + v.height * hopHeight(u, v.jumps);
            writePosition(*tr, s.space, p);
            break;
        }
        case Kind::Rotate: {
            const RotateValues& r = s.values.rotate;
            writeRotation(*tr, s.space, quatFromEuler(r.from + r.endOrDelta * evaluateEase(s.ease, t)));
            break;
        }
        case Kind::Scale: {
            const VectorValues& v = s.values.vector;
            tr->setLocalScale(lerp3(v.from, v.to, evaluateEase(s.ease, t)));
            break;
        }
        case Kind::PunchScale:
        case Kind::PunchPosition:
        case Kind::PunchRotation: {
            const PunchValues& p = s.values.punch;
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
    Transform* tr = s.transform;
    switch (s.kind) {
        case Kind::Call: break;
        case Kind::Value:
        case Kind::Float: send(index, s, s.values.scalar.to); break;
        case Kind::Color: send(index, s, s.values.color.to); break;
        case Kind::Move:
        case Kind::Jump: writePosition(*tr, s.space, s.values.vector.to); break;
        case Kind::MoveAxis: {
            const int a = static_cast<int>(s.axis);
            Vec3 p = readPosition(*tr, s.space);
            p[a] = s.values.vector.to[a];
            writePosition(*tr, s.space, p);
            break;
        }
        case Kind::Rotate:
            writeRotation(*tr, s.space, quatFromEuler(s.values.rotate.from + s.values.rotate.endOrDelta));
            break;
        case Kind::Scale: tr->setLocalScale(s.values.vector.to); break;
        case Kind::PunchScale:
        case Kind::PunchPosition:
        case Kind::PunchRotation: applyStart(index, s); break;
    }
}

void TweenScheduler::applyStart(std::uint32_t index, Slot& s) {
    Transform* tr = s.transform;
    switch (s.kind) {
        case Kind::Call:
        case Kind::Value: break;
        case Kind::Float: send(index, s, s.values.scalar.from); break;
        case Kind::Color: send(index, s, s.values.color.from); break;
        case Kind::Move:
        case Kind::Jump: writePosition(*tr, s.space, s.values.vector.from); break;
        case Kind::MoveAxis: {
            const int a = static_cast<int>(s.axis);
            Vec3 p = readPosition(*tr, s.space);
            p[a] = s.values.vector.from[a];
            writePosition(*tr, s.space, p);
            break;
        }
        case Kind::Rotate: writeRotation(*tr, s.space, s.values.rotate.startRotation); break;
        case Kind::Scale: tr->setLocalScale(s.values.vector.from); break;
        case Kind::PunchScale: tr->setLocalScale(s.values.punch.from); break;
        case Kind::PunchPosition: tr->setLocalPosition(s.values.punch.from); break;
        case Kind::PunchRotation: tr->setLocalRotation(s.values.punch.startRotation); break;
    }
}

// --- ending ---

void TweenScheduler::unregister(Slot& s) {
    s.flags &= static_cast<std::uint8_t>(~kRegistered);
    TargetIndex::Entry* e = targets_.find(s.target);
    if (!e) return;
    if (s.prevOnTarget != kNone) {
        slot(s.prevOnTarget).nextOnTarget = s.nextOnTarget;
    } else {
        e->head = s.nextOnTarget;
    }
    if (s.nextOnTarget != kNone) {
        slot(s.nextOnTarget).prevOnTarget = s.prevOnTarget;
    } else {
        e->tail = s.prevOnTarget;
    }
    s.prevOnTarget = kNone;
    s.nextOnTarget = kNone;
    if (--e->count == 0) targets_.erase(*e);
}

void TweenScheduler::release(std::uint32_t index, Slot& s) {
    if (s.callDepth > 0) {
        s.flags |= kReleasePending;
        return;
    }
    s.flags &= static_cast<std::uint8_t>(~(kReleasePending | kHasUpdate));
    // Moved out before they die: a captured object's destructor may call back
    // into the scheduler, and must find this slot already empty.
    Callbacks& c = callbacks(index);
    ErasedCallable update = std::move(c.update);
    ErasedCallable complete = std::move(c.complete);
    ErasedCallable set = std::move(c.set);
    ErasedCallable get = std::move(c.get);
}

void TweenScheduler::kill(std::uint32_t index, Slot& s) {
    if (s.state == State::Free || s.state == State::Dead) return;
    if (s.flags & kRegistered) unregister(s);
    s.state = State::Dead;
    if (++s.generation == 0) s.generation = 1;
    --liveCount_;
    release(index, s);
}

void TweenScheduler::stop(TweenHandle handle) {
    if (Slot* s = live(handle)) kill(handle.index, *s);
}

void TweenScheduler::stopAll() {
    // By index over the count at the call: releasing a callback may run a
    // captured object's destructor, which may make tweens (and grow order_).
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) kill(order_[i], slot(order_[i]));
    compactIfIdle();
}

void TweenScheduler::stopScene(const Scene& scene) {
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) {
        const std::uint32_t index = order_[i];
        Slot& s = slot(index);
        if (s.state == State::Free || s.state == State::Dead) continue;
        if (s.owner && &s.owner->scene() == &scene) kill(index, s);
    }
    compactIfIdle();
}

int TweenScheduler::rewindTarget(const void* target) {
    const TargetIndex::Entry* e = targets_.find(target);
    if (!e) return 0;
    // A snapshot, newest first: the setters that a rewind calls may make, stop
    // or rewind tweens. A nested rewind stacks its own snapshot above this one.
    const std::size_t base = scratch_.size();
    for (std::uint32_t i = e->tail; i != kNone; i = slot(i).prevOnTarget) {
        scratch_.push_back(TweenHandle{i, slot(i).generation});
    }
    const std::size_t end = scratch_.size();
    int dropped = 0;
    ++callbacksRunning_;
    for (std::size_t k = base; k < end; ++k) {
        const TweenHandle h = scratch_[k];
        Slot* s = live(h);
        if (!s) continue;
        // A tween still waiting for its delay has read no start value.
        if (s->state == State::Running || s->state == State::Completing) applyStart(h.index, *s);
        if (live(h)) {
            kill(h.index, *s);
            ++dropped;
        }
    }
    --callbacksRunning_;
    scratch_.resize(base);
    return dropped;
}

void TweenScheduler::compactIfIdle() {
    // Slots may return to the free list only when no pass and no callback holds them.
    if (advancing_ || callbacksRunning_ > 0) return;
    std::size_t kept = 0;
    for (std::uint32_t index : order_) {
        Slot& s = slot(index);
        if (s.state == State::Dead) {
            s.state = State::Free;
            freeList_.push_back(index);
        } else {
            order_[kept++] = index;
        }
    }
    order_.resize(kept);
}

}  // namespace engine
