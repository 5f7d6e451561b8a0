// RoutineTest.cpp: time-sliced routines: first step at start, waits on the frame clock, order, and what stops them.
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/world/RunningWorld.h"
#include "engine/motion/RoutineScheduler.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/core/Scene.h"
#include "tests/support/Probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using engine::Routine;
using engine::RoutineHandle;
using engine::waitSeconds;

namespace {

// Records, in the routine's own frame, that the frame was freed.
struct FrameWatch {
    // Set by the destructor, so it turns true when the routine's frame is destroyed, whether the
    // body ran to its end or was stopped while waiting.
    bool* freed;
    ~FrameWatch() { *freed = true; }
};

// The name is taken by value, so it is copied into the routine's frame and is still there after
// the first wait, when the caller's temporary string is gone. The log is only referred to and has
// to outlive the routine's last step.
Routine logSteps(std::vector<std::string>& log, std::string name, float wait, int steps, bool* freed = nullptr) {
    // The fallback target for a caller who does not ask. It lives in the same frame and is
    // declared before the watch, so it is destroyed after it.
    bool ignored = false;
    FrameWatch watch{freed ? freed : &ignored};
    for (int i = 0; i < steps; ++i) {
        log.push_back(name + " " + std::to_string(i));
        co_await waitSeconds(wait);
    }
    // Reached only by running through the steps; a routine that is stopped leaves no such line,
    // which is how the tests tell the two apart.
    log.push_back(name + " end");
}

// The boarding cadence: test, wait 0.05 s, step, wait 0.09 s, again.
Routine cadence(const engine::World& world, std::vector<std::int64_t>& stepFrames, int steps) {
    for (int i = 0; i < steps; ++i) {
        co_await waitSeconds(0.05f);
        // Written after the first wait, so the first entry is the end of that wait and not the
        // start of the routine.
        stepFrames.push_back(world.frameCount());
        co_await waitSeconds(0.09f);
    }
}

struct RoutineFixture : testing::Test {
    std::vector<std::string> log;  // before the probe, which writes to it
    engine::RunningWorld world;
    // The references below point at objects the world holds. They are initialised in this order
    // because the probe needs the object and both need the world.
    engine::GameObject& object = world.createObject("DockManager");
    // The object is active already, so adding the probe logs its awake and onEnable lines before a
    // test body begins. Tests that compare the whole log count on these two.
    testing_support::Probe& probe = object.addComponent<testing_support::Probe>(&log, "probe");
    engine::RoutineScheduler& routines = world.routines();

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(engine::kFixedStep);
    }

    // The log without the probe's own lifecycle lines.
    std::vector<std::string> routineLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : log) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a test for the prefix. A routine name that began with it would be dropped too.
            if (line.rfind("probe.", 0) != 0) lines.push_back(line);
        }
        return lines;
    }
};

using RoutineTiming = RoutineFixture;
using RoutineLifetime = RoutineFixture;

}  // namespace

TEST_F(RoutineTiming, FirstStepRunsWithinTheCallThatStartsIt) {
    routines.start(probe, logSteps(log, "r", 0.1f, 2));
    // No frame has run, so the probe has no start line yet, while the routine has already logged
    // its first step.
    EXPECT_EQ(log, (std::vector<std::string>{"probe.awake", "probe.onEnable", "r 0"}));
}

