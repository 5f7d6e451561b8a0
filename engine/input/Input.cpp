// Input.cpp: placeholder until the input module lands.
#include "engine/input/Input.h"

namespace engine {
void Input::beginFrame() {}
}  // namespace engine
