/*
 * Runs programs, and on POSIX systems also plain functions, in separate processes so that tests
 * can observe exit codes, output, hangs and resource limits. A program's output goes to scratch
 * files, which are read back and removed once it has ended or been killed at its deadline. A
 * function runs in a forked copy of the test and sends its result and pending message back through
 * a pipe. The Windows half offers only the program runner, with a different signature.
 */
#include "support/child_process.h"

#include <cstdio>
#include <filesystem>

#include "base/messages.h"
#include "support/test_files.h"

#if !defined(_WIN32)

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// In the child: applies limits; false when one cannot be set.
bool apply_limits(const child_limits& limits)
{
    // RLIM_INFINITY means the limit is left as inherited. Otherwise the soft and hard limits are
    // set alike, so an unprivileged child can't raise them again.
    if (limits.address_space != RLIM_INFINITY) {
        rlimit limit{limits.address_space, limits.address_space};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return false;
    }
    if (limits.file_size != RLIM_INFINITY) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        rlimit limit{limits.file_size, limits.file_size};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
    }
    // The group must change first: after setuid the process no longer has the right to call
    // setgid.
    if (limits.as_nobody && (setgid(nobody_user) != 0 || setuid(nobody_user) != 0))
        return false;
    return true;
}

}  // namespace

// Returns at once with the child's id, or -1 if fork fails; the caller must wait for the child.
// Exit code 126 means that a limit could not be set and 127 that the program could not be started.
pid_t start_process(const char* program, const std::vector<std::string>& args, const std::string& out_path,
                    const std::string& err_path, const run_options& options)
{
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        // The output files are opened before the limits apply, so a child that becomes nobody can
        // still write to files it could not open itself.
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (options.stop_before_write)
            setenv("GMTOOLS_TEST_STOP_BEFORE_WRITE", "1", 1);
        else
            unsetenv("GMTOOLS_TEST_STOP_BEFORE_WRITE");
        if (!apply_limits(options.limits))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        // execv finds the end of the arguments by this null pointer. The strings belong to program
        // and args, which stay alive until the call.
        argv.push_back(nullptr);
        execv(program, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and unflushed output copied
        // from the test process.
        _exit(127);
    }
    return pid;
}

process_result run_process(const char* program, const std::vector<std::string>& args, const run_options& options)
{
    const std::string out_path = scratch_file_path(".out");
    const std::string err_path = scratch_file_path(".err");
    pid_t pid = start_process(program, args, out_path, err_path, options);
    process_result result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.deadline_seconds);
    // With WNOHANG, waitpid gives 0 while the child is still running, so the loop polls every 5 ms
    // until it ends or the deadline passes.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This wait blocks until the killed child is collected, so no zombie stays behind and
            // the output files are no longer being written by it.
            waitpid(pid, &status, 0);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Both a timeout and death by a signal give -1; timed_out tells them apart.
    result.status = !result.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

// The child sends its result, a bar, a pending flag and the message: "1|1Disk full" is read as
// result 1, pending, "Disk full", and "0|0" as result 0 with no message. If the child dies before
// writing, the outcome keeps its default values apart from hung.
child_outcome run_in_child(const std::function<int()>& job, const child_limits& limits, unsigned alarm_seconds)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        // Unless the job handles SIGALRM, the signal ends the child, and the parent reports that
        // as hung.
        if (alarm_seconds > 0)
            alarm(alarm_seconds);
        const bool ready = apply_limits(limits);
        clear_failure();
        // 99 stands for limits that could not be set, so a job should not use it as its own
        // result.
        const int result = ready ? job() : 99;
        // _exit does not flush stdio, so text the job printed would be lost without this.
        std::fflush(stdout);
        std::string text = std::to_string(result) + "|" + (error_pending ? "1" + std::string(error_text) : "0");
        (void)!write(channel[1], text.data(), text.size());
        _exit(0);
    }
    // The parent must close its own writing end, or read would never see the end of the data.
    close(channel[1]);
    std::string received;
    char buffer[512];
    ssize_t got;
    // Everything is read before waiting. A child whose message overfills the pipe would otherwise
    // block in write while the parent blocks in waitpid.
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    child_outcome outcome;
    outcome.hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    size_t bar = received.find('|');
    if (bar != std::string::npos && bar + 1 < received.size()) {
        outcome.result = std::stoi(received.substr(0, bar));
        outcome.pending = received[bar + 1] == '1';
        outcome.message = received.substr(bar + 2);
    }
    return outcome;
}

pid_t gone_process_id()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Once the child is collected, its id names no process, until the system gives the number out
    // again.
    waitpid(child, &status, 0);
    return child;
}

bool can_become_nobody() { return geteuid() == 0; }

#else

#include <windows.h>

#include "base/windows_text.h"

namespace {

HANDLE inheritable_file(const std::string& path)
{
    // The TRUE makes the handle inheritable, which the child needs to use it as its output.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

std::string windows_path(std::string path)
{
    // Only paths starting with a slash change: /tmp/a becomes Z:\tmp\a, and others pass through as
    // they are.
    if (!path.empty() && path[0] == '/') {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        path = "Z:" + path;
    }
    return path;
}

}  // namespace

// Here args is one string appended as it stands, so the caller must quote arguments that contain
// spaces. Only the program path is quoted here.
process_result run_process(const std::string& program, const std::string& args, int deadline_seconds)
{
    const std::string out_path = scratch_file_path(".out");
    const std::string err_path = scratch_file_path(".err");
    HANDLE out = inheritable_file(out_path);
    HANDLE err = inheritable_file(err_path);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    // The command line is UTF-8 like every text of ours; the child gets it whole as UTF-16.
    std::wstring line;
    utf16_from_utf8("\"" + windows_path(program) + "\" " + args, line);
    // CreateProcessW may write into the command line, so it gets a modifiable copy ending in a
    // null.
    std::vector<wchar_t> command(line.begin(), line.end());
    command.push_back(L'\0');
    process_result result;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(deadline_seconds) * 1000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            // TerminateProcess only requests the end; waiting makes sure the process is gone
            // before its output is read.
            WaitForSingleObject(process.hProcess, INFINITE);
            result.timed_out = true;
        }
        DWORD code = 0;
        if (!result.timed_out && GetExitCodeProcess(process.hProcess, &code))
            result.status = static_cast<int>(code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // These handles don't share deletion, so the files could not be deleted while they are open.
    CloseHandle(out);
    CloseHandle(err);
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    DeleteFileA(out_path.c_str());
    DeleteFileA(err_path.c_str());
    return result;
}

#endif
