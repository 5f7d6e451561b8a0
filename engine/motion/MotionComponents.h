// MotionComponents.h: declares the motion module's components to scene data.
#pragma once

namespace engine {

class ComponentRegistry;

// SplinePath (field "points": list of [x, y, z], local to the object) and
// PathFollower (fields "path": "#id" of an object with a SplinePath, and
// "percent": where it stands when it wakes).
void registerMotionComponents(ComponentRegistry& registry);

}  // namespace engine
