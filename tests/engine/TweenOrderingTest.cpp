// TweenOrderingTest.cpp: the order of steps and callbacks, registration on targets, stopping, rewinding and release.
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/world/RunningWorld.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/core/Scene.h"
#include "tests/support/Probe.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using engine::Ease;
using engine::RotateMode;
using engine::TweenHandle;
using engine::Vec3;

namespace {

// Every test built on this fixture gets its own world with one object in it. A test steps time
// either with tweens.advance, which moves the tweens alone by a chosen amount, or with
// world.frame, which runs a whole engine frame. Callbacks append to log, so the order of events
// can be compared as a single list. The world has to be declared first, because owner and tweens
// are references initialised from it.
struct TweenFixture : testing::Test {
    engine::RunningWorld world;
    engine::GameObject& owner = world.createObject("Owner");
    engine::TweenScheduler& tweens = world.tweens();
    std::vector<std::string> log;

    // Reads the count when it is called, so a callback that logs it records the registrations as
    // they stood at that moment inside the advance.
    std::string registered(const void* target) const { return std::to_string(tweens.countOnTarget(target)); }
};

// Settings exist only on the temporary a maker returns: a stored setup cannot
// be re-set by accident, and a punch cannot be given an easing at all.
template <class T>
concept EasableLater = requires(T& setup) {
    // The named parameter is an lvalue, so this holds only for a type whose ease can be called on
    // a stored setup.
    setup.ease(Ease::Linear);
};
// Inside the requires expression setup is still a named lvalue even though it is declared T&&; the
// std::move is what turns it back into a temporary for the check.
template <class T>
concept EasableNow = requires(T&& setup) {
    std::move(setup).ease(Ease::Linear);
};
static_assert(!EasableLater<engine::TweenBuilder>);
static_assert(EasableNow<engine::TweenBuilder>);
static_assert(!EasableNow<engine::PunchBuilder>);
// With neither constructor available, a maker's result can initialise a variable only because
// returning a temporary creates it in place.
static_assert(!std::is_copy_constructible_v<engine::TweenBuilder> && !std::is_move_constructible_v<engine::TweenBuilder>);

using TweenOrdering = TweenFixture;
using TweenRewind = TweenFixture;
using TweenStopping = TweenFixture;
using TweenCallbacks = TweenFixture;

}  // namespace

// --- ordering within one advance ---

TEST_F(TweenOrdering, CompletingTweenIsStillRegisteredDuringItsCompletion) {
    engine::Transform& a = owner.transform();
    engine::Transform& b = world.createObject("Other").transform();
    // Both this tween and the next are on a, so this completion counts 2, the second counts 1
    // after the first has gone, and the third finds none left on a.
    tweens.scale(a, Vec3(2.0f), 0.1f).onComplete([&] { log.push_back("first a=" + registered(&a)); });
    tweens.scale(a, Vec3(3.0f), 0.1f).onComplete([&] { log.push_back("second a=" + registered(&a)); });
    tweens.scale(b, Vec3(4.0f), 0.1f).onComplete([&] { log.push_back("third a=" + registered(&a) + " b=" + registered(&b)); });
    // One step as long as the shared duration ends all three tweens, so the log shows the order
    // inside a single advance.
    tweens.advance(0.1f);
    // Each sees itself still registered, and those that ended before it gone.
    EXPECT_EQ(log, (std::vector<std::string>{"first a=2", "second a=1", "third a=0 b=1"}));
    EXPECT_FALSE(tweens.isRegistered(&a));
    EXPECT_FALSE(tweens.isRegistered(&b));
}

TEST_F(TweenOrdering, TweensEndingTogetherCompleteInCreationOrderEachAfterItsEndValue) {
    // Different delays and durations, all ending at 0.3 s; made in the order c, a, b.
    float c = 0.0f, a = 0.0f, b = 0.0f;
    // The setter stores v before onUpdate and onComplete read the variable, so the 1.0 in each
    // logged line shows that the end value was written before either callback ran.
    auto make = [&](const char* name, float& value, float delay, float duration) {
        tweens.value(owner, 0.0f, 1.0f, duration, [&value](float v) { value = v; })
            .delay(delay)
            .onUpdate([this, name, &value] { log.push_back(std::string(name) + " update " + std::to_string(value)); })
            .onComplete([this, name, &value] { log.push_back(std::string(name) + " done " + std::to_string(value)); });
    };
    // The end times are 0.2 + 0.1, 0 + 0.3 and 0.1 + 0.2. The expected log follows neither delay
    // nor duration, and each tween finishes its update and completion before the next one starts.
    make("c", c, 0.2f, 0.1f);
    make("a", a, 0.0f, 0.3f);
    make("b", b, 0.1f, 0.2f);
    tweens.advance(0.3f);
    const std::string one = std::to_string(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"c update " + one, "c done " + one, "a update " + one, "a done " + one,
                                             "b update " + one, "b done " + one}));
}

