// TweenPool.cpp: growing the pool a page at a time, and handing out slots.
#include "engine/motion/TweenPool.h"

namespace engine::tween {

std::uint32_t TweenPool::allocate() {
    if (!freeList_.empty()) {
        const std::uint32_t index = freeList_.back();
        freeList_.pop_back();
        return index;
    }
    if (used_ == capacity()) reserve(capacity() + 1);
    return used_++;
}

void TweenPool::reserve(std::size_t slots) {
    while (capacity() < slots) {
        pages_.push_back(std::make_unique<Page>());
        // Reserved now, so that recycling never allocates while tweens come and go.
        freeList_.reserve(capacity());
    }
}

}  // namespace engine::tween
