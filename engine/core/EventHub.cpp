// EventHub.cpp: the listener lists, one per kind of event.
#include "engine/core/EventHub.h"

#include <algorithm>
#include <atomic>

namespace engine {

void EventHub::unsubscribe(Token token) {
    for (const std::unique_ptr<Kind>& kind : kinds_) {
        if (!kind) continue;
        auto& listeners = kind->listeners;
        auto it = std::find_if(listeners.begin(), listeners.end(), [token](const Listener& l) { return l.token == token; });
        if (it == listeners.end()) continue;
        it->call->live = false;
        if (publishing_ == 0) listeners.erase(it);
        return;
    }
}

std::size_t EventHub::newIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

std::vector<EventHub::Listener>& EventHub::listenersOf(std::size_t index) {
    if (Kind* kind = find(index)) {
        // Entries unsubscribed while an event was being heard go once none is.
        if (publishing_ == 0) {
            std::erase_if(kind->listeners, [](const Listener& l) { return !l.call->live; });
        }
        return kind->listeners;
    }
    if (kinds_.size() <= index) kinds_.resize(index + 1);
    kinds_[index] = std::make_unique<Kind>();
    return kinds_[index]->listeners;
}

}  // namespace engine