TEST_F(TweenOrdering, TweenMadeInACompletionFirstAdvancesInTheNextUpdate) {
    TweenHandle later;
    // The outer call ends during the first advance and creates two more entries while that advance
    // is still running.
    tweens.delayedCall(owner, 0.1f, [&] {
        later = tweens.value(owner, 0.0f, 1.0f, 0.2f, [&](float v) { log.push_back("value " + std::to_string(v)); })
                    .ease(Ease::Linear);
        tweens.delayedCall(owner, 0.0f, [&] { log.push_back("immediate call"); });
    });
    tweens.advance(0.1f);
    // Even the call with zero delay has not run yet: work created during an advance gets no share
    // of that advance's time.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tweens.isActive(later));
    // Now 0.1 s of a linear 0.2 s tween has passed, giving 0.5. The zero-delay call was made after
    // the tween and so logs after it.
    tweens.advance(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"value " + std::to_string(0.5f), "immediate call"}));
}

TEST_F(TweenOrdering, TweenMadeDuringComponentUpdatesAdvancesInTheSameFrame) {
    // A start value outside the tween's range of 0 to 1 shows whether the setter has run at all.
    float value = -1.0f;
    auto& probe = owner.addComponent<testing_support::Probe>();
    probe.onUpdate = [&](testing_support::Probe& p) {
        // Only the first update creates a tween; otherwise the second frame would add another one
        // writing to the same variable.
        if (p.updates == 1) tweens.value(owner, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).ease(Ease::Linear);
    };
    world.frame(engine::kFixedStep);  // start, then the first update makes the tween; step 6 advances it by this frame's time
    // A linear run from 0 to 1 over one second makes the value equal to the elapsed seconds, so
    // one frame must give exactly one step.
    EXPECT_FLOAT_EQ(value, engine::kFixedStep);
    world.frame(engine::kFixedStep);
    EXPECT_FLOAT_EQ(value, 2.0f * engine::kFixedStep);
}

