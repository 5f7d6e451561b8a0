// CutoutMaskUI.cpp: the stencil comparison of the cut-out image.
#include "Scripts/UI/CutoutMaskUI.h"

namespace raftline {

engine::Material CutoutMaskUI::materialForRendering(const engine::Material& base) const {
    engine::Material copy = base;
    copy.setInt(engine::stencil::kComp, engine::stencil::kNotEqual);
    return copy;
}

}  // namespace raftline
