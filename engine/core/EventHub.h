// EventHub.h: typed announcements: what the game says happened, heard by whoever subscribed to that kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Any copyable struct is an event; the hub knows nothing of what they mean.
// Listeners hear an event at once, while it is published, in the order they
// subscribed, so what they write follows in the same order every run. A
// listener may subscribe or unsubscribe others while it hears an event: a new
// listener hears from the next event of that kind, an unsubscribed one hears
// nothing more.
class EventHub {
public:
    using Token = std::uint32_t;

    template <class E>
    Token subscribe(std::function<void(const E&)> listener) {
        const Token token = ++lastToken_;
        listenersOf(indexOf<E>()).push_back({token, std::make_shared<Call>(Call{[fn = std::move(listener)](const void* event) {
                                                 fn(*static_cast<const E*>(event));
                                             }})});
        return token;
    }
    void unsubscribe(Token token);

    template <class E>
    void publish(const E& event) const {
        Kind* kind = find(indexOf<E>());
        if (!kind) return;
        // Entries keep their places while any publish is under way (an
        // unsubscribed one is only emptied), and those added meanwhile wait
        // for the next event: the count is taken first.
        ++publishing_;
        const std::size_t count = kind->listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::shared_ptr<Call> call = kind->listeners[i].call;
            if (call->live) call->hear(&event);
        }
        --publishing_;
    }

private:
    // Held by pointer, so a listener that subscribes others (and so moves the
    // list) goes on running where it is; an unsubscribed one is only marked,
    // never destroyed while it may be the one running.
    struct Call {
        std::function<void(const void*)> hear;
        bool live = true;
    };
    struct Listener {
        Token token = 0;
        std::shared_ptr<Call> call;
    };
    struct Kind {
        std::vector<Listener> listeners;
    };

    // One small number per event type, for the whole program, given the
    // first time the type is published or subscribed to.
    static std::size_t newIndex();
    template <class E>
    static std::size_t indexOf() {
        static const std::size_t index = newIndex();
        return index;
    }

    Kind* find(std::size_t index) const { return index < kinds_.size() ? kinds_[index].get() : nullptr; }
    std::vector<Listener>& listenersOf(std::size_t index);

    std::vector<std::unique_ptr<Kind>> kinds_;  // by the type's index; none for a type nobody heard
    Token lastToken_ = 0;
    mutable int publishing_ = 0;
};

// What one listener has subscribed, unsubscribed when it goes: a member of
// the listening object, made after what its listeners use.
class EventSubscriptions {
public:
    explicit EventSubscriptions(EventHub& hub) : hub_(hub) {}
    EventSubscriptions(const EventSubscriptions&) = delete;
    EventSubscriptions& operator=(const EventSubscriptions&) = delete;
    ~EventSubscriptions() {
        for (EventHub::Token token : tokens_) hub_.unsubscribe(token);
    }

    template <class E>
    void add(std::function<void(const E&)> listener) {
        tokens_.push_back(hub_.subscribe<E>(std::move(listener)));
    }

private:
    EventHub& hub_;
    std::vector<EventHub::Token> tokens_;
};

}  // namespace engine
