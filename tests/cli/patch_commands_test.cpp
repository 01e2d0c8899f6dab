// gmtool patch, apply, info and insert --patch run as processes: what they
// print, the format chosen, and the ROM left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "patch/checksums.h"
#include "patch/patch_formats.h"
#include "rom/internal_header.h"
#include "support/child_process.h"
#include "support/game_rom.h"
#include "support/test_files.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// Checks gmtool's patch commands from the outside: each test builds small ROM files in a scratch
// folder, runs the program as a child process and compares exit status, printed text and files on
// disk. The runs in a test build on each other through that folder, so a patch made by one is
// applied, inspected or refused by a later one, and reordering them changes what later checks see.
// Statuses follow one scheme: 0 for success, 1 for a refused or failed job, 2 for wrong usage.
// Expected sizes and checksums are computed from the same bytes the test wrote.
process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// compute_digests fills the whole digest_set in one call; only its SHA-1 is kept, as hex text for
// the expected messages.
std::string sha1_of(const bytes& data)
{
    digest_set d;
    compute_digests(data.data(), data.size(), d);
    return hex_text(d.sha1);
}

TEST(CliPatch, MakeApplyAndTheFormatChosen)
{
    scratch_folder folder;
    // 0x10000 is 65536 bytes, exactly two 32 KiB banks, so no size warning is printed and the
    // literal sizes in the messages below hold.
    bytes original = make_image(0x10000);
    bytes modified = original;
    // This byte has to differ from the one make_image puts there: with equal files, patch refuses
    // to write anything.
    modified[0x1234] = 0x56;
    write_file("a.sfc", original);
    write_file("b.sfc", modified);
    // Both files lack a copier header, so the digests that patch prints are those of the whole
    // files.
    std::string digests = formatted("Origem:    CRC32 %08X  SHA-1 %s  (65536 bytes)\n"
                                    "Resultado: CRC32 %08X  SHA-1 %s  (65536 bytes)\n",
                                    crc32_of(original.data(), original.size()), sha1_of(original).c_str(),
                                    crc32_of(modified.data(), modified.size()), sha1_of(modified).c_str());
    // The last argument of each case is the patch path, which the loop reads back and applies. The
    // third and fourth cases write the same p.patch: --ips gives IPS, and without an option the
    // unknown extension falls back to BPS.
    struct format_case {
        std::vector<std::string> args;
        const char* magic;
        const char* name;
    } cases[] = {
        {{"patch", "a.sfc", "b.sfc", "p.bps"}, "BPS1", "BPS"},
        {{"patch", "a.sfc", "b.sfc", "p.IPS"}, "PATCH", "IPS"},
        {{"patch", "--ips", "a.sfc", "b.sfc", "p.patch"}, "PATCH", "IPS"},
        {{"patch", "a.sfc", "b.sfc", "p.patch"}, "BPS1", "BPS"},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.args.back());
        process_result made = gmtool(c.args);
        ASSERT_EQ(made.status, 0) << made.err;
        bytes patch = read_file(c.args.back());
        // Only as many bytes as the magic has are compared, 4 for BPS1 and 5 for PATCH, so the
        // patch must be at least that long.
        EXPECT_EQ(std::string(patch.begin(), patch.begin() + static_cast<long>(std::strlen(c.magic))), c.magic);
        EXPECT_EQ(made.out, formatted("Patch %s gravado: [%s], %zu bytes.\n", c.name, c.args.back().c_str(),
                                      patch.size()) + digests);
        // out.sfc is written again on each pass without any option to force it. The copy left by
        // the last pass is used at the end of the test.
        process_result applied = gmtool({"apply", c.args.back(), "a.sfc", "out.sfc"});
        ASSERT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(read_file("out.sfc"), modified);
        EXPECT_EQ(applied.out, formatted("Patch %s aplicado: [out.sfc] gravado, 65536 bytes, CRC32 %08X.\n", c.name,
                                         crc32_of(modified.data(), modified.size())));
        // Standard error is compared whole, so a BPS patch has to apply in silence while IPS must
        // carry its warning.
        EXPECT_EQ(applied.err, std::string(c.name) == "IPS"
                                   ? "Aviso: IPS não tem soma de verificação; não há como confirmar que a ROM é a "
                                     "certa nem que o resultado está correto.\n"
                                   : "");
    }
    // Only the first line of standard error is fixed here; what follows it is not compared.
    struct usage_case {
        std::vector<std::string> args;
        const char* first_line;
    } usages[] = {
        {{"patch", "--bps", "a.sfc", "b.sfc", "p.ips"}, "O patch [p.ips] tem a extensão de outro formato que --bps.\n"},
        {{"patch", "--bps", "--ips", "a.sfc", "b.sfc", "p"}, "Argumento inesperado: [--ips].\n"},
        {{"patch", "a.sfc", "b.sfc"}, "Faltam argumentos.\n"},
        {{"apply", "p.bps", "a.sfc"}, "Faltam argumentos.\n"},
        {{"info"}, "Faltam argumentos.\n"},
        {{"info", "a.sfc", "b.sfc"}, "Argumento inesperado: [b.sfc].\n"},
    };
    for (const usage_case& c : usages) {
        process_result r = gmtool(c.args);
        EXPECT_EQ(r.status, 2);
        // The newline is kept in the comparison. If none was printed, find returns npos, adding 1
        // wraps it to 0, and the empty substring fails against the expected line.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.first_line);
    }
    // IPS takes a headered dump as it is, and says so.
    write_file("a.smc", with_copier_header(original));
    // Both sides carry the 512-byte header, so the byte changed at image offset 0x1234 sits at
    // 0x1434 in the files, and the IPS record has to use that file offset.
    write_file("b.smc", with_copier_header(modified));
    process_result headered = gmtool({"patch", "a.smc", "b.smc", "h.ips"});
    ASSERT_EQ(headered.status, 0) << headered.err;
    EXPECT_EQ(headered.err, "Aviso: a ROM [a.smc] tem cabeçalho de copiadora; o IPS trabalha no arquivo como está "
                            "(deslocamentos com o cabeçalho) e só serve para ROMs com cabeçalho.\n");
    process_result applied_headered = gmtool({"apply", "h.ips", "a.smc", "out.smc"});
    ASSERT_EQ(applied_headered.status, 0) << applied_headered.err;
    // The order counts as well: the header warning comes before the one about the absent checksum.
    EXPECT_EQ(applied_headered.err,
              "Aviso: a ROM [a.smc] tem cabeçalho de copiadora; o IPS foi aplicado ao arquivo como está.\n"
              "Aviso: IPS não tem soma de verificação; não há como confirmar que a ROM é a certa nem que o resultado "
              "está correto.\n");
    EXPECT_EQ(read_file("out.smc"), read_file("b.smc"));

    // An odd size (neither whole banks nor banks and a header) is named, and taken as it is.
    bytes odd = original;
    // 65536 + 256 = 65792 bytes leaves a remainder of 256 over whole 32 KiB banks, neither 0 nor
    // the 512 of a copier header.
    odd.resize(odd.size() + 0x100, 0xAA);
    write_file("odd.sfc", odd);
    // The target is the plain 65536-byte b.sfc, so the patch must also shorten its source by the
    // 256 extra bytes.
    process_result odd_made = gmtool({"patch", "odd.sfc", "b.sfc", "o.bps"});
    ASSERT_EQ(odd_made.status, 0) << odd_made.err;
    EXPECT_EQ(odd_made.err, "Aviso: [odd.sfc] tem tamanho fora do padrão (nem bancos inteiros de 32 KiB nem 512 bytes "
                            "a mais): o patch o toma como está, sem cabeçalho de copiadora.\n");
    // The source is judged by the same size rule when applying, so the warning is repeated word
    // for word and the job still succeeds.
    process_result odd_applied = gmtool({"apply", "o.bps", "odd.sfc", "odd-out.sfc"});
    ASSERT_EQ(odd_applied.status, 0) << odd_applied.err;
    EXPECT_EQ(odd_applied.err, "Aviso: [odd.sfc] tem tamanho fora do padrão (nem bancos inteiros de 32 KiB nem 512 "
                               "bytes a mais): o patch o toma como está, sem cabeçalho de copiadora.\n");
    EXPECT_EQ(read_file("odd-out.sfc"), read_file("b.sfc"));

    // A patch from a ROM to the same bytes does nothing, and is not made.
    process_result same = gmtool({"patch", "a.sfc", "a.sfc", "same.bps"});
    // The arguments are well formed, so this is a refused job with status 1 and not a usage error
    // with status 2.
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "Nada foi gravado: o resultado é igual à ROM de origem, e um patch assim não mudaria nada.\n");
    EXPECT_FALSE(file_exists("same.bps"));
    // The patch's own result is told apart from another ROM.
    process_result refused = gmtool({"apply", "p.bps", "b.sfc", "out.sfc"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "A ROM [b.sfc] já é o resultado do patch [p.bps]: ele já foi aplicado. Aplique-o à ROM original.\n");
    // The refusal must leave the existing output as the last pass of the loop wrote it.
    EXPECT_EQ(read_file("out.sfc"), modified);
}

