// gmtool png, bin and catalog run as a separate process, the way users and
// scripts run them: outputs, exit statuses, and what lands on disk.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>

#include "support/child_process.h"
#include "support/game_rom.h"

namespace fs = std::filesystem;

namespace {

// Checks gmtool's picture, catalogue, settings and extraction commands by running the program on a
// synthetic game in a scratch folder. Most tests start from extracted_project, which leaves
// rom.sfc, data.xml and the graphic files in place, then run commands one after another and
// compare status, messages and files. Later steps depend on what earlier ones left, above all the
// exported pictures and the settings remembered in graficos.ini. Refusals are tested as closely as
// successes: files that a refused command must not touch are read back or listed afterwards. One
// test also kills extract in the middle of its writes to see that no file is left half written.
process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// The synthetic game extracted by gmtool into the current folder; palette
// words at image offset 0x1F0000 (HiROM DF0000).
game_rom extracted_project(bool copier_header = false)
{
    game_rom game = build_game_rom();
    // These are two rows of 16 colours, 64 bytes in all. The factor repeats i in each five-bit
    // field of a colour word, so the words rise from 0 to 31 * 0x0421 = 0x7FFF and no two are
    // alike.
    for (int i = 0; i < 32; ++i)
        put_le(game.image, 0x1F0000 + 2 * static_cast<size_t>(i), static_cast<uint32_t>(i * 0x0421), 2);
    // The palette is put into the image before the file is built, so with a copier header it moves
    // along with the rest of the image.
    write_file("rom.sfc", rom_file(game, copier_header));
    process_result extract = gmtool({"extract", "rom.sfc"});
    // An EXPECT is used because the fatal ASSERT macros return without a value, which a function
    // returning game_rom does not allow.
    EXPECT_EQ(extract.status, 0) << extract.err;
    return game;
}

}  // namespace

