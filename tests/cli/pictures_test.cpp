// gmtool png, bin and catalog run as a separate process, the way users and
// scripts run them: outputs, exit statuses, and what lands on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/game_rom.h"

namespace fs = std::filesystem;

namespace {

process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// The synthetic game extracted by gmtool into the current folder; palette
// words at image offset 0x1F0000 (HiROM DF0000).
game_rom extracted_project(bool copier_header = false)
{
    game_rom game = build_game_rom();
    // The multiplier 0x0421 has bits 0, 5 and 10 set, so word i carries the value i in each of its
    // three five-bit colour channels: word 17 is 0x4631 and word 31 is 0x7FFF. The 32 words make
    // two rows of 16 colours, which gives --palette-row 1 something different from row 0 to read.
    for (int i = 0; i < 32; ++i)
        put_le(game.image, 0x1F0000 + 2 * static_cast<size_t>(i), static_cast<uint32_t>(i * 0x0421), 2);
    write_file("rom.sfc", rom_file(game, copier_header));
    process_result extract = gmtool({"extract", "rom.sfc"});
    // A non-fatal check is needed because gtest's ASSERT macros only work in functions returning
    // void. When extraction fails, the calling test goes on and its later checks fail too; the
    // message kept here is the one that explains them.
    EXPECT_EQ(extract.status, 0) << extract.err;
    return game;
}

}  // namespace

