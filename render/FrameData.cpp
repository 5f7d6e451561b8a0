// FrameData.cpp: reuse of the frame's lists from one frame to the next.
#include "render/FrameData.h"

namespace render {

void FrameData::clear() {
    camera = CameraSetup{};
    for (auto& list : opaque) list.clear();
    for (auto& list : transparent) list.clear();
    water.clear();
    shadows.clear();
    particles.clear();
    worldSprites.clear();
    worldText.clear();
    interfaceQuads.clear();
    interfaceRuns.clear();
}

void FrameData::ensureMeshSlots(std::size_t count) {
    if (opaque.size() < count) opaque.resize(count);
    if (transparent.size() < count) transparent.resize(count);
}

}  // namespace render