TEST_F(RoutineTiming, WaitsOfFiftyThenNinetyMillisecondsStepEveryNineFramesAtSixtyHertz) {
    // Each wait ends in the first frame whose clock has reached it: 0.05 s takes
    // 3 frames, 0.09 s takes 6 (5 frames are only 0.083 s). So the steps are
    // 0.14 s apart to the frame: 9 frames, 0.15 s.
    std::vector<std::int64_t> steps;
    std::int64_t startFrame = -1;
    // The routine is started inside the first update, so that the frame it starts in is known. The
    // guard keeps later updates from starting more.
    probe.onUpdate = [&](testing_support::Probe& p) {
        if (p.updates != 1) return;
        startFrame = world.frameCount();
        routines.start(p, cadence(world, steps, 6));
    };
    // The sixth step comes 3 + 5 * 9 = 48 frames after the start, so 60 frames leave room for it.
    frames(60);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0] - startFrame, 3);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i] - steps[i - 1], 9) << "step " << i;
        // Nine frames last 0.15 s, which is 0.01 s over the 0.14 s asked for and less than one
        // frame of 0.0167 s.
        EXPECT_LT(std::fabs(static_cast<float>(steps[i] - steps[i - 1]) * engine::kFixedStep - 0.14f), engine::kFixedStep);
    }
}

TEST_F(RoutineTiming, AWaitNeverEndsInTheFrameThatBeganItAndResumesAfterTheUpdates) {
    probe.onUpdate = [&](testing_support::Probe& p) {
        // With a wait of zero the time is up at once, so only the rule that a wait lasts into the
        // next frame keeps "r 1" out of the first.
        if (p.updates == 1) routines.start(p, logSteps(log, "r", 0.0f, 2));
    };
    frames(3);
    // Frame 1: start, update (starting the routine, first step at once); frame 2:
    // update, then the zero wait ends; frame 3 likewise.
    const std::vector<std::string> expected{"probe.awake", "probe.onEnable", "probe.start", "probe.update", "r 0", "probe.update",
                                            "r 1",         "probe.update",   "r end"};
    EXPECT_EQ(log, expected);
}

TEST_F(RoutineTiming, RoutinesResumeInStartOrderAndBeforeTweensAdvance) {
    log.clear();
    routines.start(probe, logSteps(log, "a", 0.1f, 2));
    routines.start(probe, logSteps(log, "b", 0.05f, 3));
    // The tween lasts a full second, so it is still advancing in frame 6, and it logs in that
    // frame only, to add a single line to the order.
    world.tweens().value(object, 0.0f, 1.0f, 1.0f, [&](float) {
        if (world.frameCount() == 6) log.push_back("tween");
    });
    frames(6);
    // b's second wait and a's first both end in frame 6: a was started first.
    EXPECT_EQ(routineLines(), (std::vector<std::string>{"a 0", "b 0", "b 1", "a 1", "b 2", "tween"}));
}

TEST_F(RoutineTiming, ARoutineStartedFromARoutineRunsItsFirstStepAtOnceButWaitsForTheNextFrame) {
    // The routine takes what it needs as parameters, which are kept in its frame. Captures would
    // stay in the lambda object, which a suspended routine does not keep alive.
    auto outer = [](engine::RoutineScheduler& r, engine::Component& owner, std::vector<std::string>& log) -> Routine {
        co_await waitSeconds(0.0f);
        log.push_back("outer before");
        // This start happens while the scheduler is resuming the outer routine. The inner one's
        // first step must run inside the call, between the two outer lines, yet its wait must not
        // end in the same pass.
        r.start(owner, logSteps(log, "inner", 0.0f, 1));
        log.push_back("outer after");
        co_await waitSeconds(0.0f);
        log.push_back("outer end");
    };
    routines.start(probe, outer(routines, probe, log));
    log.clear();
    frames(1);
    EXPECT_EQ(routineLines(), (std::vector<std::string>{"outer before", "inner 0", "outer after"}));
    frames(1);
    // Both waits end in this frame. The outer routine was started first, so its end line comes
    // before this one.
    EXPECT_EQ(routineLines().back(), "inner end");
}

// --- what ends a routine ---

