// GameBinary.h: runs the built game binary with arguments and collects what it prints (tests).
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testing_support {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// A shell command line, its standard error joined to its output.
inline RunResult runShell(const std::string& commandLine) {
    RunResult result;
    const std::string command = commandLine + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline RunResult runGame(const std::string& arguments) { return runShell(std::string(RAFTLINE_BINARY) + " " + arguments); }

}  // namespace testing_support
