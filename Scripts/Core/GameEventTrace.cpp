// GameEventTrace.cpp: one trace line per game event, its fields in a fixed order.
#include "Scripts/Core/GameEventTrace.h"

#include "Scripts/Core/GameEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/core/EventHub.h"

#include <cmath>

namespace raftline {

namespace {

// Hands each event of a kind to its line writer while the trace is on, so a
// game that is not traced builds none of the lines' fields.
struct TraceLines {
    // The two references point at the world's own hub and trace, which have to outlive the
    // subscriptions made through them.
    engine::EventHub& events;
    engine::Trace& trace;

    template <class E, class Write>
    void each(Write write) {
        // The capture binds to the trace that the member refers to, not to this struct. That
        // matters because the struct is a local of traceGameEvents and is gone once it returns,
        // while the subscribed listeners go on running.
        events.subscribe<E>([&trace = trace, write](const E& e) {
            // Asked again at each event, so switching the trace on or off takes effect without
            // subscribing anew.
            if (trace.enabled()) write(trace, e);
        });
    }
};

}  // namespace

// Every call subscribes the whole set again, so a second call on the same world would write each
// line twice.
void traceGameEvents(engine::World& world) {
    using engine::Trace;
    TraceLines lines{world.events(), world.trace()};

    lines.each<LevelLabelShown>([](Trace& t, const LevelLabelShown& e) { t.emit("label", {{"text", e.text}}); });
    lines.each<LevelStarted>([](Trace& t, const LevelStarted& e) {
        Trace::Fields fields{{"level", e.level}, {"stage", e.stage}};
        // An optional value that is not set leaves its key out of the line altogether, so a reader
        // has to test for the key.
        if (e.maxInitialise) fields["maxInitialise"] = *e.maxInitialise;
        t.emit("level_start", fields);
    });
    lines.each<TutorialShown>([](Trace& t, const TutorialShown& e) { t.emit("tutorial", {{"index", e.index}}); });
    lines.each<QueueBuilt>([](Trace& t, const QueueBuilt& e) {
        t.emit("queue_built", {{"customers", e.customers},
                               {"seats", e.seats},
                               {"source", e.source == QueueBuilt::Source::Rafts ? "rafts" : "stage"}});
    });
    lines.each<StageFault>([](Trace& t, const StageFault& e) {
        t.emit("stage_fault", {{"stage", e.stage}, {"piece", e.piece}});
    });
    lines.each<RaftLookChanged>([](Trace& t, const RaftLookChanged& e) {
        t.emit("raft", {{"raft", e.raft.name()},
                        {"state", e.selectable ? "selectable" : "covered"},
                        {"look", e.look},
                        {"color", {e.shown.r, e.shown.g, e.shown.b, e.shown.a}}});
    });
    lines.each<RaftTapped>([](Trace& t, const RaftTapped& e) { t.emit("tap", {{"raft", e.raft.name()}}); });
    lines.each<TapRefused>([](Trace& t, const TapRefused& e) {
        t.emit("tap_refused", {{"raft", e.raft.name()}, {"reason", e.reason}});
    });
    lines.each<RaftDocked>([](Trace& t, const RaftDocked& e) {
        // This line gives the dock by its object's name, or empty text when the event carries
        // none. The board and depart lines give a dock number instead, so matching them up takes
        // the level's list of docks.
        t.emit("docked", {{"raft", e.raft.name()}, {"dock", e.dock ? e.dock->name() : ""}});
    });
    lines.each<CustomerBoarded>([](Trace& t, const CustomerBoarded& e) {
        t.emit("board", {{"customer", e.customer.name()}, {"raft", e.raft.name()}, {"seat", e.seat}, {"dock", e.dock}});
    });
    lines.each<CustomerLanded>([](Trace& t, const CustomerLanded& e) {
        t.emit("land", {{"customer", e.customer.name()}, {"raft", e.raft.name()}, {"seat", e.seat}});
    });
    lines.each<RaftDeparted>([](Trace& t, const RaftDeparted& e) {
        t.emit("depart", {{"raft", e.raft.name()}, {"dock", e.dock}});
    });
    lines.each<RemainingCountShown>([](Trace& t, const RemainingCountShown& e) { t.emit("remaining", {{"text", e.text}}); });
    lines.each<DockCounters>([](Trace& t, const DockCounters& e) {
        // These change with every jump and boarding: a line only for a debug trace.
        if (!t.debugEnabled()) return;
        t.emit("counters", {{"raftAboutToDoc", e.raftAboutToDoc}, {"isCustomerHandled", e.isCustomerHandled}});
    });
    lines.each<LevelFinished>([](Trace& t, const LevelFinished& e) {
        Trace::Fields fields{{"level", e.level}};
        // The outcome is the line's own name, "won" or "lost", and not a field. Winning level 4
        // with 5 stored next writes "won" with level 4 and next 5.
        if (e.next) fields["next"] = *e.next;
        if (e.stressStage) fields["stage"] = *e.stressStage;
        t.emit(e.won ? "won" : "lost", fields);
    });
    lines.each<ResultScreenShown>([](Trace& t, const ResultScreenShown& e) { t.emit("screen", {{"screen", e.screen}}); });
    lines.each<SettingsPanelShown>([](Trace& t, const SettingsPanelShown& e) { t.emit("settings_panel", {{"open", e.open}}); });
    lines.each<HintShown>([](Trace& t, const HintShown& e) {
        // The key stays in the line even without a raft, holding an empty value. The name is
        // wrapped in Fields because both arms of the choice need one type.
        t.emit("hint", {{"raft", e.raft ? Trace::Fields(e.raft->name()) : Trace::Fields()}});
    });
    lines.each<UnwinnableNoticed>([](Trace& t, const UnwinnableNoticed& e) {
        // Rounded to whole milliseconds: 12.34567 becomes 12345.67, then 12346, and is written as
        // 12.346.
        t.emit("unwinnable", {{"level", e.level}, {"seconds", std::round(e.seconds * 1000.0) / 1000.0}});
    });
    lines.each<LevelMapShown>([](Trace& t, const LevelMapShown& e) {
        t.emit("level_map", {{"highest", e.highest}, {"current", e.current}});
    });
    lines.each<LevelChosen>([](Trace& t, const LevelChosen& e) { t.emit("level_chosen", {{"level", e.level}}); });
    lines.each<SoundPlayed>([](Trace& t, const SoundPlayed& e) {
        Trace::Fields fields{{"name", e.name}};
        // Normal pitch is left out. The cast to double comes before the rounding, so that a float
        // 1.1, which is really about 1.10000002, is written as 1.1. The test sees the unrounded
        // pitch, so 1.0004 still writes a field, with the value 1.
        if (e.pitch != 1.0f) fields["pitch"] = std::round(static_cast<double>(e.pitch) * 1000.0) / 1000.0;
        t.emit("sound", fields);
    });
}

}  // namespace raftline
