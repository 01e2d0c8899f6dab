// The file steps every release job shares: inputs read whole, the output
// checked against them before anything is written, and replaced atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct file_identity;

// Inputs are ROMs and patches; nothing of the kind comes near this.
constexpr uint64_t largest_release_input = 64u << 20;

// Reads a regular file whole (identity, when not null, for the output check).
// Returns 0, or 1 with error_text set.
int read_release_input(const char* path, std::vector<uint8_t>& bytes, file_identity* identity);

// The output may be none of the inputs (links followed) and must be a file
// that can be replaced. Returns 0, or 1 with error_text set.
int check_release_output(const char* output, const file_identity* inputs, size_t count);

// Replaces output with bytes. Returns 0, or 1 with error_text set (the old file stays).
int write_release_output(const char* output, const std::vector<uint8_t>& bytes);
