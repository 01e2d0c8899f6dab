// The ROM's jobs: extraction and insertion of the game's graphics, which work
// in the current directory (the working folder: data.xml and the folder
// arquivos lie there), and unpacking or packing one stream between files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/lz.h"
#include "patch/patch.h"
#include "project/project_file.h"
#include "rom/internal_header.h"
#include "rom/snes_rom.h"
#include "workflows/common/game_files.h"

struct extract_options {
    // Refuse, before writing anything, to overwrite graphic files whose bytes
    // differ from what extraction writes (the user's edits). The dialog
    // overwrites them as it always did; gmtool keeps them unless --force.
    bool keep_edited_files = false;
};

struct extract_report {
    int graphics_written = 0;
    std::vector<std::string> edited_files;  // when refused for edits: every differing file, in table order
};

// Walks the table of the image in rom, unpacks every graphic into
// arquivos/grafico_%06x.bin and writes data.xml recording rom.path.
// Every graphic is unpacked, and every output checked, before anything is
// written: a damaged stream or a pointer outside the image, an output that is
// the ROM file itself (links resolved), is no regular file or is read-only,
// an arquivos that is no folder, or (keep_edited_files) edited graphic files
// stop it with nothing written. Then every file is written whole beside its
// place and flushed, and only then renamed into place (data.xml last), so a
// failure while writing changes no file and a kill leaves each file old or
// new, never cut (a temporary file that cannot be created also gives
// "Erro de escrita de %s\n" on standard output). Returns 0, or 1 with
// error_text set. Never reads outside the image.
int extract_graphics(rom_image& rom, const extract_options& options, extract_report* report);
int extract_graphics(rom_image& rom);

struct insert_options {
    lz_method method = lz_fast;
    bool dry_run = false;       // pack and check everything, write nothing
    bool fix_checksum = false;  // also set the internal header's checksum pair (not in a dry run)
    std::string output_path;    // write the patched ROM here and leave data.xml's ROM as it is (empty: patch it)
    // Write, instead of the ROM, a patch from the project's clean ROM to the
    // result (with output_path, the result as well), in the format
    // patch_type. from_path names the clean ROM instead of the search
    // (workflows/common/clean_rom.h); it must hold the recorded image.
    std::string patch_path;
    patch_format patch_type = patch_bps;
    std::string from_path;
    // Only the graphics whose files differ from what their record's stream
    // decodes to are packed and placed; every other record and stream is left
    // as it is (gmtool insert --only-changed).
    bool only_changed = false;
    // With only_changed: graphics whose files are byte-identical point to one stream.
    bool share_identical = false;
    std::string rom_path;       // the ROM to read (and patch) instead of the one data.xml records (empty: that one)
    bool backup = true;         // a ROM patched in place keeps its previous bytes as ROM.bak
    bool resize = false;        // a graphic file of another length rewrites its record's size field
    // The caller's position or maximum was chosen explicitly (gmtool's
    // --position, --max) and wins over data.xml's value.
    bool position_explicit = false;
    bool maximum_explicit = false;
    // When given, the new ROM file's bytes (as output_path would get them) go
    // here and no file is written or locked: a release is made from them.
    std::vector<uint8_t>* result_bytes = nullptr;
};

// How a graphic's stream was placed.
enum insert_placement_kind {
    placement_laid = 0,     // full insertion: back to back from the position
    placement_in_place,     // over its own old stream, which it fits
    placement_in_free,      // into free space of the data area
    placement_shared,       // points to the stream of an identical graphic; no data written for it
    placement_moved,        // unchanged, its stream moved whole to make room for the changed ones
};

// A second insertion waits this long for the lock of the file it writes.
constexpr unsigned insert_lock_wait_milliseconds = 4000;

// Why an insertion failed, where a front has something to add to the message.
enum insert_failure {
    insert_not_failed = 0,
    insert_failed_otherwise = 1,
    insert_rom_missing = 2,       // the ROM is not there (gmtool points to --rom)
    insert_length_refused = 3,    // a graphic file's length is not what its record declares (--resize)
    insert_rom_busy = 4,          // another run held the lock for the whole wait
    insert_clean_rom_missing = 5, // a patch's clean ROM is not found or not the recorded one (--from)
};

// One graphic as insertion placed it.
struct insert_placement {
    std::string file_name;      // "grafico_%s.bin"
    uint32_t entry_address = 0; // SNES address of the graphic's table record
    uint32_t new_pointer = 0;   // SNES address (banks 40-7F) of its new stream
    uint32_t unpacked_size = 0; // bytes of the graphic file
    uint32_t packed_size = 0;
    uint32_t old_pointer = 0;      // only_changed: the record's pointer before
    uint32_t old_packed_size = 0;  // only_changed: the bytes its old stream took
    insert_placement_kind kind = placement_laid;
    uint32_t declared_size = 0; // the record's size field as the ROM holds it
    bool resized = false;       // the record's size field becomes unpacked_size
};

