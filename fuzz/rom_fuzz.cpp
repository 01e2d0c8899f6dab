// load_bytes + check_header on arbitrary files, then cursor reads all over them.
//
// Input: one mode byte, then
//   even mode: the file's bytes as they are;
//   odd mode:  a 3-byte little-endian size (below 0x30400), a fill byte, and a
//              payload copied to both internal-header places (LoROM and HiROM,
//              0x200 further on when the size asks for a copier header), so that
//              the header probes see fuzzed bytes without megabyte inputs.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "rom/snes_rom.h"

namespace {

std::vector<uint8_t> file_from_input(const uint8_t* data, size_t n)
{
    if (n == 0 || (data[0] & 1) == 0)
        return std::vector<uint8_t>(data + (n > 0 ? 1 : 0), data + n);
    if (n < 5)
        return {};
    size_t size = (data[1] | static_cast<uint32_t>(data[2]) << 8 | static_cast<uint32_t>(data[3]) << 16) % 0x30400u;
    std::vector<uint8_t> file(size, data[4]);
    size_t shift = (size & 0x7FFF) ? 0x200 : 0;
    for (size_t base : {size_t{0x7FC0}, size_t{0xFFC0}})
        for (size_t i = 5; i < n && base + shift + (i - 5) < size; ++i)
            file[base + shift + (i - 5)] = data[i];
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_scratch_folder();
    silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    std::vector<uint8_t> file = file_from_input(data, n);
    rom_image rom;
    FUZZ_CHECK(load_bytes(rom, file.data(), file.size()) == 0);
    FUZZ_CHECK(rom.size == static_cast<int32_t>(file.size()));
    FUZZ_CHECK(rom.has_copier_header == ((file.size() & 0x7FFF) != 0));
    FUZZ_CHECK(file.empty() || std::memcmp(rom.data, file.data(), file.size()) == 0);
    FUZZ_CHECK(rom.title[21] == '\0');
    FUZZ_CHECK(rom.map_mode == 0 || rom.map_mode == 0x20 || rom.map_mode == 0x30 || rom.map_mode == 0x21 ||
               rom.map_mode == 0x31);
    check_header(rom);  // again, on the loaded record

    // Reads at the places the tool uses and at the image's edges: a value
    // only from inside the image, a fault flag otherwise, never a stray read.
    const uint32_t places[] = {0, 0xC1E391, 0xC1EA80, static_cast<uint32_t>(file.size()) - 3,
                               static_cast<uint32_t>(file.size()) - 1, static_cast<uint32_t>(file.size()),
                               0xFFFFFF, 0x7FFFFF};
    for (uint32_t place : places) {
        for (uint32_t mode : {uint32_t{addr_file}, uint32_t{addr_hirom}, uint32_t{addr_lorom}, uint32_t{0}}) {
            seek(rom, place, mode);
            int32_t at = rom.cursor;
            uint32_t value = read24(rom);
            bool inside = at >= 0 && static_cast<int64_t>(at) + 3 <= rom.size;
            FUZZ_CHECK(rom.read_fault == !inside);
            if (inside)
                FUZZ_CHECK(value == (rom.data[at] | static_cast<uint32_t>(rom.data[at + 1]) << 8 | static_cast<uint32_t>(rom.data[at + 2]) << 16));
            else
                FUZZ_CHECK(value == 0);
            FUZZ_CHECK(rom.cursor == at + 3);
            read16(rom);
            read8(rom);
        }
    }
    reset(rom);
    return 0;
}