TEST(CliPictures, PngBinAndCatalogOnAWholeProject)
{
    scratch_folder folder;
    game_rom game = extracted_project();
    process_result png = gmtool({"png"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "356 imagens gravadas em imagens.\n");
    EXPECT_EQ(png.err, "");
    size_t pictures = 0;
    // Only .png files are counted, so anything else in the folder would not disturb the total.
    for (const auto& entry : fs::directory_iterator("imagens"))
        pictures += entry.path().extension() == ".png";
    EXPECT_EQ(pictures, 356u);

    // Each graphic file is replaced by a single wrong byte, so the right contents found later can
    // only have come from the pictures.
    for (const game_graphic& g : game.graphics) {
        char name[64];
        std::snprintf(name, sizeof name, "arquivos/grafico_%06x.bin", g.record);
        write_file(name, bytes{0xEE});
    }
    // Graphic files changed since the tool wrote them are kept unless --force.
    process_result kept = gmtool({"bin"});
    // The message names the first three files and counts the rest: 3 + 353 = 356.
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "Nada foi gravado: 356 arquivos mudaram desde que a ferramenta os gravou (editados fora "
                        "dela?): grafico_c1e391.bin, grafico_c1e396.bin, grafico_c1e39b.bin e mais 353.\n"
                        "Use --force para sobrescrevê-los.\n");
    EXPECT_EQ(read_file("arquivos/grafico_c1e391.bin"), bytes{0xEE});
    process_result bin = gmtool({"bin", "--force"});
    ASSERT_EQ(bin.status, 0) << bin.err;
    EXPECT_EQ(bin.out, "356 arquivos gravados em arquivos.\n");
    for (const game_graphic& g : game.graphics) {
        char name[64];
        std::snprintf(name, sizeof name, "arquivos/grafico_%06x.bin", g.record);
        // The fatal form stops at the first mismatch, where EXPECT could print hundreds of
        // differing files.
        ASSERT_EQ(read_file(name), g.unpacked) << name;
    }

    process_result catalog = gmtool({"catalog", "--palette-rom", "df0000"});
    ASSERT_EQ(catalog.status, 0) << catalog.err;
    EXPECT_EQ(catalog.out, "Catálogo de 356 gráficos gravado em catalogo.html.\n");
    EXPECT_TRUE(file_exists("catalogo.html"));

    // Named ones only, at another depth and width.
    process_result some = gmtool({"png", "--bpp", "8", "--width", "2", "c1e3a0", "imagens/grafico_c1e3a5.png"});
    ASSERT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(some.out, "2 imagens gravadas em imagens.\n");
    // The depth has to match the export at 8 bpp. No --force is needed, since the graphic files
    // are as the previous bin wrote them.
    process_result back = gmtool({"bin", "--bpp", "8", "grafico_c1e3a0.bin", "c1e3a5"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, "2 arquivos gravados em arquivos.\n");
    // Records are 5 apart, so c1e3a0 is c1e391 + 15, the graphic at index 3.
    EXPECT_EQ(read_file("arquivos/grafico_c1e3a0.bin"), game.graphics[3].unpacked);
}

TEST(CliPictures, UsageErrorsRunNothing)
{
    scratch_folder folder;
    // A valid project is set up first, so that the bad argument is the only reason left for a
    // command to fail.
    extracted_project();
    std::vector<std::string> before = folder_listing();
    struct usage_case {
        std::vector<std::string> args;
        std::string reason;
    };
    // Several values sit just past a limit: 0 and 257 around the widths 1 to 256, and 1000000,
    // read as hexadecimal, one above ffffff. Of two options that exclude each other, the second is
    // the one named.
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
        // The reason must open standard error with the usage text right behind it, so an extra
        // warning in front would fail too.
        EXPECT_EQ(run.err.rfind(c.reason + "Uso:\n", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The listing is compared once after all the cases: none of them may have added or removed a
    // file.
    EXPECT_EQ(folder_listing(), before);
    process_result help = gmtool({"--help"});
    // The usage lines are matched in full, from the two leading spaces to the newline, so a new
    // option in the help has to be added here as well.
    EXPECT_NE(help.out.find("  gmtool png [--force] [--bpp 2|4|8] [--width TILES] [--palette ARQUIVO | --palette-rom ENDERECO | --palette-grey] "
                            "[--palette-row N] [--palette-format snes|rgb|vga] [--tiles T] [--map-width W] [--tile-base N] "
                            "[--row-colours N] [--base-colour N] [--layout ARQUIVO | --map-file ARQUIVO | --map-rom ENDERECO "
                            "TAMANHO] [GRAFICO...]\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("  gmtool bin [--force] [--bpp 2|4|8] [--resize] [--retile] [--tile-room N] [GRAFICO...]\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("  gmtool catalog [--force] [--palette ARQUIVO | --palette-rom ENDERECO | --palette-grey] [--palette-row N] "
                            "[--palette-format snes|rgb|vga]\n"),
              std::string::npos);
}

TEST(CliPictures, FailuresExitOneWithTheirMessage)
{
    scratch_folder folder;
    extracted_project();
    // 28 bytes hold 14 colours of two bytes each, while a row of 16 needs 32.
    write_file("short.pal", bytes(28, 0));
    struct failure {
        std::vector<std::string> args;
        std::string message;
    };
    // The order matters for bin without names, which expects no imagens folder: the refused png
    // before it must not have created one. c1e392 falls between the records c1e391 and c1e396. At
    // effff0, image offset 0x2FFFF0, the 32 bytes of a row would run on to 0x300010.
    std::vector<failure> cases = {
        {{"png", "c1e392"}, "Gráfico [c1e392] não está em data.xml.\n"},
        {{"bin", "c1e391"}, "Erro de leitura de [imagens/grafico_c1e391.png].\n"},
        {{"bin"}, "A pasta [imagens] não existe: não há imagens para importar. Exporte-as primeiro e edite-as lá.\n"},
        {{"png", "--palette", "short.pal"},
         "Paleta [short.pal] curta demais: a linha 0 de 16 cores precisa de 32 bytes, há 28.\n"},
        {{"png", "--palette", "absent.pal"}, "Erro de leitura de [absent.pal].\n"},
        {{"png", "--palette-rom", "6ffff0"}, "Paleta em 6ffff0 fora da ROM: a linha 0 de 16 cores passa do fim.\n"},
        {{"catalog", "--palette-rom", "effff0"}, "Paleta em effff0 fora da ROM: a linha 0 de 16 cores passa do fim.\n"},
    };
    for (const failure& c : cases) {
        process_result run = gmtool(c.args);
        // The size check is needed because one case consists of the command alone.
        EXPECT_EQ(run.status, 1) << c.args[0] << (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    // The failures must come before any output is created, even an empty folder.
    EXPECT_FALSE(fs::exists("imagens"));
    EXPECT_FALSE(fs::exists("catalogo.html"));

    // data.xml keeps the full path of the ROM, so moving the file is enough to lose it, and the
    // message shows that path.
    fs::rename("rom.sfc", "moved.sfc");
    process_result no_rom = gmtool({"png", "--palette-rom", "df0000"});
    EXPECT_EQ(no_rom.status, 1);
    EXPECT_EQ(no_rom.err, "Rom [" + fs::absolute("rom.sfc").string() + "] não encontrada.\n");
    // With the project gone as well, the missing data.xml is reported and not the missing ROM.
    fs::remove("data.xml");
    process_result no_project = gmtool({"catalog"});
    EXPECT_EQ(no_project.status, 1);
    EXPECT_EQ(no_project.err, "Arquivo data.xml não encontrado.\n");
}

// The palette is read where the loading rule puts the image: after a copier
// header when the file has one.
TEST(CliPictures, PaletteFromRomWithAndWithoutCopierHeader)
{
    // The pictures are kept in memory because each pass has its own scratch folder.
    std::vector<bytes> pictures;
    for (bool header : {false, true}) {
        scratch_folder folder;
        extracted_project(header);
        // Row 1 takes the second 16 words, bytes 32 to 63 of the palette. The address is in
        // capitals here and in small letters elsewhere, and both must work.
        process_result run = gmtool({"png", "--palette-rom", "DF0000", "--palette-row", "1", "c1e3af"});
        ASSERT_EQ(run.status, 0) << run.err;
        pictures.push_back(read_file("imagens/grafico_c1e3af.png"));
    }
    // If the 512 bytes of the copier header were not skipped, the second picture would get its
    // colours from another place in the image.
    EXPECT_EQ(pictures[0], pictures[1]);
}

// What gmtool adds to the jobs' refusals: the hint for --force, the warnings
// on standard error, and whole messages however long the path.
TEST(CliPictures, EditedPicturesWarningsAndWholeMessages)
{
    scratch_folder folder;
    game_rom game = extracted_project();
    ASSERT_EQ(gmtool({"png"}).status, 0);
    // Kept as the reference for the forced export below and as the source of the picture without
    // its text chunk.
    const bytes exported = read_file("imagens/grafico_c1e3a0.png");
    write_file("imagens/grafico_c1e3a0.png", bytes{'x'});
    // The new depth asks for all the pictures again, yet only the one overwritten by hand may be
    // counted as edited.
    process_result kept = gmtool({"png", "--bpp", "2"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err,
              "Nada foi gravado: 1 imagem difere do que a exportação gravaria (editada e ainda não importada?): "
              "grafico_c1e3a0.png.\nUse --force para sobrescrevê-la.\n");
    EXPECT_EQ(kept.out, "");
    EXPECT_EQ(read_file("imagens/grafico_c1e3a0.png"), bytes{'x'});
    process_result forced = gmtool({"png", "--force", "c1e3a0"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.out, "1 imagem gravada em imagens.\n");
    // The forced run gives no depth, so equality with the first export also shows that the refused
    // run did not leave its --bpp 2 behind as a remembered setting.
    EXPECT_EQ(read_file("imagens/grafico_c1e3a0.png"), exported);

    // A picture made elsewhere: read, with a warning that its colour order went unchecked.
    struct stripped_png {
        bytes data;
    } stripped{exported};
    {
        // The same picture without its text chunk: signature, then every chunk but tEXt.
        bytes out(stripped.data.begin(), stripped.data.begin() + 8);
        // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence the
        // 12 bytes besides the data. The condition makes sure the length and type can be read
        // before they are used.
        for (size_t at = 8; at + 12 <= stripped.data.size();) {
            // The length is stored with its high byte first. The bytes are widened before shifting
            // so that a high first byte cannot overflow an int.
            size_t length = (size_t{stripped.data[at]} << 24) | (size_t{stripped.data[at + 1]} << 16) |
                            (size_t{stripped.data[at + 2]} << 8) | stripped.data[at + 3];
            std::string type(stripped.data.begin() + static_cast<long>(at) + 4,
                             stripped.data.begin() + static_cast<long>(at) + 8);
            // The other chunks are copied whole with their checksums, so the result is still a
            // valid PNG.
            if (type != "tEXt")
                out.insert(out.end(), stripped.data.begin() + static_cast<long>(at),
                           stripped.data.begin() + static_cast<long>(at + 12 + length));
            // With 13 bytes of data in the first chunk, for example, the position goes from 8 to 8
            // + 12 + 13 = 33.
            at += 12 + length;
        }
        write_file("imagens/grafico_c1e3a0.png", out);
    }
    // The depth given is the one the picture was exported at, so the pixel values taken as they
    // are must give back the original graphic.
    process_result unchecked = gmtool({"bin", "--bpp", "4", "c1e3a0"});
    EXPECT_EQ(unchecked.status, 0) << unchecked.err;
    EXPECT_EQ(unchecked.out, "1 arquivo gravado em arquivos.\n");
    EXPECT_EQ(unchecked.err,
              "Aviso: [imagens/grafico_c1e3a0.png] não traz os dados da exportação: os valores dos pixels foram "
              "tomados como números de cor, sem conferir a ordem das cores.\n");
    EXPECT_EQ(read_file("arquivos/grafico_c1e3a0.bin"), game.graphics[3].unpacked);

    // The catalogue names the graphic too large for previews and writes the page.
    write_file("arquivos/grafico_c1e391.bin", bytes((2u << 20), 1));
    process_result catalog = gmtool({"catalog"});
    EXPECT_EQ(catalog.status, 0) << catalog.err;
    EXPECT_EQ(catalog.out, "Catálogo de 356 gráficos gravado em catalogo.html.\n");
    EXPECT_EQ(catalog.err,
              "Aviso: [arquivos/grafico_c1e391.bin] é grande demais para a prévia; o catálogo o lista sem ela.\n");

    // A ROM path of 600 characters: the reason comes out after it, whole.
    const std::string deep = fs::absolute(std::string(590, 'p')).string();
    std::string text = read_text("data.xml");
    const std::string rom = fs::absolute("rom.sfc").string();
    // This relies on data.xml holding the absolute path exactly as fs::absolute gives it; if find
    // missed it, replace would throw.
    text.replace(text.find(rom), rom.size(), deep);
    write_text("data.xml", text);
    process_result missing = gmtool({"png", "--palette-rom", "df0000"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Rom [" + deep + "] não encontrada.\n");
}

// A mistyped option with one dash is the word named, not the one after it.
TEST(CliPictures, SingleDashOptionsAreNamed)
{
    scratch_folder folder;
    extracted_project();
    // In the first two cases valid file names follow the bad option and must not be blamed. -force
    // is close enough to a real option to get a suggestion, and the name of 600 letters checks
    // that the message is not cut.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"extract", "-f", "rom.sfc"}, "Argumento inesperado: [-f].\n"},
        {{"pack", "-o", "in.bin", "out.bin"}, "Argumento inesperado: [-o].\n"},
        {{"png", "-force"}, "Opção desconhecida: [-force]. Você quis dizer --force?\n"},
        {{"bin", "--" + std::string(600, 'b')}, "Argumento inesperado: [--" + std::string(600, 'b') + "].\n"},
    };
    for (const auto& c : cases) {
        process_result run = gmtool(c.first);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind(c.second + "Uso:\n", 0), 0u) << run.err;
    }
}

// extract killed at each step of its writes, and at the last ones: every
// file is then as it was or whole, so the next extract takes none of them
// for an edit and succeeds.
TEST(CliPictures, ExtractKilledAtItsWritesLeavesWholeFiles)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    // An undisturbed run gives the data.xml that the later runs are measured against.
    process_result whole = gmtool({"extract", "rom.sfc"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string project = read_text("data.xml");

    // Runs extract so that it stops before each write, and kills it at stop number kill_at,
    // counted from 0. Returns -1 if it was killed, or the number of stops if it ran to its end.
    auto run_killed_at = [&](int kill_at) {
        run_options options;
        options.stop_before_write = true;
        const std::string out = scratch_file_path(".out"), err = scratch_file_path(".err");
        pid_t pid = start_process(GMTOOL_PATH, {"extract", "rom.sfc"}, out, err, options);
        int stops = 0;
        bool killed = false;
        for (;;) {
            int status = 0;
            // The loop ends when the child has exited or waitpid fails; only a real stop is
            // counted.
            if (waitpid(pid, &status, WUNTRACED) < 0 || !WIFSTOPPED(status))
                break;
            if (stops++ == kill_at) {
                kill(pid, SIGKILL);
                // Waiting after the kill reaps the child, and makes sure it is gone before its
                // files are examined.
                waitpid(pid, &status, 0);
                killed = true;
                break;
            }
            // Lets the child perform the write it was stopped at and run on to the next stop.
            kill(pid, SIGCONT);
        }
        fs::remove(out);
        fs::remove(err);
        return killed ? -1 : stops;
    };
    // The counting run must start as the killed runs do, without arquivos and with an old
    // data.xml, or its stop numbers would not match theirs.
    fs::remove_all("arquivos");
    write_text("data.xml", "old");
    // A number too high to be reached lets extract finish, so the call returns the total of stops.
    const int stops = run_killed_at(1 << 30);
    // There must be more stops than graphics, since data.xml is written too. It also keeps the
    // three groups of steps below apart.
    ASSERT_GT(stops, 356);
    // Trying every stop would take hundreds of runs, so 14 are chosen: the first four, two in the
    // middle and the last eight. With 720 stops these would be 0 to 3, 360 and 361, and 712 to
    // 719.
    std::vector<int> steps;
    for (int k = 0; k < 4; ++k)
        steps.push_back(k);
    for (int k = stops / 2; k < stops / 2 + 2; ++k)
        steps.push_back(k);
    for (int k = stops - 8; k < stops; ++k)
        steps.push_back(k);
    for (int step : steps) {
        SCOPED_TRACE("killed at stop " + std::to_string(step));
        fs::remove_all("arquivos");
        write_text("data.xml", "old");
        // Anything but -1 means extract ended before reaching this stop, and the checks below
        // would then prove nothing.
        ASSERT_EQ(run_killed_at(step), -1);
        const std::string now = read_text("data.xml");
        // Either version of data.xml is fine, depending on when the kill came, but never a mixture
        // or a part.
        EXPECT_TRUE(now == "old" || now == project);
        for (const game_graphic& g : game.graphics) {
            char name[64];
            std::snprintf(name, sizeof name, "arquivos/grafico_%06x.bin", g.record);
            // A graphic that was not reached yet may be missing; one that exists under its final
            // name must be complete.
            if (file_exists(name)) {
                ASSERT_EQ(read_file(name), g.unpacked) << name;
            }
        }
        // No --force is given, so a leftover file taken for a user's edit would make this run
        // fail.
        process_result again = gmtool({"extract", "rom.sfc"});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(read_text("data.xml"), project);
    }
}

// gmtool png keeps the options given for the graphics it exports; gmtool
// settings lists them, --reset drops them; the settings of a graphic that
// data.xml no longer lists are named on standard error by every command.
// graficos.ini is the user's to edit: png rewrites it after a hand edit
// (whose comments would go) only with --force; its own writes need none.
TEST(CliPictures, HandEditedSettingsAreRewrittenOnlyWithForce)
{
    scratch_folder folder;
    extracted_project();
    // This first export with an option creates graficos.ini, which the next one must be able to
    // replace.
    ASSERT_EQ(gmtool({"png", "--bpp", "2", "c1e391"}).status, 0);
    ASSERT_EQ(gmtool({"png", "--bpp", "8", "c1e391"}).status, 0);  // its own file: rewritten freely
    const std::string hand = "; minhas notas\r\n[c1e391]\r\nbpp = 2\r\n";
    write_text("graficos.ini", hand);
    // The option is for another graphic than the one edited by hand, but remembering it would
    // still rewrite the whole file.
    process_result kept = gmtool({"png", "--width", "8", "c1e396"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "Nada foi gravado: 1 arquivo mudou desde que a ferramenta o gravou (editado fora dela?): "
                        "graficos.ini.\nUse --force para sobrescrevê-lo.\n");
    EXPECT_EQ(read_text("graficos.ini"), hand);
    process_result forced = gmtool({"png", "--force", "--width", "8", "c1e396"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(read_text("graficos.ini").find("[c1e396]"), std::string::npos);
    // After the forced write the file is the tool's own again, so the next change needs no
    // --force.
    EXPECT_EQ(gmtool({"png", "--width", "4", "c1e396"}).status, 0);
}

TEST(CliPictures, SettingsRememberedListedAndReset)
{
    scratch_folder folder;
    extracted_project();
    // The range takes in both ends, here two neighbouring records, so with c1e3a0 there are three
    // pictures.
    process_result png = gmtool({"png", "--bpp", "2", "--palette-rom", "df0000", "--palette-row", "3",
                                 "c1e391-c1e396", "c1e3a0"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "3 imagens gravadas em imagens.\n");
    // New options are laid over the remembered ones: the grey palette replaces the ROM palette and
    // its row, the width becomes 1, and the depth of 2 bpp stays, as the list below shows.
    process_result grey = gmtool({"png", "--palette-grey", "--width", "1", "c1e3a0"});
    ASSERT_EQ(grey.status, 0) << grey.err;

    process_result list = gmtool({"settings"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "c1e391: 2 bpp, 16 tiles por linha, paleta da ROM em df0000, linha 3\n"
                        "c1e396: 2 bpp, 16 tiles por linha, paleta da ROM em df0000, linha 3\n"
                        "c1e3a0: 2 bpp, 1 tile por linha, paleta cinza\n");
    EXPECT_EQ(list.err, "");
    process_result named = gmtool({"settings", "c1e3a0", "c1e3a5"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "c1e3a0: 2 bpp, 1 tile por linha, paleta cinza\n"
                         "c1e3a5: sem configuração (padrão: 4 bpp, 16 tiles por linha, paleta cinza)\n");

    // A graphic that data.xml no longer lists keeps its settings, named in a warning.
    std::string project = read_text("data.xml");
    // The entry is cut from its opening tag through the end of its line, which leaves the rest of
    // data.xml as it was.
    size_t at = project.find("<file pointer=\"c1e396\"");
    ASSERT_NE(at, std::string::npos);
    project.erase(at, project.find('\n', at) + 1 - at);
    write_text("data.xml", project);
    const char* warning =
        "Aviso: graficos.ini guarda a configuração de 1 gráfico que data.xml não lista (mantida): c1e396.\n";
    // None of these commands gives options, so the settings stay as they are between runs. The
    // first list spells out its type because the loop could not deduce one from bare nested
    // braces.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"png", "c1e391"}, {"bin", "c1e391"}, {"catalog"}, {"settings"}}) {
        process_result run = gmtool(args);
        EXPECT_EQ(run.status, 0) << args[0] << run.err;
        EXPECT_EQ(run.err, warning) << args[0];
    }
    EXPECT_NE(gmtool({"settings"}).out.find("c1e396: 2 bpp, 16 tiles por linha, paleta da ROM em df0000, linha 3 "
                                            "(não está em data.xml)\n"),
              std::string::npos);

    // The range must still reach c1e396, which data.xml no longer lists, while c1e3a5 has no
    // settings and is not counted: two are dropped out of three named.
    process_result reset = gmtool({"settings", "--reset", "c1e391-c1e396", "c1e3a5"});
    ASSERT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(reset.out, "Configuração de 2 gráficos apagada de graficos.ini.\n");
    EXPECT_EQ(gmtool({"settings"}).out, "c1e3a0: 2 bpp, 1 tile por linha, paleta cinza\n");
    reset = gmtool({"settings", "--reset", "c1e3a0"});
    EXPECT_EQ(reset.out, "Configuração de 1 gráfico apagada de graficos.ini.\n");
    EXPECT_EQ(gmtool({"settings"}).out, "Nenhum gráfico tem configuração em graficos.ini.\n");

    // Without names this is a usage error and does not mean dropping the settings of every
    // graphic.
    process_result bare = gmtool({"settings", "--reset"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err.rfind("--reset precisa dos gráficos cuja configuração apagar.\nUso:\n", 0), 0u) << bare.err;

    // A damaged file: its line named, exit 1, nothing written.
    write_text("graficos.ini", "[c1e391]\nwidth = 300\n");
    const std::string before = read_text("graficos.ini");
    // Reading, changing and resetting must all stop at the damaged line. A reset that went ahead
    // would rewrite the file and lose what the user typed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"png", "--bpp", "2"}, {"settings", "--reset", "c1e391"}, {"settings"}}) {
        process_result run = gmtool(args);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.err, "Arquivo graficos.ini, linha 2: width inválido [300] (de 1 a 256 tiles).\n") << args[0];
        EXPECT_EQ(read_text("graficos.ini"), before);
    }
}
