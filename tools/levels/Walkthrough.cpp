// Walkthrough.cpp: the figures of the level, then one paragraph per tap of the walk.
#include "tools/levels/Walkthrough.h"

#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Play/SettledPlay.h"
#include "tools/levels/LevelDifficulty.h"

#include <cstdio>
#include <sstream>

namespace raftline::levels {

namespace {

// How many of the queue's next customers a line shows.
constexpr int kQueueShown = 12;

// Three decimals fit easily in the buffer, and snprintf would cut a longer number short instead of
// writing past the end. A share of 0.25 comes out as "0.250".
std::string share(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

// The table is indexed by palette class, so its order has to follow the numbering of
// rules::paletteClass. The range test comes before the lookup, and a class outside 0 to 6 gives
// "off-palette".
std::string colorName(const engine::Color& color) {
    static const char* const kNames[] = {"yellow", "green", "orange", "pink", "cyan", "red", "purple"};
    const int cls = rules::paletteClass(color);
    return cls >= 0 && cls < 7 ? kNames[cls] : "off-palette";
}

// `text` is assigned only once the whole walk has been told, so a false return leaves the caller's
// string as it was. `error` is overwritten in either case, and is empty on success.
bool Walkthrough::tell(const LevelModel& model, const std::vector<engine::Color>& queue, const std::vector<bool>& hidden,
                       std::string& text, std::string& error) {
    const SettledPlay::Puzzle puzzle = SettledPlay::puzzleFor(model, queue);
    error = SettledPlay::unsupported(puzzle);
    if (!error.empty()) return false;
    LevelDifficulty difficulty(puzzle);
    const LevelDifficulty::Figures figures = difficulty.figures();
    if (!figures.winnable) {
        error = "no order of taps wins this queue";
        return false;
    }
    // The walk steps through the same play object that the difficulty figures are computed on, so
    // the states it reaches can be handed straight to difficulty.at(). The reference is good only
    // while `difficulty` lives.
    const SettledPlay& play = difficulty.play();

    std::ostringstream out;
    out << "level " << model.level << " (" << model.stage << "): " << model.rafts.size() << " rafts, " << queue.size()
        << " customers, " << model.docks << " docks, " << (model.fixedQueue ? "a fixed queue" : "a shuffled queue") << "\n"
        << "random-tap win share " << share(figures.randomWin) << "; E[crit] " << share(figures.expectedCritical) << "; "
        << figures.winningFirstMoves << " of " << figures.firstMoves << " first taps can still win; "
        << (figures.canBeLost ? "can be lost" : "cannot be lost") << "\n";

    // The walk takes, at each choice, the winning tap after which most choices
    // that can lose are still to come: the line that asks the most of a player.
    SettledPlay::State s = play.start();
    int critical = 0, taps = 0;
    while (play.outcome(s) == SettledPlay::Outcome::Open) {
        ++taps;
        out << "\ntap " << taps << ": queue";
        // With 30 customers and s.next at 5, this lists customers 5 to 16, then " ..." because 30
        // is more than 17, then "(25 waiting)".
        for (int q = s.next; q < static_cast<int>(queue.size()) && q < s.next + kQueueShown; ++q) {
            // The head of the queue is shown even if it was hidden before. The size test must come
            // ahead of the lookup, since `hidden` may be empty.
            const bool shownHidden = q > s.next && static_cast<std::size_t>(q) < hidden.size() &&
                                     hidden[static_cast<std::size_t>(q)];
            out << " " << (shownHidden ? std::string("?") : colorName(queue[static_cast<std::size_t>(q)]));
        }
        if (static_cast<int>(queue.size()) > s.next + kQueueShown) out << " ...";
        out << " (" << queue.size() - static_cast<std::size_t>(s.next) << " waiting)\n  docks:";
        for (int d = 0; d < model.docks; ++d) {
            const int r = s.raft[static_cast<std::size_t>(d)];
            // A negative raft index marks a free dock, so it must be caught before it is used to
            // index model.rafts.
            if (r < 0) {
                out << " [free]";
            } else {
                const RaftModel& raft = model.rafts[static_cast<std::size_t>(r)];
                out << " [" << raft.name << ", " << colorName(raft.color) << " "
                    << static_cast<int>(s.load[static_cast<std::size_t>(d)]) << "/" << raft.seats << "]";
            }
        }
        out << "\n";
        int tappable = 0, losing = 0, chosen = -1;
        // Starting below zero lets a winning tap with no critical choices after it still be
        // chosen. The comparison is strict, so of equal taps the lowest raft index wins.
        double chosenCritical = -1.0;
        std::vector<std::pair<int, LevelDifficulty::Node>> options;
        for (int r = 0; r < static_cast<int>(model.rafts.size()); ++r) {
            if (!play.tappable(s, r)) continue;
            ++tappable;
            const LevelDifficulty::Node after = difficulty.at(play.tap(s, r));
            options.emplace_back(r, after);
            if (!after.winnable) {
                ++losing;
            } else if (after.expectedCritical > chosenCritical) {
                chosen = r;
                chosenCritical = after.expectedCritical;
            }
        }
        if (chosen < 0) break;  // cannot happen on a winnable line
        if (losing > 0) ++critical;
        out << "  " << tappable << " raft(s) can be tapped"
            << (losing > 0 ? ", " + std::to_string(losing) + " of them lose: a critical choice" : "")
            << "; * is the tap this walk takes\n";
        // The options are printed in a second pass because the starred tap is known only after
        // every raft has been tried.
        for (const auto& [r, after] : options) {
            const RaftModel& raft = model.rafts[static_cast<std::size_t>(r)];
            out << "    " << (r == chosen ? "* " : "  ") << raft.name << " (" << colorName(raft.color) << ", " << raft.seats
                << " seats): "
                << (after.winnable ? "still wins, random taps from there win " + share(after.randomWin) : std::string("loses"))
                << "\n";
        }
        s = play.tap(s, chosen);
    }
    out << "\nwon after " << taps << " taps, " << critical << " of them critical choices\n";
    text = out.str();
    return true;
}

}  // namespace raftline::levels
