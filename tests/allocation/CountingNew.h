// CountingNew.h: how many times the program has called operator new.
#pragma once

#include <cstdint>

namespace allocation_count {

// Only a program that links CountingNew.cpp counts: it replaces the global
// operator new, so it lives in a test binary of its own.
std::int64_t soFar();

}  // namespace allocation_count
