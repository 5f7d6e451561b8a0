// ColourTally.cpp: the comparison and its one-line account.
#include "Scripts/Core/ColourTally.h"

namespace raftline {

// Compares customers with seats for each colour class, as a yes or no and as text; a class that
// only one side added counts 0 on the other.
bool ColourTally::balanced() const {
    for (const auto& [colour, count] : counts_) {
        if (count.customers != count.seats) return false;
    }
    return true;
}

std::string ColourTally::mismatch() const {
    std::string text;
    // The map runs by ascending key, so -1, off the palette, comes first.
    for (const auto& [colour, count] : counts_) {
        if (count.customers == count.seats) continue;
        if (!text.empty()) text += "; ";
        text += (colour < 0 ? std::string("off the palette") : "colour " + std::to_string(colour)) + ": " +
                std::to_string(count.customers) + " customer(s) for " + std::to_string(count.seats) + " seat(s)";
    }
    return text;
}

}  // namespace raftline