TEST_F(TweenOrdering, TweensEndInTheFirstFrameThatReachesTheirTime) {
    struct Case {
        float delay;
        float duration;
        int frames;  // on a 1/60 s clock
    };
    // The frame count is the total time times 60, rounded up, with a minimum of one. For example
    // 0.375 s is 22.5 frames and ends in frame 23, while 0.1 + 0.5 s is 36 frames.
    const Case cases[] = {{0.0f, 0.4f, 24}, {0.0f, 0.375f, 23}, {0.1f, 0.5f, 36}, {0.0f, 0.0f, 1}, {0.05f, 0.0f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " duration " << c.duration);
        int frames = 0;
        bool done = false;
        // With no setter the tween only measures time, and its completion still runs.
        tweens.value(owner, 0.0f, 1.0f, c.duration, nullptr).delay(c.delay).onComplete([&] { done = true; });
        // The limit of 100 frames turns a tween that never completes into a failed count instead
        // of an endless loop.
        while (!done && frames < 100) {
            world.frame(engine::kFixedStep);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
    }
    int frames = 0;
    bool called = false;
    tweens.delayedCall(owner, 0.625f, [&] { called = true; });
    while (!called && frames < 100) {
        world.frame(engine::kFixedStep);
        ++frames;
    }
    // 0.625 s is 37.5 frames, so the call comes in frame 38, by the same rounding as for tweens.
    EXPECT_EQ(frames, 38);
}

// --- rewinding ---

TEST_F(TweenRewind, RewindFromACompletionRewindsOnlyWhatIsStillRegistered) {
    // A customer landing: jump, flip and turn all end in the same update; the
    // turn's completion rewinds the flip's target, then its own target.
    engine::GameObject& customer = world.createObject("Customer");
    engine::Transform& cx = customer.transform();
    engine::Transform& flip = world.createObject("Body", &customer).transform();
    const engine::Quat startRotation = cx.rotation();
    // The value -1 cannot be mistaken for a rewind count, so it would reveal a completion that
    // never ran.
    int flipRewound = -1, cxRewound = -1;
    tweens.jump(cx, Vec3(2.0f, 0.0f, 1.0f), 3.0f, 1, 0.4f).ease(Ease::Linear);
    tweens.rotate(flip, Vec3(360.0f, 0.0f, 0.0f), 0.4f, RotateMode::FullTurns, engine::Space::Local);
    // The turn is created last and therefore completes last. By then the jump and the flip have
    // left the registry, which is why rewinding the flip's target finds 0 and rewinding cx finds
    // only the turn.
    tweens.rotate(cx, Vec3(0.0f, 180.0f, 0.0f), 0.4f).onComplete([&] {
        flipRewound = tweens.rewindTarget(&flip);
        cxRewound = tweens.rewindTarget(&cx);
        // Made after the rewind, so the rewind cannot remove it; it is the one tween still counted
        // on cx at the end.
        tweens.punchScale(cx, cx.localScale() / 5.0f, 0.2f, 1, 1.0f);
    });
    // 24 frames of 1/60 s make the 0.4 s that all three tweens last.
    for (int i = 0; i < 24; ++i) world.frame(engine::kFixedStep);
    EXPECT_EQ(flipRewound, 0);
    EXPECT_EQ(cxRewound, 1);  // only the turn itself: the jump had already ended
    // The finished jump keeps its end position while the rewound turn goes back to its start
    // rotation.
    EXPECT_EQ(cx.position(), Vec3(2.0f, 0.0f, 1.0f));
    EXPECT_EQ(cx.rotation(), startRotation);
    EXPECT_EQ(tweens.countOnTarget(&cx), 1);  // the new punch, and nothing counted twice
}

TEST_F(TweenRewind, RewoundPunchIsReplacedByOneWhoseAmplitudeComesFromTheRestScale) {
    // A tap plays a punch; a second tap during it rewinds and punches again.
    engine::Transform& hand = owner.transform();
    auto press = [&] {
        // The rewind has to come before localScale is read. Without it the second punch would take
        // a third of the already enlarged scale and the amplitude would grow with each tap.
        tweens.rewindTarget(&hand);
        tweens.punchScale(hand, hand.localScale() / 3.0f, 0.3f, 3, 1.0f);
    };
    press();
    tweens.advance(0.05f);
    // Makes sure the first punch is well under way, since otherwise the second press would have
    // nothing to undo.
    ASSERT_GT(hand.localScale().x, 1.2f);
    press();
    // Checked before any advance: the rewind restores the scale at once, and creating the new
    // punch does not change it.
    EXPECT_EQ(hand.localScale(), Vec3(1.0f));
    tweens.advance(0.1f);  // the peak, a third of the way
    // The rest scale 1 plus an amplitude of 1/3 gives 4/3, and 0.1 s is a third of the 0.3 s
    // duration.
    EXPECT_NEAR(hand.localScale().x, 4.0f / 3.0f, 1e-4f);
    // In total 0.35 s have passed, which is beyond the punch's end, so the scale must be back at
    // exactly 1.
    tweens.advance(0.25f);
    EXPECT_EQ(hand.localScale(), Vec3(1.0f));
}

TEST_F(TweenRewind, OverlappingTweensRewindToTheEarliestStart) {
    engine::Transform& t = owner.transform();
    tweens.punchScale(t, Vec3(1.0f), 0.6f, 1, 1.0f);
    tweens.advance(0.1f);
    tweens.scale(t, Vec3(5.0f), 1.0f);  // starts from the punched scale
    tweens.advance(0.1f);
    // Both tweens are undone. The scale tween's own start is the punched value, so the punch's
    // start of 1 has to be the last one written.
    EXPECT_EQ(tweens.rewindTarget(&t), 2);
    EXPECT_EQ(t.localScale(), Vec3(1.0f));
    EXPECT_FALSE(tweens.isRegistered(&t));
}

TEST_F(TweenRewind, WaitingTweenIsDroppedWithoutTouchingItsTarget) {
    engine::Transform& t = owner.transform();
    bool completed = false;
    tweens.scale(t, Vec3(2.0f), 0.2f).delay(0.5f).onComplete([&] { completed = true; });
    // Only 0.1 s of the 0.5 s delay has passed, so the tween has not yet written anything.
    tweens.advance(0.1f);
    // A write from outside during the delay. The rewind must leave it alone, although it still
    // counts the waiting tween as 1.
    t.setLocalScale(Vec3(3.0f));
    EXPECT_EQ(tweens.rewindTarget(&t), 1);
    // Goes past delay plus duration, 0.7 s in all, so a tween that had survived would show itself
    // in the scale or the flag.
    tweens.advance(1.0f);
    EXPECT_EQ(t.localScale(), Vec3(3.0f));
    EXPECT_FALSE(completed);
}

TEST_F(TweenRewind, DelayedCallsAreNeverRewound) {
    bool called = false;
    tweens.delayedCall(owner, 0.5f, [&] { called = true; });
    tweens.scale(owner.transform(), Vec3(2.0f), 1.0f);
    // The 1 is the scale tween. The delayed call is not found through its owner either, and it
    // still fires at 0.5 s below.
    EXPECT_EQ(tweens.rewindTarget(&owner.transform()), 1);
    EXPECT_EQ(tweens.rewindTarget(&owner), 0);
    EXPECT_EQ(tweens.rewindTarget(nullptr), 0);
    tweens.advance(0.5f);
    EXPECT_TRUE(called);
}

// --- stopping ---

TEST_F(TweenStopping, StopAllCancelsAPendingDelayedCallAndEveryTween) {
    bool called = false, completed = false;
    tweens.delayedCall(owner, 0.5f, [&] { called = true; });
    tweens.move(owner.transform(), Vec3(10.0f), 1.0f).onComplete([&] { completed = true; });
    tweens.advance(0.25f);
    // Taken in mid-move, so the comparison at the end rules out both a jump to the end position
    // and a return to the start.
    const Vec3 where = owner.transform().position();
    tweens.stopAll();
    EXPECT_EQ(tweens.activeCount(), 0);
    // Longer than what remained of both the call and the move.
    tweens.advance(2.0f);
    EXPECT_FALSE(called);
    EXPECT_FALSE(completed);
    EXPECT_EQ(owner.transform().position(), where);
}

TEST_F(TweenStopping, StopLeavesTheValueWhereItIsAndRunsNoCompletion) {
    float value = 0.0f;
    bool completed = false;
    const TweenHandle h = tweens.value(owner, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).ease(Ease::Linear).onComplete([&] {
        completed = true;
    });
    tweens.advance(0.5f);
    tweens.stop(h);
    EXPECT_FALSE(tweens.isActive(h));
    tweens.stop(h);  // again: harmless
    tweens.advance(1.0f);
    // Half of a linear one-second tween is exactly 0.5; neither the stop nor the further second of
    // time changes it.
    EXPECT_EQ(value, 0.5f);
    EXPECT_FALSE(completed);
}

TEST_F(TweenStopping, AStaleHandleNamesNothingEvenWhenItsSlotIsReused) {
    const TweenHandle first = tweens.delayedCall(owner, 0.0f, [] {});
    tweens.advance(engine::kFixedStep);  // runs and frees the slot
    bool called = false;
    const TweenHandle second = tweens.delayedCall(owner, 0.1f, [&] { called = true; });
    // Both handles now have the same index, so the checks below show that a handle is told apart
    // by more than its slot.
    ASSERT_EQ(second.index, first.index);  // the slot was recycled
    EXPECT_FALSE(tweens.isActive(first));
    // Neither a stale handle nor a default one may stop the new call that occupies the slot; the
    // call running below confirms it.
    tweens.stop(first);
    tweens.stop(TweenHandle{});
    tweens.advance(0.1f);
    EXPECT_TRUE(called);
}

TEST_F(TweenStopping, SettingsAreRefusedOnceTheTweenHasAdvanced) {
    float value = 0.0f;
    // Keeping the setup in a variable leaves the tween running while the settings can still be
    // attempted later through std::move.
    auto setup = tweens.value(owner, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; });
    tweens.advance(0.5f);
    engine::ScopedLogCapture capture;
    std::move(setup).delay(10.0f).ease(Ease::Linear);
    // One message for each refused setting; the chain goes on after the first refusal.
    EXPECT_EQ(capture.count(), 2);
    tweens.advance(0.25f);
    // At 0.75 s the out-quadratic curve gives 1 - 0.25 * 0.25 = 0.9375, where a linear one would
    // give 0.75.
    EXPECT_NEAR(value, 0.9375f, 1e-6f);  // still out-quadratic, no delay
}

