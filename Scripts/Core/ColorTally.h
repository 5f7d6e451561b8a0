// ColorTally.h: customers and seats counted by palette colour, and where a queue fails to fill its seats.
#pragma once

#include <map>
#include <string>

namespace raftline {

// A level ends only when every raft has sailed, and a raft sails only when full:
// a queue must bring exactly as many customers of each colour as there are
// seats. One too few and a raft waits for ever; one too many and the level is
// won with customers still queued. Colours are palette classes
// (rules::paletteClass), so colours 4 and 7 count as one, as boarding sees them;
// -1 gathers every colour off the palette.
class ColorTally {
public:
    void addCustomer(int paletteClass) { ++counts_[paletteClass].customers; }
    void addSeats(int paletteClass, int seats) { counts_[paletteClass].seats += seats; }

    bool balanced() const;
    // The colours that differ, in palette order: "colour 2: 4 customer(s) for 5
    // seat(s); colour 3: 6 customer(s) for 5 seat(s)"; "" when balanced.
    std::string mismatch() const;

private:
    struct Count {
        int customers = 0;
        int seats = 0;
    };
    std::map<int, Count> counts_;
};

}  // namespace raftline
