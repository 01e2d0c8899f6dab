/*
 * Starts Chromium as a child process and talks to it in NUL-ended JSON messages over two pipes.
 * start() must succeed before the other calls: it forks the browser, attaches to a page and keeps
 * the session id that call() adds to page commands. call() and wait_event() both read through
 * read_message(), and events that arrive while an answer is awaited are queued for a later
 * wait_event(). Failures come back as null, false or an empty vector, and fault holds the last
 * recorded reason. The base64 functions carry binary data through the JSON texts.
 */
#include "browser/devtools.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

// Cut off at 0, since poll() takes a negative timeout to mean waiting without end.
int remaining_ms(clock_type::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

devtools_session::~devtools_session()
{
    if (to_browser >= 0)
        close(to_browser);
    if (from_browser >= 0)
        close(from_browser);
    if (pid > 0) {
        // The negative pid addresses the whole process group, so the browser's helpers die with
        // it; waitpid() then reaps the browser itself, which would otherwise stay a zombie.
        kill(-pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

bool devtools_session::start(const std::string& profile_dir)
{
    int in[2];   // we write, the browser reads on fd 3
    int out[2];  // the browser writes on fd 4, we read
    if (pipe(in) != 0 || pipe(out) != 0) {
        fault = "pipe";
        return false;
    }
    pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // fd 3 and 4 may be the pipes' own numbers: move them out of the way first.
        int read_end = fcntl(in[0], F_DUPFD, 10);
        int write_end = fcntl(out[1], F_DUPFD, 10);
        dup2(read_end, 3);
        dup2(write_end, 4);
        // Closes the moved copies and the parent's pipe ends that fork() duplicated. A browser
        // holding the write end of its own command pipe would not see end of file when the parent
        // closes it.
        for (int fd = 5; fd < 64; ++fd)
            close(fd);
        std::vector<std::string> args = {"chromium", "--headless", "--disable-gpu", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--remote-debugging-pipe",
                                         "--user-data-dir=" + profile_dir};
        if (geteuid() == 0)
            args.push_back("--no-sandbox");  // Chromium's sandbox refuses root
        args.push_back("about:blank");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // execvp() needs a null-ended array. The pointers refer into args, so args must not change
        // from here on.
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp() fails. _exit() skips the exit handlers and buffered output
        // copied from the parent, which then finds the pipe closed.
        _exit(127);
    }
    // Set here as well as in the child, because either may run first after fork().
    setpgid(pid, pid);
    // With the browser's ends closed here, its death shows as a closed pipe rather than as a wait
    // until the deadline.
    close(in[0]);
    close(out[1]);
    to_browser = in[1];
    from_browser = out[0];
    // Writing to a dead browser now fails with EPIPE, which call() reports, instead of ending the
    // test program. The setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
    json targets = call("Target.getTargets", json::object(), false);
    if (targets.is_null())
        return false;
    std::string target;
    for (const json& t : targets["targetInfos"])
        if (t.value("type", "") == "page")
            target = t.value("targetId", "");
    if (target.empty()) {
        json made = call("Target.createTarget", {{"url", "about:blank"}}, false);
        if (made.is_null())
            return false;
        target = made.value("targetId", "");
    }
    // flatten lets the page's messages share this pipe, told apart by sessionId, instead of being
    // wrapped in messages of the browser's session.
    json attached = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, false);
    if (attached.is_null())
        return false;
    page_session = attached.value("sessionId", "");
    return !call("Page.enable").is_null() && !call("Runtime.enable").is_null();
}

// Looks in pending first, so a message already received is returned even with a timeout of 0. One
// read may bring part of a message or several; what is left over stays in pending for the next
// call.
bool devtools_session::read_message(json& message, int timeout_ms)
{
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t end = pending.find('\0');
        if (end != std::string::npos) {
            message = json::parse(pending.substr(0, end), nullptr, false);
            pending.erase(0, end + 1);
            return !message.is_discarded();
        }
        pollfd p{from_browser, POLLIN, 0};
        int ready = poll(&p, 1, remaining_ms(deadline));
        if (ready <= 0) {
            fault = ready == 0 ? "no answer in time" : "poll";
            return false;
        }
        char buffer[65536];
        ssize_t n = read(from_browser, buffer, sizeof buffer);
        if (n <= 0) {
            fault = "the browser closed its pipe";
            return false;
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
}

json devtools_session::call(const std::string& method, const json& params, bool page, int timeout_ms)
{
    int id = next_id++;
    json command = {{"id", id}, {"method", method}, {"params", params}};
    if (page && !page_session.empty())
        command["sessionId"] = page_session;
    std::string text = command.dump();
    text.push_back('\0');
    size_t sent = 0;
    // A pipe may take only part of a long command, so the loop goes on from sent; a write
    // interrupted by a signal is tried again.
    while (sent < text.size()) {
        ssize_t n = write(to_browser, text.data() + sent, text.size() - sent);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            fault = "write to the browser failed";
            return json();
        }
        sent += static_cast<size_t>(n);
    }
    // One deadline covers the whole wait, so a stream of events cannot prolong it.
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        json message;
        if (!read_message(message, remaining_ms(deadline))) {
            fault = method + ": " + fault;
            return json();
        }
        // An answer with another id, such as a late one to a call that timed out, is dropped.
        if (message.contains("id") && message["id"] == id) {
            if (message.contains("error")) {
                fault = method + ": " + message["error"].dump();
                return json();
            }
            return message.value("result", json::object());
        }
        if (message.contains("method"))
            events.push_back(message);
    }
}

json devtools_session::wait_event(const std::string& method, int timeout_ms, bool (*match)(const json&))
{
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The queue is searched before the pipe is read, because the event may have come while
        // call() awaited its answer. Only the match is removed; the others keep their order.
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].value("method", "") == method) {
                json params = events[i].value("params", json::object());
                if (!match || match(params)) {
                    events.erase(events.begin() + static_cast<long>(i));
                    return params;
                }
            }
        }
        json message;
        if (!read_message(message, remaining_ms(deadline))) {
            fault = "waiting for " + method + ": " + fault;
            return json();
        }
        if (message.contains("method"))
            events.push_back(message);
    }
}