struct insert_report {
    std::vector<insert_placement> placements;
    uint32_t effective_position = 0;
    uint32_t effective_maximum = 0;
    uint64_t used = 0;          // packed bytes in all (passes the maximum when the data does not fit)
    bool packed_all = false;    // every listed graphic was packed (placements is complete)
    bool position_from_project = false;  // data.xml's compressed_data_position overrode the caller's
    bool maximum_from_project = false;   // data.xml's max_compressed_size overrode the caller's
    bool position_explicit = false;      // the caller's explicit position was used
    bool maximum_explicit = false;       // the caller's explicit maximum was used
    // The new bytes are those the file already holds: nothing was written
    // (no replacement, no backup).
    bool nothing_changed = false;
    std::string clean_rom_path;          // a patch's source: where the clean ROM was found
    std::string written_path;   // the file written, once it has been replaced
    uint64_t patch_size = 0;    // bytes of the patch written (insert_options::patch_path)
    std::string rom_path;       // data.xml's ROM
    // only_changed: placements lists the graphics written (data or pointer),
    // in data.xml's order; the rest were unchanged.
    bool only_changed = false;
    int unchanged = 0;             // graphics left as they were
    uint64_t data_written = 0;     // stream bytes written
    int pointers_written = 0;      // pointer fields rewritten (3 bytes each)
    uint64_t area_free = 0;        // free bytes of the data area afterwards (or now, when refused)
    uint64_t missing = 0;          // refused for room: bytes missing
    std::string backup_path;    // the previous ROM's copy, once written
    bool checksum_matches = true;  // the new image's internal checksum is right (or it has no header)
    insert_failure failure = insert_not_failed;
};

// Packs every graphic that data.xml lists and patches the ROM file it names
// (or writes the patched copy to options.output_path). Everything is planned
// on buffers before anything is written: project file, pointer texts (1 to 6
// hex digits), graphic files (missing, unreadable, empty), room (the effective
// maximum, and no stream ending past image offset 0x400000), the ROM file
// (a regular file, read whole; its internal title the expected game's; the
// copier header decided by its size as loading decides it), the file to write
// (writable, a temporary file allowed beside it, the output not the ROM
// itself), and the layout: the data may not cover the pointer table, the
// internal header or the vectors (LoROM and HiROM places), nor a listed record,
// nor the stream of a table record that is not being rewritten; listed records
// may not overlap one another, cut across table records, or cover the header.
// Each graphic file's length n must be what the game reads: D <= n <= D + 62
// for the size D its record declares (resize: n, at most 65535, goes into the
// record), and each new stream decoded with that size gives the file's bytes.
// The output may be none of the inputs (the ROM, data.xml, a graphic file).
// The file written is locked (a second run waits insert_lock_wait_milliseconds,
// then refuses) from reading the ROM to replacing it; a ROM patched in place is
// first copied to ROM.bak (backup), and is not replaced when its bytes changed
// after they were read.
// The new file is built in memory (an image that grows is padded with zeros to
// the next 0x8000 boundary) and replaces the old one atomically, so the ROM
// file always holds either its old bytes or the whole new ones; every refusal
// leaves it byte-identical. A dry run makes every check and writes nothing.
// Returns 0, or 1 with error_text set. report, when given, is filled as far as
// insertion got (also in a dry run, and when the data does not fit).
int insert_graphics(const insert_settings_record& settings, const insert_options& options,
                    insert_report* report);

// ---- single streams ----

struct unpack_report {
    uint32_t produced = 0;  // bytes written to the output
    uint32_t consumed = 0;  // packed bytes read, flag bytes included
};

// Unpacks the stream at a HiROM address of the ROM file at rom_path (copier
// header as loading decides it) until declared_size bytes are made, into the
// file at out_path, which may not be the ROM itself. Returns 0, or 1 with
// error_text set (ROM unreadable, address outside the image, damaged stream,
// output refused or not written).
int unpack_stream(const char* rom_path, uint32_t address, uint32_t declared_size, const char* out_path,
                  unpack_report* report);

struct pack_report {
    uint32_t unpacked = 0;  // input bytes
    uint32_t packed = 0;    // bytes written to the output
};

// Packs the whole file at in_path (a regular file of 1 byte to lz_max_input
// bytes; more is refused as no memory) with method into the file at out_path,
// which may not be the input itself. Returns 0, or 1 with error_text set.
int pack_file(const char* in_path, const char* out_path, lz_method method, pack_report* report);
