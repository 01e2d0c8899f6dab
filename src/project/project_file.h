// The project file data.xml: how extraction builds and prints it, and the two
// readings (at start-up and at insertion).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/hex.h"

// Where insertion puts the packed data unless data.xml says otherwise.
constexpr uint32_t default_compressed_data_position = 0x180000;  // image offset
constexpr uint32_t default_max_compressed_size = 0x10CC8A;       // bytes

struct insert_settings_record {
    uint32_t compressed_data_position = default_compressed_data_position;  // image offset of the packed data
    uint32_t max_compressed_size = default_max_compressed_size;            // room for packed data, bytes
};

// The ROM a project was extracted from, as extraction found it: what every
// patch of the project starts from. Written as attributes of game after the
// five older ones, which older versions read past.
struct clean_rom_record {
    bool recorded = false;       // false for a project written by an older version
    uint64_t image_size = 0;     // bytes, without a copier header (rom_size, "%x")
    bool copier_header = false;  // the file had one (rom_copier_header, "0" or "1")
    uint32_t crc32 = 0;          // of the image (rom_crc32, "%08x")
    std::string sha1;            // of the image, 40 lower-case hex digits (rom_sha1)
    std::string copy_name;       // the untouched copy beside data.xml (clean_rom), a plain file name
};

// The document extraction builds, as plain values; the XML is made when it is printed.
struct project_file_entry {
    uint32_t pointer = 0;
    uint32_t pos_data = 0;
    uint32_t size_data = 0;
};

struct project_builder {
    std::string rom_path;
    clean_rom_record clean;  // printed when recorded
    std::vector<project_file_entry> files;
};

// Starts the document: the declaration and the game element with its five attributes.
void project_begin(project_builder& project, const char* rom_path);

// Appends one file element (pointer "%06x", pos_data "%06x", size_data "%x").
void project_add_file(project_builder& project, uint32_t pointer, uint32_t pos_data, uint32_t size_data);

// The exact bytes of the file: the printer's output with CR LF line breaks.
std::string project_text(const project_builder& project);

// Writes project_text to file_name, replacing it. Returns 0, or 1 with error_text
// set when it could not be created or written in full.
int project_write(const project_builder& project, const char* file_name);


// Start-up reading. Returns 0 with found false when file_name cannot be opened
// or is no regular file (no project, nothing reported; never blocks on a FIFO
// or device in its place), 0 with found true and rom_path set, or 1 with
// error_text set when the file is unusable (too large, unreadable, not
// well-formed, nested deeper than 256 elements, no game, no path).
int read_startup_project(const char* file_name, bool& found, std::string& rom_path);

struct project_entry {
    std::string pointer_text;   // the pointer attribute exactly as written
    uint32_t address = 0;       // pointer_text read with "%x"
    bool has_address = false;   // false when no hexadecimal number stands there
    // The stream's image offset and packed size as extraction recorded them
    // (pos_data, size_data; insertion does not update them). The has_ flags
    // are false when the attribute is absent or holds no usable number.
    uint32_t pos_data = 0;
    bool has_pos_data = false;
    uint32_t size_data = 0;
    bool has_size_data = false;
};

struct project_reading {
    std::string rom_path;
    uint32_t max_compressed_size = 0;       // the caller's value going in, overridden by the file's
    uint32_t compressed_data_position = 0;  // likewise
    bool maximum_from_file = false;         // the file's max_compressed_size was used
    bool position_from_file = false;        // the file's compressed_data_position was used
    // Set by the caller: its value is an explicit choice and wins over the file's.
    bool maximum_explicit = false;
    bool position_explicit = false;
    // Recorded only when every attribute of it is there and well-formed.
    clean_rom_record clean;
    std::vector<project_entry> entries;     // from the first file child of game on, in order
};

// Insertion reading. The caller puts its two settings into reading first; a
// setting that is absent, empty or holds no hexadecimal number, or that the
// caller marked explicit, keeps the caller's value. Returns 0, or 1 with error_text set (and reading unchanged)
// when the file is missing or unreadable, unusable as for the start-up reading,
// a setting holds a number that does not fit 32 bits, or an entry from the
// first file on is not an element with a pointer.
int read_insertion_project(const char* file_name, project_reading& reading);