// --- what callbacks may do, and what is released ---

TEST_F(TweenCallbacks, NothingIsKeptAliveOnceATweenEnds) {
    struct Case {
        const char* how;
        // The lambdas capture nothing, so they convert to this plain function pointer; each uses
        // only the arguments its way of ending needs.
        void (*end)(engine::TweenScheduler&, TweenHandle, engine::GameObject&);
    };
    const Case cases[] = {
        {"completed", [](engine::TweenScheduler& s, TweenHandle, engine::GameObject&) { s.advance(1.0f); }},
        {"stopped", [](engine::TweenScheduler& s, TweenHandle h, engine::GameObject&) { s.stop(h); }},
        {"stopped with all", [](engine::TweenScheduler& s, TweenHandle, engine::GameObject&) { s.stopAll(); }},
        {"rewound", [](engine::TweenScheduler& s, TweenHandle, engine::GameObject& o) { s.rewindTarget(&o.transform()); }},
        {"stopped with its scene", [](engine::TweenScheduler& s, TweenHandle, engine::GameObject& o) { s.stopScene(o.scene()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto token = std::make_shared<int>(0);
        const TweenHandle h =
            tweens.scale(owner.transform(), Vec3(2.0f), 0.5f).onUpdate([token] { ++*token; }).onComplete([token] { ++*token; });
        tweens.advance(0.1f);
        // One reference is held here and one by each of the two callbacks.
        ASSERT_EQ(token.use_count(), 3);
        c.end(tweens, h, owner);
        // Checked without another advance: the captures must be released by the time the ending
        // call returns.
        EXPECT_EQ(token.use_count(), 1);
    }
}

TEST_F(TweenCallbacks, ATweenMayStopItselfFromInsideItsOwnCallbacks) {
    int writes = 0;
    bool completed = false;
    // The setter captures this by reference because the handle exists only once the whole chain
    // has been evaluated. The setter first runs in an advance, after the assignment.
    TweenHandle self;
    int target = 0;
    self = tweens
               .floatTo(
                   &target, owner, [] { return 0.0f; },
                   [&](float) {
                       ++writes;
                       // Stopping here must also cancel the rest of the current step, so neither
                       // the update callback nor a completion follows this write.
                       tweens.stop(self);
                   },
                   1.0f, 1.0f)
               .onUpdate([&] { log.push_back("update after stop"); })
               .onComplete([&] { completed = true; });
    tweens.advance(0.1f);
    // Long enough to pass the end of the tween, had it still been running.
    tweens.advance(2.0f);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(completed);
    // The tween is registered under the address given to floatTo, not under its owner; the int
    // itself is never written.
    EXPECT_FALSE(tweens.isRegistered(&target));
}

TEST_F(TweenCallbacks, AValueTweenMayStopItselfFromItsSetterInAnyStep) {
    // The first step starts the tween; later steps take the advance's lean path.
    for (int stopAt : {1, 2, 5}) {
        SCOPED_TRACE(stopAt);
        // The setter holds a copy, so a count of 1 afterwards shows that the setter was destroyed.
        auto token = std::make_shared<int>(0);
        int writes = 0;
        bool completed = false;
        TweenHandle self;
        self = tweens
                   .value(owner, 0.0f, 1.0f, 1.0f,
                          [&, token, stopAt](float) {
                              if (++writes == stopAt) tweens.stop(self);
                          })
                   .onComplete([&] { completed = true; });
        // Ten steps cover 0.5 s of a one-second tween, so only the stop can end it, and even the
        // fifth step is reached.
        for (int i = 0; i < 10; ++i) tweens.advance(0.05f);
        EXPECT_EQ(writes, stopAt);
        EXPECT_EQ(token.use_count(), 1);
        EXPECT_FALSE(completed);
    }
}

TEST_F(TweenCallbacks, ASetterThatRewindsItsOwnTweenIsFreedOnlyAfterItReturns) {
    // The rewind calls the same setter again from inside itself; the inner call
    // returning must not free the setter that the outer call is still running.
    struct Witness {
        bool* gone;
        explicit Witness(bool* g) : gone(g) {}
        // Takes over the pointer and clears the source, so destroying a moved-from witness reports
        // nothing. Only the witness that ends up inside the stored setter can raise the flag.
        Witness(Witness&& other) noexcept : gone(std::exchange(other.gone, nullptr)) {}
        ~Witness() {
            if (gone) *gone = true;
        }
    };
    bool gone = false;
    bool goneInsideTheSetter = false;
    int writes = 0;
    int target = 0;
    tweens.floatTo(
        &target, owner, [] { return 0.0f; },
        [&, witness = Witness(&gone)](float) {
            // Write 1 is the first step and write 2 the second, which starts the rewind. The
            // rewind's own call is write 3 and returns here, which ends the recursion.
            if (++writes != 2) return;
            tweens.rewindTarget(&target);
            // Sampled after the inner call has returned but while the outer one is still running,
            // the moment at which freeing the setter would be too early.
            goneInsideTheSetter = gone;
        },
        1.0f, 1.0f);
    tweens.advance(0.1f);
    tweens.advance(0.1f);
    EXPECT_EQ(writes, 3);  // two steps, and the rewind's write of the start value
    EXPECT_FALSE(goneInsideTheSetter);
    EXPECT_TRUE(gone);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenCallbacks, CapturesTooLargeToStoreInlineStillRunAndAreFreed) {
    std::array<char, 200> big{};
    big[199] = 7;
    auto token = std::make_shared<int>(0);
    int seen = 0;
    // Reads the last byte of the array, so a capture that was only partly carried over would not
    // give 7.
    engine::SmallFunction<void()> callback = [big, token, &seen] { seen = big[199]; };
    EXPECT_TRUE(callback.onHeap());
    tweens.delayedCall(owner, 0.1f, std::move(callback));
    // Moving the callback into the scheduler hands over its one token reference instead of adding
    // another.
    EXPECT_EQ(token.use_count(), 2);
    tweens.advance(0.1f);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TweenCallbacks, SlotsAreRecycledSoThePoolStopsGrowing) {
    // Each finished tween starts the next one, as chained game animations do.
    int chains = 0;
    // Captured by reference so that it can call itself; it has to stay alive while frames are
    // still completing tweens.
    std::function<void()> next = [&] {
        ++chains;
        tweens.scale(owner.transform(), Vec3(1.0f + 0.01f * static_cast<float>(chains % 7)), 0.05f).onComplete([&] { next(); });
    };
    for (int i = 0; i < 50; ++i) next();
    // One second of frames. Each 0.05 s tween takes three frames, so every chain renews itself
    // many times before the capacity is recorded.
    for (int i = 0; i < 60; ++i) world.frame(engine::kFixedStep);
    const std::size_t warmed = tweens.capacity();
    for (int i = 0; i < 600; ++i) world.frame(engine::kFixedStep);
    EXPECT_EQ(tweens.capacity(), warmed);
    // Each completion starts exactly one successor, so the 50 chains keep 50 tweens active.
    EXPECT_EQ(tweens.activeCount(), 50);
}

TEST_F(TweenCallbacks, DeeplyNestedRewindsReleaseEverythingByTheNextAdvance) {
    // Each setter, when rewound, rewinds the next target: far deeper nesting
    // than the scheduler tracks callback by callback.
    constexpr int kDepth = 48;
    std::array<int, kDepth> targets{};
    auto token = std::make_shared<int>(0);
    bool armed = false;
    for (int i = 0; i < kDepth; ++i) {
        // The last target has no successor, which ends the chain of rewinds.
        const void* next = i + 1 < kDepth ? &targets[static_cast<std::size_t>(i + 1)] : nullptr;
        tweens.floatTo(
            &targets[static_cast<std::size_t>(i)], owner, [] { return 0.0f; },
            [this, next, token, &armed](float) {
                // While disarmed, the setters do nothing, so the first advance can start all the
                // tweens without any nesting.
                if (armed && next) tweens.rewindTarget(next);
            },
            1.0f, 1.0f);
    }
    tweens.advance(0.1f);
    // One copy in each of the 48 setters plus the local one makes 49.
    ASSERT_EQ(token.use_count(), kDepth + 1);
    armed = true;
    // The result counts only the tween on the requested target, not those rewound from inside the
    // setters.
    EXPECT_EQ(tweens.rewindTarget(&targets[0]), 1);
    EXPECT_EQ(tweens.activeCount(), 0);
    // At this depth the captures may be released as late as the next advance, so the token is
    // checked only after it.
    tweens.advance(0.1f);
    EXPECT_EQ(token.use_count(), 1);
}
