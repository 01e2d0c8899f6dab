// Programs and jobs run in a child process for a test: the command-line tool
// as users run it, or a core job under limits the test process must not take
// on itself (another user, a memory or file-size limit, an alarm).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct process_result {
    int status = -1;  // exit status; -1 when killed (by a signal or the deadline)
    bool timed_out = false;
    std::string out;  // standard output
    std::string err;  // standard error
};

#if !defined(_WIN32)

#include <sys/resource.h>
#include <sys/types.h>

constexpr uid_t nobody_user = 65534;

// A child can drop to nobody_user (and files be given to it) only when the
// tests run as root; the tests that need it skip elsewhere.
bool can_become_nobody();
constexpr const char no_nobody_reason[] = "needs root, to run a child as the nobody user";

struct child_limits {
    rlim_t address_space = RLIM_INFINITY;  // RLIMIT_AS
    bool as_nobody = false;                // the child drops to nobody_user (the tests run as root)
    rlim_t file_size = RLIM_INFINITY;      // RLIMIT_FSIZE; a write past it fails with EFBIG
};

struct run_options {
    child_limits limits;
    bool stop_before_write = false;  // gmtool stops itself (SIGSTOP) before every write
    int deadline_seconds = 300;      // then the program is killed
};

// Starts program with args in the current folder: standard input /dev/null,
// output and error into out_path and err_path. Returns its process id.
pid_t start_process(const char* program, const std::vector<std::string>& args, const std::string& out_path,
                    const std::string& err_path, const run_options& options = {});

// Runs program to its end (or kills it at the deadline); its output is caught
// in files outside the working folder, so the folder holds only what it wrote.
process_result run_process(const char* program, const std::vector<std::string>& args,
                           const run_options& options = {});

struct child_outcome {
    int result = -1;      // what job returned; 99 when the limits could not be set
    bool pending = false; // error_pending after job
    std::string message;  // error_text when pending, else empty
    bool hung = false;    // the alarm went off
};

// The id of a process that has ended (a child started and reaped), for
// leftovers of a run that is gone.
pid_t gone_process_id();

// Runs job in a forked child under limits (alarm_seconds > 0: killed by an
// alarm after that long) and brings back its result and message.
child_outcome run_in_child(const std::function<int()>& job, const child_limits& limits = {},
                           unsigned alarm_seconds = 0);

#else

// Runs program (a path of the build machine; under Wine, where its root is
// drive Z:, it becomes Z:\...) with the command line args in the current
// folder, killed at the deadline; output caught in temporary files.
process_result run_process(const std::string& program, const std::string& args, int deadline_seconds = 300);

#endif
