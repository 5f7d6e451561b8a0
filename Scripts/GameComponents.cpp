// GameComponents.cpp: every game behaviour, its scene-data name and its fields.
#include "Scripts/GameComponents.h"

namespace raftline {

void registerGameComponents(engine::ComponentRegistry&) {}

}  // namespace raftline