json devtools_session::evaluate(const std::string& expression, int timeout_ms)
{
    json result = call("Runtime.evaluate",
                       {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}, true,
                       timeout_ms);
    if (result.is_null())
        return json();
    if (result.contains("exceptionDetails")) {
        fault = "exception: " + result["exceptionDetails"].dump();
        return json();
    }
    // undefined has no value in the answer and gives null too, so null alone does not prove a
    // failure.
    return result["result"].value("value", json());
}

bool devtools_session::open(const std::string& url)
{
    // A load event left from an earlier page would end the wait below at once.
    events.clear();
    if (call("Page.navigate", {{"url", url}}).is_null())
        return false;
    return !wait_event("Page.loadEventFired", 30000).is_null();
}

std::vector<uint8_t> devtools_session::screenshot()
{
    json shot = call("Page.captureScreenshot", {{"format", "png"}, {"captureBeyondViewport", true}});
    if (shot.is_null())
        return {};
    return base64_decode(shot.value("data", ""));
}

std::vector<uint8_t> base64_decode(const std::string& text)
{
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    // Each digit adds 6 bits and a byte leaves as soon as 8 are there. "TWE=" gives 77 after two
    // digits and 97 after the third; '=' and other characters outside the alphabet are skipped,
    // and the 2 bits left over are dropped.
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+' ? 62 : c == '/' ? 63 : -1;
        if (v < 0)
            continue;
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return out;
}

std::string base64_encode(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out.push_back(digits[(v >> s) & 63]);
    }
    // One or two bytes remain and are padded with zero bits: the single byte 77 becomes "TQ==",
    // the pair 77, 97 becomes "TWE=".
    if (i < bytes.size()) {
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0u);
        out.push_back(digits[v >> 18]);
        out.push_back(digits[(v >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}
