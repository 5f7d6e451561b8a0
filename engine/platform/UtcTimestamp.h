// UtcTimestamp.h: a moment of the wall clock written as the analytics log stamps it.
#pragma once

#include <chrono>
#include <string>

namespace engine {

// "2026-12-24T11:15:43Z": UTC, whole seconds (a fraction is dropped, not rounded).
// Pure calendar arithmetic, so every platform stamps the same moment the same way.
std::string formatUtcTimestamp(std::chrono::system_clock::time_point moment);

}  // namespace engine