// A format added to the patch layer's table is asked for by its option and
// chosen by its extension, with nothing else to change in the command.
TEST(CliPatch, EveryFormatOfTheTableHasItsOptionAndExtension)
{
    scratch_folder folder;
    write_file("a.sfc", make_image(0x8000));
    bytes modified = make_image(0x8000);
    // Flipping every bit changes the byte whatever its value was, so the two files cannot come out
    // equal here.
    modified[0x100] ^= 0xFF;
    write_file("b.sfc", modified);
    // The help text is fetched once and searched again for the option of each format that can be
    // made.
    process_result help = gmtool({"help", "patch"});
    // The row is taken by reference because its address is compared at the end of the loop; a copy
    // would have another address and fail.
    for (const patch_format_row& row : patch_formats) {
        SCOPED_TRACE(row.name);
        const std::string name = std::string("p.") + row.extension;
        // A null option marks a format that gmtool applies but does not create. Its extension must
        // then be refused by name, with nothing written, and not fall back to BPS.
        if (row.option == nullptr) {
            // Applied only: its extension asks for a patch that cannot be made.
            process_result refused = gmtool({"patch", "a.sfc", "b.sfc", name});
            EXPECT_EQ(refused.status, 1);
            EXPECT_EQ(refused.err, formatted("Este programa aplica patches %s, mas não os cria: use .bps ou .ups.\n",
                                             row.name));
            EXPECT_FALSE(file_exists(name));
            continue;
        }
        EXPECT_NE(help.out.find(row.option), std::string::npos) << help.out;
        // The output name p has no extension, so the option alone decides the format. The file is
        // overwritten on each pass.
        process_result by_option = gmtool({"patch", row.option, "a.sfc", "b.sfc", "p"});
        ASSERT_EQ(by_option.status, 0) << by_option.err;
        process_result by_name = gmtool({"patch", "a.sfc", "b.sfc", name});
        ASSERT_EQ(by_name.status, 0) << by_name.err;
        // Equal bytes show that the option and the extension pick the same format, and that making
        // the same patch twice gives the same file.
        EXPECT_EQ(read_file("p"), read_file(name));
        bytes patch = read_file(name);
        // The magic has to lead back to this very row, so two formats of the table cannot share
        // one that the lookup resolves to the other.
        EXPECT_EQ(patch_format_of_magic(patch.data(), patch.size()), &row);
    }
}

