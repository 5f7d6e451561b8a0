// GameBinary.h: runs the built game binary with arguments and collects what it prints (tests).
#pragma once

#include <string>

namespace testing_support {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// A shell command line, its standard error joined to its output.
RunResult runShell(const std::string& commandLine);

#ifdef RAFTLINE_BINARY
// The game this test binary was built beside: only the test binaries that run
// the game are given its path.
inline RunResult runGame(const std::string& arguments) { return runShell(std::string(RAFTLINE_BINARY) + " " + arguments); }
#endif

}  // namespace testing_support
