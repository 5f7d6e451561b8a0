// GameBinary.cpp: a command line run through the shell, its output read to the end.
#include "tests/support/GameBinary.h"

#include <array>
#include <cstdio>

#include <sys/wait.h>

namespace testing_support {

RunResult runShell(const std::string& commandLine) {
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

}  // namespace testing_support
