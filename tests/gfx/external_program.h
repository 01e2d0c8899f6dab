// Runs another program (ImageMagick, Chromium) for a test: in its own process
// group, output to a file, with a time limit; the whole group is killed
// afterwards, so no helper process outlives the test.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/game_rom.h"

struct program_run {
    int status = -1;      // exit status, -1 when it did not exit by itself
    bool timed_out = false;
    std::string out;      // standard output
};

inline program_run run_program(const std::vector<std::string>& args, int seconds, const std::string& scratch_file)
{
    program_run run;
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        int out = open(scratch_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = open("/dev/null", O_RDWR);
        dup2(out, 1);
        dup2(null, 2);
        dup2(null, 0);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so the group exists whichever runs first
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            run.timed_out = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);  // helpers the program left behind
    run.out = read_text(scratch_file);
    unlink(scratch_file.c_str());
    return run;
}

// True when a program of that name is on the PATH.
inline bool program_exists(const std::string& name)
{
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        std::string candidate = path.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
