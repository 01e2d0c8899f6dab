// Savestates made by the real emulator: each bsnes-mercury core (Accuracy,
// Balanced, Performance) is loaded with dlopen and driven through the
// libretro API with a synthetic HiROM cartridge whose 65816 code writes a
// known palette into CGRAM ($2121, $2122); a few frames later retro_serialize
// gives the state, and the palette reader must find those 256 colours in it,
// bare, wrapped the way RetroArch stores states (RASTATE, then RZIP), and
// through gmtool palette.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <libretro.h>
#include <zlib.h>

#include "gfx/palette_sources.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The colour the test ROM writes at CGRAM entry i: every bit pattern of the
// 15 bits turns up somewhere, bit 15 never.
uint16_t written_colour(size_t i) { return static_cast<uint16_t>((i * 0x0123u + 0x0456u) ^ (i << 9)) & 0x7FFF; }

// A 128 KiB HiROM cartridge. Reset (00:8000): native mode, forced blank,
// CGRAM address 0, then the 512 bytes of the table at 00:9000 into $2122,
// low byte first, and a loop forever. ram_code is the header's RAM size byte
// (0: none; 3: 8 KiB, with a battery).
bytes test_cartridge(uint8_t ram_code)
{
    bytes rom(0x20000, 0);
    const uint8_t code[] = {
        0x78,              // SEI
        0x18, 0xFB,        // CLC; XCE
        0xE2, 0x20,        // SEP #$20: 8-bit A
        0xC2, 0x10,        // REP #$10: 16-bit X
        0xA9, 0x80,        // LDA #$80
        0x8D, 0x00, 0x21,  // STA $2100: forced blank, CGRAM open at any time
        0x9C, 0x21, 0x21,  // STZ $2121
        0xA2, 0x00, 0x00,  // LDX #$0000
        0xBD, 0x00, 0x90,  // loop: LDA $9000,X
        0x8D, 0x22, 0x21,  //       STA $2122
        0xE8,              //       INX
        0xE0, 0x00, 0x02,  //       CPX #$0200
        0xD0, 0xF4,        //       BNE loop
        0x80, 0xFE,        // BRA *
    };
    std::memcpy(rom.data() + 0x8000, code, sizeof code);
    for (size_t i = 0; i < 256; ++i) {
        rom[0x9000 + 2 * i] = static_cast<uint8_t>(written_colour(i));
        rom[0x9000 + 2 * i + 1] = static_cast<uint8_t>(written_colour(i) >> 8);
    }
    rom[0xA000] = 0x40;  // RTI, for the interrupt vectors
    uint8_t* header = rom.data() + 0xFFC0;
    std::memcpy(header, "GMTOOLS CGRAM TEST   ", 21);
    header[0x15] = 0x21;                         // HiROM
    header[0x16] = ram_code ? 0x02 : 0x00;       // ROM, or ROM + RAM + battery
    header[0x17] = 0x07;                         // 128 KiB
    header[0x18] = ram_code;
    header[0x19] = 0x01;                         // North America
    header[0x1A] = 0x33;
    for (size_t vector = 0xFFE4; vector < 0x10000; vector += 2) {
        rom[vector] = 0x00;
        rom[vector + 1] = 0xA0;
    }
    rom[0xFFFC] = 0x00;
    rom[0xFFFD] = 0x80;
    unsigned sum = 0;
    header[0x1C] = 0xFF;
    header[0x1D] = 0xFF;
    header[0x1E] = 0x00;
    header[0x1F] = 0x00;
    for (uint8_t b : rom)
        sum += b;
    sum &= 0xFFFF;
    header[0x1E] = static_cast<uint8_t>(sum);
    header[0x1F] = static_cast<uint8_t>(sum >> 8);
    header[0x1C] = static_cast<uint8_t>(~sum);
    header[0x1D] = static_cast<uint8_t>((~sum) >> 8);
    return rom;
}

std::string core_path(const char* profile)
{
    std::string name = std::string("bsnes_mercury_") + profile + "_libretro.so";
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/libretro/", "/usr/lib/aarch64-linux-gnu/libretro/",
                               "/usr/lib/i386-linux-gnu/libretro/", "/usr/lib/libretro/"})
        if (fs::exists(std::string(folder) + name))
            return std::string(folder) + name;
    return "";
}

std::string system_folder;

bool environment(unsigned command, void* data)
{
    switch (command) {
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char**>(data) = system_folder.c_str();
        return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
        if (command == RETRO_ENVIRONMENT_GET_CAN_DUPE)
            *static_cast<bool*>(data) = true;
        return true;
    default:
        return false;
    }
}
void video(const void*, unsigned, unsigned, size_t) {}
void audio(int16_t, int16_t) {}
size_t audio_batch(const int16_t*, size_t frames) { return frames; }
void input_poll() {}
int16_t input_state(unsigned, unsigned, unsigned, unsigned) { return 0; }

// One core, loaded for one state: the state retro_serialize gives after some
// frames of the cartridge, or a failure text.
struct core_run {
    bytes state;
    std::string failure;
};

template <typename function>
function symbol(void* library, const char* name)
{
    return reinterpret_cast<function>(dlsym(library, name));
}

core_run run_core(const std::string& path, const bytes& rom)
{
    core_run run;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        run.failure = dlerror();
        return run;
    }
    auto set_environment = symbol<void (*)(retro_environment_t)>(library, "retro_set_environment");
    auto set_video = symbol<void (*)(retro_video_refresh_t)>(library, "retro_set_video_refresh");
    auto set_audio = symbol<void (*)(retro_audio_sample_t)>(library, "retro_set_audio_sample");
    auto set_audio_batch = symbol<void (*)(retro_audio_sample_batch_t)>(library, "retro_set_audio_sample_batch");
    auto set_input_poll = symbol<void (*)(retro_input_poll_t)>(library, "retro_set_input_poll");
    auto set_input_state = symbol<void (*)(retro_input_state_t)>(library, "retro_set_input_state");
    auto init = symbol<void (*)()>(library, "retro_init");
    auto deinit = symbol<void (*)()>(library, "retro_deinit");
    auto load_game = symbol<bool (*)(const retro_game_info*)>(library, "retro_load_game");
    auto unload_game = symbol<void (*)()>(library, "retro_unload_game");
    auto run_frame = symbol<void (*)()>(library, "retro_run");
    auto serialize_size = symbol<size_t (*)()>(library, "retro_serialize_size");
    auto serialize = symbol<bool (*)(void*, size_t)>(library, "retro_serialize");
    if (!set_environment || !init || !load_game || !run_frame || !serialize_size || !serialize) {
        run.failure = "the core lacks a libretro function";
        dlclose(library);
        return run;
    }
    set_environment(environment);
    init();
    set_video(video);
    set_audio(audio);
    set_audio_batch(audio_batch);
    set_input_poll(input_poll);
    set_input_state(input_state);
    std::string rom_path = system_folder + "/cgram_test.sfc";
    write_file(rom_path, rom);
    retro_game_info game{};
    game.path = rom_path.c_str();
    game.data = rom.data();
    game.size = rom.size();
    if (!load_game(&game)) {
        run.failure = "retro_load_game refused the cartridge";
    } else {
        for (int frame = 0; frame < 8; ++frame)
            run_frame();
        run.state.resize(serialize_size());
        if (!serialize(run.state.data(), run.state.size())) {
            run.failure = "retro_serialize failed";
            run.state.clear();
        }
        unload_game();
    }
    deinit();
    dlclose(library);
    return run;
}

void put_le32(bytes& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// The state as RetroArch 1.14 writes it: RASTATE 1 with MEM and END blocks,
// then RZIP 1 in chunks of 131072 bytes, each its own zlib stream.
bytes as_retroarch_stores_it(const bytes& state)
{
    bytes wrapped = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1, 'M', 'E', 'M', ' '};
    put_le32(wrapped, static_cast<uint32_t>(state.size()));
    wrapped.insert(wrapped.end(), state.begin(), state.end());
    wrapped.resize(wrapped.size() + (8 - state.size() % 8) % 8, 0);
    const uint8_t end[] = {'E', 'N', 'D', ' ', 0, 0, 0, 0};
    wrapped.insert(wrapped.end(), end, end + 8);

    const size_t chunk = 131072;
    bytes rzip = {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#'};
    put_le32(rzip, chunk);
    put_le32(rzip, static_cast<uint32_t>(wrapped.size()));
    put_le32(rzip, 0);
    for (size_t at = 0; at < wrapped.size(); at += chunk) {
        size_t piece = std::min(chunk, wrapped.size() - at);
        uLongf packed_size = compressBound(static_cast<uLong>(piece));
        bytes packed(packed_size);
        EXPECT_EQ(compress2(packed.data(), &packed_size, wrapped.data() + at, static_cast<uLong>(piece), 6), Z_OK);
        put_le32(rzip, static_cast<uint32_t>(packed_size));
        rzip.insert(rzip.end(), packed.begin(), packed.begin() + static_cast<long>(packed_size));
    }
    return rzip;
}

std::vector<uint16_t> written_palette()
{
    std::vector<uint16_t> words(256);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = written_colour(i);
    return words;
}

struct profile_case {
    const char* core;     // the name in the core's file
    const char* profile;  // what the state records
    size_t size_without_ram;
};

const profile_case profiles[] = {
    {"accuracy", "Accuracy", 289684},
    {"balanced", "Balanced", 375848},
    {"performance", "Performance", 320941},
};

class LibretroStates : public ::testing::TestWithParam<profile_case> {};

}  // namespace

