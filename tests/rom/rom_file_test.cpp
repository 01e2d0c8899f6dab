/*
 * Checks how a ROM file is read from disk, how its title is verified and how its checksum is
 * written. The read test takes each kind of path twice, first quietly for the exact status and
 * then aloud for the 0 or 1 result, the pending message and the diagnostics, and expects the same
 * bytes both times. The pending message is shared state, so it is cleared before each call whose
 * message is compared. The title and checksum tests work on bytes in memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "base/messages.h"
#include "rom/internal_header.h"
#include "rom/rom_file.h"
#include "support/synthetic_rom.h"

namespace fs = std::filesystem;

namespace {

// The writer hook takes a plain function, which can't capture a local, so the text gathers here
// and is emptied before each read aloud.
std::string diagnostics;
void keep_diagnostic(const char* text) { diagnostics += text; }

// Each file a ROM path may name: what is read, and the message when read aloud.
TEST(RomFile, ReadsWholeFilesOnly)
{
    struct row {
        const char* name;
        std::function<void()> setup;
        rom_read_status status;
        size_t header_shift;
        std::string message;
    } rows[] = {
        {"a plain image", [] { write_file("rom.sfc", make_image(0x10000)); }, rom_read_ok, 0, ""},
        {"a copier header", [] { write_file("rom.sfc", with_copier_header(make_image(0x10000))); }, rom_read_ok,
         0x200, ""},
        {"nothing there", [] {}, rom_absent, 0, "Rom [rom.sfc] não encontrada."},
        {"a folder", [] { fs::create_directory("rom.sfc"); }, rom_not_regular, 0,
         "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [rom.sfc]."},
#if !defined(_WIN32)
        {"a FIFO, never waited on", [] { ASSERT_EQ(mkfifo("rom.sfc", 0600), 0); }, rom_not_regular, 0,
         "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [rom.sfc]."},
#endif
        {"past the largest ROM",
         [] {
             write_file("rom.sfc", {});
             // Growing the file sets its length without writing 64 MiB of data. 64 << 20 is
             // 67108864, the limit named in the message, so this file is one byte over.
             fs::resize_file("rom.sfc", (64u << 20) + 1);
         },
         rom_too_large, 0, "ROM [rom.sfc] grande demais (mais de 67108864 bytes)."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch_folder folder;
        r.setup();
        rom_file quiet;
        EXPECT_EQ(read_rom_file_quietly("rom.sfc", quiet), r.status);
        EXPECT_EQ(quiet.header_shift, r.header_shift);
        clear_failure();
        rom_file aloud;
        diagnostics.clear();
        set_diagnostic_writer(keep_diagnostic);
        EXPECT_EQ(read_rom_file("rom.sfc", aloud), r.status == rom_read_ok ? 0 : 1);
        set_diagnostic_writer(nullptr);
        EXPECT_STREQ(take_pending_message(), r.message.c_str());
        // Only a file with a copier header produces a diagnostic; a failed read must leave its
        // text in the pending message instead.
        EXPECT_EQ(diagnostics, r.header_shift ? "Rom com Header\n" : "");
        EXPECT_EQ(aloud.bytes, quiet.bytes);
    }
}

TEST(RomFile, TitleCheckShowsWhatWasFound)
{
    // The title is shown at its full 21 characters, padding included. Bytes that can't be printed
    // appear as escapes, so 0x01 becomes \x01, and a title of zeros shows as empty brackets.
    struct row {
        bytes image;
        std::string message;
    } rows[] = {
        {make_image(0x10000), ""},
        {make_image(0x10000, "OTHER GAME"),
         "A ROM [r.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: [OTHER GAME           ]"},
        {make_image(0x10000, "GRENDIX&MOLTA\x01\x7f      "),
         "A ROM [r.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: [GRENDIX&MOLTA\\x01\\x7F      ]"},
        {bytes(0x10000, 0), "A ROM [r.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: []"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.message);
        rom_file rom;
        rom.bytes = r.image;
        clear_failure();
        EXPECT_EQ(check_rom_title("r.sfc", rom), r.message.empty() ? 0 : 1);
        EXPECT_STREQ(take_pending_message(), r.message.c_str());
    }
}

TEST(RomFile, ChecksumIsSetInPlace)
{
    bytes image = make_image(0x30000);
    image[0x12345] = 0x77;
    ASSERT_EQ(set_checksum(image.data(), image.size()), 0);
    // The sum is taken again from the patched image, so it must come out the same with the new
    // fields in place.
    uint16_t checksum = snes_image_checksum(image.data(), image.size(), hirom_header_offset);
    // The complement comes first and the checksum two bytes later, both little-endian; a checksum
    // of 0xEDCB would go with 0x1234.
    EXPECT_EQ(get_le(image, hirom_header_offset + header_checksum_fields, 2), checksum ^ 0xFFFFu);
    EXPECT_EQ(get_le(image, hirom_header_offset + header_checksum_fields + 2, 2), checksum);

    bytes blank(0x10000, 0);
    clear_failure();
    EXPECT_EQ(set_checksum(blank.data(), blank.size()), 1);
    EXPECT_STREQ(take_pending_message(), "Checksum não corrigido: a ROM não tem cabeçalho interno.");
    // A refused image must come back unchanged, not partly patched.
    EXPECT_EQ(blank, bytes(0x10000, 0));
}

}  // namespace
