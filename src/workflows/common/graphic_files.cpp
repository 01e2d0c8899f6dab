/*
 * Builds the names and paths of the graphics' files from their keys, and shortens a list of paths
 * for a message. The path builders do not check the key, so one taken from outside has to pass
 * is_graphic_key first.
 */
#include <cctype>
#include <cstdio>
#include <string>

#include "base/hex.h"
#include "workflows/common/common_texts.h"
#include "workflows/common/game_files.h"

bool is_graphic_key(const std::string& text) { return is_hex_word(text.c_str(), text.size(), 6); }

std::string graphic_file_name(const std::string& key) { return graphic_file_prefix + key + ".bin"; }

std::string graphic_file_path(const std::string& key)
{
    return std::string(graphics_folder) + path_separator + graphic_file_name(key);
}

std::string graphic_file_path(uint32_t record_address)
{
    // Six digits are a minimum: a full 32-bit value prints eight, which still fits.
    char key[16];
    std::snprintf(key, sizeof key, "%06x", record_address);
    return graphic_file_path(std::string(key));
}

std::string picture_file_path(const std::string& key)
{
    return std::string(pictures_folder) + path_separator + graphic_file_prefix + key + ".png";
}

std::string first_file_names(const std::vector<std::string>& paths)
{
    constexpr size_t listed = 3;
    std::string names;
    for (size_t i = 0; i < paths.size() && i < listed; ++i) {
        if (i > 0)
            names += ", ";
        // On Windows either slash may end the folder part, so both are searched for.
        size_t slash = paths[i].find_last_of(path_separator == '/' ? "/" : "/\\");
        names += slash == std::string::npos ? paths[i] : paths[i].substr(slash + 1);
    }
    if (paths.size() <= listed)
        return names;
    const int more = static_cast<int>(paths.size() - listed);
    // This first call only measures. The second writes into a buffer with one more place for the
    // terminator, which the resize then cuts off.
    const int length = std::snprintf(nullptr, 0, text_edited_graphics_more, names.c_str(), more);
    if (length <= 0)
        return names;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), text_edited_graphics_more, names.c_str(), more);
    text.resize(static_cast<size_t>(length));
    return text;
}
