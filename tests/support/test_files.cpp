/*
 * Reads and writes whole files as raw bytes, makes scratch places under the temporary folder,
 * lists folders in sorted order and prepares texts for comparison. The text functions go through
 * the byte functions, so both report a failed stream the same way, as a runtime_error with the
 * path. Scratch names combine one random number per process with a counter.
 */
#include "support/test_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <stdexcept>
#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

bytes read_file(const std::string& path)
{
    // Opening at the end lets tellg give the size, so the buffer is made once; the seek back to 0
    // must come before the read. Binary mode keeps line ends as they are on Windows.
    std::ifstream in(fs::u8path(path), std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    bytes data(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return data;
}

void write_file(const std::string& path, const bytes& data)
{
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string read_text(const std::string& path)
{
    bytes data = read_file(path);
    return std::string(data.begin(), data.end());
}

void write_text(const std::string& path, const std::string& text)
{
    write_file(path, bytes(text.begin(), text.end()));
}

bool file_exists(const std::string& path) { return fs::exists(fs::u8path(path)); }

namespace {

// Tells this test program's scratch names from another's running at the same time.
unsigned salt()
{
    // Drawn once, so all names of one run share it and the counters alone tell them apart.
    static const unsigned value = std::random_device{}();
    return value;
}

}  // namespace

scratch_folder::scratch_folder()
{
    static int counter = 0;
    previous = fs::current_path().string();
    fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path candidate = base / ("gmtools-test-" + std::to_string(salt()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // create_directory gives false for a name that already exists, so a folder left by another
        // run is not taken over; the counter has already moved on to the next name.
        if (fs::create_directory(candidate, ec)) {
            path = candidate.string();
            break;
        }
    }
    fs::current_path(path);
}

scratch_folder::~scratch_folder()
{
    std::error_code ec;
    // The folder must stop being the current directory first, since Windows refuses to delete one
    // in use. The error_code forms keep this destructor from throwing.
    fs::current_path(previous, ec);
    // Read-only files from fault tests must not keep the folder alive.
    fs::recursive_directory_iterator it(path, ec), end;
    while (!ec && it != end) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        it.increment(ec);
    }
    ec.clear();
    fs::remove_all(path, ec);
}

std::string scratch_file_path(const char* suffix)
{
    static int counter = 0;
#if defined(_WIN32)
    const int process = _getpid();
#else
    const int process = static_cast<int>(getpid());
#endif
    std::string name = "gmtools-scratch-" + std::to_string(process) + "-" + std::to_string(salt()) + "-" +
                       std::to_string(counter++) + suffix;
    return (fs::temp_directory_path() / name).string();
}

std::vector<std::string> folder_listing()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> names_in_folder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder)))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy, taken before it.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra 1 is for the terminator: "%d-%s" with 12 and "ab" measures 5 and writes 6
    // characters, the last onto the string's own closing null.
    std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string without_process_ids(const std::string& text)
{
    static const std::regex process_id("\\.[0-9]+\\.gmtools-tmp");
    return std::regex_replace(text, process_id, ".PID.gmtools-tmp");
}

std::vector<std::string> temporary_files_in(const std::string& folder)
{
    std::vector<std::string> found;
    const std::string suffix = ".gmtools-tmp";
    // The strict size comparison leaves out a file named just ".gmtools-tmp", which has nothing
    // before the suffix.
    for (const std::string& name : names_in_folder(folder))
        if (name.size() > suffix.size() && name[0] == '.' &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(name);
    return found;
}
