// A ROM file held whole as bytes, for the jobs that change it or read it raw:
// reading it (quietly, or with the loading's messages), the check of the
// game's title, and the internal header's checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file's bytes, with the copier header decided by its size as loading decides it.
struct rom_file {
    std::vector<uint8_t> bytes;
    size_t header_shift = 0;

    uint8_t* image() { return bytes.data() + header_shift; }
    const uint8_t* image() const { return bytes.data() + header_shift; }
    size_t image_size() const { return bytes.size() > header_shift ? bytes.size() - header_shift : 0; }
};

enum rom_read_status {
    rom_read_ok = 0,
    rom_absent,       // nothing at the path
    rom_not_regular,  // a folder, FIFO, device or socket
    rom_too_large,    // more than largest_rom_file
    rom_unreadable,   // there, but could not be read (memory included)
};

// Reads the ROM file at path whole, without a message and without blocking on it.
rom_read_status read_rom_file_quietly(const std::string& path, rom_file& rom);

// The failure of a read reported for path (the text of each status); 0 for rom_read_ok.
int report_rom_read(rom_read_status status, const std::string& path);

// Says on standard output that a file of file_size bytes, an odd size, is read
// as if it had a copier header.
void print_odd_size_line(uint64_t file_size);

// read_rom_file_quietly with the messages: "Rom com Header" on standard output for a
// file with a copier header, and the failure reported. Returns 0 or 1.
int read_rom_file(const std::string& path, rom_file& rom);

// The expected game's title (21 bytes) in a title field.
bool is_expected_title(const char* title);

// The internal header of the image must carry the expected game's title.
// Returns 0, or 1 with the title found (printable) reported for path.
int check_rom_title(const std::string& path, const rom_file& rom);

// The title bytes as text that can be shown anywhere: printable ASCII as it
// is, every other byte as \xNN.
std::string printable_title(const uint8_t* title, size_t count);

// Sets the checksum pair of the image's internal header in place. Returns 0,
// or 1 reported when the image has no internal header.
int set_checksum(uint8_t* image, size_t image_size);

// Whether the checksum pair of the image's internal header is right (true
// also for an image without an internal header: there is nothing to be wrong).
bool checksum_matches(const uint8_t* image, size_t image_size);
