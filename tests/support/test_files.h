// Files, folders and texts for tests, on the real file system. Failures
// throw, so a test never goes on with data it did not get. Paths are UTF-8,
// on Windows too.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

// count bytes of one value.
inline bytes repeat(uint8_t value, size_t count) { return bytes(count, value); }

bytes read_file(const std::string& path);                          // the whole file
void write_file(const std::string& path, const bytes& data);       // creates or truncates
std::string read_text(const std::string& path);                    // the bytes as they are
void write_text(const std::string& path, const std::string& text); // the bytes as they are
bool file_exists(const std::string& path);

// A fresh folder under the system's temporary folder that becomes the current
// directory while the object lives; the previous directory comes back after.
struct scratch_folder {
    std::string path;
    std::string previous;
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
};

// A path in the system's temporary folder that no other call (or test
// program) returns, ending in suffix; nothing is created.
std::string scratch_file_path(const char* suffix);

// Every entry below the current folder as "./a", "./a/b", ..., sorted.
std::vector<std::string> folder_listing();

// The names of the entries of folder (not below), sorted.
std::vector<std::string> names_in_folder(const std::string& folder = ".");

// printf into a string (of any length).
std::string formatted(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// text with the process id in every temporary file's name (".NAME.123.gmtools-tmp")
// written as PID, for messages of runs whose id the test does not know.
std::string without_process_ids(const std::string& text);

// The temporary files (".*.gmtools-tmp", of any run) in folder, sorted.
std::vector<std::string> temporary_files_in(const std::string& folder = ".");
