// Walkthrough.cpp: the figures of the level, then one paragraph per tap of the plan.
#include "tools/levels/Walkthrough.h"

#include "Scripts/Core/Rules.h"
#include "app/common/LevelSolver.h"
#include "app/common/SettledPlay.h"
#include "tools/levels/LevelDifficulty.h"

#include <cstdio>
#include <sstream>

namespace raftline::levels {

namespace {

// How many of the queue's next customers a line shows.
constexpr int kQueueShown = 12;

std::string share(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

std::string colourName(const engine::Color& colour) {
    static const char* const kNames[] = {"yellow", "green", "orange", "pink", "cyan", "red", "purple"};
    const int cls = rules::paletteClass(colour);
    return cls >= 0 && cls < 7 ? kNames[cls] : "off-palette";
}

bool Walkthrough::tell(const LevelModel& model, const std::vector<engine::Color>& queue, const std::vector<bool>& hidden,
                       std::string& text, std::string& error) {
    const SettledPlay::Puzzle puzzle = SettledPlay::puzzleFor(model, queue);
    const LevelSolver::Result solved = LevelSolver::solve(puzzle);
    if (!solved.unsupported.empty()) {
        error = solved.unsupported;
        return false;
    }
    if (!solved.winnable) {
        error = "no order of taps wins this queue";
        return false;
    }
    LevelDifficulty difficulty(puzzle);
    const LevelDifficulty::Figures figures = difficulty.figures();
    const SettledPlay& play = difficulty.play();

    std::ostringstream out;
    out << "level " << model.level << " (" << model.stage << "): " << model.rafts.size() << " rafts, " << queue.size() << " customers, "
        << model.docks << " docks, " << (model.fixedQueue ? "a fixed queue" : "a shuffled queue") << "\n"
        << "random-tap win share " << share(figures.randomWin) << "; E[crit] " << share(figures.expectedCritical) << "; "
        << figures.winningFirstMoves << " of " << figures.firstMoves << " first taps can still win; "
        << (figures.canBeLost ? "can be lost" : "cannot be lost") << "\n";

    SettledPlay::State s = play.start();
    int critical = 0;
    for (std::size_t step = 0; step < solved.plan.size(); ++step) {
        out << "\ntap " << step + 1 << ": queue";
        for (int q = s.next; q < static_cast<int>(queue.size()) && q < s.next + kQueueShown; ++q) {
            const bool shownHidden = q > s.next && static_cast<std::size_t>(q) < hidden.size() && hidden[static_cast<std::size_t>(q)];
            out << " " << (shownHidden ? std::string("?") : colourName(queue[static_cast<std::size_t>(q)]));
        }
        if (static_cast<int>(queue.size()) > s.next + kQueueShown) out << " ...";
        out << " (" << queue.size() - static_cast<std::size_t>(s.next) << " waiting)\n  docks:";
        for (int d = 0; d < model.docks; ++d) {
            const int r = s.raft[static_cast<std::size_t>(d)];
            if (r < 0) {
                out << " [free]";
            } else {
                const RaftModel& raft = model.rafts[static_cast<std::size_t>(r)];
                out << " [" << raft.name << ", " << colourName(raft.colour) << " " << static_cast<int>(s.load[static_cast<std::size_t>(d)]) << "/"
                    << raft.seats << "]";
            }
        }
        out << "\n";
        int taps = 0, losing = 0;
        std::ostringstream choices;
        for (int r = 0; r < static_cast<int>(model.rafts.size()); ++r) {
            if (!play.tappable(s, r)) continue;
            ++taps;
            const RaftModel& raft = model.rafts[static_cast<std::size_t>(r)];
            const LevelDifficulty::Node after = difficulty.at(play.tap(s, r));
            losing += after.winnable ? 0 : 1;
            choices << "    " << (r == solved.plan[step] ? "* " : "  ") << raft.name << " (" << colourName(raft.colour) << ", " << raft.seats
                    << " seats): " << (after.winnable ? "still wins, random taps from there win " + share(after.randomWin) : std::string("loses"))
                    << "\n";
        }
        if (losing > 0) ++critical;
        out << "  " << taps << " raft(s) can be tapped" << (losing > 0 ? ", " + std::to_string(losing) + " of them lose: a critical choice" : "")
            << "; * is the plan's tap\n"
            << choices.str();
        s = play.tap(s, solved.plan[step]);
    }
    out << "\nwon after " << solved.plan.size() << " taps, " << critical << " of them critical choices\n";
    text = out.str();
    return true;
}

}  // namespace raftline::levels