TEST_F(RoutineLifetime, EndsWhenItsBodyReturnsAndFreesItsFrame) {
    bool freed = false;
    // The first step runs in this call and the routine then waits, so it is running and its frame
    // is alive.
    const RoutineHandle h = routines.start(probe, logSteps(log, "r", 0.0f, 1, &freed));
    EXPECT_TRUE(routines.isRunning(h));
    EXPECT_FALSE(freed);
    // One frame ends the zero wait; the body logs its end and returns. The frame is freed in that
    // same pass, not at some later clean-up.
    frames(1);
    EXPECT_FALSE(routines.isRunning(h));
    EXPECT_TRUE(freed);
    EXPECT_EQ(routines.runningCount(), 0);
}

TEST_F(RoutineLifetime, StoppingFreesItAtOnceWithoutResuming) {
    bool freed = false;
    const RoutineHandle h = routines.start(probe, logSteps(log, "r", 0.0f, 5, &freed));
    // The routine is suspended in its wait. Stopping it destroys the frame there and then, so the
    // flag is set before a frame runs, and the rest of the body is skipped: neither "r 1" nor "r
    // end" appears.
    routines.stop(h);
    EXPECT_TRUE(freed);
    frames(3);
    EXPECT_EQ(routineLines(), std::vector<std::string>{"r 0"});
    routines.stop(h);  // again: harmless
}

TEST_F(RoutineLifetime, StoppingAComponentsRoutinesLeavesOthersRunning) {
    // A second component on the same object, to show that routines belong to the component that
    // started them and not to its object.
    auto& other = object.addComponent<testing_support::Probe>();
    bool mineFreed = false;
    routines.start(probe, logSteps(log, "mine", 0.0f, 5, &mineFreed));
    const RoutineHandle theirs = routines.start(other, logSteps(log, "theirs", 0.0f, 5));
    routines.stopAll(probe);
    EXPECT_TRUE(mineFreed);
    EXPECT_TRUE(routines.isRunning(theirs));
    frames(1);
    EXPECT_EQ(routineLines(), (std::vector<std::string>{"mine 0", "theirs 0", "theirs 1"}));
}

TEST_F(RoutineLifetime, ARoutineThatStopsItselfRunsOnToItsNextWaitOnly) {
    // The handle is known only once the start has returned, so the body gets it by reference and
    // waits once before it reads it.
    RoutineHandle self;
    auto body = [](engine::RoutineScheduler& r, RoutineHandle& me, std::vector<std::string>& log) -> Routine {
        co_await waitSeconds(0.0f);
        // A running body cannot have its frame destroyed under it, so the stop takes effect when
        // it next waits: the line after this is logged and the one after the wait is not.
        r.stop(me);
        log.push_back("after stop");
        co_await waitSeconds(0.0f);
        log.push_back("never");
    };
    self = routines.start(probe, body(routines, self, log));
    frames(3);
    EXPECT_EQ(routineLines(), std::vector<std::string>{"after stop"});
    EXPECT_EQ(routines.runningCount(), 0);
}

