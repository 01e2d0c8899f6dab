/*
 * Runs graphics extraction on a synthetic game ROM in throwaway folders, checking the written
 * files on success, and the exact error text and the outputs left alone on refusal. A ROM file is
 * built in memory, written as rom.sfc, loaded into a fresh rom_image and handed to
 * extract_graphics, whose files are compared with the unpacked bytes the game record holds. Errors
 * arrive in the globals error_pending and error_text, so clear_failure comes before the extraction
 * under test. Paths are relative: a scratch_folder must exist before any file is written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "base/messages.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// Loads file as rom.sfc into rom (a fresh record per image: the copier header
// flag lives as long as the record).
void load_rom(rom_image& rom, const bytes& file)
{
    // A failed ASSERT leaves only this function, so the caller still goes on to its own checks.
    // The path is set first because load reads the file it names.
    write_file("rom.sfc", file);
    ASSERT_EQ(set_path(rom, "rom.sfc"), 0);
    ASSERT_EQ(load(rom), 0);
}

// Checks graphics 0 to count - 1 byte for byte, then that graphic count + 1 has no file. With
// count 39, index 39 is the failed one and is skipped, and index 40 must be missing; with 356
// nothing follows to check.
void expect_graphic_files(const game_rom& game, int count)
{
    for (int k = 0; k < count; ++k) {
        std::string path = graphic_file_path(game.graphics[static_cast<size_t>(k)].record);
        ASSERT_TRUE(file_exists(path)) << path;
        EXPECT_EQ(read_file(path), game.graphics[static_cast<size_t>(k)].unpacked) << path;
    }
    // The one that failed may be there (a folder, a short file); none after it.
    if (count + 1 < 356) {
        EXPECT_FALSE(file_exists(graphic_file_path(game.graphics[static_cast<size_t>(count) + 1].record)));
    }
}

TEST(ExtractGraphics, WritesEveryGraphicAndTheProjectFileByteForByte)
{
    EXPECT_EQ(graphic_file_path(0xC1E391), std::string("arquivos") + path_separator + "grafico_c1e391.bin");
    game_rom game = build_game_rom();
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "copier header" : "no copier header");
        scratch_folder folder;
        // Existing files are overwritten, a longer one included.
        fs::create_directory("arquivos");
        // 500 bytes are more than the first graphic holds, so a write that kept the old tail would
        // fail the comparison.
        write_file(graphic_file_path(0xC1E391), bytes(500, 0xAA));
        write_text("data.xml", "old");
        rom_image rom;
        load_rom(rom, rom_file(game, header));
        clear_failure();
        // Twice in one run: the second document holds only its own elements.
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(extract_graphics(rom), 0);
            EXPECT_FALSE(error_pending);
            expect_graphic_files(game, 356);
            EXPECT_EQ(read_text("data.xml"), expected_project_text(game, "rom.sfc", header));
        }
        EXPECT_EQ(game.graphics[3].unpacked.size(), 64u);  // a stream that ran past its declared size
        // The cursor ends right past the last record's stream and counts in file offsets, hence
        // 0x200 more with a copier header.
        EXPECT_EQ(rom.cursor, static_cast<int32_t>(hirom_to_offset(game.graphics[355].pointer) +
                                                   game.graphics[355].packed_size + (header ? 0x200 : 0)));
    }
}

TEST(ExtractGraphics, DamagedImagesStopBeforeAnythingIsWritten)
{
    // Records take 5 bytes, so messages name record k as first + 5 * k: record 8 is 0xC1E391 + 40
    // = 0xC1E3B9.
    const uint32_t first = 0xC1E391;
    struct row {
        const char* name;
        std::function<bytes(game_rom&)> file;  // the ROM file to extract
        std::string message;
    } rows[] = {
        {"empty file", [](game_rom&) { return bytes{}; }, formatted("A tabela de gráficos está fora da ROM (entrada %06x).", first)},
        {"file of 0x7000 bytes", [](game_rom&) { return bytes(0x7000, 0); }, formatted("A tabela de gráficos está fora da ROM (entrada %06x).", first)},
        {"table cut inside record 100",
         [](game_rom& game) {
             // Every record points to one stream before the table, so only the table is cut.
             put_bytes(game.image, 0x10000, {0x00, 0x41});
             for (int k = 0; k < 356; ++k) {
                 put_record(game.image, k, 0xC10000, 1);
                 game.graphics[static_cast<size_t>(k)].unpacked = {0x41};
             }
             bytes file = rom_file(game, true);
             // Keeps the 0x200 header bytes, everything before the table, records 0 to 99 and 2 of
             // the 5 bytes of record 100, which is the one reported.
             file.resize(0x200 + 0x01E391 + 5 * 100 + 2);
             return file;
         },
         formatted("A tabela de gráficos está fora da ROM (entrada %06x).", first + 500)},
        {"last stream cut",
         [](game_rom& game) {
             bytes file = rom_file(game, true);
             // Ten bytes of the last stream remain, so 355 graphics unpack well before the damage
             // is met, and even those must not be written.
             file.resize(0x200 + hirom_to_offset(game.graphics[355].pointer) + 10);
             return file;
         },
         formatted("Gráfico danificado na entrada %06x.", first + 5 * 355)},
        {"pointer past the image end",
         [](game_rom& game) {
             // In its low 22 bits 0xF00000 is offset 0x300000, the first byte past an image of
             // 0x300000 bytes.
             put_record(game.image, 5, 0xF00000, 4);
             return game.image;
         },
         formatted("A entrada %06x aponta para fora da ROM.", first + 25)},
        {"pointer far past the image end, low bank",
         [](game_rom& game) {
             put_record(game.image, 6, 0x7FFFFF, 4);
             return game.image;
         },
         formatted("A entrada %06x aponta para fora da ROM.", first + 30)},
        {"distance 0",
         [](game_rom& game) {
             put_bytes(game.image, 0x2F0000, {0x40, 0x41, 0x04, 0x00});
             // 0xEF0000 here and 0x6F0000 in the next row both reach the stream at image offset
             // 0x2F0000, through different banks.
             put_record(game.image, 7, 0xEF0000, 4);
             return game.image;
         },
         formatted("Gráfico danificado na entrada %06x.", first + 35)},
        {"distance before the output",
         [](game_rom& game) {
             put_bytes(game.image, 0x2F0000, {0x40, 0x41, 0x08, 0x05});
             put_record(game.image, 8, 0x6F0000, 4);
             return game.image;
         },
         formatted("Gráfico danificado na entrada %06x.", first + 40)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch_folder folder;
        game_rom game = build_game_rom();
        write_text("data.xml", "old");
        rom_image rom;
        load_rom(rom, r.file(game));
        clear_failure();
        EXPECT_EQ(extract_graphics(rom), 1);
        EXPECT_TRUE(error_pending);
        EXPECT_EQ(std::string(error_text), r.message);
        // Every graphic is unpacked before anything is written.
        EXPECT_FALSE(fs::exists("arquivos"));
        EXPECT_EQ(read_text("data.xml"), "old");
    }
}

TEST(ExtractGraphics, RomPathThatIsNotUtf8IsRefusedBeforeWriting)
{
    // Such a path can come only from a POSIX system's bytes; data.xml would not be UTF-8.
    game_rom game = build_game_rom();
    scratch_folder folder;
    write_text("data.xml", "old");
    rom_image rom;
    load_rom(rom, game.image);
    // The image is already loaded from rom.sfc; only the stored path changes. Byte E7 opens a
    // three-byte UTF-8 sequence and E3 cannot continue it, so the path is invalid.
    ASSERT_EQ(set_path(rom, "/jogos/Tradu\xE7\xE3o/rom.sfc"), 0);
    clear_failure();
    EXPECT_EQ(extract_graphics(rom), 1);
    EXPECT_EQ(std::string(error_text), "Nada foi gravado: o caminho da ROM não é UTF-8 válido, e data.xml guarda só "
                                       "UTF-8: [/jogos/Tradu\xE7\xE3o/rom.sfc]. Renomeie o arquivo ou a pasta.");
    EXPECT_FALSE(file_exists("arquivos"));
    EXPECT_EQ(read_text("data.xml"), "old");
}

TEST(ExtractGraphics, WriteFailures)
{
    game_rom game = build_game_rom();
    // Index 39, far into the list: a check made only as each file is written would leave 39
    // graphics behind.
    const std::string fortieth = graphic_file_path(game.graphics[39].record);
    struct row {
        const char* name;
        std::function<void()> setup;
        bool load;
        std::string message;
        std::string stdout_text;
        int written;
        // False where setup puts a folder in the place of data.xml, leaving no text to compare.
        bool project_kept;
    } rows[] = {
        {"no image loaded", [] {}, false, "Nenhuma ROM carregada.", "", 0, true},
        {"40th graphic file cannot be created",
         [&] {
             fs::create_directories(fortieth);  // a folder in its place
         },
         true, "Nada foi gravado: a saída não é um arquivo comum: [" + fortieth + "].", "", 0, true},
        {"arquivos is a file, found before writing",
         [] { write_text("arquivos", "not a folder"); }, true, "Nada foi gravado: [arquivos] existe e não é uma pasta.",
         "", 0, true},
        {"data.xml is a folder, found before writing",
         [] {
             fs::remove("data.xml");
             fs::create_directory("data.xml");
         },
         true, "Nada foi gravado: a saída não é um arquivo comum: [data.xml].", "", 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch_folder folder;
        write_text("data.xml", "old");
        // Runs after data.xml is written, because the last row swaps that file for a folder, which
        // write_text could not then overwrite.
        r.setup();
        rom_image rom;
        if (r.load)
            load_rom(rom, game.image);
        clear_failure();
        // Capture starts after loading, so printed holds only what extraction itself sends to
        // stdout.
        testing::internal::CaptureStdout();
        int result = extract_graphics(rom);
        std::fflush(stdout);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(error_pending);
        EXPECT_EQ(std::string(error_text), r.message);
        EXPECT_EQ(printed, r.stdout_text);
        if (r.written > 0)
            expect_graphic_files(game, r.written);
        else
            EXPECT_FALSE(file_exists(graphic_file_path(game.graphics[0].record)));
        if (r.project_kept) {
            EXPECT_EQ(read_text("data.xml"), "old");
        }
    }
}

}  // namespace
