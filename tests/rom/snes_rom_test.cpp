/*
 * Tests how a ROM image is loaded and then addressed. Loading decides from the file's size whether
 * 0x200 bytes are skipped, probes the LoROM and HiROM places for an internal header, and fills the
 * title, map mode and checksums; seek then turns console addresses into a cursor that the read
 * functions advance. Several tests load twice into one rom_image on purpose, because some state
 * lasts from one load to the next and some must be cleared. One long test also compares the size
 * rule across loading, reporting and patching.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/messages.h"
#include "rom/snes_rom.h"
#include "support/synthetic_rom.h"
#include "rom/internal_header.h"
#include "rom/rom_file.h"
#include "workflows/releases/patch_files.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace {

// The writer lambda captures nothing, so it reaches its text through this static instead of a
// local. The text outlives a table row and has to be cleared before each capture.
std::string& diagnostic_sink()
{
    static std::string text;
    return text;
}

// The same rom takes every load_file call on one object, which lets a test see what a second load
// keeps. An ASSERT that fails in load_file leaves only that helper, not the test calling it.
struct loaded {
    scratch_folder folder;
    rom_image rom;
    void load_file(const bytes& file, const char* name = "rom.sfc")
    {
        write_file(name, file);
        ASSERT_EQ(set_path(rom, name), 0);
        ASSERT_EQ(load(rom), 0);
    }
};

TEST(RomLoad, CopierHeaderRuleAndProbes)
{
    struct row {
        size_t size;
        bool header;
        int32_t cursor;
    } rows[] = {
        {0x100000, false, 0},
        {0x100200, true, 0x200},
        {0x100100, true, 0x200},  // an odd size: read as if it had one
    };
    for (const row& r : rows) {
        loaded t;
        // The image is built 0x200 short to leave room for the header: the 0x100100 row is a
        // header followed by 0xFFF00 bytes of image.
        bytes file = r.header ? with_copier_header(make_image(r.size - 0x200)) : make_image(r.size);
        file.resize(r.size, 0xFF);
        t.load_file(file);
        EXPECT_EQ(t.rom.has_copier_header, r.header) << std::hex << r.size;
        EXPECT_EQ(t.rom.cursor, r.cursor);
        EXPECT_EQ(t.rom.size, static_cast<int32_t>(r.size));
        EXPECT_STREQ(t.rom.title, "GRENDIX&MOLTA        ");
        EXPECT_EQ(t.rom.map_mode, 0x31);
        EXPECT_EQ(t.rom.checksum_complement, 0x1234);
        EXPECT_EQ(t.rom.checksum, 0xEDCB);

        // From memory, the same record but the file's identity.
        rom_image from_memory;
        ASSERT_EQ(load_bytes(from_memory, file.data(), file.size()), 0);
        EXPECT_EQ(from_memory.has_copier_header, r.header);
        EXPECT_EQ(from_memory.cursor, r.cursor);
        EXPECT_EQ(from_memory.size, static_cast<int32_t>(r.size));
        EXPECT_EQ(std::memcmp(from_memory.data, file.data(), file.size()), 0);
        EXPECT_STREQ(from_memory.title, "GRENDIX&MOLTA        ");
        EXPECT_EQ(from_memory.checksum, 0xEDCB);
        EXPECT_FALSE(from_memory.identity.known);
    }
}

// Every place that tells of a copier header takes it from the file's size
// through one rule: loading, a ROM file read whole, gmtool info's facts, a
// patch's application and the dialog (tests/app) name an odd size alike.
TEST(CopierHeader, EverySizeIsNamedAlikeEverywhere)
{
    // The remainder of the size over 0x8000 picks the kind: 0 is none, 0x200 is present, anything
    // else is odd. 0x8200 leaves 0x200 and counts as present, while 0xFE00 leaves 0x7E00 and is
    // odd.
    struct row {
        uint64_t size;
        copier_header_kind kind;
    } rows[] = {
        {0, copier_header_none},
        {0x200, copier_header_present},
        {0x100, copier_header_odd_size},
        {0x8000, copier_header_none},
        {0x8001, copier_header_odd_size},
        {0x81FF, copier_header_odd_size},
        {0x8200, copier_header_present},
        {0x8201, copier_header_odd_size},
        {0x8400, copier_header_odd_size},
        {0xFE00, copier_header_odd_size},
        {0x100000, copier_header_none},
        {0x100100, copier_header_odd_size},
        {0x100200, copier_header_present},
        {0x400200, copier_header_present},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        EXPECT_EQ(copier_header_of(r.size), r.kind);
        // An odd size splits these two flags: loading skips 0x200 bytes, yet the reports and the
        // patch code do not call the file headered.
        const bool header = r.kind == copier_header_present;
        const bool skipped = r.kind != copier_header_none;
        EXPECT_EQ(loading_skips_copier_header(r.size), skipped);
        // An empty file has only the size rule checked; the steps below need bytes to write and
        // load.
        if (r.size == 0)
            continue;
        scratch_folder folder;
        bytes file(static_cast<size_t>(r.size), 0);
        write_file("rom.sfc", file);

        std::string printed;
        // Both reads below print into the one sink, which is why an odd size is expected to give
        // its line twice.
        set_diagnostic_writer([](const char* text) { diagnostic_sink() += text; });
        diagnostic_sink().clear();
        rom_file read;
        ASSERT_EQ(read_rom_file("rom.sfc", read), 0);
        EXPECT_EQ(read.header_shift, skipped ? 0x200u : 0u);
        rom_image loaded;
        ASSERT_EQ(load_bytes(loaded, file.data(), file.size()), 0);
        EXPECT_EQ(loaded.has_copier_header, skipped);
        printed = diagnostic_sink();
        set_diagnostic_writer(nullptr);
        // For 0x8001 the line names 32769 bytes with 1 left over.
        const std::string odd_line = "Tamanho fora do padrão: " + std::to_string(r.size) +
                                     " bytes, nem bancos inteiros de 32 KiB nem 512 bytes a mais (sobram " +
                                     std::to_string(r.size % 0x8000) + "); lida como se tivesse cabeçalho de copiadora\n";
        if (r.kind == copier_header_odd_size)
            EXPECT_EQ(printed, "Rom com Header\n" + odd_line + odd_line + "Rom inválida!\n") << printed;
        else
            EXPECT_EQ(printed.find("Tamanho fora do padrão"), std::string::npos) << printed;

        rom_info_report info;
        ASSERT_EQ(describe_rom_bytes(file, info), 0);
        EXPECT_EQ(info.copier_header, header);
        EXPECT_EQ(info.odd_size, r.kind == copier_header_odd_size);
        // Only an exact header is taken off: 0x8200 reports 0x8000, but 0x8001 stays 0x8001 even
        // though loading would skip 0x200 bytes of it.
        EXPECT_EQ(info.image_size, r.size - (header ? 0x200 : 0));
        // Drops everything up to the first line break, so the comparison starts at the report's
        // second line.
        const std::string copier_line = rom_info_text(info).substr(rom_info_text(info).find('\n') + 1);
        // Null stands for the odd size, whose text holds the remainder and is put together below.
        const char* want = r.kind == copier_header_none      ? "Cabeçalho de copiadora: não\n"
                           : r.kind == copier_header_present ? "Cabeçalho de copiadora: sim (512 bytes)\n"
                                                             : nullptr;
        if (want)
            EXPECT_EQ(copier_line.substr(0, copier_line.find('\n') + 1), want);
        else
            EXPECT_EQ(copier_line.substr(0, copier_line.find('\n') + 1),
                      "Cabeçalho de copiadora: tamanho fora do padrão (sobram " + std::to_string(r.size % 0x8000) +
                          " bytes além de bancos inteiros de 32 KiB): a carga pula 512 bytes como cabeçalho; os patches "
                          "e os resumos abaixo tomam o arquivo como está\n");

        // A patch that changes nothing is applied to the image of a headered file only.
        std::vector<uint8_t> patch;
        // Source and target are the same bytes, so applying the patch tests only how the file's
        // size is classified.
        ASSERT_EQ(make_patch_bytes(file, file, patch_bps, patch, nullptr), 0);
        write_file("same.bps", bytes(patch.begin(), patch.end()));
        apply_patch_report applied;
        ASSERT_EQ(apply_patch_file("same.bps", "rom.sfc", "out.sfc", &applied), 0) << take_pending_message();
        EXPECT_EQ(applied.rom_headered, header);
        EXPECT_EQ(applied.rom_odd_size, r.kind == copier_header_odd_size);
    }
}

// The second file is a whole number of 32 KiB banks and would count as plain in a fresh rom_image.
// Loaded into one that has already seen a header, it is still read from 0x200 on.
TEST(RomLoad, CopierHeaderStaysSetForTheRun)
{
    loaded t;
    t.load_file(with_copier_header(make_image(0x100000)), "a.smc");
    bytes plain = make_image(0x100000, "OTHER");
    // The header is looked for 0x200 further on, so put one there too.
    bytes shifted = make_image(0x100000 - 0x200, "SHIFTED");
    // Both titles are now in the file, OTHER at the usual place and SHIFTED 0x200 later, so the
    // title found shows which place was probed.
    std::copy(shifted.begin(), shifted.end(), plain.begin() + 0x200);
    t.load_file(plain, "b.sfc");
    EXPECT_TRUE(t.rom.has_copier_header);
    EXPECT_EQ(t.rom.cursor, 0x200);
    EXPECT_EQ(std::string(t.rom.title, 7), "SHIFTED");
}

TEST(RomLoad, LoromProbeWinsAndUnknownModesFail)
{
    loaded t;
    bytes image = make_image(0x20000, "HIGH");
    bytes low = make_image(0x20000, "LOW", true);
    // Copies just the 0x20 header bytes at 0x7FC0, leaving the HiROM header at 0xFFC0 in place, so
    // both probes have something to find.
    std::copy(low.begin() + 0x7FC0, low.begin() + 0x7FE0, image.begin() + 0x7FC0);
    image[0x7FD5] = 0x30;
    t.load_file(image);
    EXPECT_EQ(std::string(t.rom.title, 3), "LOW");
    EXPECT_EQ(t.rom.map_mode, 0x30);

    // The map mode sits 0x15 into each header. With neither value accepted, the fields filled by
    // the load above must be reset, not left over.
    image[0x7FD5] = 0x25;
    image[0xFFD5] = 0x23;
    t.load_file(image);
    EXPECT_EQ(t.rom.title[0], '\0');
    EXPECT_EQ(t.rom.map_mode, 0);
    EXPECT_EQ(t.rom.checksum, 0);
}

TEST(RomLoad, ShortFileHasNoHeaderAndTitleIsNotKept)
{
    loaded t;
    // Gives the title a value first; otherwise the empty title after the short load would prove
    // nothing.
    t.load_file(make_image(0x100000));
    t.load_file(bytes(0x7000, 0x20));
    EXPECT_EQ(t.rom.title[0], '\0');
    EXPECT_EQ(t.rom.size, 0x7000);
    // The HiROM header would end past a file cut at 0xFFD6.
    bytes cut = make_image(0x10000);
    // The cut keeps the map mode byte at 0xFFD5 but loses the checksums after it, so a readable
    // mode is not enough: the header must fit whole.
    cut.resize(0xFFD6);
    t.load_file(cut);
    EXPECT_EQ(t.rom.title[0], '\0');
}

TEST(RomLoad, FailedOpenKeepsTheImageButTakesThePath)
{
    loaded t;
    t.load_file(make_image(0x100000));
    // Replaces the path before the load is tried, so after the failure path names the missing file
    // while size and title still describe the earlier image.
    ASSERT_EQ(set_path(t.rom, "missing.sfc"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(t.rom), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Erro ao abrir arquivo [missing.sfc]\n");
    EXPECT_EQ(t.rom.path, "missing.sfc");
    EXPECT_EQ(t.rom.size, 0x100000);
    EXPECT_STREQ(t.rom.title, "GRENDIX&MOLTA        ");
}

TEST(RomLoad, LongPathIsKeptWhole)
{
    rom_image rom;
    std::string path(300, 'a');
    EXPECT_EQ(set_path(rom, path.c_str()), 0);
    EXPECT_EQ(rom.path, path);
#if defined(_WIN32)
    // The ANSI calls take no more than 259 characters: the load says so.
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(rom), file_path_too_long);
    testing::internal::GetCapturedStdout();
    // Drops the failure left by the direct load, so the text checked below comes from
    // open_game_rom.
    clear_failure();
    EXPECT_EQ(open_game_rom(rom, path.c_str()), 1);
    EXPECT_EQ(std::string(error_text).rfind("Caminho longo demais (o Windows aceita até 259 caracteres): [aaa", 0), 0u)
        << error_text;
#else
    // A ROM whose path passes 255 characters loads like any other.
    scratch_folder folder;
    // One file name is commonly limited to 255 bytes, so the length is spread over two nested
    // folders.
    std::string deep = folder.path + "/" + std::string(200, 'd') + "/" + std::string(100, 'e');
    std::filesystem::create_directories(deep);
    write_file(deep + "/rom.sfc", make_image(0x100000));
    ASSERT_EQ(set_path(rom, (deep + "/rom.sfc").c_str()), 0);
    ASSERT_EQ(load(rom), 0);
    EXPECT_EQ(rom.size, 0x100000);
    EXPECT_STREQ(rom.title, "GRENDIX&MOLTA        ");
#endif
}

TEST(RomAddressing, ConversionsAndSeek)
{
    // LoROM maps 32 KiB per bank: bank 0x82 counts as 2, giving 0x10000, and 0xA345 adds 0x2345.
    // HiROM keeps the low 22 bits, so 0xC1E391 and 0x41E391 meet at one offset.
    EXPECT_EQ(lorom_to_offset(0x82A345), 0x012345u);
    EXPECT_EQ(hirom_to_offset(0xC1E391), 0x01E391u);
    EXPECT_EQ(hirom_to_offset(0x41E391), 0x01E391u);
    EXPECT_EQ(offset_to_lorom(0x012345), 0x82A345u);
    EXPECT_EQ(offset_to_lorom(0), 0x808000u);
    EXPECT_EQ(offset_to_lorom(0x7FFF), 0x80FFFFu);
    EXPECT_EQ(offset_to_lorom(0x8000), 0x818000u);
    EXPECT_EQ(offset_to_hirom(0x01E391), 0xC1E391u);
    EXPECT_EQ(offset_to_hirom(0x3FFFFF), 0xFFFFFFu);
    EXPECT_EQ(offset_to_hirom(0x401234), 0xC01234u);

    // A header adds 0x200 to the result, as 0x01E391 becomes 0x01E591. Mode 0 ignores the address
    // and goes to the image's start, and mode 3 takes the address as a plain offset.
    struct row {
        uint32_t address, mode;
        bool header;
        int32_t cursor;
    } rows[] = {
        {0xC1E391, addr_hirom, false, 0x01E391}, {0xC1E391, addr_hirom, true, 0x01E591},
        {0x81E391, addr_hirom, false, 0x01E391}, {0xC00000, addr_hirom, false, 0},
        {0x581234, addr_hirom, false, 0x181234}, {0x808000, addr_lorom, false, 0},
        {0x82A345, addr_lorom, false, 0x012345}, {0x1234, addr_file, true, 0x1434},
        {0x1234, 0, false, 0},                   {0x1234, 0, true, 0x200},
        {0x1234, 3, false, 0x1234},              {0x018000, addr_lorom, false, 0x8000},
        {0x818000, addr_lorom, false, 0x8000},
    };
    for (const row& r : rows) {
        // Seeking works on an image with no data, since it only computes the cursor; bounds matter
        // once something is read.
        rom_image rom;
        rom.has_copier_header = r.header;
        seek(rom, r.address, r.mode);
        EXPECT_EQ(rom.cursor, r.cursor) << std::hex << r.address << " mode " << r.mode;
    }
}

TEST(RomAddressing, ReadsAreLittleEndianAndBounded)
{
    loaded t;
    bytes image = make_image(0x10000);
    put_bytes(image, 0x100, {0x91, 0xE3, 0xC1, 0x34, 0x12, 0xFF, 0xFF});
    put_bytes(image, 0xFFFE, {0xAB, 0xCD});
    t.load_file(image);
    seek(t.rom, 0x100, addr_file);
    EXPECT_EQ(read24(t.rom), 0xC1E391u);
    EXPECT_EQ(t.rom.cursor, 0x103);
    EXPECT_EQ(read16(t.rom), 0x1234);
    // 0xFFFF must come back as 65535, not as a negative number.
    EXPECT_EQ(read16(t.rom), 65535);
    EXPECT_FALSE(t.rom.read_fault);

    // At the end: the last two bytes read, then every read past them gives 0 and a fault.
    seek(t.rom, 0xFFFE, addr_file);
    EXPECT_EQ(read16(t.rom), 0xCDAB);
    EXPECT_FALSE(t.rom.read_fault);
    seek(t.rom, 0xFFFE, addr_file);
    // Two of the three bytes are inside the image, yet the result is 0 rather than a partial
    // value, and the cursor still moves the full 3 bytes, to 0x10001.
    EXPECT_EQ(read24(t.rom), 0u);
    EXPECT_TRUE(t.rom.read_fault);
    EXPECT_EQ(t.rom.cursor, 0x10001);
    // Seeking clears the fault even when the target is far outside; the next read sets it again. A
    // caller must therefore check read_fault before seeking on.
    seek(t.rom, 0xFFFFFF, addr_file);
    EXPECT_FALSE(t.rom.read_fault);
    EXPECT_EQ(read8(t.rom), 0);
    EXPECT_TRUE(t.rom.read_fault);

    rom_image empty;
    EXPECT_EQ(read24(empty), 0u);
    EXPECT_TRUE(empty.read_fault);
}

}  // namespace