TEST(CliPictures, PngBinAndCatalogOnAWholeProject)
{
    // The folder must exist before extracted_project runs, since rom.sfc, data.xml, arquivos and
    // imagens are all named relative to the current directory.
    scratch_folder folder;
    game_rom game = extracted_project();
    process_result png = gmtool({"png"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "356 imagens gravadas em imagens.\n");
    EXPECT_EQ(png.err, "");
    size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator("imagens"))
        pictures += entry.path().extension() == ".png";
    EXPECT_EQ(pictures, 356u);

    // Each extracted binary is replaced by a single 0xEE byte, so the comparison after gmtool bin
    // can only pass if that command rebuilt the file from its picture. The file name is the record
    // in six hex digits, such as arquivos/grafico_c1e3a0.bin.
    for (const game_graphic& g : game.graphics) {
        char name[64];
        std::snprintf(name, sizeof name, "arquivos/grafico_%06x.bin", g.record);
        write_file(name, bytes{0xEE});
    }
    process_result bin = gmtool({"bin"});
    ASSERT_EQ(bin.status, 0) << bin.err;
    EXPECT_EQ(bin.out, "356 arquivos gravados em arquivos.\n");
    for (const game_graphic& g : game.graphics) {
        char name[64];
        std::snprintf(name, sizeof name, "arquivos/grafico_%06x.bin", g.record);
        ASSERT_EQ(read_file(name), g.unpacked) << name;
    }

    process_result catalog = gmtool({"catalog", "--palette-rom", "df0000"});
    ASSERT_EQ(catalog.status, 0) << catalog.err;
    EXPECT_EQ(catalog.out, "Catálogo de 356 gráficos gravado em catalogo.html.\n");
    EXPECT_TRUE(file_exists("catalogo.html"));

    // Named ones only, at another depth and width.
    process_result some = gmtool({"png", "--bpp", "8", "--width", "2", "c1e3a0", "imagens/grafico_c1e3a5.png"});
    // A graphic may be named by its bare record or by the path of its picture; the bin run below
    // also takes a bare file name. Both runs pass --bpp 8, because the pixels have to be packed
    // back at the depth they were drawn at.
    ASSERT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(some.out, "2 imagens gravadas em imagens.\n");
    process_result back = gmtool({"bin", "--bpp", "8", "grafico_c1e3a0.bin", "c1e3a5"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, "2 arquivos gravados em arquivos.\n");
    // Index 3 has to be record c1e3a0, so this line depends on the order in which build_game_rom
    // lists its graphics.
    EXPECT_EQ(read_file("arquivos/grafico_c1e3a0.bin"), game.graphics[3].unpacked);
}

TEST(CliPictures, UsageErrorsRunNothing)
{
    scratch_folder folder;
    extracted_project();
    std::vector<std::string> before = folder_listing();
    struct usage_case {
        std::vector<std::string> args;
        std::string reason;
    };
    // Each row needs at least two arguments, because args[1] labels a failure below. The palette
    // row shows that the two palette options exclude each other, with the second one reported. The
    // address 1000000 is hexadecimal, one past the largest 24-bit value.
    std::vector<usage_case> cases = {
        {{"png", "--bpp", "3"}, "Valor inválido para --bpp: [3].\n"},
        {{"png", "--bpp", "16"}, "Valor inválido para --bpp: [16].\n"},
        {{"png", "--width", "0"}, "Valor inválido para --width: [0].\n"},
        {{"png", "--width", "257"}, "Valor inválido para --width: [257].\n"},
        {{"png", "--palette-row", "-1"}, "Valor inválido para --palette-row: [-1].\n"},
        {{"png", "--palette-rom", "1000000"}, "Valor inválido para --palette-rom: [1000000].\n"},
        {{"png", "--palette", "a.pal", "--palette-rom", "c00000"}, "Argumento inesperado: [--palette-rom].\n"},
        {{"png", "--bpp"}, "Faltam argumentos.\n"},
        {{"png", "--big"}, "Argumento inesperado: [--big].\n"},
        {{"bin", "--width", "4"}, "Argumento inesperado: [--width].\n"},
        {{"bin", "--palette", "a.pal"}, "Argumento inesperado: [--palette].\n"},
        {{"catalog", "c1e391"}, "Argumento inesperado: [c1e391].\n"},
        {{"catalog", "--bpp", "2"}, "Argumento inesperado: [--bpp].\n"},
    };
    for (const usage_case& c : cases) {
        process_result run = gmtool(c.args);
        EXPECT_EQ(run.status, 2) << c.args[1];
        // Calling rfind with position 0 tests for a prefix: the reason must come first and the
        // usage text right after it, whatever the rest of the usage says.
        EXPECT_EQ(run.err.rfind(c.reason + "Uso:\n", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(folder_listing(), before);
    process_result help = gmtool({"--help"});
    EXPECT_NE(help.out.find("  gmtool png [--bpp 2|4|8] [--width TILES] [--palette ARQUIVO | --palette-rom ENDERECO] "
                            "[--palette-row N] [GRAFICO...]\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("  gmtool bin [--bpp 2|4|8] [GRAFICO...]\n"), std::string::npos);
    EXPECT_NE(help.out.find("  gmtool catalog [--palette ARQUIVO | --palette-rom ENDERECO] [--palette-row N]\n"),
              std::string::npos);
}

TEST(CliPictures, FailuresExitOneWithTheirMessage)
{
    scratch_folder folder;
    extracted_project();
    // 30 bytes hold 15 two-byte colours, one short of the 16 that a palette row needs.
    write_file("short.pal", bytes(30, 0));
    struct failure {
        std::vector<std::string> args;
        std::string message;
    };
    // Record c1e391 is known to the project but has no picture yet, since png has not succeeded in
    // this folder. In HiROM, 6ffff0 and effff0 both map to image offset 0x2FFFF0, and a 32-byte
    // row from there would run to 0x300010.
    std::vector<failure> cases = {
        {{"png", "c1e392"}, "Gráfico [c1e392] não está em data.xml.\n"},
        {{"bin", "c1e391"}, "Erro de leitura de [imagens/grafico_c1e391.png].\n"},
        {{"png", "--palette", "short.pal"},
         "Paleta [short.pal] curta demais: a linha 0 de 16 cores precisa de 32 bytes, há 30.\n"},
        {{"png", "--palette", "absent.pal"}, "Erro de leitura de [absent.pal].\n"},
        {{"png", "--palette-rom", "6ffff0"}, "Paleta em 6ffff0 fora da ROM: a linha 0 de 16 cores passa do fim.\n"},
        {{"catalog", "--palette-rom", "effff0"}, "Paleta em effff0 fora da ROM: a linha 0 de 16 cores passa do fim.\n"},
    };
    for (const failure& c : cases) {
        process_result run = gmtool(c.args);
        EXPECT_EQ(run.status, 1) << c.args[1];
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    // The failed runs must not even create the output folder or the catalog, so the png and
    // catalog rows above have to fail before anything is written.
    EXPECT_FALSE(fs::exists("imagens"));
    EXPECT_FALSE(fs::exists("catalogo.html"));

    fs::rename("rom.sfc", "moved.sfc");
    process_result no_rom = gmtool({"png", "--palette-rom", "df0000"});
    EXPECT_EQ(no_rom.status, 1);
    EXPECT_EQ(no_rom.err, "Rom [" + fs::absolute("rom.sfc").string() + "] não encontrada.\n");
    // The project file is removed after the missing-ROM check, which needs the project to be
    // there. With both files gone, the message has to name data.xml.
    fs::remove("data.xml");
    process_result no_project = gmtool({"catalog"});
    EXPECT_EQ(no_project.status, 1);
    EXPECT_EQ(no_project.err, "Arquivo data.xml não encontrado.\n");
}

// The palette is read where the loading rule puts the image: after a copier
// header when the file has one.
TEST(CliPictures, PaletteFromRomWithAndWithoutCopierHeader)
{
    std::vector<bytes> pictures;
    for (bool header : {false, true}) {
        // Each pass gets its own folder, so the picture is read into memory before that folder
        // goes out of scope. Row 1 covers palette words 16 to 31, at image offsets 0x1F0020 to
        // 0x1F003F, and a reader that ignored the copier header would take its colours from
        // elsewhere in the file.
        scratch_folder folder;
        extracted_project(header);
        process_result run = gmtool({"png", "--palette-rom", "DF0000", "--palette-row", "1", "c1e3af"});
        ASSERT_EQ(run.status, 0) << run.err;
        pictures.push_back(read_file("imagens/grafico_c1e3af.png"));
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}
