// The clean ROM as a translator meets it: rounds of insertions in place, then
// a patch that must start from the ROM extracted; an insertion that changes
// nothing; the clean ROM lost; outputs that would land on inputs. gmtool runs
// as a process, on synthetic ROMs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "patch/checksums.h"
#include "support/child_process.h"
#include "support/game_rom.h"
#include "rom/snes_rom.h"
#include "support/test_files.h"
#include "workflows/common/game_files.h"

namespace fs = std::filesystem;

namespace {

process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

std::string crc_text(const bytes& data) { return formatted("%08X", crc32_of(data.data(), data.size())); }

// A working folder with the game extracted from rom.sfc by gmtool, and the
// ROM kept elsewhere too (as the user's own untouched dump).
struct translation {
    scratch_folder folder;
    game_rom game = build_game_rom();
    std::string rom = (fs::current_path() / "rom.sfc").string();
    std::string copy_name = formatted("rom_original_%08x.sfc", crc32_of(game.image.data(), game.image.size()));
    std::string copy = (fs::current_path() / copy_name).string();
    std::string dump = scratch_file_path(".sfc");

    translation()
    {
        write_file("rom.sfc", game.image);
        write_file(dump, game.image);
        process_result extract = gmtool({"extract", "rom.sfc"});
        EXPECT_EQ(extract.status, 0) << extract.err;
    }
    ~translation() { fs::remove(dump); }

