// CutoutMaskUI.h: an interface image drawn only outside the mask it lies in, so the mask's shape shows as a hole.
#pragma once

#include "engine/ui/Graphic.h"

namespace raftline {

// Has every setting of a plain image and none of its own. Under a mask, a plain
// image passes the stencil test only where the mask wrote its reference;
// turning the comparison to "not equal" draws it everywhere else instead: a
// darkened screen with a hole where the player should look.
class CutoutMaskUI : public engine::Image {
public:
    // A copy of `base` (the material a plain image would draw with now, the
    // enclosing masks' settings included) with the comparison turned around;
    // `base` itself is left as it is. A fresh copy per query: the interface asks
    // once per rebuilt drawing, and a cached one could outlive a mask's change.
    engine::Material materialForRendering(const engine::Material& base) const override;
};

}  // namespace raftline
