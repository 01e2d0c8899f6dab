/*
 * Runs gmtool as a child process on a synthetic ROM and compares its exit status, both output
 * streams and the files it leaves with values computed here. Each test starts in a scratch folder,
 * writes rom.sfc and extracts it, because the later commands work from the data.xml and graphic
 * files that the extraction leaves. Tests that insert then overwrite graphic files with data of
 * the same length. Expected sizes and positions come from the game_rom description, so that
 * description must stay in step with the image bytes.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>

#include "patch/checksums.h"
#include "support/child_process.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// The game with record 5 pointing to record 4's stream: record 5's own stream
// is left unused.
game_rom game_with_shared_stream()
{
    game_rom game = build_game_rom();
    game_graphic& four = game.graphics[4];
    game_graphic& five = game.graphics[5];
    // The image and the description change together: gmtool sees only the image, while the tests
    // compute their expected text from the fields set below.
    put_record(game.image, 5, four.pointer, four.declared);
    five.pointer = four.pointer;
    five.declared = four.declared;
    five.unpacked = four.unpacked;
    five.packed_size = four.packed_size;
    return game;
}

// Builds the whole expected report by walking the graphics in storage order, then checks that
// wrong arguments are refused with status 2 and leave the ROM as it was.
TEST(CliChanged, SpaceListsStreamsSharedStreamsAndFreeExtents)
{
    scratch_folder folder;
    game_rom game = game_with_shared_stream();
    write_file("rom.sfc", game.image);
    ASSERT_EQ(gmtool({"extract", "rom.sfc"}).status, 0);
    std::string project = with_attribute(read_text("data.xml"), "compressed_data_position", "");
    write_text("data.xml", with_attribute(project, "max_compressed_size", ""));

    // The area 1f0000-20ffff holds every stream; the end of the last one and
    // record 5's old stream are free.
    const std::string rom_path = (fs::current_path() / "rom.sfc").string();
    std::string expected = "ROM [" + rom_path +
                           "]: imagem de 300000 (3145728) bytes; área de dados 1f0000-20ffff, 20000 (131072) bytes "
                           "(posições na imagem).\nFluxos na área de dados:\n";
    // Streams lie back to back from 200000, so this running end tells where each one stops, the
    // unused one included.
    size_t end = 0x200000;
    size_t streams = 0;
    size_t hole = 0;
    for (size_t k = 0; k < game.graphics.size(); ++k) {
        const game_graphic& g = game.graphics[k];
        // The mask turns the pointer into an image position: e01234 gives 201234.
        size_t begin = g.pointer & 0x3FFFFF;
        if (k == 5) {
            hole = end;
            // The description of record 5 now carries record 4's size, so the length of its old
            // stream is found by packing its original bytes again.
            end += pack_literals(graphic_bytes(5)).size();
            continue;
        }
        // The printed range includes its last byte, hence the minus one: 16 bytes at 200000 read
        // 200000-20000f.
        expected += formatted("  %06zx-%06zx  %6x (%u) bytes %06x", begin, begin + g.packed_size - 1, g.packed_size,
                              g.packed_size, g.record);
        // A shared stream gets a single row that names both records, and its bytes are counted
        // once in the total.
        if (k == 4)
            expected += formatted(" %06x  (um fluxo de 2 entradas)", game.graphics[5].record);
        expected += "\n";
        end += g.packed_size;
        streams += g.packed_size;
    }
    // What was laid down less what is still in use leaves the hole. With 1000 hex bytes in use and
    // an old stream of 40, end is 201040 and the hole is 40.
    size_t hole_size = end - streams - 0x200000;
    // Equals the sum of the three free extents listed below: 10000 before the first stream, the
    // hole, and the tail up to 20ffff.
    size_t free = 0x20000 - streams;
    expected += "Fluxos fora da área de dados:\n  (nenhum)\nLivres na área de dados:\n";
    expected += formatted("  1f0000-1fffff   10000 (65536) bytes\n  %06zx-%06zx  %6zx (%zu) bytes\n", hole,
                          hole + hole_size - 1, hole_size, hole_size);
    expected += formatted("  %06zx-20ffff  %6zx (%zu) bytes\n", end, 0x210000 - end, 0x210000 - end);
    expected += formatted("Total: fluxos na imagem %zx (%zu) bytes; na área de dados %zx (%zu) bytes de fluxos, 0 (0) "
                          "reservados (tabela, cabeçalho, vetores) e %zx (%zu) livres em 3 trechos.\n",
                          streams, streams, streams, streams, free, free);
    expected += "Posição 1f0000 (--position), máximo 20000 (--max).\n";
    process_result space = gmtool({"space", "--position", "1f0000", "--max", "20000"});
    EXPECT_EQ(space.status, 0) << space.err;
    EXPECT_EQ(space.err, "");
    EXPECT_EQ(space.out, expected);

    struct bad {
        std::vector<std::string> args;
        int status;
        std::string first_line;
    } cases[] = {
        {{"space", "--max"}, 2, "Faltam argumentos."},
        {{"space", "--position", "xyz"}, 2, "Valor inválido para --position: [xyz]."},
        {{"space", "rom.sfc"}, 2, "Argumento inesperado: [rom.sfc]."},
        {{"insert", "--share-identical"}, 2, "--share-identical só vale com --only-changed."},
    };
    for (const bad& c : cases) {
        process_result r = gmtool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        // Only the first line of the error text is compared; whatever follows it may change
        // freely.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(read_file("rom.sfc"), game.image);
}

// One graphic is replaced by data that still fits its old place, and the same report is expected
// from a dry run, a normal run and a run without backup.
TEST(CliChanged, OnlyChangedReportsEachGraphicWrittenAndTheRoomLeft)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    ASSERT_EQ(gmtool({"extract", "rom.sfc"}).status, 0);
    const game_graphic& g = game.graphics[20];
    write_file(graphic_file_path(g.record), bytes(g.unpacked.size(), 0x44));
    lz_encoder encoder;
    encoder.method = lz_reference;
    bytes zeros(g.unpacked.size(), 0x44);
    // Packing the same bytes here gives the size that the report must show, which holds only while
    // gmtool's default packing matches lz_reference.
    ASSERT_EQ(lz_compress(encoder, zeros.data(), zeros.size()), 0);
    const unsigned packed = static_cast<unsigned>(encoder.packed_size);
    // Free: the area less the streams, as they now lie.
    size_t streams = 0;
    for (const game_graphic& each : game.graphics)
        streams += each.packed_size;
    // The edited graphic gives back its old stream and takes the new one: with 1000 bytes of
    // streams, 300 old and 20 new, 720 are in use.
    const size_t free = 0x10CC8A - streams + g.packed_size - packed;
    // The pointer is the same on both sides and no pointer is written, so the bytes written are
    // the packed data alone.
    const std::string lines =
        formatted("%06x  no próprio lugar  %06x -> %06x  comprimido %x (%u) -> %x (%u)\n", g.record, g.pointer,
                  g.pointer, g.packed_size, g.packed_size, packed, packed) +
        formatted("Gráficos gravados: 1; sem mudança: 355. Gravados %x (%u) bytes: %x (%u) de dados e 0 ponteiros de "
                  "3 bytes. Livres na área de dados: %zx (%zu) bytes.\n",
                  packed, packed, packed, packed, free, free);

    // The dry run comes first, while the ROM still differs from the edited graphic; it must print
    // the same figures and write nothing.
    process_result dry = gmtool({"insert", "--only-changed", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    const std::string settings = "Posição 180000 (data.xml), máximo 10cc8a (data.xml).\n";
    EXPECT_EQ(dry.out, lines + settings);
    EXPECT_EQ(read_file("rom.sfc"), game.image);

    process_result insert = gmtool({"insert", "--only-changed"});
    EXPECT_EQ(insert.status, 0) << insert.err;
    const std::string rom = (fs::current_path() / "rom.sfc").string();
    EXPECT_EQ(insert.out, lines + "ROM gravada: [" + rom + "] (a anterior ficou em [" + rom + ".bak]).\n" + settings);
    EXPECT_EQ(insert.err,
              "Aviso: o checksum do cabeçalho interno não confere mais; use --fix-checksum para corrigi-lo.\n");
    EXPECT_EQ(read_file("rom.sfc.bak"), game.image);

    // Without a backup, with the checksum set: the new ROM alone, nothing on standard error.
    write_file("rom.sfc", game.image);
    // The old image was put back just above; otherwise the graphic would already be in the ROM and
    // there would be nothing to write.
    process_result plain = gmtool({"insert", "--only-changed", "--no-backup", "--fix-checksum"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, lines + "ROM gravada: [" + rom + "].\n" + settings);
    EXPECT_EQ(plain.err, "");
}

// One graphic edited after an extraction, its length kept: the patch of what
// --only-changed makes is small, the ROM is only read, and applying the patch
// gives the ROM that --output writes.
TEST(CliChanged, OnlyChangedAsAPatchIsSmallAndGivesTheSameRom)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    ASSERT_EQ(gmtool({"extract", "rom.sfc"}).status, 0);
    const game_graphic& g = game.graphics[200];
    bytes edited = g.unpacked;
    // XOR with a nonzero value changes each byte it touches, so the edit is real whatever the
    // graphic holds, and the length stays.
    for (size_t i = 0; i < edited.size(); i += 7)
        edited[i] = static_cast<uint8_t>(edited[i] ^ 0xA5);
    write_file(graphic_file_path(g.record), edited);

    // This ROM is the reference for both patches; --output keeps rom.sfc as extracted, so each
    // patch can be applied to it.
    ASSERT_EQ(gmtool({"insert", "--only-changed", "--output", "whole.sfc"}).status, 0);
    struct row {
        std::vector<std::string> args;
        const char* patch;
        const char* format;
    } rows[] = {
        {{"insert", "--only-changed", "--patch", "edit.bps"}, "edit.bps", "BPS"},
        {{"insert", "--only-changed", "--share-identical", "--patch", "edit.ips"}, "edit.ips", "IPS"},
    };
    const std::string rom = (fs::current_path() / "rom.sfc").string();
    // The extraction names its untouched copy after the CRC32 of the image, and the report must
    // give that copy, not rom.sfc, as the patch's origin.
    const std::string clean =
        (fs::current_path() / formatted("rom_original_%08x.sfc", crc32_of(game.image.data(), game.image.size())))
            .string();
    for (const row& r : rows) {
        SCOPED_TRACE(r.patch);
        process_result insert = gmtool(r.args);
        EXPECT_EQ(insert.status, 0) << insert.err;
        const size_t patch_size = fs::file_size(r.patch);
        EXPECT_LT(patch_size, 4096u);
        EXPECT_NE(insert.out.find(formatted("Patch %s gravado: [%s], %zu bytes, a partir da ROM original [%s]; a ROM "
                                            "[%s] não foi alterada.\n",
                                            r.format, r.patch, patch_size, clean.c_str(), rom.c_str())),
                  std::string::npos)
            << insert.out;
        EXPECT_EQ(insert.err, "");  // no ROM written, so no checksum hint
        EXPECT_EQ(read_file("rom.sfc"), game.image);
        EXPECT_FALSE(fs::exists("rom.sfc.bak"));
        // Removes the previous row's result, so the comparison below cannot pass on an old file;
        // on the first row there is nothing to remove.
        fs::remove("applied.sfc");
        process_result apply = gmtool({"apply", r.patch, "rom.sfc", "applied.sfc"});
        EXPECT_EQ(apply.status, 0) << apply.err;
        EXPECT_EQ(read_file("applied.sfc"), read_file("whole.sfc"));
    }
}

// gmtool insert --only-changed stopped before each of its writes and killed
// there: the ROM is its old bytes or its new ones, never a mix, and the next
// run finishes the job and leaves no temporary file.
TEST(CliChanged, KilledAtEveryWriteTheRomIsOldOrNew)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    ASSERT_EQ(gmtool({"extract", "rom.sfc"}).status, 0);
    for (int k : {30, 31, 200})
        write_file(graphic_file_path(game.graphics[static_cast<size_t>(k)].record),
                   bytes(game.graphics[static_cast<size_t>(k)].unpacked.size(), 0x5A));
    const std::vector<std::string> args = {"insert", "--only-changed"};
    ASSERT_EQ(gmtool(args).status, 0);
    const bytes after = read_file("rom.sfc");
    // If both images were equal, the loop below could not tell an old ROM from a new one.
    ASSERT_NE(after, game.image);

    const std::string out = scratch_file_path(".out");
    const std::string err = scratch_file_path(".err");
    int old_bytes = 0;
    int new_bytes = 0;
    // Step is the number of stops let through before the kill: step 2 resumes the first two and
    // kills at the third. No count of writes is fixed; the loop ends when a run finishes before
    // its kill.
    for (int step = 0;; ++step) {
        write_file("rom.sfc", game.image);
        run_options options;
        options.stop_before_write = true;
        pid_t pid = start_process(GMTOOL_PATH, args, out, err, options);
        int stops = 0;
        bool killed = false;
        int status = 0;
        // WUNTRACED makes waitpid return when the child stops as well as when it ends; an ended
        // child leaves the loop with killed still false.
        while (waitpid(pid, &status, WUNTRACED) >= 0 && WIFSTOPPED(status)) {
            if (stops++ == step) {
                kill(pid, SIGKILL);
                // Waits for the killed process to be gone, so that the ROM is read only after it
                // can no longer change.
                waitpid(pid, &status, 0);
                killed = true;
                break;
            }
            kill(pid, SIGCONT);
        }
        const bytes rom = read_file("rom.sfc");
        if (!killed) {
            EXPECT_EQ(rom, after) << "the run that was not killed";
            break;
        }
        EXPECT_TRUE(rom == game.image || rom == after) << "killed before write " << step;
        old_bytes += rom == game.image;
        new_bytes += rom == after;
    }
    // Both outcomes must occur, which shows that kills landed before and after the moment the new
    // ROM took the old one's place.
    EXPECT_GT(old_bytes, 0);
    EXPECT_GT(new_bytes, 0);
    // The loop ended on a complete run, so this one starts from the new ROM and must leave it byte
    // for byte the same.
    process_result finish = gmtool(args);
    EXPECT_EQ(finish.status, 0) << finish.err;
    EXPECT_EQ(read_file("rom.sfc"), after);
    EXPECT_FALSE(file_exists(".rom.sfc.gmtools-tmp"));
    fs::remove(out);
    fs::remove(err);
}

}  // namespace
