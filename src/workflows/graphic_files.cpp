/*
 * Builds the file names and paths of graphics and their pictures from one key, so that packing,
 * export and import agree on them.
 */
#include <cctype>
#include <cstdio>
#include <string>

#include "base/hex.h"
#include "workflows/pictures.h"
#include "workflows/workflows.h"

bool is_graphic_key(const std::string& text) { return is_hex_word(text.c_str(), text.size(), 6); }

std::string graphic_file_name(const std::string& key) { return graphic_file_prefix + key + ".bin"; }

std::string graphic_file_path(const std::string& key)
{
    return std::string(graphics_folder) + path_separator + graphic_file_name(key);
}

std::string graphic_file_path(uint32_t record_address)
{
    char key[16];
    // Pads to six digits: 0x1e391 becomes 01e391, the form the string overload expects.
    std::snprintf(key, sizeof key, "%06x", record_address);
    return graphic_file_path(std::string(key));
}

std::string picture_file_path(const std::string& key)
{
    return std::string(pictures_folder) + path_separator + graphic_file_prefix + key + ".png";
}
