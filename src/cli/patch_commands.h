// gmtool patch, apply and info: patches to publish and what a release note
// says about a ROM.
#pragma once

// The runners (run_patch, run_apply, run_info) are declared in cli/runners.h.

// The format a patch file's name asks for (".bps", ".ups", ".ips", and
// ".xdelta", ".vcdiff", ".xd3" for VCDIFF; any letter case); false for any
// other name.
bool patch_format_of_name(const char* path, int& format);
// The format's name in messages ("BPS"); format is a patch_format.
const char* patch_format_name(int format);
