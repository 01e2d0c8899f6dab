/*
 * Identifies a ROM by its image, leaving out any copier header, and searches for the one a project
 * recorded. Both the description and the check cut the file at the same start, so dumps with and
 * without the header match the same record. The search leaves its outcome in a clean_rom_search,
 * and the reporting function later turns that status into a message. Failures met while trying
 * candidates are cleared, so that the caller reports one final result.
 */
#include "workflows/common/clean_rom.h"

#include <cstdio>
#include <new>

#include "base/files.h"
#include "base/messages.h"
#include "patch/checksums.h"
#include "rom/internal_header.h"
#include "rom/rom_file.h"
#include "workflows/common/common_texts.h"
#include "workflows/common/game_files.h"

namespace {

// Where the image starts in a file of size bytes: after a copier header when
// the size is no multiple of a bank, as loading decides it.
size_t image_start(size_t size)
{
    constexpr size_t header = static_cast<size_t>(copier_header_size);
    // The size >= header test keeps the start within the file, so the callers' size minus start
    // cannot wrap around on a tiny or empty file.
    return loading_skips_copier_header(size) && size >= header ? header : 0;
}

// The candidate's bytes, or false when it is not there or not a readable regular file.
bool read_candidate(const std::string& path, std::vector<uint8_t>& bytes)
{
    rom_file rom;
    if (read_rom_file_quietly(path, rom) != rom_read_ok)
        return false;
    bytes = std::move(rom.bytes);
    return true;
}

}  // namespace

std::string clean_rom_copy_name(const std::string& rom_path, uint32_t image_crc32)
{
    // Index of the first character after the last separator of either kind, or 0 for a bare name.
    const size_t name = rom_path.find_last_of("/\\") == std::string::npos ? 0 : rom_path.find_last_of("/\\") + 1;
    const size_t dot = rom_path.find_last_of('.');
    // The dot must come after the name's first character. For "dir.x/game" name is 6 and dot is 3,
    // so ".sfc" is used; a name such as ".rom" has no extension either.
    std::string extension = dot != std::string::npos && dot > name ? rom_path.substr(dot) : std::string(".sfc");
    char text[32];
    std::snprintf(text, sizeof text, "rom_original_%08x", image_crc32);
    return text + extension;
}

int describe_clean_rom(const std::vector<uint8_t>& file, clean_rom_record& identity)
{
    const size_t start = image_start(file.size());
    digest_set digests;
    if (compute_digests(file.data() + start, file.size() - start, digests, false) != digest_done)
        return report_failure("%s", text_clean_rom_no_digest);
    // Filled only once the digests are done, so a failure leaves identity as the caller passed it.
    identity.recorded = true;
    identity.image_size = file.size() - start;
    identity.copier_header = start > 0;
    identity.crc32 = digests.crc32;
    identity.sha1 = hex_text(digests.sha1);
    return 0;
}

bool holds_clean_image(const std::vector<uint8_t>& file, const clean_rom_record& record)
{
    const size_t start = image_start(file.size());
    // The size and CRC32 come first because they are cheap and turn away most files; the SHA-1 is
    // computed only for a file that passes both.
    if (!record.recorded || file.size() - start != record.image_size ||
        crc32_of(file.data() + start, file.size() - start) != record.crc32)
        return false;
    clean_rom_record found;
    return describe_clean_rom(file, found) == 0 && found.sha1 == record.sha1;
}

std::vector<uint8_t> clean_rom_shaped_like(const std::vector<uint8_t>& clean, const std::vector<uint8_t>& like)
{
    const size_t clean_start = image_start(clean.size());
    const size_t like_start = image_start(like.size());
    // Equal starts mean that both files have a header or neither has, so clean goes back whole,
    // with its own header if it has one.
    if (clean_start == like_start)
        return clean;
    // The header comes from like and the image from clean. When like has no header this first part
    // is empty, which strips the header of clean.
    std::vector<uint8_t> shaped(like.begin(), like.begin() + static_cast<std::ptrdiff_t>(like_start));
    shaped.insert(shaped.end(), clean.begin() + static_cast<std::ptrdiff_t>(clean_start), clean.end());
    return shaped;
}

clean_rom_status find_clean_rom(const clean_rom_record& expected, const std::string& rom_path,
                                const std::string& from_path, clean_rom_search& search)
{
    // The arguments must not refer to members of search, as this reset would wipe them before they
    // are read.
    search = clean_rom_search{};
    search.expected = expected;
    if (!from_path.empty()) {
        search.path = from_path;
        search.places.push_back(from_path);
        if (!read_candidate(from_path, search.bytes))
            return search.status = clean_rom_other;
        // With nothing recorded there is nothing to compare with, so a readable file is accepted
        // as it is.
        if (!expected.recorded || holds_clean_image(search.bytes, expected))
            return search.status = clean_rom_found;
        // Keeps the refused file's identity for the message. If no digest can be computed,
        // named.recorded stays false and the file is reported as unreadable; the failure noted on
        // the way is dropped, as the status replaces it.
        describe_clean_rom(search.bytes, search.named);
        clear_failure();
        search.bytes.clear();
        return search.status = clean_rom_other;
    }
    if (!expected.recorded)
        return search.status = clean_rom_not_recorded;
    search.places = {expected.copy_name, rom_path, rom_path + ".bak"};
    for (const std::string& place : search.places) {
        if (read_candidate(place, search.bytes) && holds_clean_image(search.bytes, expected)) {
            search.path = place;
            return search.status = clean_rom_found;
        }
    }
    // The last candidate read may have left its bytes and a failure behind; neither belongs to a
    // search that found nothing.
    clear_failure();
    search.bytes.clear();
    return search.status = clean_rom_missing;
}

int find_project_clean_rom(const std::string& rom_path, const std::string& from_path, clean_rom_search& search)
{
    project_reading reading;
    if (read_insertion_project(project_file_name, reading) != 0)
        return 1;
    // A failed read of data.xml has returned by now with its own failure, so only a failed search
    // reaches report_clean_rom_failure.
    if (find_clean_rom(reading.clean, rom_path.empty() ? reading.rom_path : rom_path, from_path, search) !=
        clean_rom_found)
        return report_clean_rom_failure(search);
    return 0;
}

int report_clean_rom_failure(const clean_rom_search& search)
{
    typedef unsigned long long ull;
    const clean_rom_record& expected = search.expected;
    switch (search.status) {
    case clean_rom_found:
        return 0;
    case clean_rom_not_recorded:
        return report_failure("%s", text_clean_rom_not_recorded);
    case clean_rom_other:
        if (!search.named.recorded)
            return report_failure(text_clean_rom_unreadable, search.path.c_str());
        if (!expected.recorded)
            break;
        return report_failure(text_clean_rom_other, search.path.c_str(), static_cast<ull>(search.named.image_size),
                              search.named.crc32, static_cast<ull>(expected.image_size), expected.crc32);
    case clean_rom_missing:
        break;
    }
    std::string places;
    // Three places give "[a], [b] e [c]". As i == 0 is tested first, a single place gets no " e ".
    for (size_t i = 0; i < search.places.size(); ++i)
        places += (i == 0 ? "[" : i + 1 == search.places.size() ? " e [" : ", [") + absolute_path(search.places[i]) + "]";
    return report_failure(text_clean_rom_missing, static_cast<ull>(expected.image_size), expected.crc32,
                          places.c_str());
}
