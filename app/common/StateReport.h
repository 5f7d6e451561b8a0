// StateReport.h: the level as a player sees it, as JSON, for the browser tests' read-only hook.
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>

namespace engine {
class World;
}

namespace raftline {

// {"scene", "time", "level", "result" ("playing", "won" or "lost"), "tapsOpen",
//  "rafts": [{"name", "colour", "state" ("cluster", "sent", "docked"),
//             "selectable", "screen": [x, y] or null, "page": [x, y] or null}],
//  "docks": [{"raft": name or null}],
//  "queue": [{"colour": key or null while hidden, "hidden"}],
//  "departed", "inFlight", "boarding",
//  "buttons": {name of a pressable button's object: its middle [x, y] on the page},
//  "settings": {"paused", "Sound", "Haptics", "Symbols", "Notice"},
//  "hint": {"waiting", "raft": the raft the hand points at or null, "hand": its fingertip [x, y] on the page or null},
//  "notice": whether "No way to win from here" shows}
// On the level map, "result" is "map" and, beside "scene", "time", "buttons"
// and "settings", "map": {"highest", "current", "levels": [{"level", "won",
// "current", "page": its button's middle [x, y]}]} lists the buttons in view.
// Colours are colorKey()s. "screen" is a point a finger could tap, in the
// game's pixels (origin bottom left); "page" is the same point mapped by
// `toPage`, when given (the browser passes page coordinates; without it no
// buttons are listed). Reading the
// report changes nothing in the game.
nlohmann::json reportState(engine::World& world, const std::function<engine::Vec2(const engine::Vec2&)>& toPage = {});

}  // namespace raftline
