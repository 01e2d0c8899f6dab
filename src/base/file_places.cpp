/*
 * Decides whether two paths lead to the same place, even when no file exists there yet. Existing
 * files are compared by identity; otherwise the resolved paths are split and their names and
 * folders compared.
 */
#include <string>

#include "base/files.h"

namespace {

// The folder part ("." for none) and the name of a path.
void split_path(const std::string& path, std::string& folder, std::string& name)
{
#if defined(_WIN32)
    const size_t cut = path.find_last_of("\\/:");
#else
    const size_t cut = path.find_last_of('/');
#endif
    // The separator stays with the folder, so "/a.smc" gives "/" and not an empty folder.
    folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
    name = cut == std::string::npos ? path : path.substr(cut + 1);
}

bool same_name(const std::string& a, const std::string& b)
{
#if defined(_WIN32)
    // Windows names ignore the case of ASCII letters.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
#else
    return a == b;
#endif
}

}  // namespace

bool same_file_place(const std::string& a, const std::string& b)
{
    if (same_existing_file(a, b))
        return true;
    std::string folder_a, name_a, folder_b, name_b;
    split_path(resolved_file_path(a), folder_a, name_a);
    split_path(resolved_file_path(b), folder_b, name_b);
    // A path ending in a separator has no name and never matches here. Folders spelled
    // differently, such as "." and "./", still match by identity.
    return !name_a.empty() && same_name(name_a, name_b) &&
           (folder_a == folder_b || same_existing_file(folder_a, folder_b));
}
