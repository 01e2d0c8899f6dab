/*
 * Keeps a CRC32 for each path the tool wrote and uses it to tell which files have changed since. A
 * job reads the record, asks which of its outputs were changed, writes them, and then notes the
 * new bytes. Noting must come after the writes, or the record would describe bytes that are not on
 * disk.
 */
#include "workflows/common/written_files.h"

#include <cstdio>
#include <new>

#include "base/hex.h"
#include "patch/checksums.h"

namespace {

// 16 MiB; a larger record is treated as unreadable and so gives an empty one.
constexpr uint64_t largest_record = uint64_t{1} << 24;
// Larger than any file a job of the project writes (a graphic, a picture page).
constexpr uint64_t largest_compared_file = uint64_t{1} << 28;

}  // namespace

written_record read_written_record()
{
    written_record record;
    std::vector<uint8_t> bytes;
    if (kind_of_path(written_record_file_name) != path_regular ||
        read_regular_file(written_record_file_name, largest_record, bytes) != file_ok)
        return record;
    std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line feed; it then ends with the text.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        uint64_t crc = 0;
        const std::string digits = line.substr(0, 8);
        // Eight digits, a space and at least one character of path. The path starts at index 9 and
        // may hold spaces; when a path appears twice, the later line wins.
        if (line.size() > 9 && line[8] == ' ' && is_hex_word(digits.c_str(), digits.size(), 8) &&
            read_whole_number(digits.c_str(), 16, UINT32_MAX, crc))
            record.crc32_of[line.substr(9)] = static_cast<uint32_t>(crc);
    }
    return record;
}

std::vector<std::string> changed_since_written(const written_record& record, const std::vector<file_replacement>& files,
                                               bool unrecorded_changed)
{
    std::vector<std::string> changed;
    for (const file_replacement& file : files) {
        auto noted = record.crc32_of.find(file.path);
        const bool recorded = noted != record.crc32_of.end();
        // An unrecorded file is passed over unless the caller asked otherwise, and so is a path
        // with no regular file.
        if ((!recorded && !unrecorded_changed) || kind_of_path(file.path.c_str()) != path_regular)
            continue;
        std::vector<uint8_t> now;
        if (read_regular_file(file.path.c_str(), largest_compared_file, now) != file_ok)
            continue;  // the write itself will say what is wrong
        const uint32_t crc = crc32_of(now.data(), now.size());
        // A file that already holds the new bytes loses nothing by being replaced, even if the
        // record disagrees.
        const bool already_new = now.size() == file.count && crc == crc32_of(file.bytes, file.count);
        // Testing recorded first matters: without an entry, noted is end() and must not be
        // dereferenced.
        if (!already_new && (!recorded || crc != noted->second))
            changed.push_back(file.path);
    }
    return changed;
}

bool note_written(written_record& record, const std::vector<file_replacement>& files)
{
    try {
        for (const file_replacement& file : files)
            record.crc32_of[file.path] = crc32_of(file.bytes, file.count);
        std::string text;
        for (const auto& entry : record.crc32_of) {
            // Eight digits and the terminator.
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08x", entry.second);
            text += std::string(crc) + " " + entry.first + "\r\n";
        }
        return replace_file_atomically(written_record_file_name, reinterpret_cast<const uint8_t*>(text.data()),
                                       text.size(), nullptr) == replace_done;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
