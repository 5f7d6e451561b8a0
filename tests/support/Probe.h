// Probe.h: a component that records its lifecycle calls, for ordering tests.
#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

using CallLog = std::vector<std::string>;

// Entries read label.call, so a probe labelled a logs a.awake. In awake, start and update the
// entry is written before the test's hook runs, so whatever the hook logs comes after it.
class Probe : public engine::Component {
public:
    Probe() = default;
    Probe(CallLog* log, std::string label) : log_(log), label_(std::move(label)) {}

    std::function<void(Probe&)> onAwake;
    std::function<void(Probe&)> onStart;
    std::function<void(Probe&)> onUpdate;
    int updates = 0;

protected:
    void awake() override;
    void onEnable() override { record("onEnable"); }
    void onDisable() override { record("onDisable"); }
    void start() override;
    void update() override;
    void onDestroy() override { record("onDestroy"); }

private:
    void record(const char* what);

    // Borrowed: it must outlive the probe, whose onDestroy still writes to it. Null records
    // nothing.
    CallLog* log_ = nullptr;
    std::string label_;
};

}  // namespace testing_support
