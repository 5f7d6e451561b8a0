// ColorTally.cpp: the comparison and its one-line account.
#include "Scripts/Core/ColorTally.h"

namespace raftline {

// A colour met on one side only still has an entry, with 0 on the other side, so 4 customers
// without a seat fail here. An empty tally is balanced.
bool ColorTally::balanced() const {
    for (const auto& [color, count] : counts_) {
        if (count.customers != count.seats) return false;
    }
    return true;
}

std::string ColorTally::mismatch() const {
    std::string text;
    // The map's keys ascend, so -1 is reported first.
    for (const auto& [color, count] : counts_) {
        if (count.customers == count.seats) continue;
        if (!text.empty()) text += "; ";
        text += (color < 0 ? std::string("off the palette") : "colour " + std::to_string(color)) + ": " +
                std::to_string(count.customers) + " customer(s) for " + std::to_string(count.seats) + " seat(s)";
    }
    return text;
}

}  // namespace raftline
