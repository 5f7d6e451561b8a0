// RoutineScheduler.cpp: starting, waiting, resuming and stopping routines.
#include "engine/motion/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// Keeps each started coroutine in a numbered slot and runs it in slices. start takes over the
// frame, appends the slot to order_ and runs the body to its first wait; co_await arrives here,
// and beginWait records when the slot is due. resume then walks order_ and continues the routines
// whose time has come. Stopping or finishing changes the slot's generation, so older handles no
// longer match. A slot becomes reusable only when its entry leaves order_, in resume or
// compactIfIdle.
void WaitSeconds::await_suspend(Routine::Handle handle) const noexcept {
    Routine::promise_type& promise = handle.promise();
    promise.scheduler->beginWait(promise.slot, seconds);
}

RoutineScheduler::~RoutineScheduler() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].handle) destroyFrame(i);
    }
}

void RoutineScheduler::setClock(std::function<double()> now, std::function<std::int64_t()> frame) {
    clockNow_ = std::move(now);
    clockFrame_ = std::move(frame);
}

double RoutineScheduler::now() const { return clockNow_ ? clockNow_() : lastNow_; }

std::int64_t RoutineScheduler::frame() const { return clockFrame_ ? clockFrame_() : resumeCount_; }

// Growing slots_ can move every Slot, so a reference to one must not be used after a body has run,
// since that body may start routines. A reused slot keeps its generation, which tells its new
// routine from the earlier ones.
std::uint32_t RoutineScheduler::allocate() {
    if (!freeList_.empty()) {
        const std::uint32_t index = freeList_.back();
        freeList_.pop_back();
        return index;
    }
    slots_.push_back(Slot{});
    return static_cast<std::uint32_t>(slots_.size() - 1);
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.handle_) return {};
    if (owner.isRemoved() || !owner.gameObject().activeInHierarchy()) {
        logWarning("a routine cannot start on a removed component or an inactive object (" + owner.gameObject().name() +
                   "); it does not run");
        return {};  // the routine's frame goes with `routine`
    }
    const Routine::Handle handle = routine.release();
    const std::uint32_t index = allocate();
    Slot& s = slots_[index];
    s.handle = handle;
    s.owner = &owner;
    s.resumeAt = 0.0;
    s.waitFrame = frame();
    s.live = true;
    s.running = false;
    s.stopPending = false;
    handle.promise().scheduler = this;
    handle.promise().slot = index;
    order_.push_back(index);
    ++liveCount_;
    // Built before the body runs: a body that returns without waiting has its generation raised
    // inside run, and the caller then gets a handle for which isRunning is false.
    const RoutineHandle result{index, s.generation};
    run(index);
    return result;
}

void RoutineScheduler::beginWait(std::uint32_t index, float seconds) {
    Slot& s = slots_[index];
    // Negative and NaN waits count as 0. A wait of 0.05 begun at time 10.0 in frame 200 is due at
    // 10.05, and in frame 201 at the earliest.
    s.resumeAt = now() + static_cast<double>(seconds > 0.0f ? seconds : 0.0f);
    s.waitFrame = frame();
}

void RoutineScheduler::run(std::uint32_t index) {
    Routine::Handle handle = slots_[index].handle;  // not const: some libc++ versions resume only a mutable handle
    slots_[index].running = true;
    ++running_;
    // Returns when the body reaches its next wait or its end.
    handle.resume();
    --running_;
    // The body may have started routines: slots_ may have moved.
    slots_[index].running = false;
    // A slot no longer live here was stopped while its body ran, so the frame is freed although
    // the body has not finished.
    if (handle.done() || !slots_[index].live) destroyFrame(index);
}

void RoutineScheduler::destroyFrame(std::uint32_t index) {
    Slot& s = slots_[index];
    Routine::Handle handle = s.handle;
    s.handle = {};
    // Already false if stopSlot marked a running routine, so the count and the generation change
    // once per routine.
    if (s.live) {
        s.live = false;
        --liveCount_;
        // Generation 0 means a handle that names nothing, so the counter skips it when it wraps.
        if (++s.generation == 0) s.generation = 1;
    }
    s.owner = nullptr;
    // Last: the frame's locals may run code that starts or stops routines.
    if (handle) handle.destroy();
}

