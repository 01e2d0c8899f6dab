// What gmtool info tells of a file: a patch's description when the file
// starts with a patch format's magic, the ROM's facts otherwise.
#pragma once

#include <string>

#include "patch/patch_description.h"

// The description as the lines gmtool info prints (LF ends each).
std::string patch_info_text(const patch_description& description);

// Reads the file at path once and gives its info lines: a patch's (told by
// its first bytes) or a ROM's (rom_info_text). Returns 0, or 1 with
// error_text set.
int file_info_text(const char* path, std::string& text);
