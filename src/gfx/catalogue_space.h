// The catalogue's map of the ROM: a bar of the whole image and one of the data
// area, each stream a block that names its graphics and opens them in the
// catalogue, the free extents of the area marked, a legend. Plain data in,
// HTML out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/catalogue.h"

struct catalogue_extent {
    uint64_t begin = 0;  // image offsets [begin, end)
    uint64_t end = 0;
};

struct catalogue_stream {
    catalogue_extent extent;
    std::vector<uint32_t> records;  // SNES addresses of the records that point to it
    bool damaged = false;
};

// A record of the table as the ROM holds it now.
struct catalogue_record {
    uint32_t record = 0;       // SNES address of the record
    uint32_t pointer = 0;      // its pointer field
    uint32_t packed_size = 0;  // the bytes its stream takes
    bool decodes = false;
};

struct catalogue_space {
    bool known = false;          // false: no map (unavailable says why)
    std::string unavailable;
    uint64_t image_size = 0;
    catalogue_extent area;
    std::vector<catalogue_stream> streams;  // by address
    std::vector<catalogue_record> records;  // every record of the table, in table order
    std::vector<catalogue_extent> free;     // inside the area, by address
    uint64_t area_stream_bytes = 0;
    uint64_t area_free_bytes = 0;
};

// The catalogue page (as catalogue_page builds it) with the map at its top.
int catalogue_page(const std::vector<catalogue_graphic>& graphics, const palette& two_bpp,
                   const palette& four_bpp, const catalogue_space& space, std::string& page, std::string& fault);

// The map alone, an HTML fragment with its own style and script.
std::string catalogue_space_section(const catalogue_space& space);
