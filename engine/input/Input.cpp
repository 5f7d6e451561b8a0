// Input.cpp: turning pushed events into one frame's pointer state.
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

// Events from the front end and from a source go through the same push functions into pending_,
// and beginFrame turns that queue into the state game code reads until the next beginFrame. Text,
// keys and wheel turns are gathered whole, while pointer events are taken in order until a second
// button change, and the rest stay queued. ScriptedInput holds steps keyed by frame and replays
// them through those public push functions when beginFrame calls feed, so scripted input obeys the
// same rules as live input.
void Input::push(Event event) {
    // The observer runs before the event is moved away. After frame 7 it is told 8, the number the
    // next beginFrame takes.
    if (observer_ && !feeding_) observer_(frame_ + 1, event);
    pending_.push_back(std::move(event));
}

void Input::pushPointerMove(const Vec2& position) { push({Event::Kind::Move, position, {}, {}}); }
void Input::pushPointerDown(const Vec2& position) { push({Event::Kind::Down, position, {}, {}}); }
void Input::pushPointerUp(const Vec2& position) { push({Event::Kind::Up, position, {}, {}}); }
void Input::pushText(std::string_view utf8) { push({Event::Kind::Text, {}, std::string(utf8), {}}); }
void Input::pushKey(Key key) { push({Event::Kind::Key, {}, {}, key}); }
void Input::pushWheel(float notches) { push({Event::Kind::Wheel, {}, {}, {}, notches}); }

bool Input::keyWentDown(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

void Input::beginFrame() {
    ++frame_;
    wentDown_ = false;
    wentUp_ = false;
    typedText_.clear();
    keys_.clear();
    wheel_ = 0.0f;
    if (source_) {
        feeding_ = true;
        // Fed events join the queue behind those deferred from the last frame and those the front
        // end pushed, and all are handled in the loop below.
        source_->feed(frame_, *this);
        feeding_ = false;
    }

    std::vector<Event> later;
    bool buttonChanged = false;
    bool deferring = false;
    for (Event& e : pending_) {
        const bool pointer = e.kind == Event::Kind::Move || e.kind == Event::Kind::Down || e.kind == Event::Kind::Up;
        // These are taken even while pointer events are being deferred, so a key pushed after a
        // deferred release still arrives in this frame.
        if (!pointer) {
            if (e.kind == Event::Kind::Text) typedText_ += e.text;
            if (e.kind == Event::Kind::Key) keys_.push_back(e.key);
            if (e.kind == Event::Kind::Wheel) wheel_ += e.wheel;
            continue;
        }
        // A second change of the button, and every pointer event after it, waits
        // for the next frame, so that this frame's position stays the press's.
        const bool changes = (e.kind == Event::Kind::Down && !held_) || (e.kind == Event::Kind::Up && held_);
        // With the button up, Down at A, Up at A and Move to B give a press at A now; the move
        // waits too, although it changes no button. The next frame takes both, so it reports the
        // release with the position at B.
        if (deferring || (changes && buttonChanged)) {
            deferring = true;
            later.push_back(std::move(e));
            continue;
        }
        position_ = e.position;
        // A Down while already held, or an Up while not held, still moves the pointer but sets no
        // flag.
        if (!changes) continue;
        buttonChanged = true;
        held_ = e.kind == Event::Kind::Down;
        (held_ ? wentDown_ : wentUp_) = true;
    }
    // Deferred events come first in the next frame's queue, ahead of anything pushed later, which
    // keeps the order of arrival.
    pending_ = std::move(later);
}

void ScriptedInput::tap(std::int64_t frame, const Vec2& point) {
    press(frame, point);
    release(frame + 1, point);
}
void ScriptedInput::move(std::int64_t frame, const Vec2& point) { steps_.insert({frame, {Step::Kind::Move, point, {}, {}}}); }
void ScriptedInput::press(std::int64_t frame, const Vec2& point) { steps_.insert({frame, {Step::Kind::Down, point, {}, {}}}); }
void ScriptedInput::release(std::int64_t frame, const Vec2& point) { steps_.insert({frame, {Step::Kind::Up, point, {}, {}}}); }
void ScriptedInput::type(std::int64_t frame, std::string text) {
    steps_.insert({frame, {Step::Kind::Text, {}, std::move(text), {}}});
}
void ScriptedInput::key(std::int64_t frame, Key key) { steps_.insert({frame, {Step::Kind::Key, {}, {}, key}}); }
void ScriptedInput::wheel(std::int64_t frame, float notches) { steps_.insert({frame, {Step::Kind::Wheel, {}, {}, {}, notches}}); }

void ScriptedInput::feed(std::int64_t frame, Input& input) {
    // Steps are not erased once fed, so feeding the same frame number again would push them again.
    auto [first, last] = steps_.equal_range(frame);
    for (auto it = first; it != last; ++it) {
        const Step& s = it->second;
        switch (s.kind) {
            case Step::Kind::Move: input.pushPointerMove(s.point); break;
            case Step::Kind::Down: input.pushPointerDown(s.point); break;
            case Step::Kind::Up: input.pushPointerUp(s.point); break;
            case Step::Kind::Text: input.pushText(s.text); break;
            case Step::Kind::Key: input.pushKey(s.key); break;
            case Step::Kind::Wheel: input.pushWheel(s.notches); break;
        }
    }
}

// The map is sorted, so its last key is the latest scripted frame: with steps at 3 and 8 this is
// false for 7 and true for 8.
bool ScriptedInput::finishedBy(std::int64_t frame) const { return steps_.empty() || steps_.rbegin()->first <= frame; }

}  // namespace engine
