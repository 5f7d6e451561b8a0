// GameEventTrace.h: the trace's lines for what the game announces.
#pragma once

namespace engine {
class World;
}

namespace raftline {

// Subscribes, on the world's event hub, the listener that writes a trace line
// for each game event (the level's, the rafts', the customers', the screens'
// and the sounds'). Attach it before any other listener of the game's events,
// so that lines those listeners print follow the event's own.
void traceGameEvents(engine::World& world);

}  // namespace raftline
