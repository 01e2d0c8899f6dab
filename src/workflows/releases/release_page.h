// The page a release ships beside its patch: one HTML file that needs no
// network and no server. The player chooses the ROM (file chooser or drop);
// the page shows its size, copier header, CRC32 and SHA-1, tells whether it
// is the ROM the patch needs (and what to look for when not), applies the
// embedded BPS patch as gmtool apply does (header kept, every check, the
// result's CRC32) and offers the result for download under the release's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct release_page_facts {
    std::string name;       // UTF-8, as the user gave them
    std::string version;
    std::string authors;
    std::string file_stem;  // the download's name without extension (".sfc", or the chosen ROM's ".smc")
    uint64_t source_file_size = 0;   // the clean ROM as the project has it
    uint64_t source_image_size = 0;  // without its copier header
    bool source_headered = false;
    std::string source_crc32;        // "%08X" of the image
    std::string source_sha1;         // lower-case hexadecimal of the image
};

// The page's bytes (UTF-8 HTML). bps is embedded as base64; the page reads
// the sizes and CRC32s it checks from the patch itself.
std::string release_page(const release_page_facts& facts, const std::vector<uint8_t>& bps);

// The parts the page is built from, for tests that run its applier alone.
const char* release_page_script();
