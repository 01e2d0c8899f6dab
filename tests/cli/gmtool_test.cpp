/*
 * Runs the gmtool executable as a child process inside scratch folders and compares its exit
 * status, its two output streams and the files it leaves with exact expectations. Status 0 means
 * done, 1 a job that failed and 2 words that were refused. Expected sizes come from running the
 * codec inside the test, so the tool's printed totals are checked against a separate calculation.
 * The usage text is held once and shared by the tests on refused words and on help. Extraction has
 * to come before insertion, which reads the data.xml and graphic files that extraction wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "codec/lz.h"
#include "support/child_process.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// Relative names in args mean the same files as in the test's own read_file and write_file calls,
// because the child works in the test's current folder.
process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// Compresses in this process and keeps only the size, as the yardstick for what the tool prints.
// The method defaults to lz_reference, which plain pack and insert are expected to match in size.
size_t packed_size(const bytes& input, lz_method method = lz_reference)
{
    lz_encoder encoder;
    encoder.method = method;
    lz_compress(encoder, input.data(), input.size());
    return static_cast<size_t>(encoder.packed_size);
}

// One folder is carried through the whole test and the steps build on each other: extract, two dry
// runs, a dry run with too little room, then a real insertion. The edits to data.xml stay in force
// for the later steps, so the order matters.
TEST(CliGmtool, ExtractInsertAndDryRun)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);

    process_result extract = gmtool({"extract", "rom.sfc"});
    ASSERT_EQ(extract.status, 0) << extract.err;
    // The count in the message is a literal, so a change in the number of graphics build_game_rom
    // makes has to be repeated here. Both paths are printed in absolute form although extract was
    // given a relative name.
    EXPECT_EQ(extract.out, "356 gráficos gravados em " + (fs::current_path() / "arquivos").string() + "; projeto em " +
                               (fs::current_path() / "data.xml").string() + ".\n");
    EXPECT_EQ(extract.err, "");
    // The ROM's absolute path, so that insertion finds it from anywhere.
    EXPECT_EQ(read_text("data.xml"), expected_project_text(game, (fs::current_path() / "rom.sfc").string()));
    for (const game_graphic& graphic : game.graphics)
        EXPECT_EQ(read_file(graphic_file_path(graphic.record)), graphic.unpacked);

    // Each graphic is compressed on its own and the lines are joined in the order of
    // game.graphics, so the tool has to report in that order as well. The total is a plain sum of
    // the streams, with no padding between them.
    size_t total = 0;
    std::string lines;
    for (const game_graphic& graphic : game.graphics) {
        size_t packed = packed_size(graphic.unpacked);
        total += packed;
        // Sizes up to 65535 need about 60 characters, so 80 is enough. A longer line would be cut
        // by snprintf and show up as a mismatch in the comparison of the output.
        char line[80];
        std::snprintf(line, sizeof line, "%06x  descomprimido %zx (%zu)  comprimido %zx (%zu)\n", graphic.record,
                      graphic.unpacked.size(), graphic.unpacked.size(), packed, packed);
        lines += line;
    }
    char summary[160];
    // The limit is written in both bases: 10cc8a hexadecimal is 1048576 + 52362 = 1100938. The
    // room left is an unsigned subtraction, so it is meaningful only while total does not exceed
    // the limit.
    std::snprintf(summary, sizeof summary,
                  "Total comprimido %zx (%zu) de 10cc8a (1100938) bytes a partir de 180000: sobram %zx (%zu) bytes.\n",
                  total, total, 0x10CC8A - total, 0x10CC8A - total);
    process_result dry = gmtool({"insert", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // The last line names the source of each setting in parentheses. Here both come from data.xml;
    // the real insertion below shows the other two sources, the option and the default.
    EXPECT_EQ(dry.out, lines + summary + "Posição 180000 (data.xml), máximo 10cc8a (data.xml).\n");
    EXPECT_EQ(dry.err, "");
    EXPECT_EQ(read_file("rom.sfc"), game.image);

    process_result optimal = gmtool({"insert", "--dry-run", "--optimal"});
    EXPECT_EQ(optimal.status, 0) << optimal.err;
    unsigned long long optimal_total = 0;
    // rfind skips the lines on single graphics and lands on the summary. %llx reads the
    // hexadecimal figure, which is the first number after the words, and the result 1 confirms
    // that the conversion took place.
    ASSERT_EQ(std::sscanf(optimal.out.substr(optimal.out.rfind("Total")).c_str(), "Total comprimido %llx",
                          &optimal_total),
              1);
    // Equality is allowed because the reference method may already have found the smallest stream
    // for these graphics.
    EXPECT_LE(optimal_total, total);

    // Not enough room: the dry run says how much is missing.
    write_text("data.xml", with_attribute(read_text("data.xml"), "max_compressed_size", ""));
    // The project's own limit was emptied just above, so --max supplies it. The value is
    // hexadecimal: 100 means 256 bytes. A dry run that does not fit exits with 1, like a failed
    // insertion.
    process_result short_dry = gmtool({"insert", "--dry-run", "--max", "100"});
    EXPECT_EQ(short_dry.status, 1);
    // The wording changes from sobram to faltam and the subtraction is turned round, so the figure
    // stays positive: a total of 0x500 would be reported as 0x400 (1024) bytes missing.
    std::snprintf(summary, sizeof summary,
                  "Total comprimido %zx (%zu) de 100 (256) bytes a partir de 180000: faltam %zx (%zu) bytes.\n", total,
                  total, total - 0x100, total - 0x100);
    // The sizes are still printed in full on standard output, but the line on position and limit
    // is absent when the data do not fit.
    EXPECT_EQ(short_dry.out, lines + summary);
    char missing[96];
    std::snprintf(missing, sizeof missing, "Faltam %zx (%zu) bytes; --optimal comprime mais.\n", total - 0x100,
                  total - 0x100);
    // Standard error carries the failure first, then the shortage with a hint at --optimal, since
    // this run did not use that option.
    EXPECT_EQ(short_dry.err, "Compressão insuficiente.\n" + std::string(missing));
    EXPECT_EQ(read_file("rom.sfc"), game.image);

    // With the project's position empty, the option stands in for the dialog's field.
    write_text("data.xml", with_attribute(read_text("data.xml"), "compressed_data_position", ""));
    // Both attributes are empty by now: the limit since the short dry run, the position since the
    // line above. So the position comes from the option and the limit falls back to the default.
    process_result insert = gmtool({"insert", "--position", "1c0000", "--fix-checksum"});
    EXPECT_EQ(insert.status, 0) << insert.err;
    // The messages show the absolute path stored in data.xml, not the relative name given to
    // extract.
    const std::string rom_path = (fs::current_path() / "rom.sfc").string();
    EXPECT_EQ(insert.out, formatted("Arquivos comprimidos com sucesso!\nROM gravada: [%s] (a anterior ficou em "
                                    "[%s.bak]); usados %zx (%zu) de 10cc8a (1100938) bytes, sobram %zx (%zu) bytes.\n"
                                    "Posição 1c0000 (--position), máximo 10cc8a (padrão).\n",
                                    rom_path.c_str(), rom_path.c_str(), total, total, 0x10CC8A - total,
                                    0x10CC8A - total));
    EXPECT_EQ(read_file("rom.sfc.bak"), game.image);
    bytes rom = read_file("rom.sfc");
    // The position reaches the ROM as a three-byte little-endian number with 0x400000 added:
    // 0x1C0000 + 0x400000 = 0x5C0000, stored as the bytes 00 00 5C.
    EXPECT_EQ(get_le(rom, 0x01E391, 3), 0x5C0000u);
    // The checksum at 0xFFDE and its complement at 0xFFDC must differ in each of their 16 bits, so
    // their XOR is 0xFFFF.
    EXPECT_EQ(get_le(rom, 0xFFDC, 2) ^ get_le(rom, 0xFFDE, 2), 0xFFFFu);
    // A pair left untouched could be complementary too and pass the check above, so the checksum
    // must also differ from the one in the image before insertion.
    EXPECT_NE(get_le(rom, 0xFFDE, 2), get_le(game.image, 0xFFDE, 2));
}

// These command lines are well formed, so the tool starts the job and the job itself fails: status
// 1, the message alone and no usage text.
TEST(CliGmtool, JobFailuresExitWithOneAndTheMessage)
{
    // The err field is the whole of standard error, including the odd \n\r order in the ROM ID
    // message. The found title is shown padded to the 21 characters of the header field: OTHER
    // GAME is 10 characters and 11 spaces follow. In the last row the image is 0x100000 bytes long
    // and d00000 maps to offset 0x100000, the first byte past its end.
    struct row {
        const char* name;
        // Runs after the row's scratch folder exists, so the relative names it writes land in
        // there.
        std::function<void()> setup;
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {"another game",
         [] { write_file("other.sfc", make_image(0x100000, "OTHER GAME")); },
         {"extract", "other.sfc"},
         "A ROM não aparenta ser do jogo esperado.\n\rROM ID encontrado: [OTHER GAME           ]\n"},
        {"no internal header", [] { write_file("blank.sfc", bytes(0x8000, 0)); }, {"extract", "blank.sfc"},
         "Rom inválida!\nA ROM não aparenta ser do jogo esperado.\n\rROM ID encontrado: []\n"},
        // The loader's own line names the file, on standard error before the failure.
        {"ROM missing", [] {}, {"extract", "missing.sfc"}, "Erro ao abrir arquivo [missing.sfc]\nErro de Leitura.\n"},
        {"no project", [] {}, {"insert"}, "Arquivo data.xml não encontrado.\n"},
        {"empty input", [] { write_file("empty.bin", {}); }, {"pack", "empty.bin", "out.bin"},
         "Arquivo vazio: [empty.bin].\n"},
        {"stream outside the ROM",
         [] { write_file("rom.sfc", make_image(0x100000)); },
         {"unpack", "rom.sfc", "d00000", "10", "out.bin"},
         "Endereço d00000 fora da ROM.\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh folder for each row keeps one row's input files from being found by the next,
        // which matters for the rows about a missing ROM or project.
        scratch_folder folder;
        r.setup();
        // Taken after setup, so the row's own input files are not counted as output of the tool.
        std::vector<std::string> before = folder_listing();
        process_result result = gmtool(r.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, r.err);
        EXPECT_EQ(folder_listing(), before);  // nothing written
    }
}

// Must equal the tool's text byte for byte. Adjacent literals without a \n between them form one
// long line, as for insert and png. A new option has to be added here and, where the help test
// spells out that command, in its row too.
const char usage[] =
    "Uso:\n"
    "  gmtool extract [--force] ROM\n"
    "  gmtool insert [--position HEX] [--max HEX] [--optimal] [--dry-run] [--fix-checksum] [--output NOVA_ROM] "
    "[--rom ROM] [--no-backup] [--resize] [--patch PATCH] [--from ROM] [--only-changed] [--share-identical]\n"
    "  gmtool space [--position HEX] [--max HEX]\n"
    "  gmtool unpack ROM ENDERECO TAMANHO SAIDA\n"
    "  gmtool pack [--reference|--optimal] ENTRADA SAIDA\n"
    "  gmtool png [--force] [--bpp 2|4|8] [--width TILES] [--palette ARQUIVO | --palette-rom ENDERECO | --palette-grey] [--palette-row N] "
    "[--palette-format snes|rgb|vga] [--tiles T] [--map-width W] [--tile-base N] [--row-colours N] [--base-colour N] "
    "[--layout ARQUIVO | --map-file ARQUIVO | --map-rom ENDERECO TAMANHO] [GRAFICO...]\n"
    "  gmtool bin [--force] [--bpp 2|4|8] [--resize] [--retile] [--tile-room N] [GRAFICO...]\n"
    "  gmtool catalog [--force] [--palette ARQUIVO | --palette-rom ENDERECO | --palette-grey] [--palette-row N] "
    "[--palette-format snes|rgb|vga]\n"
    "  gmtool settings [--reset] [GRAFICO...]\n"
    "  gmtool palette [--format gpl|act|jasc|snes] [--palette-format snes|rgb|vga] [--bpp 2|4|8] [--palette-row N] "
    "FONTE SAIDA\n"
    "  gmtool patch [--bps|--ips|--ups] ORIGINAL MODIFICADA PATCH\n"
    "  gmtool apply PATCH ROM SAIDA\n"
    "  gmtool release [--name NOME] [--version VERSAO] [--authors AUTORES] [--ips] [--force] [--fix-checksum] "
    "[--optimal] [--only-changed] [--from ROM] [PASTA]\n"
    "  gmtool info ROM|PATCH\n"
    "  gmtool combine [--patch] LIMPA PATCH... SAIDA\n"
    "  gmtool help [COMANDO] | --help | -h\n"
    "  gmtool --version\n"
    "HEX, ENDERECO (HiROM) e TAMANHO em hexadecimal.\n";

// Words that cannot be understood give status 2, an empty standard output and the usage on
// standard error, and no job is started.
TEST(CliGmtool, UsageErrorsRunNothing)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    // With a real project in the folder the insert rows would have work to do if their words were
    // accepted, so a wrongly accepted line shows up as a changed ROM or a new file.
    ASSERT_EQ(gmtool({"extract", "rom.sfc"}).status, 0);
    std::vector<std::string> before = folder_listing();
    // Covers numbers with no hexadecimal digit (zz) or with a tail after valid ones (12zz), a
    // value of 33 bits (1ffffffff), a size of 16 MiB (1000000), missing values and too few or too
    // many names. The file in.bin does not exist, so its rows also show that the words are judged
    // before any file is opened: a failed read would give 1.
    const std::vector<std::vector<std::string>> rows = {
        {},
        {"frobnicate"},
        {"extract"},
        {"extract", "rom.sfc", "again.sfc"},
        {"insert", "--position", "zz"},
        {"insert", "--position", "12zz"},
        {"insert", "--max"},
        {"insert", "--max", "1ffffffff"},
        {"insert", "--optimal", "--bogus"},
        {"insert", "rom.sfc"},
        {"pack", "in.bin"},
        {"pack", "--reference", "--optimal", "in.bin", "out.bin"},
        {"unpack", "rom.sfc", "zz", "10", "out.bin"},
        {"unpack", "rom.sfc", "c00000", "1000000", "out.bin"},
        {"unpack", "rom.sfc", "c00000", "10"},
    };
    for (const auto& args : rows) {
        std::string line;
        for (const std::string& arg : args)
            line += arg + " ";
        SCOPED_TRACE(line);
        process_result result = gmtool(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // Only looks for the usage somewhere in the text, because the message in front of it
        // differs from row to row. The test on the words of a command compares those messages
        // exactly.
        EXPECT_NE(result.err.find(usage), std::string::npos) << result.err;
        EXPECT_EQ(folder_listing(), before);
        // The folder listing compares names only, so the ROM's bytes need a check of their own.
        EXPECT_EQ(read_file("rom.sfc"), game.image);
    }
}

// gmtool help COMMAND: the command's line of the usage, what it does and a
// line on each option; every command of the usage has one.
TEST(CliGmtool, HelpOnEachCommand)
{
    // The out field is the complete standard output. Descriptions start two spaces after the
    // longest option of the command: for pack, --reference has 11 characters and gets 2 spaces,
    // --optimal has 9 and gets 4. A new longest option therefore shifts each line of its block.
    // The rows also mix help, --help and -h, which must behave alike.
    struct row {
        std::vector<std::string> args;
        std::string out;
    } rows[] = {
        {{"help", "insert"},
         "Uso: gmtool insert [--position HEX] [--max HEX] [--optimal] [--dry-run] [--fix-checksum] "
         "[--output NOVA_ROM] [--rom ROM] [--no-backup] [--resize] [--patch PATCH] [--from ROM] [--only-changed] "
         "[--share-identical]\n"
         "Comprime os gráficos que data.xml lista e os grava na ROM que ele indica.\n"
         "Opções:\n"
         "  --position HEX     posição dos dados comprimidos na ROM (padrão 180000)\n"
         "  --max HEX          tamanho máximo dos dados comprimidos (padrão 10CC8A)\n"
         "  --optimal          a menor compressão possível, para gráficos que não cabem (bytes diferentes dos do "
         "diálogo)\n"
         "  --dry-run          comprime e verifica tudo e mostra os tamanhos, sem gravar nada\n"
         "  --fix-checksum     recalcula o checksum do cabeçalho interno\n"
         "  --output NOVA_ROM  grava a ROM modificada em NOVA_ROM; a ROM de data.xml fica intacta\n"
         "  --rom ROM          a ROM a ler e gravar, em vez da que data.xml indica\n"
         "  --no-backup        não guarda a ROM anterior em ROM.bak\n"
         "  --resize           grava no registro o tamanho novo de um arquivo maior ou menor (o jogo precisa ter "
         "espaço)\n"
         "  --patch PATCH      grava, em vez da ROM, um patch da ROM original do projeto para o resultado (BPS; UPS "
         "ou IPS se PATCH terminar em .ups ou .ips)\n"
         "  --from ROM         com --patch: a ROM original de que o patch parte, em vez da que o projeto guarda "
         "(conferida pelo SHA-1)\n"
         "  --only-changed     grava só os gráficos que mudaram; os outros ficam como estão, registro e fluxo\n"
         "  --share-identical  com --only-changed: gráficos de bytes idênticos apontam para um só fluxo\n"},
        {{"help", "space"},
         "Uso: gmtool space [--position HEX] [--max HEX]\n"
         "Mostra onde estão os dados da ROM: os fluxos de cada entrada, os trechos livres da área de dados e os "
         "totais.\n"
         "Opções:\n"
         "  --position HEX  posição dos dados comprimidos na ROM (padrão 180000)\n"
         "  --max HEX       tamanho máximo dos dados comprimidos (padrão 10CC8A)\n"},
        {{"help", "patch"},
         "Uso: gmtool patch [--bps|--ips|--ups] ORIGINAL MODIFICADA PATCH\n"
         "Grava em PATCH as diferenças de ORIGINAL para MODIFICADA: BPS (recomendado), UPS ou IPS, pela opção ou "
         "pela extensão.\n"
         "Opções:\n"
         "  --bps  grava um patch BPS (o padrão; serve para ROMs com e sem cabeçalho)\n"
         "  --ips  grava um patch IPS (sem somas de verificação; até 16 MiB)\n"
         "  --ups  grava um patch UPS (somas de verificação como o BPS, sem cópias de outros lugares)\n"},
        {{"--help", "pack"},
         "Uso: gmtool pack [--reference|--optimal] ENTRADA SAIDA\n"
         "Comprime o arquivo ENTRADA em SAIDA.\n"
         "Opções:\n"
         "  --reference  a busca exaustiva (os mesmos bytes, mais lenta)\n"
         "  --optimal    a menor compressão possível (bytes diferentes dos do diálogo)\n"},
        {{"-h", "unpack"},
         "Uso: gmtool unpack ROM ENDERECO TAMANHO SAIDA\n"
         "Descomprime o fluxo que começa em ENDERECO (HiROM, hexadecimal) da ROM em SAIDA; TAMANHO em "
         "hexadecimal.\n"
         "Sem opções.\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args[1]);
        process_result result = gmtool(r.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, r.out);
        EXPECT_EQ(result.err, "");
    }
    // Every command the usage lists, by its name or an alias.
    for (const char* command : {"extract", "insert", "space", "unpack", "pack", "png", "bin", "catalog", "patch",
                                "apply", "info", "help", "--help", "--version"}) {
        SCOPED_TRACE(command);
        process_result result = gmtool({"help", command});
        EXPECT_EQ(result.status, 0);
        // Keeps the newline, so the search below has to match a complete line of the usage and not
        // just its beginning.
        std::string line = result.out.substr(0, result.out.find('\n') + 1);
        // Swaps the prefix of the help text for that of the usage: "Uso: gmtool info ROM|PATCH" is
        // looked up as "  gmtool info ROM|PATCH". An alias such as --help passes because its help
        // prints a line that the usage holds.
        EXPECT_NE(std::string(usage).find("  gmtool " + line.substr(std::string("Uso: gmtool ").size())), std::string::npos)
            << line;
    }
}

// The rules every command's words follow, from the tables.
TEST(CliGmtool, WordsOfACommand)
{
    // One empty folder serves all rows: the rows with status 2 stop at their words, and those with
    // status 1 fail on opening a file that is not there.
    scratch_folder folder;
    // The rows also fix which mistake is reported when there are two. insert takes no names, so
    // rom.sfc is named before --bogus; extract names --bogus before the surplus b.sfc. An option
    // close to a known one gets a suggestion, while --bogus, near none, is just unexpected, as is
    // an option given twice.
    struct row {
        std::vector<std::string> args;
        int status;
        std::string err;  // then the usage, for status 2
        std::string out = "";
    } rows[] = {
        {{"help", "isnert"}, 2, "Comando desconhecido: [isnert]. Você quis dizer insert?\n"},
        {{"help", "insert", "pack"}, 2, "Argumento inesperado: [pack].\n"},
        {{"pack", "--optimal", "--optimal", "in.bin", "out.bin"}, 2, "Argumento inesperado: [--optimal].\n"},
        {{"insert", "--output", ""}, 2, "Valor inválido para --output: [].\n"},
        {{"insert", "rom.sfc", "--bogus"}, 2, "Argumento inesperado: [rom.sfc].\n"},
        {{"extract", "a.sfc", "b.sfc", "--bogus"}, 2, "Argumento inesperado: [--bogus].\n"},
        {{"png", "-x"}, 2, "Argumento inesperado: [-x].\n"},
        // A mistyped option, with one dash or two, gets the nearest one suggested.
        {{"insert", "--positon", "200000"}, 2, "Opção desconhecida: [--positon]. Você quis dizer --position?\n"},
        {{"insert", "-dry-run"}, 2, "Opção desconhecida: [-dry-run]. Você quis dizer --dry-run?\n"},
        {{"png", "--bbp", "4"}, 2, "Opção desconhecida: [--bbp]. Você quis dizer --bpp?\n"},
        {{"extract", "--forse", "a.sfc"}, 2, "Opção desconhecida: [--forse]. Você quis dizer --force?\n"},
        {{"catalog", "--palette", "a.pal", "--palette-row"}, 2, "Faltam argumentos.\n"},
        // A file's name may begin with one dash; a command without options takes every word as a name.
        {{"extract", "-rom.sfc"}, 1, "Erro ao abrir arquivo [-rom.sfc]\nErro de Leitura.\n"},
        {{"pack", "-in.bin", "out.bin"}, 1, "Erro de leitura de [-in.bin].\n"},
        {{"unpack", "--rom.sfc", "c00000", "10", "out.bin"}, 1, "Erro ao abrir arquivo [--rom.sfc]\nErro de Leitura.\n"},
    };
    for (const row& r : rows) {
        std::string line;
        for (const std::string& arg : r.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        process_result result = gmtool(r.args);
        EXPECT_EQ(result.status, r.status);
        EXPECT_EQ(result.out, r.out);
        // The comparison is exact on both sides: a refused line ends with the usage, and a failed
        // job must not print it.
        EXPECT_EQ(result.err, r.status == 2 ? r.err + std::string(usage) : r.err);
    }
}

// Takes one stream through pack, into a ROM image and back out through unpack, then repeats the
// unpacking with the stream cut short.
TEST(CliGmtool, PackAndUnpackOneStream)
{
    scratch_folder folder;
    bytes input;
    // Joins the bytes of 40 graphics into one input, so that the single stream covers varied data.
    for (int k = 0; k < 40; ++k) {
        bytes part = graphic_bytes(k);
        input.insert(input.end(), part.begin(), part.end());
    }
    write_file("in.bin", input);

    process_result packed = gmtool({"pack", "in.bin", "out.lz"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    bytes stream = read_file("out.lz");
    // Plain pack has to reach the size of the reference method; the comparison with reference.lz
    // below extends this to the bytes themselves.
    EXPECT_EQ(stream.size(), packed_size(input));
    char line[96];
    std::snprintf(line, sizeof line, "%zu bytes (0x%zx) comprimidos em %zu bytes (0x%zx).\n", input.size(),
                  input.size(), stream.size(), stream.size());
    EXPECT_EQ(packed.out, line);
    ASSERT_EQ(gmtool({"pack", "--reference", "in.bin", "reference.lz"}).status, 0);
    EXPECT_EQ(read_file("reference.lz"), stream);
    // The option stands between the two file names here, so options are accepted after a name as
    // well as before.
    ASSERT_EQ(gmtool({"pack", "in.bin", "--optimal", "optimal.lz"}).status, 0);
    EXPECT_LE(read_file("optimal.lz").size(), stream.size());

    bytes image = make_image(0x100000);
    // File offset 0x20000 is the HiROM address C20000 that unpack is given below.
    put_bytes(image, 0x20000, stream);
    write_file("rom.sfc", image);
    char size[16];
    // TAMANHO is read as hexadecimal. Upper-case digits here and the 0x prefix on the address
    // check that both spellings are accepted, while the tool's reply prints c20000 in lower case.
    std::snprintf(size, sizeof size, "%zX", input.size());
    process_result unpacked = gmtool({"unpack", "rom.sfc", "0xC20000", size, "back.bin"});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(read_file("back.bin"), input);
    // The fixed text takes 63 characters, which leaves 32 of the buffer's 95 for the four numbers.
    std::snprintf(line, sizeof line, "c20000: %zu bytes (0x%zx) descomprimidos de %zu bytes (0x%zx) comprimidos.\n",
                  input.size(), input.size(), stream.size(), stream.size());
    EXPECT_EQ(unpacked.out, line);

    // A stream cut by the image end is damaged.
    put_bytes(image, 0x100000 - 8, bytes(stream.begin(), stream.begin() + 8));
    write_file("rom.sfc", image);
    // Only the first 8 bytes of the stream lie before the end: 0x100000 - 8 = 0xFFFF8, which is
    // address cffff8. The size asked for is still the full one, so the decoder runs out of input.
    process_result cut = gmtool({"unpack", "rom.sfc", "cffff8", size, "cut.bin"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "Dados comprimidos danificados em cffff8.\n");
    // The damaged stream must not leave a partial or empty output file behind.
    EXPECT_FALSE(file_exists("cut.bin"));
}

}  // namespace
