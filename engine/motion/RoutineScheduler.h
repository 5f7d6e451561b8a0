// RoutineScheduler.h: time-sliced routines: coroutines that components start and that wait on the world clock.
#pragma once

#include "engine/motion/Coroutine.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Component;
class GameObject;
class RoutineScheduler;
class Scene;

struct WaitSeconds;

// The return type of a routine's body:
//   Routine boarding() { for (;;) { ...; co_await waitSeconds(0.05f); ... } }
// A Routine does nothing until RoutineScheduler::start runs it; one that is
// never started is destroyed unrun. The only thing a body may co_await is a
// wait. A routine lives longer than the expression that made it, so a body
// takes what it needs as parameters (by value, or references to things that
// outlive it); a lambda body must capture nothing, since its captures die with
// the lambda object.
class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        // Suspended at the end, so that the scheduler, not the body, frees the frame.
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
        WaitSeconds await_transform(WaitSeconds wait) noexcept;

        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle release() { return std::exchange(handle_, {}); }

    Handle handle_{};
};

// co_await waitSeconds(s): resumes in the first later frame whose clock has
// reached the time of the wait plus s, after that frame's component updates.
// waitSeconds(0) resumes in the next frame.
struct WaitSeconds {
    float seconds = 0.0f;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float seconds) { return WaitSeconds{seconds}; }

inline WaitSeconds Routine::promise_type::await_transform(WaitSeconds wait) noexcept { return wait; }

struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: names nothing

    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

// Every running routine of the world, resumed in step 5 of the frame.
//
// A routine belongs to the component that started it. start() runs its body at
// once, within the call, up to its first wait (or its end). A wait made at world
// time t for s seconds resumes in the first frame after the current one whose
// clock is at least t + s, inside resume(), in the order the routines were
// started; a routine started or resumed during resume() is never resumed again
// in the same frame. A routine ends when its body returns; its frame is freed
// at once.
//
// A routine stops, without resuming again, when:
//   - it is stopped through its handle, or all its component's routines are;
//   - its component is removed (found at the next resume or at the frame's end,
//     before the component is deleted);
//   - its component's object is found inactive in the hierarchy at a resume or
//     at the frame's end: deactivating an object ends its routines, as in
//     mainstream engines, and re-activating it does not bring them back.
//     Disabling only the component does not stop them;
//   - its component's scene unloads.
// A routine that stops itself (or unloads its own scene) runs on to its next
// wait, and is then freed without resuming.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // The world's clock: its time in seconds and its frame number. Without one,
    // the scheduler counts its resume() calls as frames and takes their `now`.
    void setClock(std::function<double()> now, std::function<std::int64_t()> frame);

    // Starts a routine for the component and runs its first step now. A
    // component whose object is inactive cannot start one: the body does not
    // run, a warning is logged and the handle names nothing.
    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(const Component& owner);
    // True from start until the body returns or the routine is stopped.
    bool isRunning(RoutineHandle handle) const;
    int runningCount() const { return liveCount_; }

    // Resumes the routines whose wait has ended (World calls it, step 5).
    void resume(double now);
    // Stops every routine whose component belongs to the scene (World, before the scene's objects go).
    void stopScene(const Scene& scene);
    // Stops the routines of removed components and of inactive objects (World,
    // at the end of the frame, before removed components are deleted).
    void sweepEndedOwners();
    // Stops the routines of every component on the object (for a caller that
    // learns of a deactivation or removal first).
    void stopObject(const GameObject& object);

private:
    friend struct WaitSeconds;

    struct Slot {
        Routine::Handle handle{};
        Component* owner = nullptr;
        double resumeAt = 0.0;
        std::int64_t waitFrame = 0;  // the frame in which the current wait began
        std::uint32_t generation = 1;
        bool live = false;
        bool running = false;      // its body is executing now
        bool stopPending = false;  // stopped while running: freed when it next suspends
    };

    void beginWait(std::uint32_t slot, float seconds);
    std::uint32_t allocate();
    void run(std::uint32_t slot);
    void stopSlot(std::uint32_t slot);
    void destroyFrame(std::uint32_t slot);
    bool ownerGone(const Slot& s) const;
    double now() const;
    std::int64_t frame() const;
    void compactIfIdle();

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> order_;  // start order
    std::vector<std::uint32_t> freeList_;
    std::function<double()> clockNow_;
    std::function<std::int64_t()> clockFrame_;
    double lastNow_ = 0.0;
    std::int64_t resumeCount_ = 0;
    int liveCount_ = 0;
    int running_ = 0;
    int busy_ = 0;  // loops over order_ in progress (a frame's locals may stop routines as it is freed)
    bool resuming_ = false;
};

}  // namespace engine
