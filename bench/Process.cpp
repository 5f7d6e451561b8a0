// Process.cpp: fork, exec, a pipe for standard output, wait4 for the kernel's account.
#include "bench/Process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// Starts a program in a forked child, collects its standard output through a pipe, then reaps it
// with wait4 for exit status, CPU time and peak memory. If pipe or fork fails, the caller gets a
// default ProcessRun, whose exitedCleanly is false. The other code finds the running executable
// through /proc and ties a temporary folder's life to an object.
ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
    ProcessRun run;
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers aim into the strings of args, so args must not change before execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return run;
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // Runs after the fork, so the parent's own environment stays as it was.
        for (const auto& [name, value] : environment) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        execv(program.c_str(), argv.data());
        // Reached only if execv fails; status 127 leaves exitedCleanly false in the parent.
        _exit(127);
    }
    // While the parent held this write end, read would never report end of output.
    close(fds[1]);
    char buffer[65536];
    // Drained before waiting, since a child blocked on a full pipe would never exit.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // For example, 2 s and 500000 us give 2.5.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakRssKb = usage.ru_maxrss;
    run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string benchBinary() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link gives an empty string.
    return error ? std::string() : self.string();
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "raftline-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place; on failure path_ stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench
