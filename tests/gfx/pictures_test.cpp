// The project-level jobs: every graphic out to imagens and back, refused
// pictures that change nothing, palettes from a file and from the ROM, and
// the catalogue page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/files.h"
#include "base/messages.h"
#include "gfx/graphic_picture.h"
#include "gfx/png_fixtures.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "workflows/pictures.h"
#include "workflows/workflows.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole jobs export_pictures, import_pictures and write_catalogue on a synthetic game
// extracted into a scratch folder. Export reads arquivos and writes imagens, import goes the other
// way, and the tests judge the outcome by folder snapshots, the report's count and the exact error
// text. The order matters: the folder first, then make_project, then export, since import needs
// the PNGs with their records. error_text is shared by the jobs, and clear_failure resets it
// between them.
constexpr uint32_t palette_address = 0xDF0000;  // image offset 0x1F0000

// Palette words put into the test ROM: 4 rows of 16 distinct colours.
bytes palette_words()
{
    bytes words;
    for (int i = 0; i < 64; ++i) {
        // 0x0421 adds one step to red, green and blue alike, and i * 3 adds three more at the red
        // end; the mask keeps the 15 colour bits. Word 1 is 0x0424, stored as 0x24, 0x04; word 32
        // would be 0x8480 and is cut to 0x0480.
        uint16_t word = static_cast<uint16_t>((i * 0x0421 + i * 3) & 0x7FFF);
        words.push_back(static_cast<uint8_t>(word & 0xFF));
        words.push_back(static_cast<uint8_t>(word >> 8));
    }
    return words;
}

// The synthetic game extracted into the current folder, its ROM as rom.sfc.
game_rom make_project(bool copier_header = false)
{
    game_rom game = build_game_rom();
    // Patched before the file is made, so that the ROM on disk holds the palette. The returned
    // game lets a test compare with the generator's own data.
    put_bytes(game.image, 0x1F0000, palette_words());
    write_file("rom.sfc", rom_file(game, copier_header));
    EXPECT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    return game;
}

// Keyed by file name, so two snapshots are equal only with the same files and the same bytes,
// whatever order the directory is listed in.
std::map<std::string, bytes> folder_contents(const std::string& folder)
{
    std::map<std::string, bytes> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = read_file(entry.path().string());
    return contents;
}

std::string png_name(uint32_t record)
{
    char name[64];
    std::snprintf(name, sizeof name, "imagens/grafico_%06x.png", record);
    return name;
}

decoded_png decoded(const std::string& path)
{
    bytes png = read_file(path);
    decoded_png image;
    std::string fault;
    EXPECT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok) << path;
    return image;
}

}  // namespace

TEST(PicturesWorkflow, WholeProjectOutAndBackAtEveryDepth)
{
    scratch_folder folder;
    game_rom game = make_project();
    std::map<std::string, bytes> original = folder_contents("arquivos");
    ASSERT_EQ(original.size(), 356u);
    for (int bpp : {2, 4, 8}) {
        // Nine passes run over one project. Each export replaces the pictures of the pass before,
        // which is why imagens still holds 356 files below.
        for (int width : {1, 16, 7}) {
            SCOPED_TRACE("bpp " + std::to_string(bpp) + " width " + std::to_string(width));
            picture_export_options out;
            out.bpp = bpp;
            out.tiles_per_row = width;
            pictures_report report;
            clear_failure();
            ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
            EXPECT_EQ(report.written, 356);
            EXPECT_EQ(folder_contents("imagens").size(), 356u);  // no temporary file left
            decoded_png first = decoded(png_name(0xC1E391));
            EXPECT_EQ(first.width, static_cast<uint32_t>(width) * 8);
            EXPECT_EQ(first.bit_depth, bpp);
            // Make the graphic files differ, so that import must write them all.
            for (const auto& file : original)
                write_file("arquivos/" + file.first, bytes{0});
            // Neither graphics nor a depth are given, so import takes the pictures it finds in
            // imagens and reads each depth from the record.
            picture_import_options in;
            pictures_report back;
            ASSERT_EQ(import_pictures(in, &back), 0) << error_text;
            EXPECT_EQ(back.written, 356);
            ASSERT_EQ(folder_contents("arquivos"), original);
        }
    }
    // Compares with the generator's own bytes: a fault in extraction would survive the round trip,
    // which only sets the folder against itself.
    EXPECT_EQ(read_file("arquivos/grafico_c1e3a0.bin"), game.graphics[3].unpacked);
}

