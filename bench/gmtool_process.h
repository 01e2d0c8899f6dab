// gmtool as a whole process, for the benchmarks that time it as a user runs
// it: start-up, set-up and the writes to disk included. Each benchmark
// target defines GMTOOL_PATH, the program of its build.
#pragma once

#include <spawn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// gmtool with args in the current folder, its output to /dev/null, waited
// for without polling: the exit status; cpu_seconds, when given, adds its
// processor time.
inline int run_gmtool(const std::vector<std::string>& args, double* cpu_seconds = nullptr)
{
    std::vector<std::string> words = {GMTOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    struct rusage usage {};
    if (posix_spawn(&pid, GMTOOL_PATH, &actions, nullptr, argv.data(), environ) == 0)
        wait4(pid, &status, 0, &usage);
    if (cpu_seconds)
        *cpu_seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
