// gmtool palette and the palettes png and catalog read, run as a user runs
// them: what is written, what is printed, and that a refusal writes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/game_rom.h"
#include "support/palette_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Each test sets up a scratch folder, writes its input files there by relative name, runs the
// gmtool binary as a child process through this wrapper and compares exit status, standard output,
// standard error and the resulting files with literal expectations. The expected messages repeat
// file names as they were passed on the command line, so the names in a row and in its message
// must change together. Two tests drive their runs from tables of argument lists in which the
// input and output paths come last. The final test depends on call order, because later commands
// use what earlier ones left in the folder.
process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// These three colours survive 5-bit channels exactly, so converting them prints no rounding
// warning. 66 132 255 becomes 8, 16, 31, which packs as 8 + 16*32 + 31*1024 = 0x7E08 and is stored
// low byte first as 08 7E.
const char jasc_three[] = "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 255 0\r\n66 132 255\r\n";

}  // namespace

// Each output format, by OUT's extension or by --format; the files open in
// the editors as they expect them.
TEST(CliPalette, WritesEachFormat)
{
    scratch_folder folder;
    write_text("cores.pal", jasc_three);
    struct output_case {
        std::vector<std::string> args;
        const char* line;
        // A std::string rather than a C string because the SNES rows contain a zero byte. They
        // pass the length 6 explicitly; without it the text would end after the first byte, 1F.
        std::string file;
    };
    // A .pal output is JASC-PAL unless --format says otherwise, as copia.pal and nativa.pal show.
    // The sem_extensao row shows that --format suffices when the name has no extension, and that
    // the GIMP Name line comes from the output's name, not the input's.
    const output_case cases[] = {
        {{"palette", "cores.pal", "cores.gpl"},
         "Paleta de [cores.pal] (JASC-PAL, 3 cores) gravada em [cores.gpl] (GIMP).\n",
         "GIMP Palette\nName: cores\nColumns: 16\n#\n255   0   0\tIndex 0\n  0 255   0\tIndex 1\n 66 132 255\tIndex 2\n"},
        {{"palette", "cores.pal", "copia.pal"},
         "Paleta de [cores.pal] (JASC-PAL, 3 cores) gravada em [copia.pal] (JASC-PAL).\n", jasc_three},
        {{"palette", "cores.pal", "cores.cgr"},
         "Paleta de [cores.pal] (JASC-PAL, 3 cores) gravada em [cores.cgr] (cores do SNES).\n",
         std::string("\x1F\x00\xE0\x03\x08\x7E", 6)},
        {{"palette", "--format", "snes", "cores.pal", "nativa.pal"},
         "Paleta de [cores.pal] (JASC-PAL, 3 cores) gravada em [nativa.pal] (cores do SNES).\n",
         std::string("\x1F\x00\xE0\x03\x08\x7E", 6)},
        {{"palette", "--format", "gpl", "cores.pal", "sem_extensao"},
         "Paleta de [cores.pal] (JASC-PAL, 3 cores) gravada em [sem_extensao] (GIMP).\n",
         "GIMP Palette\nName: sem_extensao\nColumns: 16\n#\n255   0   0\tIndex 0\n  0 255   0\tIndex 1\n"
         " 66 132 255\tIndex 2\n"},
    };
    for (const output_case& c : cases) {
        process_result run = gmtool(c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.line);
        EXPECT_EQ(run.err, "");
        // The output path is taken from the end of the argument list, so a new row must keep it
        // last.
        EXPECT_EQ(read_text(c.args.back()), c.file);
    }
    // Checked apart from the table because only the size and the tail matter here: 256 colours of
    // 3 bytes make 768, then 4 more bytes.
    process_result act = gmtool({"palette", "cores.pal", "cores.act"});
    ASSERT_EQ(act.status, 0) << act.err;
    bytes table = read_file("cores.act");
    ASSERT_EQ(table.size(), 772u);
    // The tail is two big-endian 16-bit values: the number of colours in use, 3, and the
    // transparent index, where FFFF means none.
    EXPECT_EQ(bytes(table.begin() + 768, table.end()), (bytes{0, 3, 0xFF, 0xFF}));
}

