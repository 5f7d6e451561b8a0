// TweenPool.cpp: growing the pool a page at a time.
#include "engine/motion/TweenPool.h"

namespace engine::tween {

void TweenPool::addPage() {
    pages_.push_back(std::make_unique<Page>());
    // Reserved now, so that recycling never allocates while tweens come and go.
    freeList_.reserve(capacity());
}

void TweenPool::reserve(std::size_t slots) {
    while (capacity() < slots) addPage();
}

}  // namespace engine::tween
