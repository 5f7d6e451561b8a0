// EventHub.cpp: the listener lists, one per kind of event.
#include "engine/core/EventHub.h"

#include <algorithm>

namespace engine {

void EventHub::unsubscribe(Token token) {
    for (const std::unique_ptr<Kind>& kind : kinds_) {
        auto& listeners = kind->listeners;
        auto it = std::find_if(listeners.begin(), listeners.end(), [token](const Listener& l) { return l.token == token; });
        if (it == listeners.end()) continue;
        *it->call = nullptr;
        if (publishing_ == 0) listeners.erase(it);
        return;
    }
}

EventHub::Kind* EventHub::find(Key key) const {
    for (const std::unique_ptr<Kind>& kind : kinds_) {
        if (kind->key == key) return kind.get();
    }
    return nullptr;
}

std::vector<EventHub::Listener>& EventHub::listenersOf(Key key) {
    if (Kind* kind = find(key)) {
        // Entries emptied while an event was being heard go once none is.
        if (publishing_ == 0) {
            std::erase_if(kind->listeners, [](const Listener& l) { return !*l.call; });
        }
        return kind->listeners;
    }
    kinds_.push_back(std::make_unique<Kind>(Kind{key, {}}));
    return kinds_.back()->listeners;
}

}  // namespace engine
