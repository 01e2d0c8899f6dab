// The secondary decompression of a VCDIFF window's sections (inside src/patch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class section_status : uint8_t { done, bad, no_memory };

// An xdelta3 LZMA section: its decompressed size (an RFC 3284 integer), then
// an .xz stream that xdelta3 cuts after the last compressed chunk (no end
// marker, index or footer; a whole stream is taken too). The size may be at
// most most_size; out gets exactly that many bytes from all of the section's
// bytes, or the section is bad.
section_status decompress_lzma_section(const uint8_t* section, size_t size, uint64_t most_size,
                                       std::vector<uint8_t>& out);
