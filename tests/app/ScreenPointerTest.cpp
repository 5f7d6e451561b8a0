// ScreenPointerTest.cpp: window points into the portrait viewport, and the first finger as the only pointer (no SDL, no GL).
#include "app/common/ScreenPointer.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using raftline::ScreenPointer;

// A high-density landscape window: 640 x 360 units, 1280 x 720 pixels. The
// portrait column is 405 pixels wide, 437 from the left edge.
const engine::Vec2 kWindow{640.0f, 360.0f};
// Two pixels to a window unit on both axes, which is the 2.0 that windowPointOf divides by;
// another density here needs another divisor there.
const engine::Vec2 kFramebuffer{1280.0f, 720.0f};
// 720 * 9 / 16 gives the 405 pixels of width, and (1280 - 405) / 2 = 437.5 is cut to the whole
// pixel 437. The expected positions rest on this being the viewport's real left edge.
constexpr float kColumnLeft = 437.0f;

// Where, in window units, a point of the game's screen is.
engine::Vec2 windowPointOf(const engine::Vec2& game) { return {(game.x + kColumnLeft) / 2.0f, (kFramebuffer.y - game.y) / 2.0f}; }

enum class Act { MouseDown, MouseMove, MouseUp, TouchDown, TouchMove, TouchUp };

struct Event {
    Act act;
    // Only the touch acts use it; the mouse rows of the table put 0 here.
    ScreenPointer::FingerId finger;
    engine::Vec2 at;  // on the game's screen
};

// What game code sees in the frame after one event.
struct Seen {
    bool down, held, up;
    engine::Vec2 position;
    // Exact, with no tolerance for rounding. Whole-number points keep it so, since halving them
    // and doubling them back loses nothing in a float.
    bool operator==(const Seen&) const = default;
};

// Turns the game point back into window units, with y measured from the top, before handing it on.
// Point (100, 50) is sent as ((100 + 437) / 2, (720 - 50) / 2) = (268.5, 335).
void send(ScreenPointer& pointer, const Event& e) {
    const engine::Vec2 w = windowPointOf(e.at);
    switch (e.act) {
        case Act::MouseDown: pointer.mouseDown(w); break;
        case Act::MouseMove: pointer.mouseMove(w); break;
        case Act::MouseUp: pointer.mouseUp(w); break;
        case Act::TouchDown: pointer.touchDown(e.finger, w); break;
        case Act::TouchMove: pointer.touchMove(e.finger, w); break;
        case Act::TouchUp: pointer.touchUp(e.finger, w); break;
    }
}

// GoogleTest finds this through the namespace of Seen, so it must stay beside the type; without it
// a failed comparison prints raw bytes.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{down " << s.down << ", held " << s.held << ", up " << s.up << ", at " << s.position.x << "," << s.position.y << "}";
}

}  // namespace

TEST(ScreenPointer, FitsThePortraitColumnAndSetsTheGamesScreenToIt) {
    engine::Input input;
    ScreenPointer pointer(input);
    pointer.resize(kWindow, kFramebuffer);
    EXPECT_EQ(pointer.viewport().x, static_cast<int>(kColumnLeft));
    EXPECT_EQ(pointer.viewport().y, 0);
    EXPECT_EQ(pointer.viewport().width, 405);
    EXPECT_EQ(pointer.viewport().height, 720);
    // The game's screen is counted in framebuffer pixels, not window units: 405 x 720, where the
    // window is only 360 units high.
    EXPECT_EQ(input.screenSize(), engine::Vec2(405.0f, 720.0f));

    // A portrait window is filled, and the screen follows every resize.
    pointer.resize({540.0f, 960.0f}, {540.0f, 960.0f});
    EXPECT_EQ(input.screenSize(), engine::Vec2(540.0f, 960.0f));
}

TEST(ScreenPointer, TheFirstFingerDownIsThePointerUntilItLiftsAndPointsLandInTheColumn) {
    const engine::Vec2 a{100.0f, 50.0f}, b{300.0f, 600.0f}, c{20.0f, 700.0f};
    struct Case {
        const char* name;
        std::vector<Event> events;  // one per frame
        // seen[i] is what the game reads in the frame after events[i], so both lists need the same
        // length.
        std::vector<Seen> seen;
    };
    // A lift carries a point of its own: in the first case the pointer ends at c although the last
    // move was to b. In the third case finger 1 moves after lifting, while finger 2 holds the
    // pointer at b, and changes nothing.
    const Case cases[] = {
        {"a finger presses, drags and lifts",
         {{Act::TouchDown, 7, a}, {Act::TouchMove, 7, b}, {Act::TouchUp, 7, c}},
         {{true, true, false, a}, {false, true, false, b}, {false, false, true, c}}},
        {"a second finger neither moves nor lifts the held pointer",
         {{Act::TouchDown, 1, a}, {Act::TouchDown, 2, b}, {Act::TouchMove, 2, c}, {Act::TouchUp, 2, c}, {Act::TouchUp, 1, a}},
         {{true, true, false, a},
          {false, true, false, a},
          {false, true, false, a},
          {false, true, false, a},
          {false, false, true, a}}},
        {"once the first finger lifts, the next one down takes over",
         {{Act::TouchDown, 1, a}, {Act::TouchUp, 1, a}, {Act::TouchDown, 2, b}, {Act::TouchMove, 1, c}},
         {{true, true, false, a}, {false, false, true, a}, {true, true, false, b}, {false, true, false, b}}},
        {"a finger that never went down is ignored",
         {{Act::TouchMove, 4, b}, {Act::TouchUp, 4, b}},
         {{false, false, false, {0.0f, 0.0f}}, {false, false, false, {0.0f, 0.0f}}}},
        {"the mouse clicks and drags in the same column",
         {{Act::MouseMove, 0, c}, {Act::MouseDown, 0, a}, {Act::MouseMove, 0, b}, {Act::MouseUp, 0, b}},
         {{false, false, false, c}, {true, true, false, a}, {false, true, false, b}, {false, false, true, b}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the index into c.seen below; a mismatch ends the whole test, not just this case.
        ASSERT_EQ(c.events.size(), c.seen.size());
        // New for each case, so that a finger left down by one, as in the third, cannot own the
        // pointer in the next.
        engine::Input input;
        ScreenPointer pointer(input);
        pointer.resize(kWindow, kFramebuffer);
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(i);
            send(pointer, c.events[i]);
            // The event goes in before the frame begins and the flags are read after it. Down and
            // up last for one frame, which is why a held finger shows down only once.
            input.beginFrame();
            const Seen seen{input.pointerWentDown(), input.pointerHeld(), input.pointerWentUp(), input.pointerPosition()};
            EXPECT_EQ(seen, c.seen[i]);
        }
    }
}
