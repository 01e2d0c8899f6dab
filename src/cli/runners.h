// The jobs behind gmtool's commands. Each takes its parsed words and returns
// a gmtool_status.
#pragma once

#include "cli/options.h"

// The jobs in this header share one signature, so a single function pointer type, int (*)(const
// parsed_command&), fits each of them; a job with other parameters would no longer fit it.
int run_extract(const parsed_command& args);
int run_insert(const parsed_command& args);
int run_space(const parsed_command& args);
int run_unpack(const parsed_command& args);
int run_pack(const parsed_command& args);
// The png, bin and catalog jobs take a parsed_command, unlike run_png_command and its siblings in
// picture_commands.h, which take the plain words after the command name.
int run_png(const parsed_command& args);
int run_bin(const parsed_command& args);
int run_catalog(const parsed_command& args);
int run_settings(const parsed_command& args);
int run_palette(const parsed_command& args);
int run_patch(const parsed_command& args);
int run_apply(const parsed_command& args);
int run_info(const parsed_command& args);
int run_release(const parsed_command& args);
int run_combine(const parsed_command& args);
int run_help(const parsed_command& args);
int run_version(const parsed_command& args);
