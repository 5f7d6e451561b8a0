// EventHubTest.cpp: typed events reach the listeners of their own type, in the order they subscribed.
#include "engine/core/EventHub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Rang {
    int bell;
};
struct Sank {
    std::string boat;
};

}  // namespace

TEST(EventHub, ListenersHearTheirOwnTypeInTheOrderTheySubscribed) {
    engine::EventHub hub;
    std::vector<std::string> heard;
    hub.subscribe<Rang>([&](const Rang& e) { heard.push_back("first rang " + std::to_string(e.bell)); });
    hub.subscribe<Sank>([&](const Sank& e) { heard.push_back("sank " + e.boat); });
    hub.subscribe<Rang>([&](const Rang& e) { heard.push_back("second rang " + std::to_string(e.bell)); });

    hub.publish(Rang{1});
    hub.publish(Sank{"Dinghy"});
    hub.publish(Rang{2});
    hub.publish(3.5);  // a type nobody listens to is heard by nobody

    const std::vector<std::string> expected = {"first rang 1", "second rang 1", "sank Dinghy", "first rang 2", "second rang 2"};
    EXPECT_EQ(heard, expected);
}

// Listeners that change who listens while they hear an event: a trace writer
// that stops, a player made on a win, a player that goes on one.
TEST(EventHub, ListenersChangedWhileAnEventIsHeardTakeEffectFromTheNextEvent) {
    struct Case {
        const char* what;
        bool subscribeAnother;              // the first listener subscribes a third
        bool unsubscribeSecond;             // the first listener unsubscribes the second
        bool unsubscribeItself;             // the first listener unsubscribes itself
        std::vector<std::string> expected;  // over two events
    };
    const Case cases[] = {
        {"nothing changes", false, false, false, {"first 1", "second 1", "first 2", "second 2"}},
        {"a listener added meanwhile waits for the next event",
         true,
         false,
         false,
         {"first 1", "second 1", "first 2", "second 2", "third 2"}},
        {"a listener removed meanwhile hears nothing more", false, true, false, {"first 1", "first 2"}},
        {"a listener that removes itself still lets the others hear", false, false, true, {"first 1", "second 1", "second 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::EventHub hub;
        std::vector<std::string> heard;
        engine::EventHub::Token first = 0, second = 0;
        bool added = false;
        first = hub.subscribe<Rang>([&](const Rang& e) {
            heard.push_back("first " + std::to_string(e.bell));
            if (c.subscribeAnother && !added) {
                added = true;
                hub.subscribe<Rang>([&](const Rang& r) { heard.push_back("third " + std::to_string(r.bell)); });
            }
            if (c.unsubscribeSecond) hub.unsubscribe(second);
            if (c.unsubscribeItself) hub.unsubscribe(first);
        });
        second = hub.subscribe<Rang>([&](const Rang& e) { heard.push_back("second " + std::to_string(e.bell)); });
        hub.publish(Rang{1});
        hub.publish(Rang{2});
        EXPECT_EQ(heard, c.expected);
    }
}

TEST(EventHub, AnUnsubscribedListenerHearsNothingAndTheOthersStillDo) {
    engine::EventHub hub;
    int first = 0, second = 0;
    const engine::EventHub::Token token = hub.subscribe<Rang>([&](const Rang&) { ++first; });
    hub.subscribe<Rang>([&](const Rang&) { ++second; });
    hub.publish(Rang{1});
    hub.unsubscribe(token);
    hub.unsubscribe(token);  // twice is harmless
    hub.publish(Rang{2});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(EventHub, SubscriptionsHeldByAListenerEndWithIt) {
    engine::EventHub hub;
    int kept = 0, held = 0;
    hub.subscribe<Rang>([&](const Rang&) { ++kept; });
    {
        engine::EventSubscriptions subscriptions(hub);
        subscriptions.add<Rang>([&](const Rang&) { ++held; });
        subscriptions.add<Rang>([&](const Rang&) { ++held; });
        hub.publish(Rang{1});
    }
    hub.publish(Rang{2});
    EXPECT_EQ(held, 2);
    EXPECT_EQ(kept, 2);
}