TEST(PicturesWorkflow, NamedGraphicsOnly)
{
    scratch_folder folder;
    make_project();
    picture_export_options out;
    // A number, a file name or a path can name a graphic, in either case of letters, and the
    // repeated c1e396 is written once: 4 names, 3 pictures.
    out.graphics = {"c1e396", "grafico_c1e39b.bin", "imagens/grafico_C1E3A0.png", "c1e396"};
    pictures_report report;
    ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
    EXPECT_EQ(report.written, 3);
    std::map<std::string, bytes> pictures = folder_contents("imagens");
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures.begin()->first, "grafico_c1e396.png");

    // Only the pictures that are there come back when none is named.
    picture_import_options in;
    pictures_report back;
    ASSERT_EQ(import_pictures(in, &back), 0) << error_text;
    EXPECT_EQ(back.written, 3);

    // One past the record c1e391, a name that is not hex, and a real number with a seventh digit
    // in front. The message repeats the name as it was given.
    for (const char* name : {"c1e392", "grafico_zz.bin", "1c1e391"}) {
        out.graphics = {name};
        clear_failure();
        EXPECT_EQ(export_pictures(out, nullptr), 1);
        EXPECT_EQ(std::string(error_text), std::string("Gráfico [") + name + "] não está em data.xml.");
    }
    // A graphic that is named must have its picture, while the import above, with none named,
    // passes over those not exported.
    in.graphics = {"c1e3a5"};  // listed, never exported
    EXPECT_EQ(import_pictures(in, nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Erro de leitura de [imagens/grafico_c1e3a5.png].");
}

// A refused picture, even the last of many, leaves every graphic file as it was.
TEST(PicturesWorkflow, RefusedPictureChangesNothing)
{
    scratch_folder folder;
    make_project();
    picture_export_options out;
    ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
    std::map<std::string, bytes> original = folder_contents("arquivos");
    // An edit of an earlier picture that would change its graphic file.
    {
        // Saves the picture again as 8-bit indexed with its first pixel moved on by one, wrapping
        // at 16 to stay within 4bpp. It comes before the victim, so an import that wrote as it
        // went would already have changed its graphic file.
        decoded_png image = decoded(png_name(0xC1E396));
        png_fixture f;
        f.width = image.width;
        f.height = image.height;
        f.bit_depth = 8;
        for (const rgb_colour& c : image.image_palette)
            f.plte.push_back(png_color{c.red, c.green, c.blue});
        for (uint64_t v : image.values)
            f.samples.push_back(static_cast<uint8_t>(v));
        f.samples[0] = static_cast<uint8_t>((f.samples[0] + 1) % 16);
        f.texts.emplace_back("gmtools", image.record_text);
        write_file(png_name(0xC1E396), encode_fixture(f));
    }
    // The victim: record c1e3af (graphic 6, 223 bytes: 6 tiles and 31 bytes at 4bpp, 128x8).
    const std::string victim = png_name(0xC1E3AF);
    const bytes exported = read_file(victim);
    decoded_png image = decoded(victim);
    ASSERT_EQ(image.width, 128u);
    ASSERT_EQ(image.height, 8u);
    // Looks each index up in the image's palette, as an editor saving in RGB would, and carries
    // the record over so that import still knows the export.
    auto rgb_of = [&](const decoded_png& from) {
        png_fixture f;
        f.width = from.width;
        f.height = from.height;
        f.colour_type = PNG_COLOR_TYPE_RGB;
        for (uint64_t v : from.values) {
            const rgb_colour& c = from.image_palette[v];
            f.samples.insert(f.samples.end(), {c.red, c.green, c.blue});
        }
        f.texts.emplace_back("gmtools", from.record_text);
        return f;
    };
    png_fixture off_colour = rgb_of(image);
    // Pixel 2 * 128 + 5 = 261, so samples 783 to 785. The export used the default grey palette,
    // which cannot hold a colour with three different parts.
    off_colour.samples[3 * (2 * 128 + 5)] = 0x12;
    off_colour.samples[3 * (2 * 128 + 5) + 1] = 0x34;
    off_colour.samples[3 * (2 * 128 + 5) + 2] = 0x56;
    png_fixture taller = rgb_of(image);
    // Still whole tiles at the same width, with black rows added below; what it contradicts is the
    // height of the export.
    taller.height = 16;
    taller.samples.resize(128 * 16 * 3, 0);
    png_fixture foreign;  // made elsewhere: no record
    foreign.width = 16;
    foreign.height = 8;
    // Index 4 at (3, 1) is valid among these 8 colours but above 3, the limit at 2bpp. Given
    // without a depth, the same file is refused for having no record.
    foreign.plte.assign(8, png_color{0, 0, 0});
    foreign.samples.assign(128, 0);
    foreign.samples[16 + 3] = 4;

    // With a depth given, only the victim is named (the depth would not fit the others).
    struct refusal {
        const char* what;
        bytes file;
        int bpp;
        // Empty where only the start of the text is compared, because the cause in brackets is
        // left open.
        std::string message;
    };
    const std::string name = "[imagens/grafico_c1e3af.png]";
    std::vector<refusal> cases = {
        {"not a PNG", bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 0, name + " não é um arquivo PNG."},
        {"wrong depth", exported, 2, name + ": a imagem foi exportada com 4 bpp, não 2."},
        {"RGB colour not in the palette", encode_fixture(off_colour), 0,
         name + ": pixel (5, 2) com a cor #123456, que não está na paleta exportada."},
        {"changed size", encode_fixture(taller), 0, name + ": a imagem tem 128x16 pixels; a exportação tinha 128x8."},
        {"values out of range", encode_fixture(foreign), 2, name + ": pixel (3, 1) com valor 4, fora de 2 bpp."},
        {"no record, no depth", encode_fixture(foreign), 0, name + " não traz os dados da exportação: informe --bpp."},
        {"another graphic's picture", read_file(png_name(0xC1E396)), 0,
         name + ": a imagem é do gráfico c1e396, não deste."},
        {"damaged file", bytes(exported.begin(), exported.begin() + 60), 0, ""},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(victim, c.file);
        picture_import_options in;
        in.bpp = c.bpp;
        if (c.bpp)
            in.graphics = {"c1e3af"};
        clear_failure();
        EXPECT_EQ(import_pictures(in, nullptr), 1);
        if (c.message.empty())
            EXPECT_EQ(std::string(error_text).rfind(name + ": PNG danificado (", 0), 0u) << error_text;
        else
            EXPECT_EQ(std::string(error_text), c.message);
        // In the cases without a depth, import also meets the valid edit of c1e396. An unchanged
        // folder then means that it checked the pictures up to the victim before writing any file.
        EXPECT_EQ(folder_contents("arquivos"), original);
    }
    // Put back, everything goes through, the first picture's edit included.
    write_file(victim, exported);
    ASSERT_EQ(import_pictures(picture_import_options(), nullptr), 0) << error_text;
    // Shows that the edit was a real one; without this the unchanged folders above would prove
    // little.
    EXPECT_NE(read_file("arquivos/grafico_c1e396.bin"), original["grafico_c1e396.bin"]);
    EXPECT_EQ(read_file("arquivos/grafico_c1e3af.bin"), original["grafico_c1e3af.bin"]);
}

// Real obstacles on disk: a folder where a file must go. Each graphic file is
// either its old self or wholly new; the failure names the file.
TEST(PicturesWorkflow, WriteFaultsLeaveWholeFiles)
{
    scratch_folder folder;
    make_project();
    write_text("imagens", "a file, not a folder");
    EXPECT_EQ(export_pictures(picture_export_options(), nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Erro ao criar a pasta imagens.");
    fs::remove("imagens");
    ASSERT_EQ(export_pictures(picture_export_options(), nullptr), 0) << error_text;

    std::map<std::string, bytes> original = folder_contents("arquivos");
    // The marker byte tells a file that import left alone from one it replaced.
    for (const auto& file : original)
        write_file("arquivos/" + file.first, bytes{0x77});
    std::map<std::string, bytes> edited = folder_contents("arquivos");
    // The temporary file of the third graphic cannot be made: the first two are
    // replaced, the third and the rest keep their bytes.
    const std::string blocked = temporary_file_path("arquivos/grafico_c1e39b.bin");
    fs::create_directory(blocked);
    pictures_report report;
    clear_failure();
    EXPECT_EQ(import_pictures(picture_import_options(), &report), 1);
    EXPECT_EQ(std::string(error_text), "Não foi possível criar o arquivo temporário [" + blocked +
                                           "] na pasta do arquivo a gravar; nada foi gravado.");
    // The report is filled in on failure too: c1e391 and c1e396 had already been replaced.
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(read_file("arquivos/grafico_c1e391.bin"), original["grafico_c1e391.bin"]);
    EXPECT_EQ(read_file("arquivos/grafico_c1e396.bin"), original["grafico_c1e396.bin"]);
    EXPECT_EQ(read_file("arquivos/grafico_c1e39b.bin"), bytes{0x77});
    EXPECT_EQ(read_file("arquivos/grafico_c1ea80.bin"), bytes{0x77});
    EXPECT_TRUE(fs::is_directory(blocked));  // not ours to remove
    // Cleared so that the next import gets past this graphic and reaches the next obstacle.
    fs::remove(blocked);

    // The rename cannot replace a folder: its temporary file goes again.
    fs::remove("arquivos/grafico_c1e3a0.bin");
    // Here the temporary file can be made and the last step fails instead. c1e39b comes earlier
    // and so is restored this time, and no temporary file may stay behind.
    fs::create_directory("arquivos/grafico_c1e3a0.bin");
    EXPECT_EQ(import_pictures(picture_import_options(), nullptr), 1);
    EXPECT_EQ(std::string(error_text), "[arquivos/grafico_c1e3a0.bin] não é um arquivo comum; não foi substituído.");
    EXPECT_EQ(temporary_files_in("arquivos"), std::vector<std::string>{});
    EXPECT_EQ(read_file("arquivos/grafico_c1e39b.bin"), original["grafico_c1e39b.bin"]);
    fs::remove("arquivos/grafico_c1e3a0.bin");
    ASSERT_EQ(import_pictures(picture_import_options(), nullptr), 0) << error_text;
    EXPECT_EQ(folder_contents("arquivos"), original);
}

TEST(PicturesWorkflow, PalettesFromFileAndRom)
{
    bytes words = palette_words();
    palette expected_row1;
    // At 4bpp a row is 16 colours or 32 bytes, so row 1 is words 16 to 31, bytes 32 to 63.
    ASSERT_EQ(palette_from_snes(words.data(), words.size(), 4, 1, expected_row1), palette_ok);
    // The palette address is the same in both passes although a copier header shifts the data
    // within the file, so export has to allow for the header.
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "copier header" : "no copier header");
        scratch_folder folder;
        make_project(header);
        picture_export_options out;
        out.graphics = {"c1e391"};
        out.palette.source = palette_from_rom;
        out.palette.rom_address = palette_address;
        out.palette.row = 1;
        ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
        EXPECT_EQ(decoded(png_name(0xC1E391)).image_palette, expected_row1);

        write_file("pal.bin", words);
        out.palette.source = palette_from_file;
        out.palette.file = "pal.bin";
        out.palette.row = 3;
        ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
        palette expected_row3;
        palette_from_snes(words.data(), words.size(), 4, 3, expected_row3);
        EXPECT_EQ(decoded(png_name(0xC1E391)).image_palette, expected_row3);

        // file serves the cases with a palette file and address those with the ROM. A null message
        // means that the export must succeed.
        struct palette_failure {
            picture_palette_source source;
            bytes file;
            uint32_t address;
            int row;
            const char* message;
        };
        // Row r ends at byte (r + 1) * 32, so row 1 needs 64. 0xEFFFE0 is image offset 0x2FFFE0:
        // row 0 ends exactly at 0x300000, the end of the image, and row 1 would begin there,
        // outside it.
        std::vector<palette_failure> failures = {
            {palette_from_file, bytes(1, 1), 0, 0, "Paleta [pal.bin] com 1 byte: cada cor tem 2 bytes."},
            {palette_from_file, bytes(33, 1), 0, 0, "Paleta [pal.bin] com 33 bytes: cada cor tem 2 bytes."},
            {palette_from_file, bytes(32, 1), 0, 0, nullptr},  // just one row: fine
            {palette_from_file, bytes(32, 1), 0, 1,
             "Paleta [pal.bin] curta demais: a linha 1 de 16 cores precisa de 64 bytes, há 32."},
            {palette_from_file, bytes{}, 0, 0, "Paleta [pal.bin] curta demais: a linha 0 de 16 cores precisa de 32 bytes, há 0."},
            {palette_from_rom, bytes{}, 0x6FFFF0, 0, "Paleta em 6ffff0 fora da ROM: a linha 0 de 16 cores passa do fim."},
            {palette_from_rom, bytes{}, 0xEFFFE0, 0, nullptr},  // the last 32 bytes of the image: fine
            {palette_from_rom, bytes{}, 0xEFFFE0, 1, "Paleta em efffe0 fora da ROM: a linha 1 de 16 cores passa do fim."},
        };
        for (const palette_failure& f : failures) {
            if (f.source == palette_from_file)
                write_file("pal.bin", f.file);
            out.palette.source = f.source;
            out.palette.rom_address = f.address;
            out.palette.row = f.row;
            clear_failure();
            if (!f.message) {
                EXPECT_EQ(export_pictures(out, nullptr), 0) << error_text;
                continue;
            }
            // A bad palette has to be found before the picture is replaced, so the PNG of the last
            // good export must still be there afterwards.
            bytes before = read_file(png_name(0xC1E391));
            EXPECT_EQ(export_pictures(out, nullptr), 1);
            EXPECT_EQ(std::string(error_text), f.message);
            EXPECT_EQ(read_file(png_name(0xC1E391)), before);
        }
        fs::remove("pal.bin");
        out.palette.source = palette_from_file;
        EXPECT_EQ(export_pictures(out, nullptr), 1);
        EXPECT_EQ(std::string(error_text), "Erro de leitura de [pal.bin].");
    }
}

TEST(PicturesWorkflow, CataloguePageListsEveryGraphic)
{
    scratch_folder folder;
    game_rom game = make_project();
    pictures_report report;
    ASSERT_EQ(write_catalogue(picture_palette_choice(), &report), 0) << error_text;
    EXPECT_EQ(report.written, 356);
    EXPECT_EQ(report.place, "catalogo.html");
    std::string page = read_text("catalogo.html");
    size_t rows = 0;
    // The search resumes one character past each hit, so a row is counted once.
    for (size_t at = page.find("<tr data-arquivo="); at != std::string::npos; at = page.find("<tr data-arquivo=", at + 1))
        ++rows;
    EXPECT_EQ(rows, 356u);
    // Graphic 3's row: its names, ROM address (pos_data), sizes in decimal and hex.
    const game_graphic& g = game.graphics[3];
    // The pointer and the packed size come from the generator, so the row is checked against the
    // game's own figures and not against the extracted files.
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "<td>grafico_c1e3a0.bin</td><td class=\"numero\">c1e3a0</td><td class=\"numero\">%06x</td>"
                  "<td class=\"numero\">64 (0x40)</td><td class=\"numero\">%u (0x%x)</td>",
                  g.pointer, g.packed_size, g.packed_size);
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
    // The page must work without a network: no absolute or protocol-relative address and no
    // stylesheet url, with the previews held inside it as base64.
    EXPECT_EQ(page.find("http:"), std::string::npos);
    EXPECT_EQ(page.find("https:"), std::string::npos);
    EXPECT_EQ(page.find("src=\"//"), std::string::npos);
    EXPECT_EQ(page.find("url("), std::string::npos);
    size_t previews = 0;
    for (size_t at = page.find("src=\"data:image/png;base64,"); at != std::string::npos;
         at = page.find("src=\"data:image/png;base64,", at + 1))
        ++previews;
    EXPECT_EQ(previews, 2u * 356u);

    // A missing graphic file fails it, and the old page stays.
    fs::remove("arquivos/grafico_c1e3a5.bin");
    // The failure has to come before catalogo.html is replaced, so that a page lacking a graphic
    // does not take the place of the old one.
    clear_failure();
    EXPECT_EQ(write_catalogue(picture_palette_choice(), nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Erro de leitura de [arquivos/grafico_c1e3a5.bin].");
    EXPECT_EQ(read_text("catalogo.html"), page);
}
