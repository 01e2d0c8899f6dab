// Where the packed data of an image lies: the stream of every record of the
// graphics table, measured by decoding it, and the free room left in the data
// area. Works on buffers; reads no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/catalogue_space.h"
#include "project/project_file.h"
#include "rom/graphics_table.h"

// One record of the table and the stream its pointer names.
struct table_stream {
    uint32_t record = 0;     // SNES address of the record
    uint32_t pointer = 0;    // its pointer field
    uint16_t declared = 0;   // its unpacked size field
    byte_range extent;     // the bytes the decoder reads from the pointer
    bool decodes = false;    // false: outside the image or damaged (extent: what was read, at least 1 byte)
};

// Reads and decodes record k of the table of image (which must hold the whole
// table). Never reads outside the image.
table_stream read_table_stream(const uint8_t* image, size_t image_size, int k);

// The same for every record of the table.
std::vector<table_stream> read_table_streams(const uint8_t* image, size_t image_size);

// area minus every extent of taken, in order of address (taken in any order,
// overlapping or not).
std::vector<byte_range> free_extents(const byte_range& area, std::vector<byte_range> taken);

// The data area of an insertion: [position, position + maximum), cut where a
// 24-bit HiROM pointer no longer reaches (0x400000). May pass the image's end
// (an image grows when data is placed there).
byte_range data_area(uint64_t position, uint64_t maximum);

// One stream and every record that points to it.
struct space_stream {
    byte_range extent;
    std::vector<uint32_t> records;  // SNES addresses of the records, table order
    bool decodes = true;
};

struct rom_space_map {
    uint64_t image_size = 0;
    std::vector<table_stream> records;       // every record of the table, in table order
    byte_range area;
    std::vector<space_stream> streams;       // by address; records sharing one stream are one entry
    std::vector<byte_range> free;          // inside the area, by address
    uint64_t image_stream_bytes = 0;         // bytes covered by streams in the whole image (shared ones once)
    uint64_t area_stream_bytes = 0;          // the same inside the area
    uint64_t area_reserved_bytes = 0;        // table, header and vectors inside the area (never free)
    uint64_t area_free_bytes = 0;            // sum of free
};

// The map of image (holding the whole table) for the data area at position
// with room maximum.
rom_space_map map_rom_space(const uint8_t* image, size_t image_size, uint64_t position, uint64_t maximum);

// ---- the space map of a project's ROM (gmtool space, the catalogue's bar) ----

struct project_space_report {
    std::string rom_path;
    uint32_t position = 0;           // the effective position and maximum, as insertion takes them
    uint32_t maximum = 0;
    bool position_from_project = false;
    bool maximum_from_project = false;
    rom_space_map map;
};

// Reads data.xml (its settings override those given, as for insertion) and
// the whole ROM it names (checked as insertion checks it: a regular file, the
// game's title, the table inside the image) and maps it. Returns 0, or 1 with
// error_text set.
// An explicit position or maximum (gmtool space's --position, --max) wins
// over data.xml's, as for insertion.
int map_project_space(const insert_settings_record& settings, project_space_report& report,
                      bool position_explicit = false, bool maximum_explicit = false);

// The map of the project's ROM as the catalogue draws it (map_project_space
// with the project's settings); when it cannot be had, the reason instead.
// Leaves no failure pending.
catalogue_space catalogue_space_of_project();
