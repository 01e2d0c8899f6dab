// gmtool png, bin and catalog: graphics as pictures and the catalogue page.
#pragma once

#include <vector>

// Each takes the words after its command name and returns a gmtool_status.
int run_png_command(const std::vector<const char*>& words);
int run_bin_command(const std::vector<const char*>& words);
int run_catalog_command(const std::vector<const char*>& words);
