// GameEventTrace.cpp: one trace line per game event, its fields in a fixed order.
#include "Scripts/Core/GameEventTrace.h"

#include "Scripts/Core/GameEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

#include <cmath>

namespace raftline {

void traceGameEvents(engine::World& world) {
    engine::EventHub& events = world.events();
    engine::Trace& trace = world.trace();

    events.subscribe<LevelLabelShown>([&trace](const LevelLabelShown& e) { trace.emit("label", {{"text", e.text}}); });
    events.subscribe<LevelStarted>([&trace](const LevelStarted& e) {
        engine::Trace::Fields fields{{"level", e.level}, {"stage", e.stage}};
        if (e.maxInitialise) fields["maxInitialise"] = *e.maxInitialise;
        trace.emit("level_start", fields);
    });
    events.subscribe<TutorialShown>([&trace](const TutorialShown& e) { trace.emit("tutorial", {{"index", e.index}}); });
    events.subscribe<QueueBuilt>([&trace](const QueueBuilt& e) {
        trace.emit("queue_built", {{"customers", e.customers},
                                   {"seats", e.seats},
                                   {"source", e.source == QueueBuilt::Source::Rafts ? "rafts" : "stage"}});
    });
    events.subscribe<StageFault>(
        [&trace](const StageFault& e) { trace.emit("stage_fault", {{"stage", e.stage}, {"piece", e.piece}}); });
    events.subscribe<RaftLookChanged>([&trace](const RaftLookChanged& e) {
        // A line of four fields for every raft that changes: built only for a trace that prints it.
        if (!trace.enabled()) return;
        trace.emit("raft", {{"raft", e.raft.name()},
                            {"state", e.selectable ? "selectable" : "covered"},
                            {"look", e.look},
                            {"color", {e.shown.r, e.shown.g, e.shown.b, e.shown.a}}});
    });
    events.subscribe<RaftTapped>([&trace](const RaftTapped& e) { trace.emit("tap", {{"raft", e.raft.name()}}); });
    events.subscribe<TapRefused>(
        [&trace](const TapRefused& e) { trace.emit("tap_refused", {{"raft", e.raft.name()}, {"reason", e.reason}}); });
    events.subscribe<RaftDocked>([&trace](const RaftDocked& e) {
        trace.emit("docked", {{"raft", e.raft.name()}, {"dock", e.dock ? e.dock->name() : ""}});
    });
    events.subscribe<CustomerBoarded>([&trace](const CustomerBoarded& e) {
        trace.emit("board", {{"customer", e.customer.name()}, {"raft", e.raft.name()}, {"seat", e.seat}, {"dock", e.dock}});
    });
    events.subscribe<CustomerLanded>([&trace](const CustomerLanded& e) {
        trace.emit("land", {{"customer", e.customer.name()}, {"raft", e.raft.name()}, {"seat", e.seat}});
    });
    events.subscribe<RaftDeparted>(
        [&trace](const RaftDeparted& e) { trace.emit("depart", {{"raft", e.raft.name()}, {"dock", e.dock}}); });
    events.subscribe<RemainingCountShown>(
        [&trace](const RemainingCountShown& e) { trace.emit("remaining", {{"text", e.text}}); });
    events.subscribe<DockCounters>([&trace](const DockCounters& e) {
        // These change with every jump and boarding: a line only for a debug trace.
        if (!trace.debugEnabled()) return;
        trace.emit("counters", {{"raftAboutToDoc", e.raftAboutToDoc}, {"isCustomerHandled", e.isCustomerHandled}});
    });
    events.subscribe<LevelFinished>([&trace](const LevelFinished& e) {
        engine::Trace::Fields fields{{"level", e.level}};
        if (e.next) fields["next"] = *e.next;
        if (e.stressStage) fields["stage"] = *e.stressStage;
        trace.emit(e.won ? "won" : "lost", fields);
    });
    events.subscribe<ResultScreenShown>(
        [&trace](const ResultScreenShown& e) { trace.emit("screen", {{"screen", e.screen}}); });
    events.subscribe<SettingsPanelShown>(
        [&trace](const SettingsPanelShown& e) { trace.emit("settings_panel", {{"open", e.open}}); });
    events.subscribe<SoundPlayed>([&trace](const SoundPlayed& e) {
        if (!trace.enabled()) return;
        engine::Trace::Fields fields{{"name", e.name}};
        if (e.pitch != 1.0f) fields["pitch"] = std::round(static_cast<double>(e.pitch) * 1000.0) / 1000.0;
        trace.emit("sound", fields);
    });
}

}  // namespace raftline