TEST(CliPatch, InfoOfAHeaderedDump)
{
    scratch_folder folder;
    bytes image = make_image(0x20000);
    // The sum is taken before the two fields below are written, and info, which sees them filled
    // in, is expected to arrive at the same value.
    uint16_t sum = snes_image_checksum(image.data(), image.size(), 0xFFC0);
    // The complement goes first, at 0xFFDC, and the sum follows at 0xFFDE, each as two
    // little-endian bytes. The two differ in every bit, hence the XOR with 0xFFFF.
    put_le(image, 0xFFDC, sum ^ 0xFFFFu, 2);
    put_le(image, 0xFFDE, sum, 2);
    // The copier header is put in front only now, because the offsets above count from the start
    // of the image. The file grows from 131072 to 131584 bytes.
    bytes file = with_copier_header(image);
    write_file("rom.smc", file);
    // Two sets are needed because info prints both: i covers the image alone, f the file with its
    // copier header. Swapping them would go unnoticed only if the header did not change the
    // digests.
    digest_set i;
    digest_set f;
    compute_digests(image.data(), image.size(), i);
    compute_digests(file.data(), file.size(), f);
    process_result info = gmtool({"info", "rom.smc"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, formatted("Título interno: GRENDIX&MOLTA\n"
                                  "Cabeçalho de copiadora: sim (512 bytes)\n"
                                  "Tamanho: arquivo 131584 bytes, imagem 131072 bytes (1 Mbit)\n"
                                  "Imagem (sem cabeçalho de copiadora):\n"
                                  "  CRC32   %08X\n  MD5     %s\n  SHA-1   %s\n  SHA-256 %s\n"
                                  "Arquivo inteiro:\n"
                                  "  CRC32   %08X\n  MD5     %s\n  SHA-1   %s\n  SHA-256 %s\n"
                                  "Soma de verificação interna: correta (%04X, complemento %04X)\n",
                                  i.crc32, hex_text(i.md5).c_str(), hex_text(i.sha1).c_str(),
                                  hex_text(i.sha256).c_str(), f.crc32, hex_text(f.md5).c_str(),
                                  hex_text(f.sha1).c_str(), hex_text(f.sha256).c_str(), sum, sum ^ 0xFFFFu));
}

TEST(CliPatch, InsertWritesThePatchAndLeavesTheRomAlone)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    // Both passes share one folder, so the second starts on top of the project, patches and
    // outputs of the first.
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "copier header" : "plain");
        bytes rom = rom_file(game, header);
        write_file("rom.sfc", rom);
        // The second pass needs --force: the graphic edited in the first pass is still there, and
        // extract would not replace it otherwise.
        ASSERT_EQ(gmtool({"extract", "--force", "rom.sfc"}).status, 0);
        std::string edited = graphic_file_path(game.graphics[7].record);
        bytes graphic = read_file(edited);
        // One flipped byte is enough to make the inserted ROM differ from the original, without
        // which no patch would be made.
        graphic[0] ^= 0xFF;
        write_file(edited, graphic);

        process_result both = gmtool({"insert", "--patch", "p.bps", "--output", "new.sfc"});
        ASSERT_EQ(both.status, 0) << both.err;
        bytes patch = read_file("p.bps");
        // The name of the clean copy carries the CRC32 of the image without copier header, so it
        // is the same in both passes even though rom.sfc differs.
        const std::string clean =
            (fs::current_path() / formatted("rom_original_%08x.sfc", crc32_of(game.image.data(), game.image.size())))
                .string();
        EXPECT_NE(both.out.find(formatted("Arquivos comprimidos com sucesso!\nPatch BPS gravado: [p.bps], %zu bytes, "
                                          "a partir da ROM original [%s]; a ROM [%s] não foi alterada.\nROM gravada: "
                                          "[new.sfc]",
                                          patch.size(), clean.c_str(), (fs::current_path() / "rom.sfc").string().c_str())),
                  std::string::npos)
            << both.out;
        EXPECT_EQ(read_file("rom.sfc"), rom);
        // The patch starts from the clean ROM, yet it must apply to rom.sfc with or without a
        // copier header and give the same file as the direct insertion.
        ASSERT_EQ(gmtool({"apply", "p.bps", "rom.sfc", "applied.sfc"}).status, 0);
        EXPECT_EQ(read_file("applied.sfc"), read_file("new.sfc"));

        // The patch alone, and as IPS; a read-only ROM is fine, since it is only read.
        fs::remove("new.sfc");
        fs::permissions("rom.sfc", fs::perms::owner_read);
        process_result alone = gmtool({"insert", "--patch", "p.ips"});
        ASSERT_EQ(alone.status, 0) << alone.err;
        EXPECT_FALSE(file_exists("new.sfc"));
        EXPECT_EQ(read_file("rom.sfc"), rom);
        ASSERT_EQ(gmtool({"apply", "p.ips", "rom.sfc", "applied2.sfc"}).status, 0);
        // IPS works on the file as it stands, so in the pass with a copier header this holds only
        // if the patch was made with offsets that count the header.
        EXPECT_EQ(read_file("applied2.sfc"), read_file("applied.sfc"));

        // The patch path is the ROM itself; writing there would destroy the source of the
        // insertion.
        process_result onto_rom = gmtool({"insert", "--patch", "rom.sfc"});
        EXPECT_EQ(onto_rom.status, 1);
        // Refused before the ROM is even read (no loading line about its header).
        EXPECT_EQ(onto_rom.err, "Nada foi gravado: o patch [rom.sfc] seria a própria ROM, a nova ROM ou o data.xml.\n");
        EXPECT_EQ(read_file("rom.sfc"), rom);
        std::string project = read_text("data.xml");
        // The ./ prefix makes the text differ from the plain file name, so the refusal cannot rest
        // on comparing the two spellings.
        process_result onto_project = gmtool({"insert", "--patch", "./data.xml"});
        EXPECT_EQ(onto_project.status, 1);
        EXPECT_EQ(onto_project.err,
                  "Nada foi gravado: o patch [./data.xml] seria a própria ROM, a nova ROM ou o data.xml.\n");
        EXPECT_EQ(read_text("data.xml"), project);
        // Write permission is given back because the next pass writes rom.sfc again.
        fs::permissions("rom.sfc", fs::perms::owner_read | fs::perms::owner_write);
    }
}

