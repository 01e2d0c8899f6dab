// gmtool patch, apply and info: patches to publish and what a release note
// says about a ROM.
#pragma once

#include <vector>

// Each takes the words after its command name and returns a gmtool_status.
int run_patch_command(const std::vector<const char*>& words);
int run_apply_command(const std::vector<const char*>& words);
int run_info_command(const std::vector<const char*>& words);

// The format a patch file's name asks for (".bps", ".ips", any letter case);
// false for any other name.
bool patch_format_of_name(const char* path, int& format);
