#include <cctype>
#include <cstdio>
#include <string>

#include "workflows/pictures.h"
#include "workflows/workflows.h"

bool is_graphic_key(const std::string& text)
{
    if (text.empty() || text.size() > 6)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string graphic_file_name(const std::string& key) { return graphic_file_prefix + key + ".bin"; }

std::string graphic_file_path(const std::string& key)
{
    return std::string(graphics_folder) + path_separator + graphic_file_name(key);
}

std::string graphic_file_path(uint32_t record_address)
{
    char key[16];
    std::snprintf(key, sizeof key, "%06x", record_address);
    return graphic_file_path(std::string(key));
}

std::string picture_file_path(const std::string& key)
{
    return std::string(pictures_folder) + path_separator + graphic_file_prefix + key + ".png";
}