// Once insertion has packed the graphics, editing three of them moves every
// stream behind the first: the BPS patch pays a few bytes per moved stream
// and the edited streams themselves, not the bytes that changed.
TEST(CliPatch, RepackedGraphicsCostAFewBytesEach)
{
    scratch_folder folder;
    write_file("rom.sfc", build_game_rom().image);
    ASSERT_EQ(gmtool({"extract", "rom.sfc"}).status, 0);
    // Without --output the insertion goes into rom.sfc itself, so clean, read next, is the
    // repacked ROM and not the one first built.
    ASSERT_EQ(gmtool({"insert"}).status, 0);
    bytes clean = read_file("rom.sfc");
    size_t packed = 0;
    // The numbers are positions in a table of 5-byte records: 20 gives 0xC1E391 + 100 = 0xC1E3F5.
    // The first edit sits early, so many streams follow it.
    for (int k : {20, 150, 300}) {
        std::string path = graphic_file_path(0xC1E391u + 5u * static_cast<uint32_t>(k));
        bytes graphic = read_file(path);
        // Every fifth byte goes up by one, wrapping from 255 to 0, so the edit runs through the
        // whole graphic.
        for (size_t i = 0; i < graphic.size(); i += 5)
            graphic[i] = static_cast<uint8_t>(graphic[i] + 1);
        // Despite the name, this adds up the sizes of the unpacked files, a generous allowance for
        // what their streams may cost in the patch.
        packed += graphic.size();
        write_file(path, graphic);
    }
    // From the ROM as the first insertion left it (insert --patch starts
    // from the clean ROM, the extracted one).
    write_file("inserted.sfc", clean);
    ASSERT_EQ(gmtool({"insert", "--output", "new.sfc"}).status, 0);
    process_result made = gmtool({"patch", "inserted.sfc", "new.sfc", "p.bps"});
    ASSERT_EQ(made.status, 0) << made.err;
    bytes result = read_file("new.sfc");
    size_t changed = 0;
    // The loop runs over the length of clean and reads result at the same index, so new.sfc must
    // not be shorter.
    for (size_t i = 0; i < clean.size(); ++i)
        changed += clean[i] != result[i];
    size_t patch = read_file("p.bps").size();
    // This keeps the next check meaningful: if few bytes had changed, a small patch would say
    // nothing about moved streams. The allowance there is 336 * 3 = 1008 bytes beyond the edited
    // graphics.
    EXPECT_GT(changed, 10000u);
    // At most the edited graphics' bytes and three bytes for each of the 336 streams behind the first.
    EXPECT_LT(patch, packed + 336 * 3) << changed << " bytes changed";
    EXPECT_EQ(read_file("rom.sfc"), clean);
}

}  // namespace

