// Shared set-up of the fuzz targets: a private temporary working folder (the
// readers under test work on files) and a silent standard output (the loader
// prints a diagnostic line for every unusable file).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// Creates a fresh folder under TMPDIR (or /tmp) and makes it the current
// directory; the folder is removed when the process exits. Aborts when it cannot.
inline void enter_scratch_folder()
{
    static std::string folder;
    const char* base = std::getenv("TMPDIR");
    folder = std::string(base && *base ? base : "/tmp") + "/gm_fuzz_XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) {
        std::perror("scratch folder");
        std::abort();
    }
    std::atexit([] {
        std::error_code ignored;
        if (chdir("/") == 0)
            std::filesystem::remove_all(folder, ignored);
    });
}

inline void silence_stdout()
{
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
}

// Writes n bytes to name, replacing it; aborts when the disk refuses, since
// every later result would be meaningless.
inline void write_whole_file(const char* name, const uint8_t* data, size_t n)
{
    std::FILE* file = std::fopen(name, "wb");
    if (!file || (n > 0 && std::fwrite(data, 1, n, file) != n) || std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
}

// A failed property: says which and stops, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                         \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)