void RoutineScheduler::stopSlot(std::uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    if (s.running) {
        // Its body is on the stack: it runs on to its next suspension, and run() frees it then.
        s.live = false;
        --liveCount_;
        if (++s.generation == 0) s.generation = 1;
        return;
    }
    destroyFrame(index);
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (isRunning(handle)) stopSlot(handle.index);
    compactIfIdle();
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    if (handle.generation == 0 || handle.index >= slots_.size()) return false;
    const Slot& s = slots_[handle.index];
    return s.live && s.generation == handle.generation;
}

// Reads through the owner pointer, so routines must be swept before their removed components are
// deleted.
bool RoutineScheduler::ownerGone(const Slot& s) const {
    return s.owner->isRemoved() || !s.owner->gameObject().activeInHierarchy();
}

void RoutineScheduler::stopAll(const Component& owner) {
    // Freeing a frame can run destructors that stop other routines. While busy_ is raised,
    // compactIfIdle leaves order_ alone, so the positions this loop walks stay valid; n is fixed
    // first, so routines started meanwhile are not visited.
    ++busy_;
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) {
        const std::uint32_t index = order_[i];
        if (slots_[index].live && slots_[index].owner == &owner) stopSlot(index);
    }
    --busy_;
    compactIfIdle();
}

void RoutineScheduler::stopObject(const GameObject& object) {
    ++busy_;
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) {
        const std::uint32_t index = order_[i];
        if (slots_[index].live && &slots_[index].owner->gameObject() == &object) stopSlot(index);
    }
    --busy_;
    compactIfIdle();
}

void RoutineScheduler::stopScene(const Scene& scene) {
    ++busy_;
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) {
        const std::uint32_t index = order_[i];
        if (slots_[index].live && &slots_[index].owner->gameObject().scene() == &scene) stopSlot(index);
    }
    --busy_;
    compactIfIdle();
}

void RoutineScheduler::sweepEndedOwners() {
    ++busy_;
    for (std::size_t i = 0, n = order_.size(); i < n; ++i) {
        const std::uint32_t index = order_[i];
        // A routine whose body is on the stack is passed over and left for a later sweep or
        // resume.
        if (slots_[index].live && !slots_[index].running && ownerGone(slots_[index])) stopSlot(index);
    }
    --busy_;
    compactIfIdle();
}

void RoutineScheduler::resume(double now) {
    // A nested pass would compact order_ underneath the outer one.
    if (resuming_) {
        logError("routines cannot be resumed from inside a routine");
        return;
    }
    lastNow_ = now;
    ++resumeCount_;
    const std::int64_t thisFrame = frame();
    resuming_ = true;
    // Routines started during the pass land after `count`; their first wait
    // began in this frame, so they could not resume in it anyway.
    const std::size_t count = order_.size();
    // Survivors are shifted down in place as the pass goes, which keeps the start order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = order_[i];
        if (slots_[index].live && !slots_[index].running) {
            if (ownerGone(slots_[index])) {
                stopSlot(index);
            } else if (slots_[index].waitFrame < thisFrame && now >= slots_[index].resumeAt) {
                run(index);
            }
        }
        // Both tests are needed: a routine stopped while running is no longer live but still owns
        // its frame until run frees it.
        if (!slots_[index].live && !slots_[index].handle) {
            freeList_.push_back(index);
        } else {
            order_[kept++] = index;
        }
    }
    if (kept != count) {
        // Closes the gap in front of routines appended during the pass. With count 5, kept 3 and
        // two new entries, positions 3 and 4 are erased and the new ones move into them.
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept), order_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    resuming_ = false;
}

// Does the clean-up between passes, so that slots freed by a stop can be reused without waiting
// for the next resume.
void RoutineScheduler::compactIfIdle() {
    // A slot is reused only once no pass, loop or body refers to its place in order_.
    if (resuming_ || running_ > 0 || busy_ > 0) return;
    std::size_t kept = 0;
    for (std::uint32_t index : order_) {
        if (!slots_[index].live && !slots_[index].handle) {
            freeList_.push_back(index);
        } else {
            order_[kept++] = index;
        }
    }
    order_.resize(kept);
}

}  // namespace engine