TEST_F(RoutineLifetime, OwnerChangesThatEndItsRoutines) {
    // What is done to the owner, run on a world of the row's own, and whether the routine should
    // outlast it.
    struct Case {
        const char* what;
        void (*change)(engine::RunningWorld&, testing_support::Probe&);
        bool keepsRunning;
    };
    const Case cases[] = {
        {"component removed during the updates",
         [](engine::RunningWorld& w, testing_support::Probe& p) {
             p.onUpdate = [](testing_support::Probe& self) { self.gameObject().removeComponent(self); };
             w.frame(engine::kFixedStep);
         },
         false},
        {"component removed by a tween completion, after the routines ran",
         [](engine::RunningWorld& w, testing_support::Probe& p) {
             // The tweens advance after the routines have resumed, so in this frame the owner
             // disappears when the routines have had their turn. The routine must not resume in a
             // later frame with its owner gone.
             w.tweens().delayedCall(p.gameObject(), 0.0f, [&p] { p.gameObject().removeComponent(p); });
             w.frame(engine::kFixedStep);
         },
         false},
        {"object deactivated",
         [](engine::RunningWorld& w, testing_support::Probe& p) {
             // The object is active again before the checks. A routine ended by the deactivation
             // must not come back with it.
             p.gameObject().setActive(false);
             w.frame(engine::kFixedStep);
             p.gameObject().setActive(true);
         },
         false},
        {"component disabled",
         [](engine::RunningWorld& w, testing_support::Probe& p) {
             // Disabling the component leaves its object active, and that is not enough to end a
             // routine.
             p.setEnabled(false);
             w.frame(engine::kFixedStep);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RunningWorld w;
        engine::GameObject& o = w.createObject("Owner");
        auto& p = o.addComponent<testing_support::Probe>();
        std::vector<std::string> lines;
        bool freed = false;
        // A hundred steps of three frames each are far more than the eleven frames run here, so
        // the routine cannot finish by itself and a freed frame can only come from the change.
        const RoutineHandle h = w.routines().start(p, logSteps(lines, "r", 0.05f, 100, &freed));
        c.change(w, p);
        for (int i = 0; i < 10; ++i) w.frame(engine::kFixedStep);
        EXPECT_EQ(w.routines().isRunning(h), c.keepsRunning);
        EXPECT_EQ(freed, !c.keepsRunning);
        // The first line is written at the start, before the change. More than one line therefore
        // means that the routine resumed afterwards.
        EXPECT_EQ(lines.size() > 1, c.keepsRunning);
    }
}

TEST_F(RoutineLifetime, AnInactiveObjectCannotStartOne) {
    object.setActive(false);
    engine::ScopedLogCapture capture;
    const RoutineHandle h = routines.start(probe, logSteps(log, "r", 0.0f, 1));
    EXPECT_FALSE(routines.isRunning(h));
    EXPECT_EQ(capture.count(), 1);
    // The log holds no routine line, so the body was never entered; it was not merely stopped
    // after its first step.
    EXPECT_TRUE(routineLines().empty());
}

TEST(RoutineSceneUnload, UnloadingASceneStopsItsRoutinesWhileKeptOwnersGoOn) {
    engine::RunningWorld world;
    engine::GameObject* keeper = nullptr;
    std::vector<engine::SceneListEntry> scenes;
    // The scene is built by code here instead of from data. The builder hands its object out
    // through the pointer and returns true for success.
    scenes.push_back({"Boot", [&](engine::World& w, engine::Scene& s, std::string&) {
                          keeper = &w.createObjectIn(s, "Keeper", nullptr);
                          return true;
                      }});
    scenes.push_back({"Level", [](engine::World& w, engine::Scene& s, std::string&) {
                          w.createObjectIn(s, "Raft", nullptr);
                          return true;
                      }});
    world.setSceneList(std::move(scenes));
    world.loadSceneNow(0);
    // This has to come before the next load, which would otherwise take the keeper away with its
    // scene.
    world.keepAcrossLoads(*keeper);
    world.loadSceneNow(1);
    engine::GameObject& raft = *world.activeScene()->root(0);
    auto& raftOwner = raft.addComponent<testing_support::Probe>();
    auto& keptOwner = keeper->addComponent<testing_support::Probe>();
    std::vector<std::string> log;
    bool raftFreed = false;
    world.routines().start(raftOwner, logSteps(log, "raft", 0.05f, 100, &raftFreed));
    world.routines().start(keptOwner, logSteps(log, "kept", 0.05f, 100));
    // Both routines are now one frame into a wait of three.
    world.frame(engine::kFixedStep);
    // Loading the same scene again unloads the raft that stands in it. The reference to that raft
    // and its probe must not be used from here on.
    world.loadSceneNow(1);
    EXPECT_TRUE(raftFreed);
    log.clear();
    // With the frame before the reload this makes seven since the start. The kept routine resumes
    // at the third and the sixth, so the reload neither restarted nor lengthened its wait.
    for (int i = 0; i < 6; ++i) world.frame(engine::kFixedStep);
    EXPECT_EQ(log, (std::vector<std::string>{"kept 1", "kept 2"}));
}
