// Probe.cpp: each lifecycle call written to the log, then the test's own hook.
#include "tests/support/Probe.h"

namespace testing_support {

void Probe::awake() {
    record("awake");
    if (onAwake) onAwake(*this);
}

void Probe::start() {
    record("start");
    if (onStart) onStart(*this);
}

void Probe::update() {
    ++updates;
    record("update");
    if (onUpdate) onUpdate(*this);
}

void Probe::record(const char* what) {
    if (log_) log_->push_back(label_ + "." + what);
}

}  // namespace testing_support
