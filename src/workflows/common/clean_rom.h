// The clean ROM: the ROM a project was extracted from, kept untouched beside
// data.xml for the life of the project (insertions in place change the
// project's ROM and its backup, never this copy), and found again, checked by
// its image's size, CRC32 and SHA-1, wherever a patch is made from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/project_file.h"

// The copy's name beside data.xml: "rom_original_CRC32" (the image's CRC32,
// eight lower-case digits) and the ROM's extension (".sfc" when it has none).
// The CRC32 in the name keeps the copy of another project's ROM from being
// written over when the folder is extracted again from another ROM.
std::string clean_rom_copy_name(const std::string& rom_path, uint32_t image_crc32);

// The identity of a ROM file's bytes (the copier header decided by the size, as
// loading decides it): every field but copy_name. Returns 0, or 1 with the
// failure reported when the system computes no SHA-1.
int describe_clean_rom(const std::vector<uint8_t>& file, clean_rom_record& identity);

// True when file holds the image that record names (size, CRC32 and SHA-1);
// a copier header of its own does not matter.
bool holds_clean_image(const std::vector<uint8_t>& file, const clean_rom_record& record);

// The clean ROM's bytes in the form of another dump of the game: with that
// one's copier header, or without one, so that the offsets of an IPS patch
// (made on the files as they are) fit the dump it is made for.
std::vector<uint8_t> clean_rom_shaped_like(const std::vector<uint8_t>& clean, const std::vector<uint8_t>& like);

enum clean_rom_status {
    clean_rom_found = 0,
    clean_rom_not_recorded = 1,  // data.xml records no clean ROM (written by an older version)
    clean_rom_missing = 2,       // none of the places holds it (or a place cannot be read)
    clean_rom_other = 3,         // the ROM named in its place is another, or cannot be read
};

struct clean_rom_search {
    clean_rom_status status = clean_rom_missing;
    clean_rom_record expected;         // what data.xml records
    std::string path;                  // where it was found, or the ROM named that was refused
    std::vector<uint8_t> bytes;        // the whole file found, copier header and all
    std::vector<std::string> places;   // where it was looked for, in order
    clean_rom_record named;            // clean_rom_other: the identity of the ROM named, when it was read
};

// Looks for the clean ROM that expected records. With from_path, only that file,
// which must hold the recorded image (any file, when nothing is recorded: the
// user's own choice). Otherwise, in this order, the copy beside data.xml (in
// the working folder), the project's ROM (rom_path) and its backup (rom_path
// + ".bak"): the first that holds the image. Reads only those files (each a
// regular file) and writes nothing.
clean_rom_status find_clean_rom(const clean_rom_record& expected, const std::string& rom_path,
                                const std::string& from_path, clean_rom_search& search);

// The same for the project in the working folder: data.xml read first.
// rom_path, when not empty, stands for the ROM data.xml names (gmtool insert
// --rom). Returns 0 with search.bytes and search.path, or 1 with the failure
// reported (data.xml's own, or report_clean_rom_failure's).
int find_project_clean_rom(const std::string& rom_path, const std::string& from_path, clean_rom_search& search);

// The message of a search that failed: the size and CRC32 that the clean ROM
// must have, and where it was looked for. Returns 1.
int report_clean_rom_failure(const clean_rom_search& search);
