// Input.h: the pointer, text entry and the screen size, as game code sees them during a frame.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Key { Backspace, Enter, Escape };

class Input;

// One event as a front end (or a source) pushes it.
struct InputEvent {
    enum class Kind { Move, Down, Up, Text, Key, Wheel } kind;
    Vec2 position{0.0f};
    std::string text;
    Key key = Key::Enter;
    float wheel = 0.0f;  // notches turned, for a Wheel event
};

// Something that feeds events into the input at the start of each frame, after
// whatever the front end pushed: recorded runs, autoplay, tests.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void feed(std::int64_t frame, Input& input) = 0;
};

// One pointer: the mouse, or the first touch. Positions are screen pixels with
// the origin at the bottom left.
//
// The front end pushes events between frames; beginFrame() (frame step 1) turns
// them into this frame's state. Each frame sees at most one change of the
// button: a press and release that arrive between the same two frames are
// spread over two frames (down in this one, up in the next), so every press is
// seen held for one frame, exactly as a scripted tap is.
class Input {
public:
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Frame step 1: takes the pushed events (and the source's) for this frame.
    void beginFrame();
    // Frames begun so far; equal to the world's frame count during a frame.
    std::int64_t frame() const { return frame_; }

    // --- the front end, between frames ---
    void pushPointerMove(const Vec2& position);
    void pushPointerDown(const Vec2& position);
    void pushPointerUp(const Vec2& position);
    void pushText(std::string_view utf8);
    void pushKey(Key key);
    // A mouse wheel turned by this many notches (fractions from a touchpad):
    // positive away from the player, which scrolls a list back towards its top.
    void pushWheel(float notches);
    // Not owned; nullptr removes it.
    void setSource(InputSource* source) { source_ = source; }
    // Told of every event the front end pushes (not those the source feeds),
    // with the frame that first sees it: what a recording of the run needs.
    void setPushObserver(std::function<void(std::int64_t frame, const InputEvent&)> observer) { observer_ = std::move(observer); }

    // The screen in pixels (portrait phone by default), as the front end sets it.
    const Vec2& screenSize() const { return screenSize_; }
    void setScreenSize(const Vec2& size) { screenSize_ = size; }

    // --- game code, during a frame ---
    const Vec2& pointerPosition() const { return position_; }
    // The button (or a touch) went down in this frame.
    bool pointerWentDown() const { return wentDown_; }
    // The button went up in this frame.
    bool pointerWentUp() const { return wentUp_; }
    bool pointerHeld() const { return held_; }
    // Text typed during this frame (UTF-8), and keys pressed in it.
    const std::string& typedText() const { return typedText_; }
    bool keyWentDown(Key key) const;
    // Notches the wheel turned during this frame (pushWheel's sign).
    float wheelNotches() const { return wheel_; }

private:
    using Event = InputEvent;
    void push(Event event);

    std::vector<Event> pending_;
    InputSource* source_ = nullptr;
    std::function<void(std::int64_t, const InputEvent&)> observer_;
    bool feeding_ = false;  // the source is pushing
    std::int64_t frame_ = 0;
    Vec2 screenSize_{540.0f, 960.0f};
    Vec2 position_{0.0f};
    bool held_ = false;
    bool wentDown_ = false;
    bool wentUp_ = false;
    std::string typedText_;
    std::vector<Key> keys_;
    float wheel_ = 0.0f;
};

// Input written ahead of time, by frame: a tap presses in its frame and
// releases in the next, at the same point.
class ScriptedInput final : public InputSource {
public:
    void tap(std::int64_t frame, const Vec2& point);
    void move(std::int64_t frame, const Vec2& point);
    void press(std::int64_t frame, const Vec2& point);
    void release(std::int64_t frame, const Vec2& point);
    void type(std::int64_t frame, std::string text);
    void key(std::int64_t frame, Key key);
    void wheel(std::int64_t frame, float notches);

    void feed(std::int64_t frame, Input& input) override;
    // True once no scripted event lies after this frame.
    bool finishedBy(std::int64_t frame) const;

private:
    struct Step {
        enum class Kind { Move, Down, Up, Text, Key, Wheel } kind;
        Vec2 point{0.0f};
        std::string text;
        Key key = Key::Enter;
        float notches = 0.0f;
    };
    std::multimap<std::int64_t, Step> steps_;  // by frame; same-frame steps keep their order
};

}  // namespace engine