    // One round of a translator's work: graphic k edited (its length kept), then inserted in place.
    bytes round(size_t k, uint8_t mark)
    {
        const game_graphic& g = game.graphics[k];
        bytes edited = g.unpacked;
        for (size_t i = 0; i < edited.size(); i += 3)
            edited[i] = static_cast<uint8_t>(edited[i] ^ mark);
        write_file(graphic_file_path(g.record), edited);
        process_result insert = gmtool({"insert"});
        EXPECT_EQ(insert.status, 0) << insert.err;
        return read_file("rom.sfc");
    }
    std::string missing_text() const
    {
        return formatted("A ROM original do projeto não foi encontrada: a imagem dela tem 3145728 bytes e CRC32 %s (sem "
                         "cabeçalho de copiadora), e não está em [%s], [%s] e [%s.bak]. Nada foi gravado.\n",
                         crc_text(game.image).c_str(), copy.c_str(), rom.c_str(), rom.c_str());
    }
};

TEST(CliCleanRom, ExtractionKeepsAnUntouchedCopyAndRecordsItsIdentity)
{
    translation t;
    EXPECT_EQ(read_file(t.copy_name), t.game.image);
    digest_set d;
    compute_digests(t.game.image.data(), t.game.image.size(), d, false);
    const std::string project = read_text("data.xml");
    EXPECT_NE(project.find(formatted(" rom_size=\"300000\" rom_copier_header=\"0\" rom_crc32=\"%08x\" rom_sha1=\"%s\" "
                                     "clean_rom=\"%s\">\r\n",
                                     d.crc32, hex_text(d.sha1).c_str(), t.copy_name.c_str())),
              std::string::npos)
        << project.substr(0, 400);

    // Extracted again from the project's ROM, edited by insertions since: the
    // record and the copy stay those of the ROM first extracted.
    t.round(4, 0x5A);
    ASSERT_EQ(gmtool({"extract", "--force", "rom.sfc"}).status, 0);
    EXPECT_EQ(read_text("data.xml").substr(0, project.find("\r\n\t")), project.substr(0, project.find("\r\n\t")));
    EXPECT_EQ(read_file(t.copy_name), t.game.image);
    // The copy lost meanwhile comes back from where the clean ROM still is (the backup).
    fs::remove(t.copy_name);
    ASSERT_EQ(gmtool({"extract", "--force", "rom.sfc"}).status, 0);
    EXPECT_EQ(read_file(t.copy_name), t.game.image);

    // Other bytes under the copy's name are not written over unasked.
    write_file(t.copy_name, bytes{1, 2, 3});
    const std::vector<std::string> before = folder_listing();
    process_result refused = gmtool({"extract", "rom.sfc"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Nada foi gravado: [" + t.copy_name +
                               "], a cópia da ROM original, não tem mais os bytes dela (foi alterada?). Use --force "
                               "para substituí-la pela ROM extraída.\n");
    EXPECT_EQ(folder_listing(), before);
    EXPECT_EQ(read_file(t.copy_name), (bytes{1, 2, 3}));
}

TEST(CliCleanRom, ThreeInsertionsInPlaceThenPatchesFromTheCleanRomGiveTheThirdRom)
{
    translation t;
    const bytes first = t.round(10, 0x11);
    const bytes second = t.round(100, 0x22);
    const bytes third = t.round(300, 0x33);
    EXPECT_NE(first, second);
    EXPECT_EQ(read_file("rom.sfc.bak"), second);  // one step back, as always
    EXPECT_EQ(read_file(t.copy_name), t.game.image);

    // insert --patch: the result of the graphics as they are, from the clean ROM.
    for (const char* name : {"traducao.bps", "traducao.ips"}) {
        SCOPED_TRACE(name);
        process_result made = gmtool({"insert", "--patch", name});
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_NE(made.out.find(formatted("a partir da ROM original [%s]; a ROM [%s] não foi alterada.\n",
                                          t.copy.c_str(), t.rom.c_str())),
                  std::string::npos)
            << made.out;
        EXPECT_EQ(read_file("rom.sfc"), third);
        const std::string out = scratch_file_path(".sfc");
        process_result applied = gmtool({"apply", name, t.dump, out});
        ASSERT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(read_file(out), third);
        fs::remove(out);
    }
    // Applied to the third ROM itself: it has the patch already.
    process_result again = gmtool({"apply", "traducao.bps", "rom.sfc", "again.sfc"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              "A ROM [rom.sfc] já é o resultado do patch [traducao.bps]: ele já foi aplicado. Aplique-o à ROM original.\n");
    EXPECT_FALSE(file_exists("again.sfc"));

    // gmtool patch given the project's ROM as the original: from the clean ROM.
    write_file("terceira.sfc", third);
    process_result made = gmtool({"patch", "rom.sfc", "terceira.sfc", "p.bps"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "A ROM [rom.sfc] foi alterada por inserções; o patch parte da ROM original do projeto, [" +
                            t.copy + "].\n");
    EXPECT_NE(made.out.find("Origem:    CRC32 " + crc_text(t.game.image)), std::string::npos) << made.out;
    const std::string out = scratch_file_path(".sfc");
    ASSERT_EQ(gmtool({"apply", "p.bps", t.dump, out}).status, 0);
    EXPECT_EQ(read_file(out), third);
    fs::remove(out);
}

TEST(CliCleanRom, AnInsertionThatChangesNothingWritesNothing)
{
    translation t;
    t.round(7, 0x44);
    // Times in the past, so that any write would show.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    fs::last_write_time("rom.sfc", long_ago);
    fs::last_write_time("rom.sfc.bak", long_ago);
    const auto rom_time = fs::last_write_time("rom.sfc");  // as the file system keeps it
    const auto backup_time = fs::last_write_time("rom.sfc.bak");
    const bytes rom = read_file("rom.sfc");
    const bytes backup = read_file("rom.sfc.bak");
    struct row {
        std::vector<std::string> args;
        const char* first_line;
    } rows[] = {
        {{"insert"}, "Nada mudou"},
        {{"insert", "--only-changed"}, "Gráficos gravados: 0; sem mudança: 356."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.back());
        process_result run = gmtool(r.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind(r.first_line, 0), 0u) << run.out;
        EXPECT_NE(run.out.find("Nada mudou: a ROM [" + t.rom + "] já tem esses bytes; nada foi gravado.\n"
                               "Posição 180000 (data.xml), máximo 10cc8a (data.xml).\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(read_file("rom.sfc"), rom);
        EXPECT_EQ(read_file("rom.sfc.bak"), backup);
        EXPECT_EQ(fs::last_write_time("rom.sfc"), rom_time);
        EXPECT_EQ(fs::last_write_time("rom.sfc.bak"), backup_time);
        EXPECT_TRUE(temporary_files_in().empty());
    }
}

TEST(CliCleanRom, WithoutTheCleanRomPatchMakingRefusesNamingItsSizeAndCrc)
{
    translation t;
    t.round(3, 0x10);
    // After one insertion the backup still holds the clean ROM: found there.
    fs::remove(t.copy_name);
    process_result from_backup = gmtool({"insert", "--patch", "a.bps"});
    ASSERT_EQ(from_backup.status, 0) << from_backup.err;
    EXPECT_NE(from_backup.out.find("a partir da ROM original [" + t.rom + ".bak]"), std::string::npos)
        << from_backup.out;

    // After the second, nowhere.
    t.round(5, 0x20);
    const std::vector<std::string> before = folder_listing();
    struct row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"insert", "--patch", "b.bps"}, t.missing_text() + "Use --from ROM para indicar a ROM original.\n"},
        {{"insert", "--only-changed", "--patch", "b.bps"},
         t.missing_text() + "Use --from ROM para indicar a ROM original.\n"},
        {{"patch", "rom.sfc", "rom.sfc.bak", "b.bps"}, t.missing_text()},
        {{"insert", "--patch", "b.bps", "--from", "rom.sfc.bak"},
         formatted("A ROM [rom.sfc.bak] não é a original do projeto: a imagem dela tem 3145728 bytes e CRC32 %s, a da "
                   "original tem 3145728 bytes e CRC32 %s (sem cabeçalho de copiadora). Nada foi gravado.\n",
                   crc_text(read_file("rom.sfc.bak")).c_str(), crc_text(t.game.image).c_str()) +
             "Use --from ROM para indicar a ROM original.\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args[1]);
        process_result refused = gmtool(r.args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, r.err);
        EXPECT_EQ(folder_listing(), before);
    }

    // --from names the clean ROM kept elsewhere, checked by its hashes.
    process_result from = gmtool({"insert", "--patch", "c.bps", "--from", t.dump});
    ASSERT_EQ(from.status, 0) << from.err;
    const std::string out = scratch_file_path(".sfc");
    ASSERT_EQ(gmtool({"apply", "c.bps", t.dump, out}).status, 0);
    EXPECT_EQ(read_file(out), read_file("rom.sfc"));
    fs::remove(out);

    // A project of an older version records no clean ROM: said, and --from serves.
    std::string project = read_text("data.xml");
    const size_t cut = project.find(" rom_size=");
    project.erase(cut, project.find('>', cut) - cut);
    write_text("data.xml", project);
    process_result old = gmtool({"insert", "--patch", "d.bps"});
    EXPECT_EQ(old.status, 1);
    EXPECT_EQ(old.err, "O data.xml não registra a ROM original do projeto (foi gravado por uma versão anterior), e é "
                       "dela que um patch parte. Extraia de novo a partir da ROM original; nada foi gravado.\n"
                       "Use --from ROM para indicar a ROM original.\n");
    EXPECT_EQ(gmtool({"insert", "--patch", "d.bps", "--from", t.dump}).status, 0);
}

TEST(CliCleanRom, APatchThatChangesNothingIsRefused)
{
    translation t;
    process_result lone = gmtool({"insert", "--from", t.dump});
    EXPECT_EQ(lone.status, 2);
    EXPECT_EQ(lone.err.substr(0, lone.err.find('\n') + 1), "--from só vale com --patch.\n");
    EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    process_result same = gmtool({"insert", "--only-changed", "--patch", "same.bps"});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "Nada foi gravado: o resultado é igual à ROM de origem, e um patch assim não mudaria nada.\n");
    EXPECT_FALSE(file_exists("same.bps"));
}

// Every output against every input and every other output, under any
// spelling and through links, before anything is written.
TEST(CliCleanRom, OutputsNeverLandOnInputsOrOnEachOther)
{
    translation t;
    t.round(2, 0x66);
    const std::string graphic = graphic_file_path(t.game.graphics[1].record);
    fs::create_symlink(graphic, "link.bps");
    fs::create_hard_link(graphic, "hard.bps");
    auto in_graphic = [&graphic](const std::string& output) {
        return "O arquivo de saída [" + output + "] é um dos arquivos lidos pela inserção [" + graphic +
               "]; nada foi gravado.\n";
    };
    struct row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"insert", "--patch", graphic}, in_graphic(graphic)},
        {{"insert", "--only-changed", "--patch", graphic}, in_graphic(graphic)},
        {{"insert", "--patch", "./arquivos//../" + graphic}, in_graphic("./arquivos//../" + graphic)},
        {{"insert", "--patch", "link.bps"}, in_graphic("link.bps")},
        {{"insert", "--only-changed", "--patch", "hard.bps"}, in_graphic("hard.bps")},
        {{"insert", "--patch", "new.bps", "--output", "./new.bps"},
         "Nada foi gravado: o patch [new.bps] seria a própria ROM, a nova ROM ou o data.xml.\n"},
        {{"insert", "--patch", t.copy_name, "--output", "x.sfc"},
         "O arquivo de saída [" + t.copy_name + "] é um dos arquivos lidos pela inserção [" + t.copy_name +
             "]; nada foi gravado.\n"},
        {{"insert", "--output", "arquivos/../data.xml"},
         "O arquivo de saída [arquivos/../data.xml] é um dos arquivos lidos pela inserção [data.xml]; nada foi "
         "gravado.\n"},
    };
    const std::vector<std::string> before = folder_listing();
    const bytes graphic_bytes = read_file(graphic);
    const bytes rom = read_file("rom.sfc");
    for (const row& r : rows) {
        SCOPED_TRACE(r.args[2]);
        process_result refused = gmtool(r.args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, r.err);
        EXPECT_EQ(folder_listing(), before);
        EXPECT_EQ(read_file(graphic), graphic_bytes);
        EXPECT_EQ(read_file("rom.sfc"), rom);
    }
}

// chmod 444 means "protect this file", also to root, whom the system lets write anything.
TEST(CliCleanRom, AFileWithoutWriteBitsIsRefusedEvenForRoot)
{
    translation t;
    t.round(9, 0x77);
    const bytes rom = read_file("rom.sfc");
    fs::permissions("rom.sfc", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string graphic = graphic_file_path(t.game.graphics[9].record);
    bytes edited = read_file(graphic);
    edited[0] ^= 0x01;
    write_file(graphic, edited);
    process_result refused = gmtool({"insert"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "A ROM [" + t.rom + "] não pode ser gravada: o arquivo é somente leitura.\n");
    EXPECT_EQ(read_file("rom.sfc"), rom);

    write_file("saida.sfc", bytes{1, 2, 3});
    fs::permissions("saida.sfc", fs::perms::owner_read);
    process_result output = gmtool({"insert", "--output", "saida.sfc"});
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, "O arquivo de saída [saida.sfc] não pode ser gravado: é somente leitura.\n");
    EXPECT_EQ(read_file("saida.sfc"), (bytes{1, 2, 3}));
    fs::permissions("rom.sfc", fs::perms::owner_read | fs::perms::owner_write);
}

// A listed record that lies inside the stream of a record data.xml does not
// list: writing its pointer would break that graphic.
TEST(CliCleanRom, AListedRecordInsideAStreamStillInUseIsRefused)
{
    translation t;
    const game_graphic& host = t.game.graphics[5];  // unlisted from now on; its stream is long enough
    ASSERT_GE(host.packed_size, 16u);
    const uint32_t inside = 0xC00000u + static_cast<uint32_t>(hirom_to_offset(host.pointer)) + 4u;
    std::string project = read_text("data.xml");
    const std::string host_line = formatted("pointer=\"%06x\"", host.record);
    project.replace(project.find(host_line), host_line.size(), formatted("pointer=\"%06x\"", inside));
    write_text("data.xml", project);
    fs::copy_file(graphic_file_path(host.record), graphic_file_path(inside));
    const std::vector<std::string> before = folder_listing();
    for (const char* mode : {"--dry-run", "--only-changed"}) {
        SCOPED_TRACE(mode);
        process_result refused = gmtool({"insert", mode});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, formatted("O registro %06x de data.xml fica dentro do fluxo do registro %06x da tabela "
                                         "(em %06x), que data.xml não lista e continua em uso: gravar o ponteiro "
                                         "destruiria esse gráfico. Nada foi gravado.\n",
                                         inside, host.record, host.pointer));
        EXPECT_EQ(read_file("rom.sfc"), t.game.image);
        EXPECT_EQ(folder_listing(), before);
    }
}

}  // namespace
