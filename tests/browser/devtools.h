// Headless Chromium driven through its DevTools protocol over a pipe
// (--remote-debugging-pipe: commands in on fd 3, answers and events out on
// fd 4, each a JSON text ended by a NUL byte). The browser runs in its own
// process group, which is killed when the session ends, so no helper
// outlives a test.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

using json = nlohmann::json;

struct devtools_session {
    pid_t pid = -1;
    int to_browser = -1;
    int from_browser = -1;
    std::string pending;        // bytes read but not yet a whole message
    std::vector<json> events;   // events seen, in order
    int next_id = 1;
    std::string page_session;   // the attached page's sessionId
    std::string fault;          // why the last step failed

    devtools_session() = default;
    devtools_session(const devtools_session&) = delete;
    devtools_session& operator=(const devtools_session&) = delete;
    ~devtools_session();

    // Starts chromium with a fresh profile in profile_dir and attaches to its page.
    bool start(const std::string& profile_dir);
    // A command to the page (or to the browser with page = false); the result,
    // or a null json with fault set (an error answer, or no answer in time).
    json call(const std::string& method, const json& params = json::object(), bool page = true,
              int timeout_ms = 30000);
    // Waits for an event of that name whose params match (when given); its params, or null.
    json wait_event(const std::string& method, int timeout_ms, bool (*match)(const json&) = nullptr);
    // Runs a JavaScript expression in the page (awaiting a promise) and gives its value.
    json evaluate(const std::string& expression, int timeout_ms = 30000);
    // Navigates and waits for the load event.
    bool open(const std::string& url);
    // The page as a PNG.
    std::vector<uint8_t> screenshot();

private:
    bool read_message(json& message, int timeout_ms);
};

std::vector<uint8_t> base64_decode(const std::string& text);
std::string base64_encode(const std::vector<uint8_t>& bytes);
