/*
 * Builds and recognises the names of temporary files, and starts a replacement once the target has
 * passed its check. A temporary name carries the process id, so that a later run can tell a dead
 * run's leftover from a file still being written.
 */
#include "base/file_steps.h"
#include "base/files.h"

namespace file_steps {

namespace {

#if defined(_WIN32)
constexpr const char separators[] = "\\/:";
#else
constexpr const char separators[] = "/";
#endif

}  // namespace

size_t name_start(const std::string& path)
{
    size_t at = path.find_last_of(separators);
    // "dir/a.smc" gives 4; a path without a separator is all name and gives 0.
    return at == std::string::npos ? 0 : at + 1;
}

bool is_removable_leftover(const std::string& name, const std::string& file_name)
{
    const std::string prefix = "." + file_name;
    const size_t suffix_size = sizeof temporary_suffix - 1;
    if (name.size() < prefix.size() + suffix_size || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix_size, suffix_size, temporary_suffix) != 0)
        return false;
    // What stands between the file's name and the suffix: for "a.smc", a leftover of process 123
    // leaves ".123", and a name without an id leaves nothing.
    std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix_size);
    if (middle.empty())
        return true;
    // A dot and one to ten digits; other text may belong to another file's name, so it is kept.
    if (middle.size() < 2 || middle.size() > 11 || middle[0] != '.')
        return false;
    unsigned long id = 0;
    for (size_t i = 1; i < middle.size(); ++i) {
        if (middle[i] < '0' || middle[i] > '9')
            return false;
        id = id * 10 + static_cast<unsigned long>(middle[i] - '0');
    }
    return process_is_gone(id);
}

}  // namespace file_steps

using file_steps::name_start;

std::string temporary_file_path(const std::string& file)
{
    size_t start = name_start(file);
    return file.substr(0, start) + "." + file.substr(start) + "." + std::to_string(file_steps::this_process_id()) +
           file_steps::temporary_suffix;
}

replace_status replace_file_atomically(const std::string& path, const uint8_t* bytes, size_t count,
                                       const std::vector<uint8_t>* expected_old)
{
    replace_status checked = check_replaceable(path);
    if (checked != replace_done)
        return checked;
    return file_steps::replace_checked_file(path, bytes, count, expected_old);
}

bool file_holds(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> now;
    // A failed read counts as not holding the bytes.
    return read_regular_file(path.c_str(), bytes.size(), now) == file_ok && now == bytes;
}
