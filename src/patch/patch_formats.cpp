/*
 * Looks up rows of patch_formats by enumerator, by leading bytes or by file extension, and joins
 * the extensions into one list. Searches go in table order and the first match wins; the pointers
 * returned point into that constant table, so callers never free them.
 */
#include "patch/patch_formats.h"

#include <cctype>
#include <cstring>

const patch_format_row& patch_format_info(patch_format format)
{
    for (const patch_format_row& row : patch_formats)
        if (row.format == format)
            return row;
    // Every enumerator has its row (the format tests check it).
    return patch_formats[0];
}

const patch_format_row* patch_format_of_magic(const uint8_t* patch, size_t size)
{
    // The size test guards memcmp from reading past a short buffer.
    for (const patch_format_row& row : patch_formats)
        if (size >= row.magic_size && std::memcmp(patch, row.magic, row.magic_size) == 0)
            return &row;
    return nullptr;
}

const patch_format_row* patch_format_of_path(const char* path)
{
    size_t length = std::strlen(path);
    for (const patch_format_row& row : patch_formats) {
        size_t extension = std::strlen(row.extension);
        // The length test keeps the index from wrapping. For "a.bps" it is 5 - 3 - 1 = 1, the dot.
        if (length < extension + 1 || path[length - extension - 1] != '.')
            continue;
        const char* end = path + length - extension;
        bool same = true;
        // Only the path is lowered, so a row's extension must be lower case to match.
        for (size_t i = 0; i < extension && same; ++i)
            same = std::tolower(static_cast<unsigned char>(end[i])) == row.extension[i];
        if (same)
            return &row;
    }
    return nullptr;
}

std::string patch_extension_list(const char* prefix, const char* separator)
{
    std::string list;
    for (const patch_format_row& row : patch_formats) {
        if (!list.empty())
            list += separator;
        list += prefix;
        list += row.extension;
    }
    return list;
}