// info tells a patch from a ROM by its first bytes, whatever its name, and
// says which ROM a BPS needs; IPS records nothing about it, which is said.
TEST(CliPatch, InfoOfPatches)
{
    scratch_folder folder;
    bytes original = make_image(0x10000);
    bytes modified = original;
    modified[0x1234] = 0x56;
    // Growing to 0x18000 = 98304 bytes gives the patch two separate things to record: the byte at
    // 0x1234 and 32768 new bytes from 0x10000 on. These are the two records that info counts in
    // the IPS further down.
    modified.resize(0x18000, 0x11);
    write_file("a.sfc", original);
    write_file("b.sfc", modified);
    ASSERT_EQ(gmtool({"patch", "a.sfc", "b.sfc", "p.bps"}).status, 0);
    ASSERT_EQ(gmtool({"patch", "a.sfc", "b.sfc", "p.ips"}).status, 0);
    fs::rename("p.bps", "p.sfc");  // the name does not decide

    process_result bps = gmtool({"info", "p.sfc"});
    ASSERT_EQ(bps.status, 0) << bps.err;
    bytes patch = read_file("p.sfc");
    // The patch ends with its own CRC32, so the expected value covers all but the last four bytes.
    EXPECT_EQ(bps.out, formatted("Patch BPS\n"
                                 "ROM de origem: 65536 bytes, CRC32 %08X (imagem sem cabeçalho de copiadora)\n"
                                 "Resultado: 98304 bytes, CRC32 %08X\n"
                                 "CRC32 do patch: %08X (confere)\n"
                                 "Metadados: nenhum\n",
                                 crc32_of(original.data(), original.size()), crc32_of(modified.data(), modified.size()),
                                 crc32_of(patch.data(), patch.size() - 4)));
    EXPECT_EQ(bps.err, "");

    // This damages the recorded CRC32 and not the data it covers, so the calculated value stays
    // the same and only the recorded one is off.
    patch[patch.size() - 1] ^= 0xFF;
    write_file("cut.bps", patch);
    process_result damaged = gmtool({"info", "cut.bps"});
    // A wrong checksum is something info reports, not a failure of info, so the status stays 0.
    ASSERT_EQ(damaged.status, 0) << damaged.err;
    const size_t n = patch.size();
    // The recorded value is little-endian. The top byte is widened to uint32_t before its shift,
    // because as an int a value of 0x80 or more would run into the sign bit.
    const uint32_t recorded = static_cast<uint32_t>(patch[n - 4] | patch[n - 3] << 8 | patch[n - 2] << 16) |
                              static_cast<uint32_t>(patch[n - 1]) << 24;
    EXPECT_NE(damaged.out.find(formatted("CRC32 do patch: gravado %08X, calculado %08X: o patch está danificado\n",
                                         recorded, crc32_of(patch.data(), n - 4))),
              std::string::npos)
        << damaged.out;

    process_result ips = gmtool({"info", "p.ips"});
    ASSERT_EQ(ips.status, 0) << ips.err;
    EXPECT_EQ(ips.out, "Patch IPS\n"
                       "Registros: 2\n"
                       "Grava até o byte 98304 do arquivo (o resultado tem ao menos esse tamanho)\n"
                       "O formato IPS não guarda tamanhos nem CRC32: não diz para qual ROM é.\n");

    // The magic is whole, so the file is taken for a BPS patch, but the single byte after it
    // cannot complete the header.
    write_file("short.bps", bytes{'B', 'P', 'S', '1', 0x80});
    process_result cut = gmtool({"info", "short.bps"});
    EXPECT_EQ(cut.status, 1);
    // Nothing of a half-read patch may be printed: the message goes to standard error alone.
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(cut.err, "O patch [short.bps] está danificado: o cabeçalho ou os registros terminam antes do fim.\n");

    // A ROM stays a ROM.
    process_result rom = gmtool({"info", "a.sfc"});
    ASSERT_EQ(rom.status, 0) << rom.err;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the ROM report's first line.
    EXPECT_EQ(rom.out.rfind("Título interno:", 0), 0u) << rom.out;
}