// The state of each profile, with and without the cartridge's 8 KiB of RAM
// (which moves everything after it), bare and as RetroArch keeps it.
TEST_P(LibretroStates, CoreStateGivesTheWrittenPalette)
{
    const profile_case& c = GetParam();
    std::string path = core_path(c.core);
    if (path.empty())
        GTEST_SKIP() << "no bsnes_mercury_" << c.core << "_libretro.so: install libretro-bsnes-mercury-" << c.core
                     << " (scripts/setup)";
    scratch_folder folder;
    system_folder = folder.path;
    for (uint8_t ram_code : {uint8_t{0}, uint8_t{3}}) {
        SCOPED_TRACE(ram_code ? "8 KiB of cartridge RAM" : "no cartridge RAM");
        core_run run = run_core(path, test_cartridge(ram_code));
        ASSERT_EQ(run.failure, "");
        size_t ram = ram_code ? 8192 : 0;
        ASSERT_EQ(run.state.size(), c.size_without_ram + ram);
        ASSERT_EQ(std::memcmp(run.state.data(), "BST1", 4), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(run.state.data()) + 584), c.profile);

        palette_colours colours;
        palette_fault fault;
        ASSERT_EQ(read_palette_source(run.state.data(), run.state.size(), "cgram_test.state", raw_by_content, colours,
                                      fault),
                  palette_source_ok)
            << palette_fault_text(fault, "cgram_test.state");
        EXPECT_EQ(colours.kind, source_bsnes);
        EXPECT_EQ(colours.words, written_palette());
        EXPECT_EQ(palette_source_name(colours), std::string("bsnes-mercury ") + c.profile);

        bytes stored = as_retroarch_stores_it(run.state);
        palette_colours unwrapped;
        ASSERT_EQ(read_palette_source(stored.data(), stored.size(), "cgram_test.state1", raw_by_content, unwrapped,
                                      fault),
                  palette_source_ok)
            << palette_fault_text(fault, "cgram_test.state1");
        EXPECT_EQ(unwrapped.words, written_palette());
        EXPECT_EQ(palette_source_name(unwrapped), std::string("bsnes-mercury ") + c.profile + " (RZIP + RASTATE)");
    }
}

// gmtool palette on the state file RetroArch would keep: row 1 of 16 colours
// as raw SNES colours gives entries 16 to 31.
TEST_P(LibretroStates, GmtoolWritesTheStatesRow)
{
    const profile_case& c = GetParam();
    std::string path = core_path(c.core);
    if (path.empty())
        GTEST_SKIP() << "no bsnes_mercury_" << c.core << "_libretro.so: install libretro-bsnes-mercury-" << c.core
                     << " (scripts/setup)";
    scratch_folder folder;
    system_folder = folder.path;
    core_run run = run_core(path, test_cartridge(0));
    ASSERT_EQ(run.failure, "");
    write_file("jogo.state", as_retroarch_stores_it(run.state));
    process_result result =
        run_process(GM_GMTOOL_PATH, {"palette", "--bpp", "4", "--palette-row", "1", "jogo.state", "linha.cgr"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string("Paleta de [jogo.state] (bsnes-mercury ") + c.profile +
                              " (RZIP + RASTATE), 16 cores) gravada em [linha.cgr] (cores do SNES).\n");
    EXPECT_EQ(result.err, "");
    bytes expected;
    for (size_t i = 16; i < 32; ++i) {
        expected.push_back(static_cast<uint8_t>(written_colour(i)));
        expected.push_back(static_cast<uint8_t>(written_colour(i) >> 8));
    }
    EXPECT_EQ(read_file("linha.cgr"), expected);
}

INSTANTIATE_TEST_SUITE_P(Profiles, LibretroStates, ::testing::ValuesIn(profiles),
                         [](const ::testing::TestParamInfo<profile_case>& param) { return std::string(param.param.core); });