// Savestates and their rows: a whole CGRAM, one row, and a row too far.
TEST(CliPalette, WritesAStatesPalette)
{
    scratch_folder folder;
    // The 12 given here is the version that the expected message reports as "Snes9x 12 (gzip)".
    write_file("jogo.000", gzip_bytes(snes9x_state(test_cgram(), 12)));
    process_result whole = gmtool({"palette", "jogo.000", "jogo.cgr"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, "Paleta de [jogo.000] (Snes9x 12 (gzip), 256 cores) gravada em [jogo.cgr] (cores do SNES).\n");
    EXPECT_EQ(read_file("jogo.cgr"), cgram_bytes(test_cgram()));

    // Without --bpp a row has 16 colours, so row 15 starts at 15*16 = 240 and is the last one in a
    // 256-colour CGRAM.
    process_result row = gmtool({"palette", "--palette-row", "15", "jogo.000", "linha.cgr"});
    ASSERT_EQ(row.status, 0) << row.err;
    const std::vector<uint16_t> cgram = test_cgram();
    EXPECT_EQ(read_file("linha.cgr"), cgram_bytes(std::vector<uint16_t>(cgram.begin() + 240, cgram.end())));

    // At 8 bpp a row is 256 colours, so row 1 would end at colour 512 while the state holds 256.
    // Rows count from zero; row 0 would fit.
    process_result far = gmtool({"palette", "--bpp", "8", "--palette-row", "1", "jogo.000", "longe.cgr"});
    EXPECT_EQ(far.status, 1);
    EXPECT_EQ(far.err, "Paleta [jogo.000] curta demais: a linha 1 de 256 cores precisa de 512 cores, há 256.\n");
    EXPECT_FALSE(file_exists("longe.cgr"));
}

// Refusals: named, exit 1 (2 for the options), nothing written or changed.
TEST(CliPalette, RefusalsWriteNothing)
{
    scratch_folder folder;
    write_text("cores.pal", jasc_three);
    write_text("ruim.pal", "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 300 0\r\n");
    write_file("grande.bin", cgram_bytes(std::vector<uint16_t>(300, 0x1234)));
    // 96 divides by both 3 and 2, so the size fits 32 RGB colours as well as 48 SNES colours, and
    // .pal does not settle which.
    write_file("ambigua.pal", bytes(96, 0));
    // 17 MiB of zeros packs into a small file but unpacks past the 16777216-byte limit, so the
    // refusal has to come from the unpacked size.
    write_file("bomba.000", gzip_bytes(bytes(size_t{17} << 20, 0)));
    // A hard link gives the input a second name with a different extension. Comparing path text
    // would miss that both are one file, and writing the output would destroy the input.
    ASSERT_EQ(link("cores.pal", "outro_nome.gpl"), 0);
    fs::create_directory("pasta.gpl");
    // Most rows aim at this existing file, so its old content at the end proves that those
    // refusals neither truncated nor replaced it.
    write_text("existente.gpl", "antes");
    struct refusal {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    // Status 1 is for input or output files that cannot be used, status 2 for option values that
    // are invalid or contradict the output's extension. An act format for a .gpl name is such a
    // contradiction.
    const refusal cases[] = {
        {{"palette", "ruim.pal", "existente.gpl"}, 1, "Paleta [ruim.pal]: a linha 5 tem o valor 300, acima de 255.\n"},
        {{"palette", "grande.bin", "existente.gpl"}, 1,
         "Paleta [grande.bin] com 300 cores, mais do que as 256 do SNES: escolha uma linha com --bpp e --palette-row.\n"},
        {{"palette", "ambigua.pal", "existente.gpl"}, 1,
         "Paleta [ambigua.pal] com 96 bytes: podem ser 32 cores RGB ou 48 cores do SNES. Informe o formato (rgb ou "
         "snes), ou dê ao arquivo a extensão .act (RGB) ou .cgr (SNES).\n"},
        {{"palette", "bomba.000", "existente.gpl"}, 1,
         "[bomba.000]: os dados comprimidos (gzip) passam de 16777216 bytes.\n"},
        {{"palette", "cores.pal", "outro_nome.gpl"}, 1,
         "Nada foi gravado: a saída seria o próprio arquivo de entrada: [outro_nome.gpl].\n"},
        {{"palette", "--format", "jasc", "cores.pal", "cores.pal"}, 1,
         "Nada foi gravado: a saída seria o próprio arquivo de entrada: [cores.pal].\n"},
        {{"palette", "cores.pal", "pasta.gpl"}, 1, "Nada foi gravado: a saída não é um arquivo comum: [pasta.gpl].\n"},
        {{"palette", "cores.pal", "cores.txt"}, 1,
         "Formato de paleta desconhecido para [cores.txt]: use .gpl, .act, .pal, .bin ou .cgr, ou informe o formato.\n"},
        {{"palette", "ausente.pal", "existente.gpl"}, 1, "Erro de leitura de [ausente.pal].\n"},
        {{"palette", "--format", "act", "cores.pal", "existente.gpl"}, 2,
         "A paleta [existente.gpl] tem a extensão de outro formato que act.\n"},
        {{"palette", "--format", "png", "cores.pal", "x.gpl"}, 2, "Valor inválido para --format: [png].\n"},
        {{"palette", "--palette-format", "cmyk", "cores.pal", "x.gpl"}, 2,
         "Valor inválido para --palette-format: [cmyk].\n"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2] + " -> " + c.args.back());
        process_result run = gmtool(c.args);
        EXPECT_EQ(run.status, c.status);
        // Option errors are followed by the usage text. The cut keeps the newline that ends the
        // message and drops everything from "Uso:" on; output without usage text is compared
        // whole.
        EXPECT_EQ(run.err.substr(0, run.err.find("\nUso:") == std::string::npos ? run.err.size()
                                                                                 : run.err.find("\nUso:") + 1),
                  c.err);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(read_text("existente.gpl"), "antes");
    // This also covers the hard link, since outro_nome.gpl shares its content with cores.pal.
    EXPECT_EQ(read_text("cores.pal"), jasc_three);
    EXPECT_FALSE(file_exists("x.gpl"));
    EXPECT_FALSE(file_exists("cores.txt"));
    // Only what the test made: no temporary file left behind.
    EXPECT_EQ(folder_listing(), (std::vector<std::string>{"./ambigua.pal", "./bomba.000", "./cores.pal",
                                                          "./existente.gpl", "./grande.bin", "./outro_nome.gpl",
                                                          "./pasta.gpl", "./ruim.pal"}));
}

// png and catalog read every source; colours the SNES cannot show are named
// on standard error; --palette-format settles a raw file's size.
TEST(CliPalette, PngAndCatalogReadEverySource)
{
    scratch_folder folder;
    write_file("rom.sfc", rom_file(build_game_rom(), false));
    ASSERT_EQ(gmtool({"extract", "rom.sfc"}).status, 0);
    // The header promises 16 colours: this one and the 15 black lines from the lambda. Black is
    // exact in 5 bits but 200 100 50 is not, hence exactly one colour in the warning.
    write_text("editada.pal", "JASC-PAL\r\n0100\r\n16\r\n" + std::string("200 100 50\r\n") +
                                  [] {
                                      std::string lines;
                                      for (int i = 1; i < 16; ++i)
                                          lines += "0 0 0\r\n";
                                      return lines;
                                  }());
    // This run must come before the catalog runs: they are never given editada.pal, yet they warn
    // about it because c1e391 keeps the palette chosen here.
    process_result png = gmtool({"png", "--palette", "editada.pal", "c1e391"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.err, "Aviso: paleta [editada.pal]: 1 cor que o SNES não mostra foi arredondada para 5 bits por "
                       "canal.\n");
    EXPECT_EQ(png.out, "1 imagem gravada em imagens.\n");

    write_file("jogo.mss", mesen_state(test_cgram()));
    process_result catalog = gmtool({"catalog", "--palette", "jogo.mss", "--palette-row", "2"});
    ASSERT_EQ(catalog.status, 0) << catalog.err;
    // Each graphic is shown in its own form too: c1e391 keeps the file png was given.
    EXPECT_EQ(catalog.err, "Aviso: paleta [editada.pal]: 1 cor que o SNES não mostra foi arredondada para 5 bits por "
                           "canal.\n");
    // With no palette option at all the warning stays the same, so it comes from the palette kept
    // for c1e391 and not from the command line.
    process_result own = gmtool({"catalog"});
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.err, "Aviso: paleta [editada.pal]: 1 cor que o SNES não mostra foi arredondada para 5 bits por "
                       "canal.\n");

    // 48 bytes can be 16 RGB colours or 24 SNES colours, so the size alone decides nothing.
    write_file("cores.pal", bytes(48, 0x10));
    EXPECT_EQ(gmtool({"png", "--force", "--palette", "cores.pal", "c1e391"}).status, 1);
    // Only --palette-format differs from the refused call above, so the change from status 1 to 0
    // is due to the stated format.
    process_result forced = gmtool({"png", "--force", "--palette", "cores.pal", "--palette-format", "snes", "c1e391"});
    EXPECT_EQ(forced.status, 0) << forced.err;
}
